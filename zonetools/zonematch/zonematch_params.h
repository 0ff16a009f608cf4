// ZONEMATCH's parameters, all from the environment the menu sets.
#pragma once

#include <array>
#include <string>

namespace zonetools::zonematch {

inline constexpr const char* kZonematchTitle = "Zonematch-v2.51 - 05/13/2021";

struct ZonematchParams {
  // Raw values, cut or blank-padded to their widths as read.
  std::string zone_file;            // TARVOZoneFile (echoed only)
  std::string equiv_file;           // TARVOEquivFile
  std::string equiv2_file;          // TARVOEquiv2File
  std::string mpo_zone_file;        // TARVOMPOZoneFile
  std::string factor_file;          // TARVOOutFactorFilename
  std::string district_file;        // TARVODistrictFile (echoed only)
  std::string district_zone;        // TARVODistrictZone
  std::string auto_skim_file;       // TARVOAutoSkimFile
  std::string auto_skim2_file;      // TARVOAutoSkim2File
  std::string scratch_directory;    // TARVOScratchDirectory (unused)
  std::string report_directory;     // TARVOReportDirectory
  std::string input_directory;      // TARVOInputDataDirectory (unused)
  std::string geography_type;       // TARVOGeographyType, 2 characters
  std::string taz_field;            // YRTAZ, 20 characters
  // MPOVAR: base-year population, forecast years 1-4, then the same for employment.
  std::array<std::string, 10> value_fields;
};

ZonematchParams read_zonematch_params();

// Paths built from the trimmed values ('\' as '/').
std::string report_path(const ZonematchParams& p);
std::string factor_base(const ZonematchParams& p);  // without ".ASC"

}  // namespace zonetools::zonematch
