// A generated region for the connector search, spread like a real one: a
// dense core, radial corridors with their bus routes, scattered suburban
// stops, zone centroids where the stops are, park-and-ride lots along the
// corridors and a share of stops that no trip uses. Shared by the connector
// tests and the connector benchmark.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "pathbuilder/control/run_settings.h"
#include "pathbuilder/control/zone_centroids.h"
#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/gtfs/gtfs_tables.h"
#include "pathbuilder/gtfs/stops.h"
#include "pathbuilder/network/network_tables.h"

namespace region_network {

using namespace pathbuilder;

struct RegionShape {
  int stops = 2000;          // GTFS stops
  double lat = 40.0, lon = -75.0;  // the core
  double radius_miles = 20.0;
  double unused_share = 0.3;  // stops no trip serves
  bool street = false;        // walk results of the centroids, as a street network gives
  unsigned seed = 1;
};

struct Region {
  gtfs::GtfsIo io;
  RUNSETTINGS s;
  gtfs::GtfsTables t;
  std::vector<CENTROIDRECORD> cent;
  network::NetworkTables net;
};

inline void generate_region(Region& r, const RegionShape& shape) {
  std::mt19937 rng(shape.seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::normal_distribution<double> core(0.0, 0.1 * shape.radius_miles), jitter(0.0, 0.0125 * shape.radius_miles);
  const double kMilesPerDegree = 69.167;
  const double lon_miles = kMilesPerDegree * std::cos(shape.lat * 3.14159265358979 / 180.0);
  constexpr int kCorridors = 8;
  auto place = [&](double east, double north) {
    double lon = shape.lon + east / lon_miles;
    if (lon > 180.0) lon -= 360.0;
    if (lon < -180.0) lon += 360.0;
    return std::pair<float, float>{static_cast<float>(shape.lat + north / kMilesPerDegree), static_cast<float>(lon)};
  };
  // A point of the region: 0 core, 1 corridor (with its corridor and miles out), 2 scattered.
  struct Spot {
    float lat, lon;
    int corridor;
    double out;
  };
  auto spot = [&]() -> Spot {
    const double u = unit(rng);
    if (u < 0.3) {
      const auto [la, lo] = place(core(rng), core(rng));
      return {la, lo, -1, 0.0};
    }
    if (u < 0.8) {
      const int c = static_cast<int>(unit(rng) * kCorridors) % kCorridors;
      const double a = 2.0 * 3.14159265358979 * c / kCorridors, out = 1.0 + unit(rng) * (shape.radius_miles - 1.0);
      const auto [la, lo] = place(out * std::cos(a) + jitter(rng), out * std::sin(a) + jitter(rng));
      return {la, lo, c, out};
    }
    const double a = 2.0 * 3.14159265358979 * unit(rng), out = std::sqrt(unit(rng)) * shape.radius_miles;
    const auto [la, lo] = place(out * std::cos(a), out * std::sin(a));
    return {la, lo, -1, 0.0};
  };
  auto code = [](const std::string& id, char suffix) {
    std::string c = id.substr(0, 9);
    c.resize(9, ' ');
    return c + suffix;
  };

  // Zone centroids, then park-and-ride lots, then the GTFS stops.
  const int centroids = std::max(1, shape.stops / 10);
  for (int k = 1; k <= centroids; ++k) {
    const Spot p = spot();
    gtfs::StopRecord st;
    st.stop_id = code(std::to_string(k), '>');
    st.stop_lat = p.lat;
    st.stop_lon = p.lon;
    r.t.STOP.push_back(st);
    CENTROIDRECORD c;
    c.zonekey = "Z" + std::to_string(k);
    c.zonekey.resize(12, ' ');
    c.walkfactor = 1.0f;
    r.cent.push_back(c);
  }
  r.t.NCENT = centroids;
  for (int k = 0; k < 2 * kCorridors; ++k) {
    const double a = 2.0 * 3.14159265358979 * (k % kCorridors) / kCorridors, out = k < kCorridors ? 6.0 : 12.0;
    const auto [la, lo] = place(out * std::cos(a) + 0.1, out * std::sin(a));
    gtfs::StopRecord st;
    st.stop_id = code("P" + std::to_string(k), '^');
    st.stop_lat = la;
    st.stop_lon = lo;
    st.stop_pnrtype = 1 + k % 4;
    r.t.STOP.push_back(st);
  }
  std::vector<Spot> spots;
  for (int k = 0; k < shape.stops; ++k) {
    Spot p = spot();
    // Now and then a stop at the very place of the one before (two feeds'
    // stops of one station).
    if (!spots.empty() && unit(rng) < 0.02) p = spots.back();
    spots.push_back(p);
    gtfs::StopRecord st;
    st.stop_id = code("S" + std::to_string(k), 'A');
    st.stop_lat = p.lat;
    st.stop_lon = p.lon;
    st.gtfs_set = 1 + k % 2;
    r.t.STOP.push_back(st);
  }
  const int first_stop = static_cast<int>(r.t.STOP.size()) - shape.stops + 1;

  // Routes: each corridor's used stops outward, in runs of 30; the core's and
  // the scattered stops by latitude within strips of longitude.
  std::vector<std::vector<int>> lines(kCorridors + 8);
  for (int k = 0; k < shape.stops; ++k) {
    if (unit(rng) < shape.unused_share) continue;
    const Spot& p = spots[static_cast<std::size_t>(k)];
    const int strip = std::clamp(static_cast<int>((p.lon - shape.lon) * lon_miles / 5.0) + 4, 0, 7);
    lines[static_cast<std::size_t>(p.corridor >= 0 ? p.corridor : kCorridors + strip)].push_back(first_stop + k);
  }
  gtfs::RouteRecord route;
  route.code = code("R", 'A');
  route.route_type = 3;
  route.suffix = 'A';
  r.t.ROUTE.push_back(route);
  for (std::size_t l = 0; l < lines.size(); ++l) {
    auto& v = lines[l];
    std::sort(v.begin(), v.end(), [&](int a, int b) {
      const auto& sa = r.t.STOP[static_cast<std::size_t>(a - 1)];
      const auto& sb = r.t.STOP[static_cast<std::size_t>(b - 1)];
      return l < kCorridors ? spots[static_cast<std::size_t>(a - first_stop)].out < spots[static_cast<std::size_t>(b - first_stop)].out
                            : sa.stop_lat < sb.stop_lat;
    });
    for (std::size_t at = 0; at < v.size(); at += 30) {
      gtfs::TripRecord tr;
      tr.trip_code = code("T" + std::to_string(r.t.TRIP.size() + 1), 'A');
      tr.route_no = 1;
      tr.route_code = route.code;
      r.t.TRIP.push_back(tr);
      const int trip = static_cast<int>(r.t.TRIP.size());
      for (std::size_t k = at; k < std::min(v.size(), at + 31); ++k) {
        gtfs::StopTime st;
        st.trip_no = trip;
        st.b_stop = v[k];
        st.arr_tim = st.dep_nxt = 420.0f + static_cast<float>(k - at);
        r.t.stoptm.push_back(st);
      }
    }
  }

  // Walk results: from each centroid to the stops within three walks, a
  // quarter longer than the straight line, and a few that the streets make
  // far shorter (past the latitude band of the connector search).
  if (shape.street) {
    r.s.WALKSHAPEGIVEN = true;
    r.net.walk_results_built = true;
    const std::int64_t ns = static_cast<std::int64_t>(r.t.STOP.size());
    for (int c = 1; c <= centroids; ++c) {
      const auto& sc = r.t.STOP[static_cast<std::size_t>(c - 1)];
      for (std::int64_t j = centroids + 1; j <= ns; ++j) {
        const auto& sj = r.t.STOP[static_cast<std::size_t>(j - 1)];
        const float d = gtfs::ll2d(sc.stop_lat, sc.stop_lon, sj.stop_lat, sj.stop_lon);
        if (d > 3.0f * r.s.WALKLIMIT) continue;
        r.net.walk.keys.push_back(static_cast<std::uint64_t>(c) << 32 | static_cast<std::uint64_t>(j));
        r.net.walk.cost.push_back(j % 7 == 0 ? d * 0.3f : d * 1.25f);
      }
    }
  }
}

}  // namespace region_network
