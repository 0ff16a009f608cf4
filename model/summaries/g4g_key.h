// Group-for-group keys: one 145-byte record per distinct combination of the
// station groups and route-count groups that a zone pair's transit paths use,
// with the list operations the model needs (append, collapse, search).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tarvo::model::summaries {

inline constexpr std::size_t kG4GKeyLength = 145;
// G4GNREC: capacity of the key list.
inline constexpr std::int64_t G4GNREC = 3500000;

// Byte 1 is a blank; bytes 2..145 hold 36 little-endian 32-bit codes, one per
// path class p, access mode a and leg l (slot 12(p-1) + 4(a-1) + l). Keys
// compare as unsigned byte strings (std::array's own order).
using G4GKEYRECORD = std::array<unsigned char, kG4GKeyLength>;

// A key of 145 blanks (the model blanks a key before filling its codes).
G4GKEYRECORD blank_g4g_key();
// The code of one leg: first station group * 1,000,000 + second station group
// * 1,000 + route-count group (group calibration types 10, 11, 12 leave the
// parts they do not use at 0).
std::int32_t g4g_code(const G4GKEYRECORD& key, int path, int access, int leg);
void set_g4g_code(G4GKEYRECORD& key, int path, int access, int leg, std::int32_t code);
// The code the model builds for a leg of the given group calibration type.
std::int32_t make_g4g_code(int group_calibration_type, int first_group, int second_group, int route_count_group);

// Parts of a code: division truncating towards zero, remainder with the sign of the code.
struct G4GCodeParts {
  std::int32_t first_group, second_group, route_count_group;
};
inline G4GCodeParts split_g4g_code(std::int32_t code) {
  return {code / 1000000, (code % 1000000) / 1000, code % 1000};
}

// G4GKEY with NG4GKEY, the number of keys in use. Entries beyond the count
// (duplicate markers left by collapsing) are overwritten by later appends.
struct G4GKEYLIST {
  std::vector<G4GKEYRECORD> G4GKEY;
  std::int64_t NG4GKEY = 0;
};

// COLLAPSEG4G: sorts keys 1..NG4GKEY in ascending byte order and removes
// duplicates, lowering the count; beyond the new count stand the markers
// "duplicate:0000000001", "duplicate:0000000002", ... (blank-padded).
void COLLAPSEG4G(G4GKEYLIST& keys);

// Appends a key as the model's first pass does: a full list is collapsed
// first. False when the list is still full (the model then ends the run with
// its limit message).
bool append_g4g_key(G4GKEYLIST& keys, const G4GKEYRECORD& key);

// Binary search of the sorted keys 1..NG4GKEY: the 1-based position of an
// equal key, or 0.
std::int64_t find_g4g_key(const G4GKEYLIST& keys, const G4GKEYRECORD& key);

}  // namespace tarvo::model::summaries
