// The run's open output files, by the unit numbers the reports speak of:
// 6 report, 7 information file, 12 skim CSV file, 13 path listing, 17..21
// the binary skims of access types 1..5.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "pathbuilder/output/text_unit.h"
#include "platform/staged_file.h"

namespace pathbuilder {

struct OutputUnits {
  TextUnit report;                    // unit 6
  TextUnit info;                      // unit 7
  TextUnit skimcsv;                   // unit 12
  TextUnit path;                      // unit 13
  std::array<BinaryUnit, 5> skimbin;  // units 17..21, access type 1..5
  std::array<platform::StagedFile, 5> skimdcb;  // their dictionaries
  platform::StagedFile skimcount;               // the record counts of the set

  // Puts the closed skim files in place (records first, then dictionaries
  // and counts, then skim.csv, which points at them); the names that could not be.
  std::vector<std::string> commit_skims() {
    std::vector<std::string> failed;
    for (auto& b : skimbin)
      if (b.staged() && !b.commit()) failed.push_back(b.path());
    for (auto& d : skimdcb)
      if (!d.temp_path().empty() && !d.commit()) failed.push_back(d.final_path());
    if (!skimcount.temp_path().empty() && !skimcount.commit()) failed.push_back(skimcount.final_path());
    if (skimcsv.staged() && !skimcsv.commit()) failed.push_back(skimcsv.path());
    return failed;
  }

  void close_skims() {
    skimcsv.close();
    for (auto& b : skimbin) b.close();
  }
  void close_all() {
    report.close();
    info.close();
    path.close();
    close_skims();
  }
};

}  // namespace pathbuilder
