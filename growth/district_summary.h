// The district-to-district tables of the growth report: base flows, flows
// after factoring and their percent growth.
#pragma once

#include "growth/growth_run.h"

namespace growth {

void write_district_summaries(GrowthRun& run);

}  // namespace growth
