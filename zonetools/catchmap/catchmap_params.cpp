/*
 * Collects CATCHMAP's settings from the environment and derives file names from them. The values
 * are stored as read, and the small functions at the end trim and convert them on each call, so
 * the stored parameters are not altered.
 */
#include "zonetools/catchmap/catchmap_params.h"

#include "common/shapefile/zone_tool_helpers.h"
#include "common/text.h"
#include "zonetools/shared/tool_messages.h"

namespace zonetools::catchmap {

namespace {
constexpr std::size_t kPathWidth = 1000;

// Blanks are trimmed before the extension is stripped, so that it stands at the end of the value.
// The flag picks the extension: true for shapefiles, false for tables.
std::string stripped(std::string value, bool shp) {
  value = common::rtrim(value);
  if (shp) common::shapefile::STRIPDOTSHP(value);
  else common::shapefile::STRIPDOTASC(value);
  return env_path(value);
}
}  // namespace

CatchmapParams read_catchmap_params() {
  CatchmapParams p;
  p.zone_files[0] = env_field("TARVOZoneFile1", kPathWidth);
  p.zone_files[1] = env_field("TARVOZoneFile2", kPathWidth);
  p.zone_files[2] = env_field("TARVOZoneFile3", kPathWidth);
  p.station_file = env_field("TARVOStationFile", kPathWidth);
  p.report_directory = env_field("TARVOReportDirectory", kPathWidth);
  p.geography_type = env_field("TARVOGeographyType", 2);
  p.zone_data_file = env_field("TARVOZoneDataFile", kPathWidth);
  p.station_data_file = env_field("TARVOStationDataFile", kPathWidth);
  p.state_ids[0] = env_field("TARVOStateID1", 2);
  p.state_ids[1] = env_field("TARVOStateID2", 2);
  p.state_ids[2] = env_field("TARVOStateID3", 2);
  p.district_zone = env_field("TARVODistrictZone", kPathWidth);
  p.district_file = env_field("TARVODistrictFile", kPathWidth);
  p.station_only = env_field("TARVOStationOnly", 2);
  return p;
}

// Needs both characters of the two-column field: "Y" followed by a blank counts, while "y" or "YE"
// does not.
bool station_only(const CatchmapParams& p) { return p.station_only[0] == 'Y' && p.station_only[1] == ' '; }

std::string station_shape_base(const CatchmapParams& p) { return stripped(p.station_file, true); }
std::string station_table_base(const CatchmapParams& p) { return stripped(p.station_data_file, false); }
std::string zone_table_base(const CatchmapParams& p) { return stripped(p.zone_data_file, false); }
std::string district_zone_base(const CatchmapParams& p) { return stripped(p.district_zone, true); }
// No separator is put between folder and file name here, so "out/" gives "out/Catchmap.prn".
std::string report_path(const CatchmapParams& p) { return env_path(p.report_directory) + "Catchmap.prn"; }

}  // namespace zonetools::catchmap
