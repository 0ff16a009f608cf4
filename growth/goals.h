// Regional checks and the production and attraction goal of every zone, then
// the balancing of the goals and the factoring of the flow table to them.
#pragma once

#include "growth/growth_run.h"

namespace growth {

void set_goals(GrowthRun& run);
// Balancing factors for the goal sums P and A and the BALANCE switch;
// throws Fatal when the sums have opposite signs.
std::pair<double, double> balancing_factors(double P, double A, int balance);
void balance_and_factor(GrowthRun& run);

}  // namespace growth
