// Trip groups, trip-group stops and GTFS stops of every scenario and period,
// as the path builder lists them. Each file is read twice: counted, then
// stored into tables of exactly that size.
#pragma once

#include <array>
#include <string>

#include "model/inputs/input_error.h"
#include "model/inputs/startup_inputs.h"

namespace tarvo::model {

// File names by scenario (1..3 at 0..2) and period (peak, off-peak).
struct ScheduleFileNames {
  std::array<std::array<std::string, kPeriods>, kMaxScenarios> trip_groups;
  std::array<std::array<std::string, kPeriods>, kMaxScenarios> group_stops;
  std::array<std::array<std::string, kPeriods>, kMaxScenarios> gtfs_stops;
};

// Reads the three listings of scenarios 1..ncity. Throws InputError.
void read_trip_groups(const ScheduleFileNames& names, int ncity, TripGroupInputs& out, const InputSink& sink);

}  // namespace tarvo::model
