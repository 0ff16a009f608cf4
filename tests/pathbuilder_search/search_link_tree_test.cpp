// The link-tree search on small networks: costs, waits and times of rides,
// boardings, tolerances, first boardings, loops, drop-off types and blocks.
#include <gtest/gtest.h>

#include "search_harness.h"

namespace search_test {
namespace {

// Zones 1 and 2, stops A, B, C, D; zone 1 walks 2 minutes to A, D and C walk
// 3 minutes to zone 2.
struct Line : SearchNet {
  int z1, z2, A, B, C, D;
  Line() {
    z1 = centroid(0);
    z2 = centroid(5);
    A = stop("A", 0.1f);
    B = stop("B", 2);
    C = stop("C", 2.1f);
    D = stop("D", 4);
  }
  void access() {
    walk(z1, A, 2);
    walk(D, z2, 3);
  }
};

TEST(LinkSearch, OneBusTripGivesWaitInVehicleTimeAndCost) {
  Line n;
  const int r1 = n.route("R1");
  n.trip("T1", r1, {n.A, n.B, n.D}, {480, 485, 490});
  n.movements();
  n.access();
  n.prepare();
  n.search(n.z1, 470);

  ASSERT_EQ(n.dest(n.z2).count, 1);
  EXPECT_EQ(n.dest(n.z1).count, -1);  // no paths to the origin itself
  const Arrival a = n.best(n.z2);
  EXPECT_FLOAT_EQ(a.cost, 2 + 8 + 10 + 3);  // walk, wait 480 - 472, ride 480-490, walk
  EXPECT_FLOAT_EQ(a.time, 493);
  const auto p = n.path(a.link);
  ASSERT_EQ(p.size(), 4u);
  const Link& ride = p[1];
  EXPECT_EQ(n.rec(ride.istoptm).b_stop, n.D);
  EXPECT_FLOAT_EQ(ride.wait, 8);
  EXPECT_FLOAT_EQ(ride.previous_time, 480);
  EXPECT_FLOAT_EQ(ride.time, 490);
  EXPECT_EQ(ride.Brds, 1);
  EXPECT_EQ(ride.bus_boardings, 1.0f);
  EXPECT_EQ(p[2].istoptm >= 1 ? n.rec(p[2].istoptm).trip_no : 0, -1);
  EXPECT_EQ(p[3].uplink, -1);  // the root
  EXPECT_FLOAT_EQ(p[3].time, 470);
}

TEST(LinkSearch, MaxBoardLimitsTransfers) {
  for (int maxb : {1, 2}) {
    Line n;
    const int r1 = n.route("R1"), r2 = n.route("R2");
    n.trip("T1", r1, {n.A, n.B}, {480, 485});
    n.trip("T2", r2, {n.C, n.D}, {490, 495});
    n.movements();
    n.access();
    n.walk(n.B, n.C, 1);
    n.s.MAXBOARD = maxb;
    n.prepare();
    n.search(n.z1, 470);
    if (maxb == 1) {
      EXPECT_EQ(n.dest(n.z2).count, 0);
    } else {
      ASSERT_EQ(n.dest(n.z2).count, 1);
      const Arrival a = n.best(n.z2);
      // walk 2, wait 8, ride 5, transfer walk 1, wait 4 (weighted like the first), ride 5, walk 3
      EXPECT_FLOAT_EQ(a.cost, 2 + 8 + 5 + 1 + 4 + 5 + 3);
      EXPECT_EQ(n.c.L(n.c.L(a.link).uplink).Brds, 2);
    }
  }
}

TEST(LinkSearch, SecondWaitsUseTheTransferWaitWeight) {
  Line n;
  const int r1 = n.route("R1"), r2 = n.route("R2");
  n.trip("T1", r1, {n.A, n.B}, {480, 485});
  n.trip("T2", r2, {n.B, n.D}, {490, 495});  // a transfer at the same stop
  n.movements();
  n.access();
  n.s.WAITCOST = {1.0f, 2.5f};
  n.prepare();
  n.search(n.z1, 470);
  EXPECT_FLOAT_EQ(n.best(n.z2).cost, 2 + 8 + 5 + 5 * 2.5f + 5 + 3);
}

TEST(LinkSearch, TolerancesKeepNearBestAlternatives) {
  for (float tol : {30.0f, 0.0f}) {
    Line n;
    const int r1 = n.route("R1");
    n.trip("T1", r1, {n.A, n.D}, {480, 490});
    n.trip("T2", r1, {n.A, n.D}, {485, 500});  // later and slower
    n.movements();
    n.access();
    n.s.STOP_TOLERANCE = tol;
    n.s.STOPTM_TOLERANCE = tol;
    n.prepare();
    n.search(n.z1, 470);
    EXPECT_EQ(n.links_to(n.D), tol > 0 ? 2 : 1) << tol;
    EXPECT_EQ(n.dest(n.z2).count, tol > 0 ? 2 : 1) << tol;
    EXPECT_FLOAT_EQ(n.best(n.z2).cost, 23) << tol;
  }
}

TEST(LinkSearch, WaitMinimumAndStartTimeMarginAtTheFirstBoarding) {
  struct Case {
    float wait_minimum, margin, departure;
    bool boarded;
    float wait, cost_before_ride;  // wait of the ride link; cost of walk + margin cost
  };
  // The walk reaches A at 472.
  const std::vector<Case> cases = {
      {2, 0, 473, false, 0, 0},  // 472 + 2 > 473
      {2, 0, 474, true, 2, 2},
      {2, 2, 473, true, 1, 2 + 1 * 2.0f},   // one minute of margin used, at 2 per minute
      {0, 2, 471, true, 1, 2 + 1 * 2.0f},   // an early boarding: wait 2 x 0 - (-1)
      {0, 2, 469, false, 0, 0},             // beyond the margin
  };
  for (const Case& k : cases) {
    Line n;
    const int r1 = n.route("R1");
    n.trip("T1", r1, {n.A, n.D}, {k.departure, k.departure + 10});
    n.movements();
    n.access();
    n.s.WAITMINIMUM = k.wait_minimum;
    n.s.STARTTIMEMARGIN = k.margin;
    n.prepare();
    n.search(n.z1, 470);
    ASSERT_EQ(n.dest(n.z2).count, k.boarded ? 1 : 0) << k.departure;
    if (!k.boarded) continue;
    const Arrival a = n.best(n.z2);
    const Link& ride = n.c.L(n.c.L(a.link).uplink);
    EXPECT_FLOAT_EQ(ride.wait, k.wait) << k.departure;
    EXPECT_FLOAT_EQ(ride.cost, k.cost_before_ride + k.wait + 10) << k.departure;
  }
}

TEST(LinkSearch, RideBackToAStopOnThePathEndsTheBoarding) {
  Line n;
  const int r1 = n.route("R1");
  // From A out to B, back through A, then on to D.
  n.trip("T1", r1, {n.A, n.B, n.A, n.D}, {480, 485, 490, 495});
  n.t.stoptm[2].pu_b = 1;  // no boarding at the second call at A
  n.movements();
  n.access();
  n.prepare();
  n.search(n.z1, 470);
  EXPECT_EQ(n.links_to(n.B), 1);
  EXPECT_EQ(n.links_to(n.D), 0);  // beyond the return to A, though D is new
  EXPECT_EQ(n.dest(n.z2).count, 0);
}

TEST(LinkSearch, NoLinkWhereRidersMayNotLeaveButTheRideGoesOn) {
  Line n;
  const int r1 = n.route("R1");
  n.trip("T1", r1, {n.A, n.B, n.D}, {480, 485, 490});
  n.t.stoptm[1].do_b = 1;  // no drop-off at B
  n.movements();
  n.access();
  n.prepare();
  n.search(n.z1, 470);
  EXPECT_EQ(n.links_to(n.B), 0);
  EXPECT_EQ(n.links_to(n.D), 1);
  EXPECT_EQ(n.dest(n.z2).count, 1);
}

TEST(LinkSearch, NoBoardingWithPickupTypeOneOrOnAFrequencyTemplate) {
  for (int which : {0, 1}) {
    Line n;
    const int r1 = n.route("R1");
    const int t1 = n.trip("T1", r1, {n.A, n.D}, {480, 490});
    n.movements();
    n.access();
    if (which == 0)
      n.t.stoptm[1].pu_a = 1;
    else
      n.t.TRIP[static_cast<std::size_t>(t1 - 1)].freq_mark = 1;
    n.prepare();
    n.search(n.z1, 470);
    EXPECT_EQ(n.links_to(n.D), 0) << which;
  }
}

TEST(LinkSearch, RidingOnAlongTheVehicleBlockIsOneBoarding) {
  struct Case {
    std::string block1, block2;
    float second_start;
    bool reached;
  };
  const std::vector<Case> cases = {
      {"K1", "K1", 495, true},
      {"", "", 495, false},      // no blocks: a second boarding, beyond MaxBoard 1
      {"K1", "K2", 495, false},  // another vehicle
      {"K1", "K1", 488, false},  // starts before the first trip ends
  };
  for (const Case& k : cases) {
    Line n;
    const int r1 = n.route("R1");
    n.trip("T1", r1, {n.A, n.B}, {480, 490}, k.block1);
    n.trip("T2", r1, {n.B, n.D}, {k.second_start, k.second_start + 10}, k.block2);
    n.movements();
    n.access();
    listings::build_block_order(n.t, n.r.net);
    n.s.MAXBOARD = 1;
    n.prepare();
    n.search(n.z1, 470);
    EXPECT_EQ(n.dest(n.z2).count > 0, k.reached) << k.block1 << k.block2 << k.second_start;
    if (!k.reached) continue;
    const Link& ride = n.c.L(n.c.L(n.best(n.z2).link).uplink);
    EXPECT_EQ(ride.Brds, 1);
    EXPECT_FLOAT_EQ(ride.previous_time, 480);  // still the first boarding
    EXPECT_FLOAT_EQ(ride.time, k.second_start + 10);
  }
}

// The vehicle's next trip starts at X, 6 miles north, 4 miles from B where
// the first trip ends at 490. The continuation is taken only when the
// vehicle can cover that at no more than 60 miles an hour:
//   gap 5 minutes: 4 / 5 x 60 = 48 mph, taken;
//   gap 2 minutes: 4 / 2 x 60 = 120 mph, refused (a miles-a-minute test
//   would have let it through: 2 < 60).
TEST(LinkSearch, BlockContinuationNeedsAVehicleSpeedOfAtMostSixtyMilesAnHour) {
  struct Case {
    float gap;
    bool reached;
  };
  for (const Case& k : {Case{5, true}, Case{2, false}}) {
    Line n;
    const int X = n.stop("X", 6);
    const int r1 = n.route("R1");
    n.trip("T1", r1, {n.A, n.B}, {480, 490}, "K1");
    n.trip("T2", r1, {X, n.D}, {490 + k.gap, 500 + k.gap}, "K1");
    n.movements();
    n.access();
    listings::build_block_order(n.t, n.r.net);
    n.s.MAXBOARD = 1;
    n.prepare();
    n.search(n.z1, 470);
    EXPECT_EQ(n.dest(n.z2).count > 0, k.reached) << k.gap;
    if (!k.reached) continue;
    const Link& ride = n.c.L(n.c.L(n.best(n.z2).link).uplink);
    EXPECT_EQ(ride.Brds, 1);
    EXPECT_FLOAT_EQ(ride.time, 500 + k.gap);
  }
}

TEST(LinkSearch, ZonesAreNeverPassedThrough) {
  Line n;
  const int r1 = n.route("R1");
  n.trip("T1", r1, {n.A, n.D}, {480, 490});
  n.movements();
  n.access();
  // Zone 2 also walks on to B; no path may go zone 1 .. zone 2 -> B.
  n.connector(n.z2, n.B, 1);
  n.prepare();
  n.search(n.z1, 470);
  EXPECT_EQ(n.links_to(n.B), 0);
}

TEST(LinkSearch, FixedGuidewayBusAdjustmentIsPaidOnce) {
  // Rail A -> B, then bus B -> C and bus C -> D.
  auto final_cost = [](float adjustment) {
    Line n;
    const int rail = n.route("RL", 2), bus = n.route("BU", 3);
    n.trip("T1", rail, {n.A, n.B}, {480, 485});
    n.trip("T2", bus, {n.B, n.C}, {490, 495});
    n.trip("T3", bus, {n.C, n.D}, {500, 505});
    n.movements();
    n.access();
    n.s.MAXBOARD = 3;
    n.s.FGBUS_COST_ADJUSTMENT = adjustment;
    n.prepare();
    n.search(n.z1, 470);
    return n.best(n.z2).cost;
  };
  EXPECT_FLOAT_EQ(final_cost(2.0f) - final_cost(0.0f), 2.0f);
}

TEST(LinkSearch, LargeModeConstantsArePaidOncePerPath) {
  auto final_cost = [](float constant) {
    Line n;
    const int bus = n.route("BU", 3);
    n.trip("T1", bus, {n.A, n.B}, {480, 485});
    n.trip("T2", bus, {n.B, n.D}, {490, 495});
    n.movements();
    n.access();
    n.s.CONSTMODE[3] = constant;
    n.prepare();
    n.search(n.z1, 470);
    return n.best(n.z2).cost;
  };
  const float base = final_cost(0.0f);
  EXPECT_FLOAT_EQ(final_cost(5.0f) - base, 10.0f);  // at both boardings
  EXPECT_FLOAT_EQ(final_cost(5.1f) - base, 5.1f);   // once
}

TEST(LinkSearch, LinkCapacityEndsTheRun) {
  Line n;
  const int r1 = n.route("R1");
  n.trip("T1", r1, {n.A, n.B, n.D}, {480, 485, 490});
  n.movements();
  n.access();
  n.prepare(3);
  EXPECT_EQ(run_error([&] { n.search(n.z1, 470); }),
            "***Error: maximum number of links in path exceeded          3");
}

TEST(LinkSearch, LabelsAreClearedBetweenSearches) {
  Line n;
  const int r1 = n.route("R1");
  n.trip("T1", r1, {n.A, n.D}, {480, 490});
  n.movements();
  n.access();
  n.walk(n.z2, n.A, 2);
  n.s.STOP_TOLERANCE = 0;
  n.s.STOPTM_TOLERANCE = 0;
  n.prepare();
  n.search(n.z1, 470);
  const float first = n.best(n.z2).cost;
  n.search(n.z1, 470);  // the same search again finds the same tree
  EXPECT_FLOAT_EQ(n.best(n.z2).cost, first);
  EXPECT_EQ(n.dest(n.z2).count, 1);
  reset_labels(n.w);
  EXPECT_TRUE(std::all_of(n.w.LR.begin(), n.w.LR.end(), [](float v) { return v == kUnreached; }));
  EXPECT_TRUE(std::all_of(n.w.LS.begin(), n.w.LS.end(), [](float v) { return v == kUnreached; }));
}

}  // namespace
}  // namespace search_test
