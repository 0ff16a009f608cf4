// The stop table: zone centroid stops, park-and-ride facilities and the GTFS
// stops of every feed, and the stop index.
#pragma once

#include <vector>

#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/gtfs/gtfs_settings.h"
#include "pathbuilder/gtfs/gtfs_tables.h"

namespace pathbuilder::gtfs {

// Centroid stops, park-and-ride facilities (read_pnr_facilities), stops.txt
// of every feed, the end-of-input test, the stop listing and STOPKEY.
// The stop penalties, the transfer stop numbers and the revised bands follow.
void build_stop_table(GtfsIo& io, const GtfsLoadSettings& s, GtfsTables& t,
                      const std::vector<CentroidPoint>& centroids);

// The eight latitude bands recomputed from all stops (when PERSON_TRIPS or
// BANDSFROMSTOPS is set; the caller tests that).
void revise_bands_from_stops(GtfsIo& io, const GtfsLoadSettings& s, const GtfsTables& t,
                             Bands& bands);

// Whether a point lies in one of the band boxes (bounds included).
bool in_bands(const Bands& bands, float lat, float lon);

// Great-circle miles (Earth radius 3963), 0 when the points coincide or a coordinate is 0.
float ll2d(float lat1, float lon1, float lat2, float lon2);

}  // namespace pathbuilder::gtfs
