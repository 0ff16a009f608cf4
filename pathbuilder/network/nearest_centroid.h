// The nearest zone centroid of every stop, the auto skim's zone count, and
// the skim zone of every centroid (zone-to-skim lookup).
#pragma once

#include <string>
#include <vector>

#include "pathbuilder/control/run_settings.h"
#include "pathbuilder/control/zone_centroids.h"
#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/gtfs/gtfs_tables.h"
#include "pathbuilder/network/network_tables.h"

namespace pathbuilder::network {

// Skim zone of each centroid: from the lookup file named by ZonetoSkimLookup
// (field 1 the zone key, field 2 the zone; a later line wins), or the
// centroid's own number when none is named. Fails through io when the file
// cannot be opened.
void read_zone_to_skim_lookup(gtfs::GtfsIo& io, const std::string& lookup_path,
                              const std::vector<CENTROIDRECORD>& centroids, NetworkTables& net);

// Nearest centroid stop of each stop (ties keep the lower number).
void find_nearest_centroids(gtfs::GtfsIo& io, const gtfs::GtfsTables& t, NetworkTables& net);

// Opens the auto skim (it stays open for the connectors) and finds its
// highest zone. Fails through io when it cannot be opened.
void open_auto_skim(gtfs::GtfsIo& io, const std::string& path, NetworkTables& net);

}  // namespace pathbuilder::network
