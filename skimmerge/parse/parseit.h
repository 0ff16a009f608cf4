// The skim merge's line splitter: the first 1000 characters of a
// comma-separated line become 100 slots of 20 characters, field k in slot k.
#pragma once

#include <string>
#include <string_view>

namespace skimmerge {

inline constexpr std::size_t kParseLineLength = 1000;
inline constexpr std::size_t kParseSlots = 100;
inline constexpr std::size_t kParseSlotWidth = 20;

// Fills FIELDC (resized to 2000 characters). Only commas split; quotes are
// ordinary characters; fields after the 100th are ignored.
void PARSEIT(std::string_view SCANLN, std::string& FIELDC);

// Slot k (from 1) of a filled FIELDC.
inline std::string_view slot(const std::string& FIELDC, std::size_t k) {
  return std::string_view(FIELDC).substr((k - 1) * kParseSlotWidth, kParseSlotWidth);
}

}  // namespace skimmerge
