// Walk results over the street network: from every zone centroid the
// cheapest walk over the street links to every node within the walk limit,
// kept as one result per reached stop (centroid, stop, cost), in which the
// connector search looks up the walk from a centroid to a stop.
#pragma once

#include <cstdint>

#include "pathbuilder/control/run_settings.h"
#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/gtfs/gtfs_tables.h"
#include "pathbuilder/network/network_tables.h"
#include "pathbuilder/network/street_walk.h"

namespace pathbuilder::network {

struct WalkResultLimits {
  std::int64_t results = 9900000;
};

// Fills net.walk (ascending by centroid, then stop) and sets
// net.walk_results_built. More results than the limit end the run after the
// overflow listing in the run report.
void build_walk_results(gtfs::GtfsIo& io, const RUNSETTINGS& s, const gtfs::GtfsTables& t,
                        const StreetWalkNetwork& w, NetworkTables& net, const WalkResultLimits& limits = {});

}  // namespace pathbuilder::network
