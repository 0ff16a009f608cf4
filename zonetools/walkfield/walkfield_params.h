// WALKFIELD's parameters, all from the environment the menu sets.
#pragma once

#include <array>
#include <string>

namespace zonetools::walkfield {

inline constexpr const char* kWalkfieldTitle = "Walkfield-v2.52 - 12/12/2022";

struct WalkfieldParams {
  std::string zone_file;                 // TARVOZoneFile (echoed only)
  std::string district_zone;             // TARVODistrictZone
  std::array<std::string, 3> block_files;  // TARVOBlockFile1..3; blank ones are skipped
  std::string block_in_zone_file;        // TARVOBlockinZoneFile
  std::string scratch_directory;         // TARVOScratchDirectory (echoed only)
  std::string report_directory;          // TARVOReportDirectory
  std::string input_directory;           // TARVOInputDataDirectory (echoed only)
  std::string geography_type;            // TARVOGeographyType, 2 characters
};

WalkfieldParams read_walkfield_params();

}  // namespace zonetools::walkfield
