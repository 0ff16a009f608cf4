/*
 * Fills the parameter struct from environment variables, passing a length of 1000 for names and 2
 * for the geography type; no value is tested here, so a blank or wrong one shows up only where it
 * is used.
 */
#include "zonetools/walkfield/walkfield_params.h"

#include "zonetools/shared/tool_messages.h"

namespace zonetools::walkfield {

WalkfieldParams read_walkfield_params() {
  WalkfieldParams p;
  p.zone_file = env_field("TARVOZoneFile", 1000);
  p.district_zone = env_field("TARVODistrictZone", 1000);
  p.block_files[0] = env_field("TARVOBlockFile1", 1000);
  p.block_files[1] = env_field("TARVOBlockFile2", 1000);
  p.block_files[2] = env_field("TARVOBlockFile3", 1000);
  p.block_in_zone_file = env_field("TARVOBlockinZoneFile", 1000);
  p.scratch_directory = env_field("TARVOScratchDirectory", 1000);
  p.report_directory = env_field("TARVOReportDirectory", 1000);
  p.input_directory = env_field("TARVOInputDataDirectory", 1000);
  p.geography_type = env_field("TARVOGeographyType", 2);
  return p;
}

}  // namespace zonetools::walkfield
