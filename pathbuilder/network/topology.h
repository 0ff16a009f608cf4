// Stop topology: the stops each stop leads to directly, and from them the
// stop's ConnectingFlag (2 junction, 1 needed end point, 0 plain stop on a
// line) that lets the search skip plain stops.
#pragma once

#include "pathbuilder/control/run_settings.h"
#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/gtfs/gtfs_tables.h"

namespace pathbuilder::network {

void analyse_stop_topology(gtfs::GtfsIo& io, const RUNSETTINGS& s, gtfs::GtfsTables& t);

}  // namespace pathbuilder::network
