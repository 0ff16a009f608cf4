// Stop topology: slots of onward stops and the connecting flags.
#include <gtest/gtest.h>

#include <array>

#include "network_harness.h"
#include "pathbuilder/network/stop_pairs.h"
#include "pathbuilder/network/topology.h"

namespace {

using namespace network_test;

struct Topo : ::testing::Test {
  Net n;
  // Connectors are added after the movements, as the run adds them.
  void analyse(const std::vector<std::array<int, 3>>& connectors = {}) {
    network::build_stop_pair_table(n.io, n.s, n.t, n.net.s2s);
    for (const auto& [a, b, kind] : connectors) connector(a, b, kind);
    network::analyse_stop_topology(n.io, n.s, n.t);
  }
  const gtfs::StopRecord& st(int k) const { return n.t.STOP[static_cast<std::size_t>(k - 1)]; }
  void connector(int a, int b, int kind) {
    StopTime c;
    c.trip_no = kind;
    c.a_stop = a;
    c.b_stop = b;
    n.t.stoptm.push_back(c);
  }
};

TEST_F(Topo, PlainStopsJunctionsAndTripEnds) {
  const int a = n.stop("A", 0), b = n.stop("B", 1), c = n.stop("C", 2), d = n.stop("D", 3);
  n.route("R", "1");
  n.trip("T1", 1, {a, b, c}, {480, 484, 488});
  n.trip("T2", 1, {a, b, d}, {490, 494, 498});
  n.trip("T3", 1, {b, c}, {500, 505.5f});  // a second slot for (B, C): 5.5 against 4.0 minutes
  analyse();
  EXPECT_EQ(st(a).ConnectingFlag, 0);  // one onward stop (4.0 and 4.0 share a slot)
  EXPECT_EQ(st(a).next_stop[1], -999);
  EXPECT_EQ(st(b).ConnectingFlag, 2);
  EXPECT_EQ(st(b).next_stop[0], c);
  EXPECT_EQ(st(b).next_stop[1], d);
  EXPECT_EQ(st(b).next_stop[2], c);
  EXPECT_EQ(st(c).trip_end, 1);
  EXPECT_EQ(st(c).ConnectingFlag, 1);
  EXPECT_TRUE(n.reported(" Number of stops skipped due to 2 or fewer connected stops/centroids/pnrs:          1"));
  EXPECT_TRUE(n.reported(" Number of stops retained:                                                          3"));
}

TEST_F(Topo, ZeroTimeHopsThatOnlyLeadBackAreDiscountedAndWalksToZonesMarkTheStop) {
  const int z = n.centroid(0);
  const int a = n.stop("A", 0), b = n.stop("B", 0.01f), c = n.stop("C", 1), e = n.stop("E", 2);
  n.route("R", "1");
  n.trip("T1", 1, {a, c}, {480, 484});
  n.trip("T2", 1, {b, a, c}, {490, 491, 495});  // B's only timed hop leads straight back to A
  n.trip("T3", 1, {c, e}, {500, 504});
  // Platforms of one station zero minutes apart; kiss-and-ride to a zone
  // leaves no mark, a walk to a zone does.
  analyse({{a, b, -1}, {c, z, -2}, {e, z, -1}});
  EXPECT_FLOAT_EQ(st(a).next_time[1], -9.9f);
  EXPECT_EQ(st(a).ConnectingFlag, 0);
  EXPECT_EQ(st(c).zone_link, 0);
  EXPECT_EQ(st(e).zone_link, 1);
  EXPECT_EQ(st(z).ConnectingFlag, 1);
}

}  // namespace
