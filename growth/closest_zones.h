// The ten closest zones of every zone, and the smoothing of the flow table
// over them (zone factor level only).
#pragma once

#include "growth/growth_run.h"

namespace growth {

// Great-circle miles between two points in degrees, with the growth
// program's rule for coincident or missing points; the cosine is clamped.
double zone_distance(float lat1, float lon1, float lat2, float lon2);
void find_closest_zones(GrowthRun& run);
void smooth_flows(GrowthRun& run);

}  // namespace growth
