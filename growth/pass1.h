// The first pass over the zone-to-zone input: district sums of population
// and employment, the per-pair flow tables, the district-to-district base
// flows, the clone-group sums with their detail tables, and the smoothing.
#pragma once

#include "growth/growth_run.h"

namespace growth {

void sum_land_use_by_district(GrowthRun& run);
void allocate_pair_tables(GrowthRun& run);
void read_pass1(GrowthRun& run);
void sum_district_flows(GrowthRun& run, int block);
void sum_clone_groups(GrowthRun& run);
void write_clone_detail(GrowthRun& run);
// The whole phase, in order.
void run_pass1(GrowthRun& run);

// Truncation toward zero held in 32 bits (saturating far outside any flow).
std::int32_t truncate_flow(float v);

}  // namespace growth
