// The fare structure: boarding fares of the routes, transfer fares between
// feeds and route types, zone fares, and the value of time.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "pathbuilder/control/run_settings.h"
#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/gtfs/gtfs_tables.h"
#include "pathbuilder/output/output_units.h"

namespace pathbuilder {

inline constexpr int kFareRouteTypes = 8;  // route types 0..7
inline constexpr int kFareZones = 99;
// Stored for an incremental transfer fare of exactly 0: the full boarding fare is paid.
inline constexpr float kZeroIncrement = -0.0000001f;

struct FareTables {
  int nfeeds = 0;
  float VOT = 12.0f;  // dollars per hour
  float MPM = 5.0f;   // minutes per dollar; 0 when fares are not used in the path cost
  std::vector<float> xferfare_data;  // (feed, type, feed, type)
  std::vector<float> zonefare_data;  // (feed, zone, zone)

  void allocate(int n);
  // Feeds from 1, route types 0..7, zones 1..99.
  float& xferfare(int f1, int t1, int f2, int t2) { return xferfare_data[xfer_index(f1, t1, f2, t2)]; }
  float xferfare(int f1, int t1, int f2, int t2) const { return xferfare_data[xfer_index(f1, t1, f2, t2)]; }
  float& zonefare(int f, int z1, int z2) { return zonefare_data[zone_index(f, z1, z2)]; }
  float zonefare(int f, int z1, int z2) const { return zonefare_data[zone_index(f, z1, z2)]; }

 private:
  std::size_t xfer_index(int f1, int t1, int f2, int t2) const {
    return ((static_cast<std::size_t>(f1 - 1) * kFareRouteTypes + t1) * nfeeds + (f2 - 1)) * kFareRouteTypes + t2;
  }
  static std::size_t zone_index(int f, int z1, int z2) {
    return (static_cast<std::size_t>(f - 1) * kFareZones + (z1 - 1)) * kFareZones + (z2 - 1);
  }
};

// Allocates the tables, reads the fare structure file when one is given
// (path already resolved) and writes the fare summary. Command errors are
// reported and clear io.INPUTOK; a missing file fails through io.
void read_fare_structure(gtfs::GtfsIo& io, const RUNSETTINGS& s, const std::string& path, gtfs::GtfsTables& t,
                         FareTables& fares, OutputUnits& units);

}  // namespace pathbuilder
