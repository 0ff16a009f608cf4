// The trip-group link loads of the report: for every GTFS trip group of each
// scenario and period the boardings, alightings and leave-loads stop by stop,
// the exceptions the loadings kept, and the route and stop summaries of the
// same riders.
#pragma once

#include <cstdint>
#include <string>

namespace tarvo::model {

struct MODELCOMMON;

// Stop numbers the link loads accept; a record with a stop number outside
// 1..kMaxLinkStop is left out of the tables and summaries and counted.
inline constexpr std::int32_t kMaxLinkStop = 80000;

// Section 16 from the run's trip groups and stop loads. Returns the number of
// records left out for a stop number beyond the limit (the run is warned).
std::int64_t write_link_loads_section(MODELCOMMON& mc);

}  // namespace tarvo::model
