// The first sections of the run report: the census flow summary by
// vehicles, mode and county, and the station-to-station flows by the
// employment density of the attraction zone.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "censusflow/run/setup.h"

namespace censusflow {

using ReportSink = std::function<void(std::string_view)>;

void write_ctpp_summary(const SETUP& s, const ReportSink& report);
void write_employment_density_table(const SETUP& s, const ReportSink& report);

}  // namespace censusflow
