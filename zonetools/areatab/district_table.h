// The District table (DISTRICTRECORD): one fixed-column record per zone of
// the district-zone shapefile, with its dictionary.
#pragma once

#include <cstdint>
#include <string>

namespace zonetools::areatab {

inline constexpr int kDistrictRecordLength = 95;

struct DISTRICTRECORD {
  std::string Description;  // 18
  std::string key;          // ST-CO-TAZ, 12
  std::int16_t District = 0;
  float YCOORD2 = 0.0f;
  float XCOORD2 = 0.0f;
  float TAZMoParkCost = 0.0f;
  std::string CloneTAZ;     // 12
};

std::string district_dictionary_text();
// One 95-character record, without the line end.
std::string district_record(const DISTRICTRECORD& r);

}  // namespace zonetools::areatab
