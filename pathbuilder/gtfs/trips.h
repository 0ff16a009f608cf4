// trips.txt of every feed into the trip table; trips not run on their
// feed's service day go to the no-op trip list.
#pragma once

#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/gtfs/gtfs_settings.h"
#include "pathbuilder/gtfs/gtfs_tables.h"

namespace pathbuilder::gtfs {

// Needs the routes (read_routes) and the day-type lists (read_service_days,
// sort_not_operated). Ends the run when no feed contributes a trip.
void read_trips(GtfsIo& io, const GtfsLoadSettings& s, GtfsTables& t);

}  // namespace pathbuilder::gtfs
