/*
 * Turns the planner's special-market table into pair flags and transit sums in OutputState. The
 * header line gives the column map; each data line then yields two zone keys, which FULLSPECTAZ
 * completes where needed and find turns into zone numbers. A line adds to the flags and sums only
 * when both zones are found. The index and the reader must be given the same SETUP, since the zone
 * numbers address an nzone by nzone table.
 */
#include "censusflow/output/special_market_input.h"

#include <algorithm>

#include "common/fields.h"
#include "common/fortran_format.h"
#include "common/csv/field_text.h"
#include "common/csv/read_field.h"

namespace censusflow {

namespace {

constexpr std::string_view kLabel = "Special Markets";

std::string key12(std::string_view text) {
  std::string k(text.substr(0, std::min<std::size_t>(text.size(), 12)));
  k.resize(12, ' ');
  return k;
}

std::string_view rtrim(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

const std::array<std::string, kSpecialMarketFields>& special_market_field_names() {
  static const std::array<std::string, kSpecialMarketFields> names = [] {
    std::array<std::string, kSpecialMarketFields> n;
    n[0] = "PRODZONE";
    n[1] = "ATTRZONE";
    const char* purposes[3] = {"HBW", "HBO", "NHB"};
    const char* years[4] = {"CURR", "OPYR", "10YR", "20YR"};
    const char* measures[2] = {"TRN", "TOT"};
    // Purpose varies slowest and measure fastest: p = 1, y = 2, c = 0, m = 1 gives 2 + 24 + 12 + 0
    // + 1 = 39, "10YR-0CAR-HBO-TOT". Keep this order, because the reader picks its trip columns by
    // position.
    for (int p = 0; p < 3; ++p)
      for (int y = 0; y < 4; ++y)
        for (int c = 0; c < 3; ++c)
          for (int m = 0; m < 2; ++m)
            n[2 + 24 * p + 6 * y + 2 * c + m] = std::string(years[y]) + "-" + std::to_string(c) + "CAR-" +
                                                purposes[p] + "-" + measures[m];
    return n;
  }();
  return names;
}

SpecialMarketIndex::SpecialMarketIndex(const SETUP& s) : s_(s) {
  keys_.reserve(s.ZONE.size());
  for (int i = 1; i <= s.NZONE(); ++i) {
    const ZONERECORD& z = s.ZONE[i - 1];
    // Five county digits with leading zeros and the first 7 characters of the zone ID make the 12:
    // county 1073 and zone 0001011 give "010730001011".
    keys_.emplace_back(common::format_i(z.COUNTYFIPS, 5, 5) + key12(z.ZONEID).substr(0, 7), i);
  }
  std::sort(keys_.begin(), keys_.end());
}

int SpecialMarketIndex::find(std::string_view key) const {
  const std::string k = key12(key);
  // Zone numbers start at 1, so (k, 0) sorts just before the entries for k; among zones with equal
  // keys the lowest number is returned.
  auto it = std::lower_bound(keys_.begin(), keys_.end(), std::make_pair(k, 0));
  return it != keys_.end() && it->first == k ? it->second : 0;
}

std::string SpecialMarketIndex::FULLSPECTAZ(std::string& key) const {
  key = key12(key);
  if (key[0] != '$' && key[0] != '~') return key;
  const std::string given = key;
  for (int k = 0; k < s_.NUMFIPSLIST; ++k) {
    if (rtrim(s_.control.GEOGRAPHYTYPE) == "BG") key[6] = '1';
    // County code and the key's first 7 characters; characters 8-12 must be blank.
    if (key.find_first_not_of(' ', 7) == std::string::npos) {
      // The leading mark stays in the key: in a block-group run with county 11001, "$00010"
      // becomes "$000101" and is tried as "11001$000101". The first listed county with such a zone
      // wins.
      const std::string test = common::format_i(s_.FIPSLIST[k], 5, 5) + key.substr(0, 7);
      if (find(test) > 0) return test;
    }
  }
  // Not completed: the key as given, without the block-group change.
  return given;
}

std::array<int, kSpecialMarketFields> special_market_columns(std::string_view header) {
  std::array<int, kSpecialMarketFields> col{};
  const auto& names = special_market_field_names();
  for (int j = 1; j <= kSpecialMarketHeaderColumns; ++j) {
    std::string name = common::UPPER(csvfields::field_text(header, j).view()) + std::string(13, ' ');
    // 17 is the length of a trip column name such as CURR-0CAR-HBW-TRN; header text beyond it is
    // ignored.
    name.resize(17);
    const std::string_view n = rtrim(name);
    if (n.empty()) continue;
    for (int k = 0; k < kSpecialMarketFields; ++k)
      if (n == names[k]) col[k] = j;
  }
  return col;
}

SpecialMarketInput read_special_market_lines(common::SHELLGLOBALS& g, const SETUP& s,
                                             const SpecialMarketIndex& index,
                                             const std::function<bool(std::string&)>& next_line,
                                             OutputState& st) {
  SpecialMarketInput in;
  std::string line;
  if (!next_line(line)) return in;
  if (line.size() > kSpecialMarketLineLength) line.resize(kSpecialMarketLineLength);
  in.SPECFIELD = special_market_columns(line);
  for (int n = 0; n < 2; ++n)
    if (in.SPECFIELD[n] == 0) in.missing.push_back(special_market_field_names()[n]);
  if (!in.missing.empty()) return in;

  const int nzone = s.NZONE();
  // The size is widened before multiplying: 50000 zones need 2.5 billion flags, more than a 32-bit
  // int holds.
  if (st.SPECIALMARKETSFLAG.empty() && nzone > 0)
    st.SPECIALMARKETSFLAG.assign(static_cast<std::size_t>(nzone) * nzone, 0);
  std::int16_t ok = 1;
  while (next_line(line)) {
    if (line.size() > kSpecialMarketLineLength) line.resize(kSpecialMarketLineLength);
    ++in.lines_read;
    std::string pkey = key12(csvfields::field_text(line, in.SPECFIELD[0]).view());
    std::string akey = key12(csvfields::field_text(line, in.SPECFIELD[1]).view());
    const int p = index.find(index.FULLSPECTAZ(pkey));
    const int a = index.find(index.FULLSPECTAZ(akey));
    if (p == 0 || a == 0) {
      if (in.unmatched++ == 0)
        in.first_unmatched = "line " + std::to_string(in.lines_read + 1) + ": " +
                             std::string(rtrim(pkey)) + "," + std::string(rtrim(akey));
      continue;
    }
    st.SPECIALMARKETSFLAG[static_cast<std::size_t>(p - 1) * nzone + (a - 1)] = 1;
    for (int c = 0; c < 3; ++c) {
      // Fields 2, 4 and 6 are CURR-0CAR-HBW-TRN to CURR-2CAR-HBW-TRN. They are optional, and an
      // absent one adds nothing. Repeated lines for a pair keep adding here while its flag stays
      // 1.
      const int column = in.SPECFIELD[2 + 2 * c];
      if (column <= 0) continue;
      st.SPECMKTHBWTRN[c] += csvfields::cenflow::READFIELDR(g, column, line, kLabel, ok);
    }
  }
  return in;
}

std::int64_t count_marked_pairs(const OutputState& st) {
  // An empty flag table, as when no special markets were read, gives 0.
  return std::count_if(st.SPECIALMARKETSFLAG.begin(), st.SPECIALMARKETSFLAG.end(),
                       [](std::uint8_t f) { return f != 0; });
}

}  // namespace censusflow
