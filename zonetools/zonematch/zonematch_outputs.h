// ZONEMATCH's output files. Each is written under a temporary name and
// takes its real name only when the whole run has completed, so a run that
// ends early leaves the previous outputs (or none), never a partial set
// that the growth program or the skim merge would take for a finished one.
#pragma once

#include <memory>
#include <string>

#include "common/shell.h"
#include "platform/files.h"
#include "zonetools/zonematch/skim_table_file.h"
#include "zonetools/zonematch/zonematch_params.h"

namespace zonetools::zonematch {

struct ZonematchOutputs {
  std::unique_ptr<platform::AtomicOutput> factor_dictionary;  // <factor base>.DCT
  std::unique_ptr<platform::AtomicOutput> factor_table;       // <factor base>.ASC
  std::unique_ptr<platform::AtomicOutput> equiv;              // AUTOEQUIV (TARVOEquivFile)
  std::unique_ptr<platform::AtomicOutput> equiv2;             // MPO-to-census shares (TARVOEquiv2File)
  std::unique_ptr<platform::AtomicOutput> skim_dictionary;    // <auto skim base>.dcb
  std::unique_ptr<SkimTableFile> skim_table;                  // <auto skim base>.bin

  // Creates the four files and writes the growth-factor dictionary; a file
  // that cannot be created ends the run with an "Error" box naming it.
  void create(common::SHELLGLOBALS& g, const ZonematchParams& p);
  // Gives the files their real names; a failed write or rename ends the run.
  void commit(common::SHELLGLOBALS& g);
};

// The growth-factor dictionary's text.
std::string growth_factor_dictionary();

}  // namespace zonetools::zonematch
