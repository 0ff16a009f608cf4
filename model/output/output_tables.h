// The output side of the zone-pair pass: the project share of the pair's
// trips and the project tables it adds to, the values of each ownership
// class the user-benefit records take, the output files of the purpose pass
// and the change-class table of the no-build to build comparison. A member
// group of MODELCOMMON (outputs).
#pragma once

#include <array>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/inputs/factor_files.h"
#include "platform/staged_file.h"
#include "model/types.h"

namespace tarvo::model {

struct OutputTables {
  // ---- per zone pair ------------------------------------------------------
  // DATAOUTP(access 1..4, ownership 1..4, path 1..5): the part of the pair's
  // trips that uses the project (build scenario).
  Table<float, Access, Own, Path> DATAOUTP{"DATAOUTP"};
  // The exponentiated non-transit composite of each ownership class 1..3 as
  // the class's last segment left it (the user-benefit records' row 3).
  std::array<float, 3> EXPNONTRANSIT{};

  // ---- per pass: trips on the project by district pair --------------------
  // (purpose, path, access, ownership, production district, attraction district)
  Table<float, Purpose, Path, Access, Own, District, District> MODELTRIPDATAP{"MODELTRIPDATAP"};
  Table<float, Purpose, Path, Access, Own, District> MODELROWSUMP{"MODELROWSUMP"}, MODELCOLSUMP{"MODELCOLSUMP"};
  Table<float, Purpose, Path, Access, Own> MODELTOTSUMP{"MODELTOTSUMP"};

  // ---- end of the run: the change classes of the gain and loss tables -----
  // (class 1..8, purpose 4, path 1..5, ownership 1..4, access 1..4,
  // production district, attraction district); the district axes run to the
  // totals one past the "Other" district. Made when the tables are written.
  Table<double, int, Purpose, Path, Own, Access, District, District> MODELDIAGDELTA{"MODELDIAGDELTA"};

  // ---- files of the purpose pass -------------------------------------------
  PassOutputFiles files;
  bool writing = false;      // the output pass writes its records
  // The mode-share file of the district-calibration step (special markets),
  // owned by the run's staging set.
  platform::StagedFile* modeshare_file = nullptr;
  std::FILE* modeshare = nullptr;
  std::string modeshare_name;
  bool modeshare_failed = false;
  // Scratch files this run wrote: the summary steps read only these, never a
  // file an earlier run left under the same name.
  std::set<std::string> scratch_written;

  OutputTables() = default;
  OutputTables(const OutputTables&) = delete;
  OutputTables& operator=(const OutputTables&) = delete;
};

// Sizes the project tables (district axis 1..districts) and the pair arrays.
void size_output_tables(OutputTables& t, int districts);
// Head of a pass: the project tables to 0.
void clear_output_tables(OutputTables& t);

}  // namespace tarvo::model
