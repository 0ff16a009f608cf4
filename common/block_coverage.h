// Which zones a census-blocks-in-zone table leaves without a count. The
// table has no count of its own and zones without blocks get no line, so a
// table cut at a line end reads as zones without blocks; since its lines are
// in zone-key order, the zones a cut loses are the last ones.
#pragma once

#include <string>
#include <vector>

namespace common {

struct BlockCoverage {
  long zones = 0;        // distinct zones looked for
  long without = 0;      // of them, with no line that gives a count
  long after_last = 0;   // of those, the ones whose key sorts after the last counted key
  std::string first;     // the first zone without a count, in key order
};

// Keys are compared without trailing blanks; neither list need be sorted.
BlockCoverage block_coverage(std::vector<std::string> zones, std::vector<std::string> counted_keys);

// The warning for zones without a count ("" when there are none): how many
// of which zones, in which table, and what the run does with them.
std::string block_coverage_warning(const BlockCoverage& c, const std::string& zones_of, const std::string& table,
                                   const std::string& consequence);

}  // namespace common
