// The second pass: every record of the input factored to its pair's grown
// flow, moved to the run year's auto skim, and written to the grown table.
#pragma once

#include <array>

#include "growth/growth_run.h"

namespace growth {

// The 16 factored journey-to-work values of a record (JTW_NM_0 .. JTW_All_ALL)
// for the pair's grown flow V and pass-1 car-group totals I1..I4.
std::array<float, 16> factor_record(const std::array<float, 16>& x, float V, const std::array<float, 4>& I);
// A bus in-vehicle time lengthened by part of the auto delay, bounded to 80-300 %.
float adjust_bus_time(float t, float delay, float fraction);

void run_pass2(GrowthRun& run);

}  // namespace growth
