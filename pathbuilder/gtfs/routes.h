// routes.txt of every feed into the route table and its index.
#pragma once

#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/gtfs/gtfs_settings.h"
#include "pathbuilder/gtfs/gtfs_tables.h"

namespace pathbuilder::gtfs {

// Reads every feed's routes.txt, builds ROUTEKEY (a duplicate code ends the
// run). A route type outside 0..8 keeps its value and uses the settings of
// type 8 ("Other"); each such route is reported once.
void read_routes(GtfsIo& io, const GtfsLoadSettings& s, GtfsTables& t);

// The per-mode settings slot of a route type: the type for 0..8, else 8.
inline int mode_slot(int route_type) { return route_type >= 0 && route_type <= 8 ? route_type : 8; }

}  // namespace pathbuilder::gtfs
