// The zone centroids between which paths are built: zone data (or person
// trips), census blocks with the pedestrian environment and walk factor,
// the zones whose paths are printed, and the eight latitude bands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pathbuilder/control/run_settings.h"
#include "pathbuilder/gtfs/calendar.h"
#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/gtfs/gtfs_tables.h"

namespace pathbuilder {

inline constexpr std::size_t kMaxCentroids = 100000;
inline constexpr int kMaxPrintOrigins = 100;
inline constexpr int kMaxPrintDestinations = 100;
inline constexpr int kStoredPrintOrigins = 5000;

struct CENTROIDRECORD {
  std::string FIPS;   // 8
  std::string TAZ;    // 7
  int CFN = 0;        // sequence; in person-trip mode the trip end 1 or 2
  float area = 0, PEF = 0, walkfactor = 1.0f, blocks = 0;
  float coverage1 = 0, coverage2 = 0, pnrcoverage = 0;
  float lat = 0, lon = 0;
  std::string zonekey;  // 12, the ST-CO-TAZ key
  float time = 0;
  std::int16_t printorigin = 0, printdest = 0;
  float walkbound = 999999.875f;
};

struct CentroidPhase {
  std::vector<CENTROIDRECORD> CENTROID;
  gtfs::Bands BAND{};
  gtfs::PersonTripTimes person;  // earliest and latest person-trip times
};

// One zone data line (fixed columns); false when a number cannot be read.
bool parse_zone_data_line(std::string_view line, CENTROIDRECORD& c);

// The walk factor of a pedestrian environment value.
float walk_factor(const RUNSETTINGS& s, float pef);

// Eight latitude bands over points, each band's longitude range from the
// points inside it, both widened by the band buffer distance.
gtfs::Bands latitude_bands(const std::vector<CENTROIDRECORD>& points, float buffer_miles);

// The whole phase; PERIODSTART and PERIODEND move in person-trip mode.
// Fails through io.
void read_zone_centroids(gtfs::GtfsIo& io, RUNSETTINGS& s, CentroidPhase& out);

// What the stop table needs of the centroids.
std::vector<gtfs::CentroidPoint> centroid_points(const std::vector<CENTROIDRECORD>& c);

}  // namespace pathbuilder
