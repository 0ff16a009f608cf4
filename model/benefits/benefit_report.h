// The body of the user-benefit section of the results report: for every
// purpose and car-ownership class and their totals, the district-to-district
// transit trips of the no-build ("Base") and build alternatives and the
// change in person-minutes; with a version-2 trip file, the run's transit
// trips by access mode and project status.
#pragma once

#include <array>

#include "model/benefits/benefit_sums.h"
#include "model/report/headers.h"
#include "model/report/text_file.h"

namespace tarvo::model::benefits {

// QUORIXVERSION: the versions of the no-build and the build trip file.
void write_benefit_report(TextFile& out, ReportHead& head, const BenefitSums& sums,
                          const std::array<int, 2>& QUORIXVERSION);

}  // namespace tarvo::model::benefits
