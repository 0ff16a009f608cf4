// The zone pass: census zones of up to three states, kept when a sample
// point of the zone lies within 25 miles of a station; their keys, codes,
// area and coverage; the checks after the last state.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "common/shapefile/shapefile.h"
#include "common/shell.h"
#include "zonetools/catchmap/catchmap_params.h"
#include "zonetools/catchmap/district_carryover.h"
#include "zonetools/catchmap/station_table.h"
#include "zonetools/catchmap/zone_outputs.h"

namespace zonetools::catchmap {

inline constexpr float kReachMiles = 25.0f;
inline constexpr int kMaxZones = 9000;
inline constexpr int kManyParts = 100;

// The census codes of one zone record as read.
struct ZoneCodes {
  std::string STATE;       // 4
  std::string COUNTY;      // 5
  std::string TAZ;         // 6
  std::string LSAD_TRANS;  // 6, leading blanks removed
  std::string TRACT;       // 6
  std::string BLKGROUP;    // 1
};

// TRACT with its digits first and zeros after: "1234  " -> "123400".
std::string rebuild_tract(const std::string& tract);
// Zone code (7) and key code (7) by geography type.
void zone_and_key_codes(const std::string& geography, const ZoneCodes& c, std::string& zone_code,
                        std::string& key_code);

// Sample points of the reader's grid within reach of a candidate station
// (positions in the table), searching from the station that ended the last
// point's search.
std::int32_t covered_sample_points(const common::shapefile::SampleGrid& grid, const std::vector<Station>& stations,
                                   const std::vector<std::int32_t>& candidates);

// What the pass found, for the checks after the last state.
struct ZonePassResult {
  std::int32_t kept = 0;
  std::vector<std::string> ZONENAME;  // keys of the first kMaxZones kept zones
  bool dropped = false;               // a zone without state or county code
};

// Runs the pass over the zone files and writes each kept zone.
ZonePassResult run_zone_pass(common::SHELLGLOBALS& g, common::shapefile::SHAPEREADER& reader,
                             const CatchmapParams& p, const STATIONDATA& stations, const StateList& states,
                             const PREEXISTINGDISTRICTS& districts, ZoneOutputs& out, std::ostream& report);

// The checks after the last state: the zone limit, duplicate keys, dropped
// zones, no zone at all. Returns normally when the outputs may be finished;
// ends the program otherwise.
void check_zone_pass(common::SHELLGLOBALS& g, ZonePassResult& result, const std::string& report_folder,
                     std::ostream& report);

}  // namespace zonetools::catchmap
