// Between the first and second pass over a feed's stop times: times that run
// past midnight without being coded past 24:00 are repaired, and stops
// without times get times interpolated along the trip by distance.
#pragma once

#include <cstdint>
#include <vector>

#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/gtfs/gtfs_settings.h"
#include "pathbuilder/gtfs/gtfs_tables.h"

namespace pathbuilder::gtfs {

// One buffered line of a feed's stop_times.txt.
struct StopTimeEntry {
  float arrival = 0.0f, departure = 0.0f;
  std::int32_t stop = 0, trip = 0;
  std::uint8_t has_time = 0;   // 0 when both times were blank
  std::uint8_t pickup = 0, dropoff = 0;
  std::uint32_t sequence = 0;  // stop_sequence (32-bit, ordered as unsigned)
  std::int32_t line_no = 0;
};

// Repairs entries in place (arrival and departure of every entry are final
// afterwards: given, repaired or interpolated). Ends the run on an unfixable
// time (after reporting each), on an earlier input error, or on a trip with
// no time at all.
void repair_and_interpolate(GtfsIo& io, const GtfsLoadSettings& s, GtfsTables& t,
                            std::vector<StopTimeEntry>& entries);

}  // namespace pathbuilder::gtfs
