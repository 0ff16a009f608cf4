/*
 * Takes the raw zone key from a dBASE record and brings keys to the 12-character form in which
 * they are compared and merged.
 */
#include "zonetools/zonematch/zone_key.h"

#include "common/text.h"

namespace zonetools {

std::string normalise_zone_key(std::string_view key, std::string_view geography_type, KeyRule rule) {
  // Padding to 12 first keeps the fixed positions used below valid even for an empty key.
  std::string k = common::pad(key, kZoneKeyLength);
  const std::string type = common::pad(geography_type, 2);
  bool blank_last = type == "TZ" || type == "TR";
  if (rule == KeyRule::Walkfield && (type == "AC" || type == "A2")) blank_last = true;
  if (type != "TZ") {
    // Leading blanks of the zone part move to its end.
    const std::string part = k.substr(5, 6);
    // A zone part of two blanks and 0123 becomes 0123 and two blanks; an all-blank part stays as
    // it is.
    const std::size_t first = part.find_first_not_of(' ');
    const std::string moved = first == std::string::npos ? part : common::pad(part.substr(first), 6);
    k.replace(5, 6, moved);
  }
  if (blank_last) k[11] = ' ';
  return k;
}

std::string district_zone_key(const common::shapefile::SHAPEREADER& reader, std::string_view record, int slot) {
  std::string key = common::shapefile::GETDBFFIELDC(reader, "ST-CO-TAZ", record, slot);
  if (common::trim(key).empty()) key = common::shapefile::GETDBFFIELDC(reader, "ST_CO_TAZ", record, slot);
  return common::pad(key, kZoneKeyLength);
}

}  // namespace zonetools
