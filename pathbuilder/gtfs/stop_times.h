// stop_times.txt of every feed into the stop-time table: read once, repaired
// and interpolated, then edited and filtered to the period window and the
// study bands; then the stop times of the frequency trips.
#pragma once

#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/gtfs/gtfs_settings.h"
#include "pathbuilder/gtfs/gtfs_tables.h"

namespace pathbuilder::gtfs {

// Loads every feed's stop times (three passes per feed) into t.stoptm.
void load_stop_times(GtfsIo& io, const GtfsLoadSettings& s, GtfsTables& t, const Bands& bands);

// Copies of the template trips' stop times for every frequency trip.
void generate_frequency_stop_times(GtfsIo& io, const GtfsLoadSettings& s, GtfsTables& t);

// Sorts the stop times by trip code, arrival and record number into
// t.stoptm_order and fills each record's movement from its previous stop
// (equal arrival or departure runs spread 0.01 minute apart).
void complete_movements(GtfsTables& t);

}  // namespace pathbuilder::gtfs
