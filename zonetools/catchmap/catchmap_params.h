// CATCHMAP's parameters, all from the environment the menu sets.
#pragma once

#include <array>
#include <string>

namespace zonetools::catchmap {

struct CatchmapParams {
  std::array<std::string, 3> zone_files;  // TARVOZoneFile1..3 (1000, blank-padded)
  std::string station_file;               // TARVOStationFile
  std::string report_directory;           // TARVOReportDirectory
  std::string geography_type;             // TARVOGeographyType (2)
  std::string zone_data_file;             // TARVOZoneDataFile
  std::string station_data_file;          // TARVOStationDataFile
  std::array<std::string, 3> state_ids;   // TARVOStateID1..3 (2 each)
  std::string district_zone;              // TARVODistrictZone
  std::string district_file;              // TARVODistrictFile
  std::string station_only;               // TARVOStationOnly (2)
};

// Reads the variables in the tool's order; nothing is tested here.
CatchmapParams read_catchmap_params();

// Station-only end: "Y" and then a blank (or nothing).
bool station_only(const CatchmapParams& p);

// Native file names: the value trimmed, '\' as '/', the extension dropped.
std::string station_shape_base(const CatchmapParams& p);   // without ".shp"
std::string station_table_base(const CatchmapParams& p);   // without ".asc"
std::string zone_table_base(const CatchmapParams& p);      // without ".asc"
std::string district_zone_base(const CatchmapParams& p);   // without ".shp"
std::string report_path(const CatchmapParams& p);          // folder + "Catchmap.prn"

}  // namespace zonetools::catchmap
