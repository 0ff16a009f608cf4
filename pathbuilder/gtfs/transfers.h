// transfers.txt of every feed: the coded transfer records.
#pragma once

#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/gtfs/gtfs_settings.h"
#include "pathbuilder/gtfs/gtfs_tables.h"

namespace pathbuilder::gtfs {

// Reads the records (after the frequency files).
void read_transfers(GtfsIo& io, const GtfsLoadSettings& s, GtfsTables& t);
// Gives each record its stop numbers (after the stop table and the
// penalties) and lists the records in the report.
void resolve_transfer_stops(GtfsIo& io, GtfsTables& t);

}  // namespace pathbuilder::gtfs
