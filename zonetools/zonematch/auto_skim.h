// Conversion of the planner's auto skim (one comma-separated line per agency
// zone pair) into the direct-access table the path builder reads by pair,
// with the great-circle distance of each pair and derived intrazonal values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/shell.h"
#include "zonetools/zonematch/mpo_zones.h"
#include "zonetools/zonematch/zonematch_outputs.h"
#include "zonetools/zonematch/zonematch_params.h"

namespace zonetools::zonematch {

inline constexpr int kMaxMpoZoneNumber = 20000;

// The skim table's dictionary text.
std::string auto_skim_dictionary();

// Zone number -> position (from 1) in the MPO table, the highest number, and
// the counts of zones without a number (<= 0) or above the limit.
struct MpoLocator {
  std::vector<std::int32_t> MPOLOC;  // index z (1..20000); 0 when no zone has z
  std::int32_t highest = 0;
  std::int32_t without_number = 0;
  std::int32_t too_high = 0;
};
MpoLocator locate_mpo_zones(const MpoZoneTable& mpo);
// The error text for bad zone numbers, or "" when there are none.
std::string zone_number_error(const MpoLocator& loc);

// Reads TARVOAutoSkimFile and writes the table pair named by
// TARVOAutoSkim2File into `out` (committed later with the other outputs).
void convert_auto_skim(common::SHELLGLOBALS& g, const ZonematchParams& p, const MpoZoneTable& mpo,
                       ZonematchOutputs& out);

}  // namespace zonetools::zonematch
