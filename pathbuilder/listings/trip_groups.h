// Trip groups: trips of one route key that call at the same stops in the
// same order share a group. Writes trip_group_stops.txt and trip_groups.txt
// for the model, after finding each trip's next trip in its vehicle block.
#pragma once

#include <cstdint>

#include "pathbuilder/control/run_settings.h"
#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/gtfs/gtfs_tables.h"
#include "pathbuilder/network/network_tables.h"

namespace pathbuilder::listings {

struct TripGroupLimits {
  std::int64_t trips_per_iteration = 15000;
  std::int64_t iterations = 1000;
  std::size_t stops_per_trip = 1500;
};

// NEXTTRIPINBLOCK and the block order (when any trip has a block code).
void build_block_order(const gtfs::GtfsTables& t, network::NetworkTables& net);

// EXPORTMARK of the trips with an arrival in the period window, and the
// frequency records (and their template trips) whose copies are marked.
void mark_export_trips(gtfs::GtfsTables& t, network::NetworkTables& net);

// The whole phase after the implied-speed check. Fails through io.
void write_trip_groups(gtfs::GtfsIo& io, const RUNSETTINGS& s, gtfs::GtfsTables& t,
                       network::NetworkTables& net, const TripGroupLimits& limits = {});

}  // namespace pathbuilder::listings
