// The reversed network of an arrival-based run: movements turned around on
// the mirrored axis 2880 - t, and the orders the search walks rebuilt.
#include <gtest/gtest.h>

#include "network_harness.h"
#include "pathbuilder/gtfs/stop_times.h"
#include "pathbuilder/listings/skim_listings.h"
#include "pathbuilder/listings/trip_groups.h"
#include "pathbuilder/network/reverse_network.h"

namespace network_test {
namespace {

using network::reverse_network;

// Trip T1 over stops 5, 9, 12 at 480, 492, 500 (no drop-off at 9, pickup type
// 2 at 5), trip T2 over 12, 9 at 510, 530, then a walk connector 5 -> 9.
struct ArrivalNet : Net {
  int t1 = 0, t2 = 0;
  explicit ArrivalNet(const std::string& block1 = "", const std::string& block2 = "") {
    t.period_first = 420;
    t.period_last = 540;
    const int r = route("R1", "1");
    t1 = trip("T1", r, {5, 9, 12}, {480, 492, 500}, block1);
    t2 = trip("T2", r, {12, 9}, {510, 530}, block2);
    t.stoptm[0].pu_b = 2;
    t.stoptm[1].do_b = 1;
    gtfs::complete_movements(t);
    StopTime walk;
    walk.trip_no = -1;
    walk.a_stop = 5;
    walk.b_stop = 9;
    walk.dep_nxt = 3.5f;
    t.stoptm.push_back(walk);
    s.ARRIVALHR = 9;
    s.ARRIVALTIME = 540;
  }
  // Record numbers (from 1) in the stop-time order list.
  std::vector<std::int64_t> order() const { return t.stoptm_order; }
};

TEST(ReverseNetwork, TurnsMovementsAroundTheMirrorAxis) {
  ArrivalNet n;
  reverse_network(n.s, n.t, n.net);
  EXPECT_TRUE(n.net.reversed);
  EXPECT_EQ(n.t.period_first, 2340);
  EXPECT_EQ(n.t.period_last, 2460);

  const StopTime& m = n.t.stoptm[1];  // was 5 (480) -> 9 (492)
  EXPECT_EQ(m.a_stop, 9);
  EXPECT_EQ(m.b_stop, 5);
  EXPECT_FLOAT_EQ(m.dep_tim, 2388.0f);
  EXPECT_FLOAT_EQ(m.arr_tim, 2400.0f);
  EXPECT_EQ(m.pu_a, 1);  // drop-off type at 9 becomes the pickup type there
  EXPECT_EQ(m.do_b, 2);
  EXPECT_FLOAT_EQ(m.dep_nxt, 492.0f);  // untouched

  const StopTime& first = n.t.stoptm[0];  // a trip's first record: no movement
  EXPECT_EQ(first.a_stop, 0);
  EXPECT_EQ(first.b_stop, 5);
  EXPECT_FLOAT_EQ(first.arr_tim, 0.0f);

  const StopTime& walk = n.t.stoptm[5];
  EXPECT_EQ(walk.a_stop, 9);
  EXPECT_EQ(walk.b_stop, 5);
  EXPECT_FLOAT_EQ(walk.dep_tim, 2880.0f);
  EXPECT_FLOAT_EQ(walk.arr_tim, 2880.0f);
  EXPECT_FLOAT_EQ(walk.dep_nxt, 3.5f);
}

TEST(ReverseNetwork, RebuildsOrderLatestFirstWithinEachTrip) {
  ArrivalNet n;
  reverse_network(n.s, n.t, n.net);
  // Connector first, then T1: first record, 12 -> 9 (arriving 2388), 9 -> 5
  // (2400); then T2: first record, 9 -> 12 (2370).
  EXPECT_EQ(n.order(), (std::vector<std::int64_t>{6, 1, 3, 2, 4, 5}));
  for (std::size_t p = 0; p < n.t.stoptm_order.size(); ++p)
    EXPECT_EQ(n.t.stoptm_position[static_cast<std::size_t>(n.t.stoptm_order[p] - 1)],
              static_cast<std::int64_t>(p) + 1);
  EXPECT_EQ(n.t.TRIP[0].first_pos, 2);
  EXPECT_EQ(n.t.TRIP[0].last_pos, 4);
  EXPECT_EQ(n.t.TRIP[1].first_pos, 5);
  EXPECT_EQ(n.t.TRIP[1].last_pos, 6);
}

TEST(ReverseNetwork, DepartureRunAndSecondCallLeaveTheNetworkAlone) {
  for (int arrival : {-99, 0}) {
    ArrivalNet n;
    n.s.ARRIVALTIME = arrival;
    const auto before = n.t.stoptm;
    const auto order = n.order();
    reverse_network(n.s, n.t, n.net);
    EXPECT_FALSE(n.net.reversed) << arrival;
    EXPECT_EQ(n.t.period_first, 420);
    EXPECT_EQ(n.t.period_last, 540);
    EXPECT_EQ(n.order(), order);
    for (std::size_t r = 0; r < before.size(); ++r) {
      EXPECT_EQ(n.t.stoptm[r].a_stop, before[r].a_stop);
      EXPECT_EQ(n.t.stoptm[r].dep_tim, before[r].dep_tim);
      EXPECT_EQ(n.t.stoptm[r].arr_tim, before[r].arr_tim);
    }
  }
  ArrivalNet n;
  reverse_network(n.s, n.t, n.net);
  const auto once = n.t.stoptm;
  reverse_network(n.s, n.t, n.net);  // mirroring again would undo the reversal
  EXPECT_EQ(n.t.period_first, 2340);
  EXPECT_EQ(n.t.stoptm[1].a_stop, once[1].a_stop);
  EXPECT_EQ(n.t.stoptm[1].dep_tim, once[1].dep_tim);
}

TEST(ReverseNetwork, BlockOrderFollowsMirroredTimesOnlyWhenBlocksAreUsed) {
  {
    ArrivalNet n;
    listings::build_block_order(n.t, n.net);
    ASSERT_TRUE(n.net.block_record.empty());
    reverse_network(n.s, n.t, n.net);
    EXPECT_TRUE(n.net.block_record.empty());
  }
  ArrivalNet n("B1", "B1");
  listings::build_block_order(n.t, n.net);
  reverse_network(n.s, n.t, n.net);
  // Connector, the two first records (arrival 0, by record number), then
  // the block's movements by mirrored arrival: T2 (2370) before T1.
  EXPECT_EQ(n.net.block_record, (std::vector<std::int64_t>{6, 1, 4, 5, 3, 2}));
  for (std::size_t k = 0; k < n.net.block_record.size(); ++k)
    EXPECT_EQ(n.net.block_position[static_cast<std::size_t>(n.net.block_record[k] - 1)],
              static_cast<std::int64_t>(k) + 1);
}

// The trip listing written after the reversal shows real clock times again.
TEST(ReverseNetwork, TripListingAfterReversalShowsClockTimes) {
  TempDir dir;
  Net n;
  n.s.OUTPUTPREFIX = dir / "AM_";
  const int a = n.stop("A", 0.0f), b = n.stop("B", 2.0f);
  n.route("R", "1");
  n.trip("T", 1, {a, b}, {480.0f, 500.0f});
  gtfs::complete_movements(n.t);
  n.s.ARRIVALHR = 8;
  n.s.ARRIVALTIME = 480;
  reverse_network(n.s, n.t, n.net);
  listings::write_skim_listings(n.io, n.s, n.t, n.net.reversed);
  const auto trips = read_lines(dir / "AM_SKIMtrips.txt");
  ASSERT_EQ(trips.size(), 2u);
  ASSERT_GE(trips[1].size(), 256u);
  EXPECT_EQ(trips[1].substr(224, 32), "  480.0000,  500.0000,    2.0000");
}

}  // namespace
}  // namespace network_test
