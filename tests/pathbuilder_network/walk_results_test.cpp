// Walk results over the street network and their use by the walk connectors.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "network_harness.h"
#include "pathbuilder/network/connectors.h"
#include "pathbuilder/network/stop_pairs.h"
#include "pathbuilder/network/street_walk.h"
#include "pathbuilder/network/walk_results.h"
#include "platform/process.h"
#include "street_shapes.h"
#include "tests/support/zone_data.h"

namespace {

using namespace network_test;

void grow(Net& n, const TempDir& dir, const std::vector<Street>& streets, network::WalkResultLimits lim = {}) {
  write_streets(dir / "streets", streets);
  n.s.WALKSHAPEGIVEN = true;
  const auto w = network::build_street_walk_network(n.io, n.s, n.t, dir / "streets", "report.prn");
  network::build_walk_results(n.io, n.s, n.t, w, n.net, lim);
}

TEST(WalkResults, OnlyStopsBelowTheWalkLimitGetAResult) {
  // WALKLIMIT 1 mile: walks are grown to 2 miles. The centroid and the stops
  // lie exactly on street ends (degrees that are whole 1/100,000 degrees in
  // binary), so their joins cost nothing and a walk costs its LENGTH values.
  const float lon = -75.0f, lat0 = 40.0f, lat1 = 40.03125f, lat2 = 40.0625f;
  for (double last : {0.5, 0.25}) {
    SCOPED_TRACE(last);
    Net n;
    TempDir dir;
    n.s.WALKLIMIT = 1.0f;
    const int c = n.centroid(0.0f);
    const int s1 = n.stop("S1", 0.0f), s2 = n.stop("S2", 0.0f);
    n.t.STOP[0].stop_lat = lat0, n.t.STOP[0].stop_lon = lon;
    n.t.STOP[1].stop_lat = lat1, n.t.STOP[1].stop_lon = lon;
    n.t.STOP[2].stop_lat = lat2, n.t.STOP[2].stop_lon = lon;
    grow(n, dir, {{{{lat0, lon}, {lat1, lon}}, 1.5, 0, true}, {{{lat1, lon}, {lat2, lon}}, last, 0, true}});
    ASSERT_TRUE(n.net.walk_results_built);
    ASSERT_TRUE(n.net.walk.find(c, s1));
    EXPECT_FLOAT_EQ(*n.net.walk.find(c, s1), 1.5f);
    // A cost equal to the limit is no result.
    EXPECT_EQ(n.net.walk.find(c, s2).has_value(), last < 0.5);
    // The centroid's own stop is reached over its joins, at cost 0.
    ASSERT_TRUE(n.net.walk.find(c, 1));
    EXPECT_FLOAT_EQ(*n.net.walk.find(c, 1), 0.0f);
    EXPECT_TRUE(std::is_sorted(n.net.walk.keys.begin(), n.net.walk.keys.end()));
    const std::string count = last < 0.5 ? "        3" : "        2";
    EXPECT_NE(std::find(n.messages.begin(), n.messages.end(),
                        "Finished building walk links and generating results-- # of records= " + count),
              n.messages.end());
    EXPECT_TRUE(n.reported("Walk to transit links generated from walk links:  " + count));
  }
}

TEST(WalkResults, PersonTripWalksDoNotPassThroughAnotherCentroid) {
  for (bool person : {false, true}) {
    SCOPED_TRACE(person);
    Net n;
    TempDir dir;
    n.s.PERSON_TRIPS = person;
    const int a = n.centroid(0.0f), b = n.centroid(1.0f);
    const int s = n.stop("S", 1.3f);
    // Two streets that only centroid b (0.05 mile from each end) joins.
    grow(n, dir, {{{{0, 0}, {0.95f, 0}}, 0.95, 0}, {{{1.05f, 0}, {1.3f, 0}}, 0.25, 0}});
    EXPECT_EQ(n.net.walk.find(a, s).has_value(), !person);
    if (!person) {
      EXPECT_NEAR(*n.net.walk.find(a, s), 1.3f, 0.01f);
    }
    ASSERT_TRUE(n.net.walk.find(b, s));
    EXPECT_NEAR(*n.net.walk.find(b, s), 0.3f, 0.01f);
    // Centroid stops get results only outside person-trip runs.
    EXPECT_EQ(n.net.walk.find(a, 1).has_value(), !person);
  }
}

TEST(WalkResults, TooManyResultsEndTheRunWithTheListing) {
  Net n;
  TempDir dir;
  n.centroid(0.0f);
  n.stop("S1", 0.5f);
  network::WalkResultLimits lim;
  lim.results = 1;
  const std::string err = run_error([&] { grow(n, dir, {{{{0, 0}, {0.5f, 0}}, 0.5, 0}}, lim); });
  EXPECT_EQ(err, "Max number of centroid walk connectors generated from shape file:         1 exceeded. Contact KVO for guidance.");
  EXPECT_TRUE(n.reported("First 5000 Records"));
  EXPECT_TRUE(n.reported("Last 5000 Records"));
}

TEST(WalkResults, WalkConnectorsFollowTheStreets) {
  // S1 is 0.3 mile away as the crow flies but 0.8 along the streets; S2 is
  // 0.6 mile away with no street near it.
  for (bool street : {false, true}) {
    SCOPED_TRACE(street);
    Net n;
    TempDir dir;
    n.s.WALKLIMIT = 1.0f;
    const int c = n.centroid(0.0f);
    const int s1 = n.stop("S1", 0.3f), s2 = n.stop("S2", 0.0f, 0, 0.6f);
    const int far = n.stop("FAR", 40.0f);
    n.route("R", "1");
    n.trip("T1", 1, {s1, far}, {480, 500});
    n.trip("T2", 1, {s2, far}, {480, 500});
    if (street) grow(n, dir, {{{{0, 0}, {0.15f, 0.4f}, {0.3f, 0}}, 0.8, 0}});
    network::build_stop_pair_table(n.io, n.s, n.t, n.net.s2s);
    network::build_connectors(n.io, n.s, n.t, n.cent, n.net);
    ASSERT_EQ(n.links(c, s1, -1).size(), 1u);
    EXPECT_NEAR(n.links(c, s1, -1)[0].dep_nxt, 60.0f * (street ? 0.8f : 0.3f) / 3.0f, 0.05f);
    EXPECT_EQ(n.links(c, s2, -1).size(), street ? 0u : 1u);
  }
}

}  // namespace

