// Clone zones take the journey-to-work pattern of their clone group, scaled
// to the zone; at zone level the table is then fitted back to the totals
// before cloning. Ends with the two cloning reports.
#pragma once

#include "growth/growth_run.h"

namespace growth {

void clone_zones(GrowthRun& run);
// Row and column totals and grand total of the flow table, in double precision.
void table_totals(const GrowthRun& run, std::vector<double>& rows, std::vector<double>& cols, double* grand);

}  // namespace growth
