// The street walk network: street lines of a shapefile turned into nodes and
// links, with every zone centroid and every stop joined to the street nodes
// around it, so that walks are measured along the streets. Node c is zone
// centroid c, node NC + s is stop s of the stop table, street nodes follow.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pathbuilder/control/run_settings.h"
#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/gtfs/gtfs_tables.h"

namespace pathbuilder::network {

struct StreetWalkLimits {
  std::int64_t nodes = 2000000;
  std::int64_t links = 2000000;
  std::int64_t uncovered_zones = 10000;
  std::int64_t uncovered_stops = 7000;
};

// A node key: type letter, number (I5), longitude and latitude in
// 1/100,000 degree (2I9), closing letter. Sorted as bytes.
using NodeKey = std::array<char, 25>;

struct StreetWalkNetwork {
  std::int32_t NC = 0;  // zone centroids (nodes 1..NC)
  std::int32_t NS = 0;  // stops of the stop table (nodes NC+1..NC+NS)

  std::vector<NodeKey> WPnodestring;                  // node n at [n-1], after consolidation
  std::vector<std::array<std::int32_t, 2>> WPnodecoords;  // node n: longitude, latitude (1e-5 degree)

  std::vector<std::array<std::int32_t, 4>> WPlinkcoords;  // from lon, to lon, from lat, to lat
  std::vector<std::array<std::int32_t, 2>> WPlinknodes;   // from node, to node
  std::vector<std::int8_t> WPlinkdir;
  std::vector<float> WPlinktime;                          // miles with a street file
  std::vector<std::array<char, 4>> WPlinksource;          // "SHP ", "ZnNW", ..., "SnAL"

  // Links leaving node n: link_order[link_first[n-1] .. link_first[n]-1],
  // link numbers (from 1) in the order the links were made.
  std::vector<std::int64_t> link_first;
  std::vector<std::int32_t> link_order;

  float walk_factor = 1.0f;  // walk cost per mile of link cost
  float walk_limit = 0.0f;   // 2 x WALKLIMIT x factor: the longest walk grown over the network
  std::int64_t uncovered_zones = 0, uncovered_stops = 0;
  std::int32_t test_centroid = 0, test_stop = 0;  // the walk-path review pair, 0 = none

  std::int64_t nodes() const { return static_cast<std::int64_t>(WPnodestring.size()); }
  std::int64_t links() const { return static_cast<std::int64_t>(WPlinktime.size()); }
};

// Writes a node key.
NodeKey node_key(char type, std::int32_t number, std::int32_t x, std::int32_t y, char closing);
// Degrees as whole 1/100,000 degrees, truncated.
std::int32_t coord_units(double degrees);

// Reads the street shapefile (path with or without ".shp") and builds the
// network. report_name is the run report's file name for the coverage error.
// Fatal errors end the run through io (box titled "Error").
StreetWalkNetwork build_street_walk_network(gtfs::GtfsIo& io, const RUNSETTINGS& s, const gtfs::GtfsTables& t,
                                            const std::string& shapefile, const std::string& report_name,
                                            const StreetWalkLimits& limits = {});

// The fatal end of the walk phases: message list, report, a box titled
// "Error", run status 9.
[[noreturn]] void street_error(gtfs::GtfsIo& io, const std::string& text);

}  // namespace pathbuilder::network
