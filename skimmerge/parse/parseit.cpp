/*
 * Copies comma-separated fields into fixed 20-character slots, cutting longer fields and leaving
 * shorter ones padded with blanks.
 */
#include "skimmerge/parse/parseit.h"

#include <algorithm>

namespace skimmerge {

void PARSEIT(std::string_view SCANLN, std::string& FIELDC) {
  FIELDC.assign(kParseSlots * kParseSlotWidth, ' ');
  // A shorter line reads as if blank-padded to 1000 characters.
  const std::string_view line = SCANLN.substr(0, std::min(SCANLN.size(), kParseLineLength));
  auto at = [&](std::size_t p) { return p < line.size() ? line[p] : ' '; };
  std::size_t start = 0;
  std::size_t k = 0;
  for (std::size_t p = 0; p < kParseLineLength; ++p) {
    const bool comma = at(p) == ',';
    if (!comma && p + 1 != kParseLineLength) continue;
    // A comma is left out of its field, but the 1000th character, when not a comma, belongs to the
    // last one. "a,b" puts a in slot 1 and b in slot 2.
    const std::size_t end = comma ? p : p + 1;
    if (k < kParseSlots) {
      for (std::size_t i = start; i < end && i - start < kParseSlotWidth; ++i)
        FIELDC[k * kParseSlotWidth + (i - start)] = at(i);
    }
    start = p + 1;
    ++k;
  }
}

}  // namespace skimmerge
