// pnr.txt of every feed: park-and-ride facilities as stops.
#pragma once

#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/gtfs/gtfs_settings.h"
#include "pathbuilder/gtfs/gtfs_tables.h"

namespace pathbuilder::gtfs {

// Appends one stop per facility (called by build_stop_table after the centroid stops).
void read_pnr_facilities(GtfsIo& io, const GtfsLoadSettings& s, GtfsTables& t);

}  // namespace pathbuilder::gtfs
