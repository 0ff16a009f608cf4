// The planner's special-market trip table: the zone-key index, the column
// map by header name, the marks of the zone pairs it names and the
// current-year home-based-work transit sums.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "censusflow/output/output_state.h"
#include "censusflow/run/setup.h"
#include "common/shell.h"

namespace censusflow {

inline constexpr int kSpecialMarketFields = 74;
inline constexpr int kSpecialMarketHeaderColumns = 100;
inline constexpr std::size_t kSpecialMarketLineLength = 2000;

// The 74 column names: PRODZONE, ATTRZONE, then the 72 trip values.
const std::array<std::string, kSpecialMarketFields>& special_market_field_names();

// Zone keys (12 characters) sorted by character code, with their zone numbers.
class SpecialMarketIndex {
 public:
  explicit SpecialMarketIndex(const SETUP& s);
  // The zone number of a 12-character key, 0 when no zone has it.
  int find(std::string_view key12) const;
  // Completes a key that starts with '$' or '~' from the study-area counties
  // (in a block-group run character 7 of the key becomes '1' first).
  std::string FULLSPECTAZ(std::string& key) const;

 private:
  const SETUP& s_;
  std::vector<std::pair<std::string, int>> keys_;
};

// The column of each name (from 1), 0 when absent; the last of equal names counts.
std::array<int, kSpecialMarketFields> special_market_columns(std::string_view header);

struct SpecialMarketInput {
  std::array<int, kSpecialMarketFields> SPECFIELD{};
  std::int64_t lines_read = 0;
  std::int64_t unmatched = 0;      // lines whose keys match no zone
  std::string first_unmatched;     // "line n: <production key>,<attraction key>"
  std::vector<std::string> missing;  // required columns absent
};

// Reads the data lines through next_line (the header first), marking pairs in
// st.SPECIALMARKETSFLAG and summing st.SPECMKTHBWTRN. Stops after the header
// when a required column is missing.
SpecialMarketInput read_special_market_lines(common::SHELLGLOBALS& g, const SETUP& s,
                                             const SpecialMarketIndex& index,
                                             const std::function<bool(std::string&)>& next_line,
                                             OutputState& st);

// The number of marked pairs.
std::int64_t count_marked_pairs(const OutputState& st);

}  // namespace censusflow
