// The run's open output files, by the unit numbers the reports speak of:
// 6 report, 7 information file, 12 skim CSV file, 13 path listing, 17..21
// the binary skims of access types 1..5.
#pragma once

#include <array>

#include "pathbuilder/output/text_unit.h"

namespace pathbuilder {

struct OutputUnits {
  TextUnit report;                    // unit 6
  TextUnit info;                      // unit 7
  TextUnit skimcsv;                   // unit 12
  TextUnit path;                      // unit 13
  std::array<BinaryUnit, 5> skimbin;  // units 17..21, access type 1..5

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
