// Access and transfer connectors: walk and kiss-and-ride links of the zone
// centroids, walk transfers between stops, the feeds' coded transfers and
// park-and-ride links, appended to the stop-time table as records of no trip
// (trip -1 walk or transfer, -2 kiss-and-ride, -3 park-and-ride).
#pragma once

#include <cstdint>
#include <vector>

#include "pathbuilder/control/run_settings.h"
#include "pathbuilder/control/zone_centroids.h"
#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/gtfs/gtfs_tables.h"
#include "pathbuilder/network/network_tables.h"

namespace pathbuilder::network {

struct ConnectorLimits {
  std::size_t candidates = 5000;     // per candidate list
  std::size_t pairs = 200000;        // (candidate, trip) pairs per list
  std::int64_t stop_times = gtfs::kMaxStopTimes;
  // Every stop's candidates from the scan of all stops in its latitude band
  // instead of the stop index: the reference the index is held to.
  bool all_pairs = false;
};

// Northing key of a stop: ten times the miles from latitude 0.1 on its own
// meridian, rounded to a whole number.
std::int64_t northing_key(float lat, float lon);

// Builds every connector. Needs the stop-time order (stop-pair phase), and
// with the auto skim the nearest centroids; with a street network the walk
// results (net.walk_results_built). Fails through io.
void build_connectors(gtfs::GtfsIo& io, const RUNSETTINGS& s, gtfs::GtfsTables& t,
                      const std::vector<CENTROIDRECORD>& centroids, NetworkTables& net,
                      const ConnectorLimits& limits = {});

}  // namespace pathbuilder::network

namespace pathbuilder::network {

// The network's count lines in the run report; false when the network holds
// no stop times at all (the warning is shown and no paths can be built).
bool report_network_counts(gtfs::GtfsIo& io, const gtfs::GtfsTables& t, const NetworkTables& net);

}  // namespace pathbuilder::network
