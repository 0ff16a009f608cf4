/*
 * Collects the run's named settings into one structure and derives the report path and the
 * growth-factor base name from it. File names are kept as read; env_path is applied only when a
 * path is built.
 */
#include "zonetools/zonematch/zonematch_params.h"

#include "common/text.h"
#include "zonetools/shared/tool_messages.h"

namespace zonetools::zonematch {

ZonematchParams read_zonematch_params() {
  ZonematchParams p;
  p.zone_file = env_field("TARVOZoneFile", 1000);
  p.equiv_file = env_field("TARVOEquivFile", 1000);
  p.equiv2_file = env_field("TARVOEquiv2File", 1000);
  p.mpo_zone_file = env_field("TARVOMPOZoneFile", 1000);
  p.factor_file = env_field("TARVOOutFactorFilename", 1000);
  p.district_file = env_field("TARVODistrictFile", 1000);
  p.district_zone = env_field("TARVODistrictZone", 1000);
  p.auto_skim_file = env_field("TARVOAutoSkimFile", 1000);
  p.auto_skim2_file = env_field("TARVOAutoSkim2File", 1000);
  p.scratch_directory = env_field("TARVOScratchDirectory", 1000);
  p.report_directory = env_field("TARVOReportDirectory", 1000);
  p.input_directory = env_field("TARVOInputDataDirectory", 1000);
  p.geography_type = env_field("TARVOGeographyType", 2);
  p.taz_field = env_field("YRTAZ", 20);
  // Population base and forecasts 1-4, then the same for employment: the order of MPODATA and of
  // the growth-factor columns.
  const char* names[10] = {"YR00POP",    "YRFRPOP1",    "YRFRPOP2",    "YRFRPOP3",    "YRFRPOP4",
                           "YR00EMPLOY", "YRFREMPLOY1", "YRFREMPLOY2", "YRFREMPLOY3", "YRFREMPLOY4"};
  for (int k = 0; k < 10; ++k) p.value_fields[k] = env_field(names[k], 20);
  return p;
}

// judge_coverage repeats this file name in its message, so the two must change together.
std::string report_path(const ZonematchParams& p) { return env_path(p.report_directory) + "Zonematch.prn"; }

std::string factor_base(const ZonematchParams& p) {
  // Trailing blanks go first, or they would hide the extension. A name growth.asc gives growth, to
  // which create adds .DCT and .ASC; without the cut the table would be growth.asc.ASC.
  std::string name = common::rtrim(p.factor_file);
  if (name.size() >= 4) {
    std::string end = name.substr(name.size() - 4);
    for (char& c : end) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (end == ".ASC") name.resize(name.size() - 4);
  }
  return env_path(name);
}

}  // namespace zonetools::zonematch
