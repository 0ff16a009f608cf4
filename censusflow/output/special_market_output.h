// The special-market trip table of the build table's zone pairs that the
// forecast-year growth program reads: its dictionary, the field status file
// and the binary records of the pairs with a "$" zone part.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "censusflow/output/special_market_input.h"
#include "common/zonepair/special_market_record.h"
#include "common/zonepair/zone2zone_record.h"
#include "platform/files.h"

namespace censusflow {

struct CenflowRun;

// Pairs held before the planner's table is read again for their values.
inline constexpr std::size_t kSpecialMarketBatch = 300000;

std::vector<std::string> special_market_dictionary_lines();
std::vector<std::string> special_market_field_status_lines(const std::array<int, kSpecialMarketFields>& SPECFIELD);

class SpecialMarketOutput {
 public:
  // Writes the dictionary and field status file and opens the binary file;
  // a failure ends the program with its box.
  SpecialMarketOutput(CenflowRun& run, const std::array<int, kSpecialMarketFields>& SPECFIELD,
                      const SpecialMarketIndex& index);
  // A written zone-to-zone record's pair.
  void append(const std::string& p_zone, const std::string& a_zone);
  // Writes what is still listed (or the empty record when nothing was) and
  // completes the binary file.
  void finish();

 private:
  void write_batch();

  CenflowRun& run_;
  std::array<int, kSpecialMarketFields> SPECFIELD_;
  const SpecialMarketIndex& index_;
  std::string stem_;
  std::unique_ptr<platform::AtomicOutput> bin_;
  bool added_ = false;
  // Listed pairs with a "$" zone part, in list order; only they get records.
  std::vector<std::string> pairs_;
};

}  // namespace censusflow
