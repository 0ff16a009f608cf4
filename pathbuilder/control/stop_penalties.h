// Applying the project penalty rows to the stop table: extra minutes,
// new-station flags and fare zones, with their report listing.
#pragma once

#include <vector>

#include "pathbuilder/control/penalty_file.h"
#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/gtfs/gtfs_tables.h"

namespace pathbuilder {

// Applies the rows in file order and writes the listing; returns the
// highest fare zone.
int apply_stop_penalties(gtfs::GtfsIo& io, const std::vector<PENALTYROW>& rows, gtfs::GtfsTables& t);

}  // namespace pathbuilder