// A whole SKEDNET run with and without WalkShapeFile: the walk phases run in
// their place and the walk connectors follow the streets.
namespace {

using tarvo_test::zone_line;

void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<std::string> run_skednet(bool with_streets) {
  TempDir root;
  for (const char* d : {"feed", "Logfiles", "OutputData", "streets"}) fs::create_directories(root / d);
  write(root / "feed/routes.txt", "route_id,route_short_name,route_long_name,route_type\r\nR1,1,Main,3\r\n");
  write(root / "feed/trips.txt", "route_id,service_id,trip_id\r\nR1,WKDY,T1\r\n");
  write(root / "feed/calendar.txt",
        "service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,end_date\r\n"
        "WKDY,1,1,1,1,1,0,0,20190101,20191231\r\n");
  write(root / "feed/stops.txt",
        "stop_id,stop_name,stop_lat,stop_lon\r\nS1,First,34.052,-118.25\r\nS2,Second,34.0695,-118.25\r\n");
  write(root / "feed/stop_times.txt",
        "trip_id,arrival_time,departure_time,stop_id,stop_sequence\r\n"
        "T1,07:40:00,07:40:00,S1,1\r\nT1,07:50:00,07:50:00,S2,2\r\n");
  write(root / "OutputData/TZ_ZoneData.asc",
        zone_line("060370000001", 34.05, -118.25) + "\r\n" + zone_line("060370000002", 34.07, -118.25) + "\r\n");
  // Near zone 1 the only street makes a 1.2-mile detour; near zone 2 it is short.
  write_streets(root / "streets/walk", {{{{34.0503f, -118.25f}, {34.052f, -118.25f}}, 1.2, 0, true},
                                       {{{34.0697f, -118.25f}, {34.0693f, -118.25f}}, 0.05, 0, true}});
  std::string control = "SystemName=Test\r\nGTFRootSuffix= \r\nGTFRoot=" + root / "feed/" +
                        "\r\nGTFCalendarDay=20190305\r\nTAZRoot=" + root / "OutputData/TZ_" +
                        "\r\nStartHR=07\r\nStartMIN=30\r\nMaxTripMIN=180\r\nExportOnly=True\r\n";
  if (with_streets) control += "WalkShapeFile=" + root / "streets/walk.shp" + "\r\n";
  write(root / "Skednet01.ctl", control);
  ::setenv("TARVOLogfileDirectory", (root / "Logfiles/").c_str(), 1);
  ::setenv("TARVO_UI", "console", 1);
  platform::run_and_wait({std::string(TARVO_PROGRAM_DIR) + "/SKEDNET", root / "Skednet01.ctl", "Run", "01"});
  std::vector<std::string> lines;
  for (const char* f : {"skednet_report.prn", "Logfiles/skednet01.log"}) {
    std::ifstream in(root / f, std::ios::binary);
    for (std::string l; std::getline(in, l);) lines.push_back(l.substr(0, l.find('\r')));
  }
  return lines;
}

bool has(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

TEST(WalkResults, SkednetRunWithAndWithoutAStreetShapefile) {
  const auto plain = run_skednet(false);
  ASSERT_TRUE(has(plain, " Number of centroid walk connectors:        4")) << "no count lines";
  EXPECT_FALSE(has(plain, "Walk path analysis:"));
  EXPECT_FALSE(has(plain, "Finished printing centroid summary"));

  const auto street = run_skednet(true);
  EXPECT_TRUE(has(street, "Reading street shape file: "));
  EXPECT_TRUE(has(street, "Walk path analysis:"));
  // Each centroid reaches its own stop and its nearest stop along the streets.
  EXPECT_TRUE(has(street, "Walk to transit links generated from walk links:          4"));
  EXPECT_TRUE(has(street, "Finished printing centroid summary-- # of records=         4"));
  // The detour puts zone 1's stop out of walking reach; zone 2 keeps its walk.
  EXPECT_TRUE(has(street, " Number of centroid walk connectors:        2"));
  EXPECT_TRUE(has(street, "Skednet Successful"));
}

}  // namespace
