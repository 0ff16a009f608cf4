// Census zone keys as the zone tools compare them: 12 characters, state and
// county first, normalised by geography type so that keys written by
// different tools (or padded differently) sort and merge together.
#pragma once

#include <string>
#include <string_view>

#include "common/shapefile/shapefile.h"

namespace zonetools {

inline constexpr std::size_t kZoneKeyLength = 12;

// Which geography types blank the key's last character.
enum class KeyRule {
  ZoneMatch,  // "TZ" and "TR" blank it
  Walkfield,  // "TZ", "TR", "AC" and "A2" blank it
};

// Characters 1-5 unchanged; 6-11 kept as they are for "TZ", otherwise
// left-justified; character 12 blanked for the rule's types.
std::string normalise_zone_key(std::string_view key, std::string_view geography_type, KeyRule rule);
// The raw key of a district-zone dBASE record: the first 12 characters of
// ST-CO-TAZ, or of ST_CO_TAZ when that is blank or absent (blank-padded).
std::string district_zone_key(const common::shapefile::SHAPEREADER& reader, std::string_view record, int slot);

}  // namespace zonetools
