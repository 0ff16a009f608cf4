// District mode split of a segment's person trips, the key-zone tables and
// logsums, and the person trips carried to the outputs.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/model_loads/loads_fixture.h"

namespace model_loads_test {
namespace {

// The unknown share is part of the sum, because a segment with no utility at all puts its trips
// there; without it the third case below would add up to 0 and not to 100.
float split_sum(const LoadTables& t, Scenario s, Purpose p, Own o, District P, District A) {
  return t.MODELAUTO(s, p, o, P, A) + t.MODELWALK(s, p, o, P, A) + t.MODELTRANSIT(s, p, o, P, A) +
         t.MODELUNKNOWN(s, p, o, P, A);
}

// One segment of 100 person trips is loaded per case, and its split is read back from the purpose
// and ownership cells that must hold it, totals included.
TEST(ModeSplit, EveryDistrictPairAddsUpToItsTotal) {
  struct Case {
    const char* name;
    double util_total, X, A, W;
    double auto_, walk, transit, unknown;  // shares of PT
  };
  // Transit share 0.3 where transit is present; with X = 1.2 and T = X x 0.3 / 0.7
  // the non-transit share 0.7 splits 2 : 0.5 between auto and walk.
  const Case cases[] = {
      {"both present", 1.5, 1.2, 2.0, 0.5, 0.7 * 0.8, 0.7 * 0.2, 0.3, 0.0},
      {"no transit path", 0.0, 1.2, 2.0, 0.5, 0.8, 0.2, 0.0, 0.0},
      {"nothing at all", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0},
      {"transit only", 1.5, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0},
  };
  for (const Case& k : cases) {
    // A fresh run for each case: loads stay in the tables from one load to the next, so a shared
    // run would add the cases together.
    LoadRun r;
    SegmentChoice& s = r.mc.choice;
    // This total decides whether transit is there at all. In "no transit path" it is 0 while
    // EXPTRANSIT below still comes to 0.51, and the transit share must be 0; in "transit only" it
    // is 1.5 while EXPTRANSIT is 0, and transit takes everything.
    s.UTILACCESSTOTAL = k.util_total;
    s.EXPNONTRANSIT = k.X;
    s.EXPAUTO = k.A;
    s.EXPWALK = k.W;
    // The divisor for the non-transit part: 2.0 / 2.5 gives auto 0.8 and 0.5 / 2.5 gives walk 0.2,
    // which the first case then scales by 0.7.
    s.EXPAUTOWALK = k.A + k.W;
    s.EXPTRANSIT = k.X * 0.3 / 0.7;
    // The second argument is the purpose, the third the ownership class and the fourth the period,
    // so this loads HBO with TwoPlus.
    ASSERT_EQ(r.load(1, 2, 3, 2), "") << k.name;
    const LoadTables& t = r.mc.loads;
    const Scenario S = Scenario::Existing;
    const District P{1}, A{2};
    // The same 100 trips must appear in four cells: the segment's own class, the two one-way
    // totals and the grand total.
    for (Purpose p : {Purpose::HBO, Purpose::All})
      for (Own o : {Own::TwoPlus, Own::All}) {
        EXPECT_FLOAT_EQ(t.MODELTOTAL(S, p, o, P, A), 100.0f) << k.name;
        EXPECT_NEAR(split_sum(t, S, p, o, P, A), 100.0f, 1e-3) << k.name;
        EXPECT_NEAR(t.MODELAUTO(S, p, o, P, A), 100.0 * k.auto_, 1e-3) << k.name;
        EXPECT_NEAR(t.MODELWALK(S, p, o, P, A), 100.0 * k.walk, 1e-3) << k.name;
        EXPECT_NEAR(t.MODELTRANSIT(S, p, o, P, A), 100.0 * k.transit, 1e-3) << k.name;
        EXPECT_NEAR(t.MODELUNKNOWN(S, p, o, P, A), 100.0 * k.unknown, 1e-3) << k.name;
      }
    // Other classes and district pairs stay empty.
    EXPECT_EQ(t.MODELTOTAL(S, Purpose::HBW, Own::TwoPlus, P, A), 0.0f);
    EXPECT_EQ(t.MODELTOTAL(S, Purpose::HBO, Own::Zero, P, A), 0.0f);
    // With the two districts swapped the cell is empty, so the tables keep the direction of a
    // pair.
    EXPECT_EQ(t.MODELTOTAL(S, Purpose::HBO, Own::TwoPlus, A, P), 0.0f);
  }
}

TEST(ModeSplit, KeyZoneTablesTakeOnlyPairsOfTwoKeyZones) {
  LoadRun r;
  ASSERT_EQ(r.load(), "");  // zones 1 and 2: both key zones
  // The new pair counts for the next load. That load adds to the same tables, which is why the 100
  // trips of pair 1 to 2 are still found below.
  r.pair(1, 3);             // zone 3 is no key zone
  ASSERT_EQ(r.load(), "");
  const LoadTables& t = r.mc.loads;
  const Scenario S = Scenario::Existing;
  EXPECT_FLOAT_EQ(t.MODELTOTALKYZ(S, Purpose::HBW, Own::Zero, District{1}, District{2}), 100.0f);
  // The pair of key zones is the one load in this district cell, so the key-zone table and the
  // full table must agree on its transit trips.
  EXPECT_FLOAT_EQ(t.MODELTRANSITKYZ(S, Purpose::All, Own::All, District{1}, District{2}),
                  t.MODELTRANSIT(S, Purpose::All, Own::All, District{1}, District{2}));
  EXPECT_FLOAT_EQ(t.MODELTOTAL(S, Purpose::HBW, Own::Zero, District{1}, District{3}), 100.0f);
  EXPECT_EQ(t.MODELTOTALKYZ(S, Purpose::HBW, Own::Zero, District{1}, District{3}), 0.0f);
  EXPECT_EQ(t.MODELTRANSIT3KYZ(S, Purpose::HBW, Own::Zero, District{1}, District{3}), 0.0f);
  // The counterpart of the zero above: the same table does fill for a pair of two key zones.
  EXPECT_GT(t.MODELTRANSIT3KYZ(S, Purpose::HBW, Own::Zero, District{1}, District{2}), 0.0f);
}

TEST(ModeSplit, KeyZoneLogsumsOnlyInEachPurposesOwnPeriod) {
  struct Case {
    int purpose, period;
    bool set;
  };
  // Purpose 1 is held to period 1, purposes 2 and 3 to period 2; a load in the other period must
  // leave the three tables at 0.
  const Case cases[] = {{1, 1, true}, {1, 2, false}, {2, 1, false}, {2, 2, true}, {3, 2, true}};
  for (const Case& k : cases) {
    LoadRun r;
    ASSERT_EQ(r.load(1, k.purpose, 1, k.period), "");
    const LoadTables& t = r.mc.loads;
    const Purpose p{static_cast<std::int16_t>(k.purpose)};
    const float time = t.DISTRICTKEYAUTOTIME(Scenario::Existing, p, Own::Zero, District{1}, District{2});
    const float autou = t.DISTRICTKEYAUTOUTIL(Scenario::Existing, p, Own::Zero, District{1}, District{2});
    // Read from the cell over all purposes and classes, unlike the two values above. A run holds a
    // single segment, so the total equals that segment's value.
    const float tranu = t.DISTRICTKEYTRANSITUTIL(Scenario::Existing, Purpose::All, Own::All, District{1}, District{2});
    if (k.set) {
      EXPECT_FLOAT_EQ(time, 20.0f);
      // The log is divided by the coefficient -0.025: 0.1823 / -0.025 = -7.29. Neither 1.2 here
      // nor 1.5 below is set in this test; both come with LoadRun.
      EXPECT_NEAR(autou, std::log(1.2) / -0.025, 1e-4);
      // The transit log is scaled by 0.7 before the division: 0.7 x 0.4055 / -0.025 = -11.35.
      EXPECT_NEAR(tranu, 0.7 * std::log(1.5) / -0.025, 1e-4);
    } else {
      EXPECT_EQ(time, 0.0f) << k.purpose << "/" << k.period;
      EXPECT_EQ(autou, 0.0f);
      EXPECT_EQ(tranu, 0.0f);
    }
  }
}

TEST(ModeSplit, PersonTripsOutCarryTheFactorsOfTheFinalPass) {
  {  // Calibration pass: the plain person trips.
    LoadRun r;
    r.mc.calib.NITER = 2;
    ASSERT_EQ(r.load(1, 1, 2, 1), "");
    EXPECT_FLOAT_EQ(r.mc.loads.PERSONTRIPSOUT(Own::One), 100.0f);
    EXPECT_FLOAT_EQ(r.mc.loads.PERSONTRIPSOUT2(Own::One), 100.0f);
    EXPECT_EQ(r.mc.loads.PERSONTRIPSOUT(Own::Zero), 0.0f);
  }
  {  // Final pass, type below 10: the global factor and the mean of the ends.
    LoadRun r;
    r.mc.calib.ITER = 2;
    r.mc.calib.LASTFLAG = 1;
    // The end factors are left as LoadRun has them, so 100 x 1.5 = 150 also needs their mean to be
    // 1.
    r.mc.stations.GLOBALFACT[0] = 1.5f;
    ASSERT_EQ(r.load(1, 1, 2, 1), "");
    EXPECT_FLOAT_EQ(r.mc.loads.PERSONTRIPSOUT(Own::One), 150.0f);
    EXPECT_FLOAT_EQ(r.mc.loads.PERSONTRIPSOUT2(Own::One), 150.0f);
  }
  {  // Group-for-group types: the attraction factor; special-market pairs keep PT in the second count.
    LoadRun r;
    r.mc.calib.ITER = 2;
    r.mc.calib.LASTFLAG = 1;
    r.mc.control.G4GTYPE = 11;
    r.mc.inputs.work.g4g_allocated = true;
    r.mc.control.SPECIALMKTSTYPE = "special";
    // The mark in the sixth character of the attraction zone, together with the type set above,
    // makes this a special-market pair.
    r.mc.market.record.A_ZONE[5] = '$';
    ASSERT_EQ(r.load(1, 1, 2, 1), "");
    EXPECT_FLOAT_EQ(r.mc.loads.PERSONTRIPSOUT(Own::One), 100.0f);
    EXPECT_FLOAT_EQ(r.mc.loads.PERSONTRIPSOUT2(Own::One), 100.0f);
  }
}

}  // namespace
}  // namespace model_loads_test
