// What the run reports of the network it built: the stop-time count after
// the frequency trips, the walk-result count, the trip listing and the
// processed stop-time listing (run report), and the stop ID listing
// (information file). They only write; the readers rely on the columns.
#pragma once

#include "pathbuilder/control/run_settings.h"
#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/gtfs/gtfs_tables.h"
#include "pathbuilder/network/network_tables.h"

namespace pathbuilder::listings {

// The stop-time records once the frequency trips are expanded.
void report_stop_time_count(gtfs::GtfsIo& io, const gtfs::GtfsTables& t);
// The walk-result count after the street walk phases (nothing without results).
void report_walk_result_count(gtfs::GtfsIo& io, const network::NetworkTables& net);
// One line per trip: codes, route type, its six times and its GTFS ids.
void write_trip_listing(gtfs::GtfsIo& io, const gtfs::GtfsTables& t);
// Every stop-time record, connectors included; only with DEBUG TRUE or FULL.
void write_stop_time_listing(gtfs::GtfsIo& io, const RUNSETTINGS& s, const gtfs::GtfsTables& t);
// The stops used by fixed guideway first, then the other GTFS stops.
void write_stop_id_listing(gtfs::GtfsIo& io, const gtfs::GtfsTables& t);

// One line of each listing, for the readers' column checks.
std::string trip_listing_line(const gtfs::GtfsTables& t, std::int64_t trip);
std::string stop_time_listing_line(const gtfs::GtfsTables& t, std::int64_t record);
std::string stop_id_listing_line(const gtfs::GtfsTables& t, std::int64_t stop, const char* kind);

}  // namespace pathbuilder::listings
