// The zone table: one record per accepted line of the zone data file, and the
// sorted index by census zone and piece through which a census zone's pieces
// and their shares are found.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace censusflow {

struct CenflowRun;
struct SETUP;

// Reads the zone data file into ZONE (with its log lines and counts) and
// builds the index.
void read_zone_table(CenflowRun& run);

// Builds ZONEINDEX/ZONEINDEXLOC and each zone's piece shares from ZONE.
void build_zone_index(SETUP& s);

// The 19-character index key: county (6, right-aligned), census zone (7),
// piece number (6, right-aligned).
using ZoneKey = std::array<char, 19>;
ZoneKey zone_key(std::int32_t county, std::string_view zone7, int piece);

// The zone number (1..NZONE) of a piece of a census zone, 0 when absent.
int find_zone_piece(const SETUP& s, const ZoneKey& key);

// Two free-form reals (separated by blanks or a comma); false when the text
// holds something that is not a number. Missing values are 0.
bool read_two_reals(std::string_view text, float& first, float& second);

}  // namespace censusflow
