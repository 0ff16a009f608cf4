// routes.txt of every feed into the route table and its index.
#pragma once

#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/gtfs/gtfs_settings.h"
#include "pathbuilder/gtfs/gtfs_tables.h"

namespace pathbuilder::gtfs {

// Reads every feed's routes.txt, builds ROUTEKEY (a duplicate code ends the
// run). A route type that GTFS defines beyond 0..8 (trolleybus, monorail and
// the extended types) is kept as its basic type, told once per feed with the
// types mapped; any other type outside 0..8 becomes 8 ("Other", fixed
// guideway), so that every type fits the listings' two-column field; each
// such route is reported once.
void read_routes(GtfsIo& io, const GtfsLoadSettings& s, GtfsTables& t);

// The basic type (0..8) of a route type GTFS defines beyond them, or the
// type itself when it is basic or has no basic type:
//   11 trolleybus -> 3 bus: it runs in the street with bus stops, as a bus;
//   12 monorail -> 1 subway/metro: grade-separated urban rapid transit;
//   extended families: 100-199 railway, 300-399 suburban railway -> 2 rail;
//   200-299 coach, 700-799 bus, 800-899 trolleybus -> 3 bus;
//   400-499 urban railway, 500-599 metro, 600-699 underground -> 1 subway;
//   900-999 tram -> 0 tram; 1000-1099 water transport, 1200-1299 ferry -> 4
//   ferry; 1300-1399 aerial lift -> 6 gondola; 1400-1499 funicular -> 7;
//   1500-1599 taxi, 1600-1699 self drive and 1702 horse-drawn carriage ->
//   3 bus: they run in street traffic; but 1502 water taxi -> 4 ferry and
//   1503 rail taxi -> 2 rail.
// Air (1100-1199) and the other miscellaneous services (1700-1799) have no
// basic type: the reader takes them as 8 ("Other").
int basic_route_type(int route_type);

// The per-mode settings slot of a route type: the type for 0..8, else 8.
inline int mode_slot(int route_type) { return route_type >= 0 && route_type <= 8 ? route_type : 8; }

}  // namespace pathbuilder::gtfs
