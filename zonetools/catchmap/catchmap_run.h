// CATCHMAP's run routine: station table, then (unless stations only) the
// zone table and the district-zone shapefile with the planner's districts.
#pragma once

#include "common/shell.h"

namespace zonetools::catchmap {

inline constexpr const char* kCatchmapTitle = "Catchmap - v2.52 - 12/12/2022";

void RUNIT(common::SHELLGLOBALS& g);

}  // namespace zonetools::catchmap
