// The zone table from the growth-factor table, the clone records and clone
// groups from the work-end district file, and each zone's districts and
// coordinates from the two district files.
#pragma once

#include "growth/growth_run.h"

namespace growth {

void read_clone_records(GrowthRun& run);
void read_growth_factors(GrowthRun& run);
void form_clone_groups(GrowthRun& run);
void read_district_files(GrowthRun& run);
// Folds districts above NDistricts into NDistricts + 1.
void renumber_districts(GrowthRun& run);

}  // namespace growth
