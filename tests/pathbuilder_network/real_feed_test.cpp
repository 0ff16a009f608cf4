// The network phases over a slice of a real feed (TriMet route 1, with
// transfers and block ids): invariants the readers and the search rely on.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "network_harness.h"
#include "pathbuilder/gtfs/date_time.h"
#include "pathbuilder/gtfs/gtfs.h"
#include "pathbuilder/listings/skim_listings.h"
#include "pathbuilder/listings/trip_groups.h"
#include "pathbuilder/network/connectors.h"
#include "pathbuilder/network/stop_pairs.h"

namespace {

using namespace network_test;
using namespace pathbuilder::gtfs;

// Loads a small slice of a real feed through the same phases for every test and checks rules that
// must hold for whatever stops and trips it contains. SetUp fills n.t from the feed files and ends
// with the stop pair table. Each test then calls build_connectors, which appends connector records
// with negative trip numbers behind the transit ones; the first measures those records, the second
// writes the listings and compares trip groups with stop sequences rebuilt from the tables.
struct RealFeed : ::testing::Test {
  TempDir dir;
  Net n;

  void SetUp() override {
    FeedControl& f = n.s.FEED[0];
    f.FEEDROOT = std::string(TARVO_SOURCE_DIR) + "/tests/fixtures/gtfs/trimet_vermont/";
    f.GTFROOTSUFFIXOF = 'T';
    f.CALENDARDAY = PACKTIMEQQ8(2018, 5, 30, 0, 0, 0);
    n.s.NFEEDS = 1;
    n.s.PROCFULLDAY = 1;
    n.s.OUTPUTPREFIX = dir / "rf_";
    std::vector<CentroidPoint> zones = {{"410510000001", "41051000", 1, 45.4871f, -122.6828f},
                                        {"410510000002", "41051000", 2, 45.4790f, -122.6950f}};
    // The zones go in twice, here for build_connectors and as points for build_stop_table, and
    // both lists keep the same order.
    for (const auto& z : zones) {
      CENTROIDRECORD c;
      c.zonekey = z.zone_key;
      c.lat = z.lat;
      c.lon = z.lon;
      n.cent.push_back(c);
    }
    // The phases hand their results on through t, so their order matters: trips hold route
    // numbers, stop times hold trip and stop numbers, and transfer stops can be resolved only
    // against a finished stop table.
    GtfsIo& io = n.io;
    GtfsTables& t = n.t;
    read_edit_lists(io, n.s, t);
    read_service_days(io, n.s, t);
    compute_period_window(io, n.s, t);
    read_routes(io, n.s, t);
    sort_not_operated(io, t);
    read_trips(io, n.s, t);
    read_frequencies(io, n.s, t);
    read_transfers(io, n.s, t);
    build_trip_index(io, t);
    expand_frequency_trips(io, n.s, t);
    build_stop_table(io, n.s, t, zones);
    resolve_transfer_stops(io, t);
    load_stop_times(io, n.s, t, Bands{});
    generate_frequency_stop_times(io, n.s, t);
    // A fatal failure in SetUp keeps the test body from running, so an empty load cannot pass the
    // loops unnoticed.
    ASSERT_GT(t.NTRIP(), 10);
    t.period_first = 0;  // every trip of the day is in the window
    t.period_last = 2880;
    network::build_stop_pair_table(io, n.s, t, n.net.s2s);
  }
};

TEST_F(RealFeed, ConnectorsStayWithinTheirLimitsAndTransfersRunBothWays) {
  const std::size_t transit = n.t.stoptm.size();
  network::build_connectors(n.io, n.s, n.t, n.cent, n.net);
  ASSERT_GT(n.t.stoptm.size(), transit);
  std::set<std::pair<int, int>> walk;
  for (std::size_t r = transit; r < n.t.stoptm.size(); ++r) {
    const StopTime& st = n.t.stoptm[r];
    const auto& a = n.t.STOP[static_cast<std::size_t>(st.a_stop - 1)];
    const auto& b = n.t.STOP[static_cast<std::size_t>(st.b_stop - 1)];
    const float d = ll2d(a.stop_lat, a.stop_lon, b.stop_lat, b.stop_lon);
    const bool access = st.a_stop <= n.t.NCENT || st.b_stop <= n.t.NCENT;
    // Trip number -1 marks walks between stops as well as to and from centroids, so access decides
    // which limit applies; walks between stops alone are kept for the two-way check.
    if (st.trip_no == -1 && !access) {
      EXPECT_LE(d, n.s.XFERLIMIT + 1e-4f);
      walk.insert({st.a_stop, st.b_stop});
    }
    if (st.trip_no == -1 && access) {
      EXPECT_LE(d, n.s.WALKLIMIT + 1e-4f);
    }
    if (st.trip_no == -2) {
      EXPECT_LE(d, n.s.KNRLIMIT + 1e-4f);
    }
    EXPECT_GE(st.dep_nxt, 0.01f);
  }
  for (const auto& [a, b] : walk) EXPECT_TRUE(walk.count({b, a})) << a << "->" << b;
  EXPECT_GT(n.net.centroids_with_walk, 0);
}

TEST_F(RealFeed, TripsWithTheSameStopsShareAGroupAndBlocksChain) {
  network::build_connectors(n.io, n.s, n.t, n.cent, n.net);
  listings::write_trip_groups(n.io, n.s, n.t, n.net);
  listings::write_skim_listings(n.io, n.s, n.t, false);
  const auto groups = read_lines(dir / "rf_trip_groups.txt");
  ASSERT_EQ(groups.size(), static_cast<std::size_t>(n.t.NTRIP()) + 1);
  // Stop sequence of every trip from the stop-time order.
  std::map<int, std::vector<int>> seq;
  for (std::int64_t rec : n.t.stoptm_order) {
    const StopTime& st = n.t.stoptm[static_cast<std::size_t>(rec - 1)];
    if (st.trip_no > 0) seq[st.trip_no].push_back(st.b_stop);
  }
  // Kept in both directions, since one map alone would miss either a sequence split over groups or
  // a group mixing sequences.
  std::map<std::vector<int>, std::set<int>> groups_of_sequence;
  std::map<int, std::set<std::vector<int>>> sequences_of_group;
  int chained = 0;
  for (int trip = 1; trip <= n.t.NTRIP(); ++trip) {
    const std::string& l = groups[static_cast<std::size_t>(trip)];
    ASSERT_EQ(l.size(), 93u);
    const int g = std::stoi(l.substr(70, 8));
    ASSERT_GT(g, 0);
    groups_of_sequence[seq[trip]].insert(g);
    sequences_of_group[g].insert(seq[trip]);
    // The next trip of a block shares its block code.
    const int next = std::stoi(l.substr(85, 8));
    if (next > 0) {
      EXPECT_EQ(n.t.TRIP[static_cast<std::size_t>(next - 1)].block_code,
                n.t.TRIP[static_cast<std::size_t>(trip - 1)].block_code);
      ++chained;
    }
  }
  for (const auto& [s, g] : groups_of_sequence) EXPECT_EQ(g.size(), 1u);
  for (const auto& [g, s] : sequences_of_group) EXPECT_EQ(s.size(), 1u);
  // Fewer groups than trips means that at least two trips share one.
  EXPECT_LT(sequences_of_group.size(), static_cast<std::size_t>(n.t.NTRIP()));
  // Without one chained trip the block code check above would never have run.
  EXPECT_GT(chained, 0);
  for (const auto& l : read_lines(dir / "rf_SKIMtrips.txt")) {
    if (l.rfind("trip_no", 0) == 0) continue;
    EXPECT_EQ(l.size(), 256u);
    EXPECT_GT(std::stod(l.substr(246, 10)), 0.5);  // every trip runs some miles
  }
}

}  // namespace
