/*
 * Compares the zones looked for with the zones a table counts and words the warning for those left
 * over. block_coverage sorts both lists and tallies the gaps; block_coverage_warning turns the
 * tally into text.
 */
#include "common/block_coverage.h"

#include <algorithm>

#include "common/text.h"

namespace common {

namespace {

void sort_unique_trimmed(std::vector<std::string>& keys) {
  // Trimmed before sorting, since std::unique drops only adjacent equal keys.
  for (std::string& k : keys) k = rtrim(k);
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

}  // namespace

BlockCoverage block_coverage(std::vector<std::string> zones, std::vector<std::string> counted_keys) {
  sort_unique_trimmed(zones);
  sort_unique_trimmed(counted_keys);
  BlockCoverage c;
  c.zones = static_cast<long>(zones.size());
  for (const std::string& z : zones) {
    if (std::binary_search(counted_keys.begin(), counted_keys.end(), z)) continue;
    if (c.without++ == 0) c.first = z;
    // With zones A, B, C, D and counts for A and C, B and D are without and only D is after the
    // last. With no counts at all, every zone is.
    if (counted_keys.empty() || z > counted_keys.back()) ++c.after_last;
  }
  return c;
}

std::string block_coverage_warning(const BlockCoverage& c, const std::string& zones_of, const std::string& table,
                                   const std::string& consequence) {
  if (c.without == 0) return "";
  return "WARNING: " + std::to_string(c.without) + " of " + std::to_string(c.zones) + " zones of " + zones_of +
         " (first " + c.first + ") have no block count in the census-block file " + table + ", " +
         std::to_string(c.after_last) +
         " of them after the last zone it counts: zones without blocks are normal, but a file cut short loses "
         "its last zones. " + consequence;
}

}  // namespace common
