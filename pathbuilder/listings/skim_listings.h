// The stop, trip and route listings of the skim set (SKIMroutes.txt,
// SKIMtrips.txt, SKIMstops.txt): fixed columns the skim merge and the model
// read by position.
#pragma once

#include "pathbuilder/control/run_settings.h"
#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/gtfs/gtfs_tables.h"

namespace pathbuilder::listings {

// Begin and end minute and miles of every trip, from its stop-time records.
void compute_trip_spans(gtfs::GtfsTables& t, std::vector<float>& begin, std::vector<float>& end,
                        std::vector<float>& miles);

// Writes the three listings, then " Beginning Path Finding". Fails through io.
// Times are turned back from the mirrored axis when the network was reversed.
void write_skim_listings(gtfs::GtfsIo& io, const RUNSETTINGS& s, gtfs::GtfsTables& t, bool reversed);

}  // namespace pathbuilder::listings
