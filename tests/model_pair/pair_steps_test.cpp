// The per-pair steps on their own: distance and time repair with the
// highway data, summary class limits, path substitution and segment person
// trips with the special-market and non-home-based rules.
#include <gtest/gtest.h>

#include "model/pair/pair_market.h"
#include "model/pair/pair_steps.h"
#include "model/stations/path_stations.h"
#include "tests/model_pair/pair_fixture.h"

namespace model_pair_test {
namespace {

constexpr double kDegPerMile = 180.0 / (3963.0 * 3.14159265358979);

struct Step : PairRun {
  Step() : PairRun({}) {
    mc.market.census.reset(1);
    mc.market.record = pair_record("060010000101", "060010000102");
    mc.market.PLAT = 40.0f;
    mc.market.PLON = -75.0f;
    mc.market.ALAT = 40.0f;
    mc.market.ALON = -75.0f;
    mc.market.PDIST = 3;
    mc.market.ADIST = 4;
  }
  void miles_apart(double miles) { mc.market.ALAT = static_cast<float>(40.0 + miles * kDegPerMile); }
  float& in(int pos1) { return mc.market.record.INFLOAT1[static_cast<std::size_t>(pos1 - 1)]; }
};

TEST(PairAutoValues, RepairsFollowTheStraightLineDistance) {
  {  // Same point, areas 4 and 0: 0.707 x sqrt(2).
    Step s;
    s.in(5) = 4;
    run_pair_auto_values(s.mc, 1);
    EXPECT_NEAR(s.mc.market.AIRDIST, 0.99985, 1e-4);
    EXPECT_NEAR(s.mc.market.AUTOTIME, 2.3996, 1e-3);
    EXPECT_NEAR(s.mc.market.AUTODIST, 0.99985, 1e-4);
  }
  {  // A zero coordinate: 5 miles, 12 minutes.
    Step s;
    s.mc.market.PLAT = 0.0f;
    run_pair_auto_values(s.mc, 1);
    EXPECT_FLOAT_EQ(s.mc.market.AIRDIST, 5.0f);
    EXPECT_NEAR(s.mc.market.AUTOTIME, 12.0, 1e-5);
  }
  {  // 3 miles with 120 minutes in the table: the straight line replaces both;
     // the highway data of the final pass keeps the table's values.
    Step s;
    s.mc.calib.ITER = 2;
    s.miles_apart(3.0);
    s.in(33) = 40;
    s.in(34) = 120;
    run_pair_auto_values(s.mc, 1);
    EXPECT_NEAR(s.mc.market.AUTOTIME, 7.2, 1e-3);
    EXPECT_NEAR(s.mc.market.AUTODIST, 3.0, 1e-3);
    const auto& h = s.mc.market.census.HWYDATA;
    for (auto [r, c] : {std::pair{3, 4}, std::pair{99, 4}, std::pair{3, 99}, std::pair{99, 99}}) {
      EXPECT_FLOAT_EQ(h(2, Scenario::Existing, District(r), District(c)), 120.0f);
      EXPECT_FLOAT_EQ(h(1, Scenario::Existing, District(r), District(c)), 40.0f);
      EXPECT_FLOAT_EQ(h(3, Scenario::Existing, District(r), District(c)), 1.0f);
    }
  }
  {  // 5 miles apart keeps 120, which the over-time rule makes 45 + 75 x 2; no highway data outside the final pass.
    Step s;
    s.miles_apart(5.0);
    s.in(34) = 120;
    run_pair_auto_values(s.mc, 1);
    EXPECT_FLOAT_EQ(s.mc.market.AUTOTIME, 195.0f);
    EXPECT_FLOAT_EQ(s.mc.market.census.HWYDATA(3, Scenario::Existing, District(3), District(4)), 0.0f);
  }
  {  // Current-year time of a forecast scenario, and the existing time always.
    Step s;
    s.mc.control.OPTIONYEAR(2) = 2;
    s.mc.control.AUTOTIMEFACTOR = 2.0;
    s.in(33) = 10;
    s.in(34) = 20;
    s.mc.market.record.YEAR[0] = 8;
    s.mc.market.record.YEAR[1] = 16;
    s.mc.control.AUTOOVTTTIME = 1000;
    run_pair_auto_values(s.mc, 2);
    EXPECT_FLOAT_EQ(s.mc.market.AUTOTIME, 40.0f);
    EXPECT_FLOAT_EQ(s.mc.market.AUTOTIMECURRENT, 32.0f);
    EXPECT_FLOAT_EQ(s.mc.market.AUTOTIMERATIO, 1.25f);
    s.mc.control.USEEXISTTIMEALWAYS = 1;
    run_pair_auto_values(s.mc, 2);
    EXPECT_FLOAT_EQ(s.mc.market.AUTODIST, 8.0f);
    EXPECT_FLOAT_EQ(s.mc.market.AUTOTIMERATIO, 1.0f);
  }
}

TEST(PairSummaryClasses, LimitsAreInclusive) {
  Step s;
  s.mc.control.SUMMARYTYPE = 2;
  for (auto [d, cls] : {std::pair{25.0f, 8}, std::pair{25.01f, 9}, std::pair{0.2f, 1}, std::pair{1.5f, 2}}) {
    s.mc.market.AUTODIST = d;
    run_pair_summary_classes(s.mc);
    EXPECT_EQ(s.mc.market.PCLASS, cls) << d;
    EXPECT_EQ(s.mc.market.ACLASS, cls) << d;
  }
  s.mc.control.SUMMARYTYPE = 4;
  s.in(9) = 40;
  s.in(10) = 141;
  run_pair_summary_classes(s.mc);
  EXPECT_EQ(s.mc.market.PCLASS, 1);
  EXPECT_EQ(s.mc.market.ACLASS, 7);
  s.mc.control.SUMMARYTYPE = 1;
  run_pair_summary_classes(s.mc);
  EXPECT_EQ(s.mc.market.PCLASS, 3);
  EXPECT_EQ(s.mc.market.ACLASS, 4);
}

// Path set t (1 TRN, 2 FG, 3 BS), period 1, access a: measure m (1..9).
float& measure(zp::ZONE2ZONERECORD& r, int t, int a, int m) {
  return r.INFLOAT1[static_cast<std::size_t>(34 + 54 * (t - 1) + 9 * (a - 1) + (m - 1))];
}
std::int32_t& stop(zp::ZONE2ZONERECORD& r, int t, int a, int j) {
  return r.ININTEGER1[static_cast<std::size_t>(48 * (t - 1) + 8 * (a - 1) + j)];
}
std::int32_t& trip(zp::ZONE2ZONERECORD& r, int t, int a, int j) {
  return r.ININTEGER1[static_cast<std::size_t>(144 + 24 * (t - 1) + 4 * (a - 1) + j)];
}
constexpr int kFg = 6, kBus = 7;

TEST(PathSubstitution, MixedFixedGuidewayPathReplacesAnUnmixedAllTransitPath) {
  SubstitutionSettings s;
  s.ALTKNRFLAG = 0;
  zp::ZONE2ZONERECORD r = pair_record("A", "B");
  measure(r, 1, 1, kBus) = 12;
  measure(r, 2, 1, kFg) = 8;
  measure(r, 2, 1, kBus) = 5;
  measure(r, 2, 1, 9) = 2.5f;
  stop(r, 2, 1, 0) = 77;
  trip(r, 2, 1, 0) = 55;
  r.ININTEGER2[6] = 1;  // FG set, peak, walk
  substitute_paths(r, false, 1, s, nullptr);
  EXPECT_FLOAT_EQ(measure(r, 1, 1, kFg), 8);
  EXPECT_FLOAT_EQ(measure(r, 1, 1, 9), 2.5f);
  EXPECT_EQ(stop(r, 1, 1, 0), 77);
  EXPECT_EQ(trip(r, 1, 1, 0), 55);
  EXPECT_EQ(r.ININTEGER2[0], 1);

  // A mixed TRN path stays; an FG path without bus time never replaces.
  zp::ZONE2ZONERECORD m = pair_record("A", "B");
  measure(m, 1, 2, kFg) = 6;
  measure(m, 1, 2, kBus) = 4;
  measure(m, 2, 2, kFg) = 8;
  measure(m, 2, 2, kBus) = 5;
  measure(m, 1, 3, kBus) = 9;
  measure(m, 2, 3, kFg) = 8;
  const zp::ZONE2ZONERECORD before = m;
  substitute_paths(m, false, 1, s, nullptr);
  EXPECT_EQ(m.INFLOAT1, before.INFLOAT1);
}

TEST(PathSubstitution, KissAndRideTakesOverParkAndRideByCost) {
  SubstitutionSettings s;  // defaults: on, cost alone off for FG and BS
  {  // TRN: a mixed KNR path costing 42.5 loses to a cheaper PNR path; equal costs keep KNR.
    zp::ZONE2ZONERECORD r = pair_record("A", "B");
    measure(r, 1, 2, 1) = 20;
    measure(r, 1, 2, 3) = 5;
    measure(r, 1, 2, kFg) = 10;
    measure(r, 1, 2, kBus) = 0.0001f;
    measure(r, 1, 2, 8) = 1;
    measure(r, 1, 3, kFg) = 10;
    measure(r, 1, 3, kBus) = 10;
    measure(r, 1, 3, 1) = 20;
    substitute_paths(r, false, 1, s, nullptr);
    EXPECT_FLOAT_EQ(measure(r, 1, 2, 1), 20);  // 42.5 > 40: replaced
    EXPECT_FLOAT_EQ(measure(r, 1, 2, kBus), 10);
    zp::ZONE2ZONERECORD e = pair_record("A", "B");
    measure(e, 1, 2, kFg) = 10;
    measure(e, 1, 2, kBus) = 10;
    measure(e, 1, 3, kFg) = 10;
    measure(e, 1, 3, kBus) = 10;
    measure(e, 1, 3, 9) = 3;  // fare does not count
    substitute_paths(e, false, 1, s, nullptr);
    EXPECT_FLOAT_EQ(measure(e, 1, 2, 9), 0);
  }
  {  // TRN: a PNR path without bus time is never copied.
    zp::ZONE2ZONERECORD r = pair_record("A", "B");
    measure(r, 1, 3, kFg) = 10;
    substitute_paths(r, false, 1, s, nullptr);
    EXPECT_FLOAT_EQ(measure(r, 1, 2, kFg), 0);
  }
  {  // FG: a KNR path that rides stays even when dearer; an empty one takes the PNR path.
    zp::ZONE2ZONERECORD r = pair_record("A", "B");
    measure(r, 2, 2, kFg) = 50;
    measure(r, 2, 3, kFg) = 10;
    measure(r, 3, 3, kBus) = 10;
    substitute_paths(r, false, 1, s, nullptr);
    EXPECT_FLOAT_EQ(measure(r, 2, 2, kFg), 50);
    EXPECT_FLOAT_EQ(measure(r, 3, 2, kBus), 10);
    s.ALTKNRFLAG2 = 1;
    substitute_paths(r, false, 1, s, nullptr);
    EXPECT_FLOAT_EQ(measure(r, 2, 2, kFg), 10);
  }
  {  // Switched off: no KNR path changes.
    SubstitutionSettings off;
    off.ALTKNRFLAG = 0;
    zp::ZONE2ZONERECORD r = pair_record("A", "B");
    measure(r, 3, 3, kBus) = 10;
    substitute_paths(r, false, 1, off, nullptr);
    EXPECT_FLOAT_EQ(measure(r, 3, 2, kBus), 0);
  }
}

// Each schedule set numbers its own trips: the FG set's trip 5 is a
// fixed-guideway run while trip 5 of the TRN set is a bus, and trip 6 the
// other way round. The leg flags of an FG path must come from the FG columns.
TEST(PathSubstitution, LegModesComeFromTheColumnsOfThePathsOwnSet) {
  ScenarioLists lists;
  auto set_mode = [&](int set, std::int32_t n, int mode) {
    auto& v = lists.trips[static_cast<std::size_t>(list_field(set, 1) - 1)];
    if (v.size() < static_cast<std::size_t>(n)) v.resize(static_cast<std::size_t>(n));
    v[static_cast<std::size_t>(n - 1)].TRIP_MODE = static_cast<std::int8_t>(mode);
  };
  set_mode(2, 5, 1);  // FG set: trip 5 fixed guideway, trip 6 bus
  set_mode(2, 6, 3);
  set_mode(1, 5, 3);  // TRN set: the reverse
  set_mode(1, 6, 1);
  SubstitutionSettings s;
  s.ALTKNRFLAG2 = 1;
  s.ALTKNRFGFULLWEIGHT = 10;
  // FG paths of equal cost: KNR rides trip 5, PNR trip 6 (fare 3 marks it).
  zp::ZONE2ZONERECORD r = pair_record("A", "B");
  measure(r, 2, 2, kFg) = 10;
  trip(r, 2, 2, 0) = 5;
  measure(r, 2, 3, kFg) = 10;
  measure(r, 2, 3, 9) = 3;
  trip(r, 2, 3, 0) = 6;
  substitute_paths(r, false, 1, s, &lists);
  // The KNR path's full fixed-guideway leg weighs 10 more: PNR replaces it.
  EXPECT_FLOAT_EQ(measure(r, 2, 2, 9), 3);
  EXPECT_EQ(trip(r, 2, 2, 0), 6);

  // A TRN KNR path copied from the FG set keeps the FG columns: its trip 5
  // is a full fixed-guideway leg (10 more) and loses to a TRN PNR path of
  // equal cost whose trip 5 is a TRN bus; read in the TRN columns the KNR
  // path would have kept its place.
  zp::ZONE2ZONERECORD u = pair_record("A", "B");
  measure(u, 1, 2, kBus) = 12;  // TRN KNR: bus only
  measure(u, 2, 2, kFg) = 10;   // FG KNR: mixed, trip 5
  measure(u, 2, 2, kBus) = 10;
  trip(u, 2, 2, 0) = 5;
  measure(u, 1, 3, kFg) = 10;  // TRN PNR: mixed, trip 5, fare 3 marks it
  measure(u, 1, 3, kBus) = 10;
  measure(u, 1, 3, 9) = 3;
  trip(u, 1, 3, 0) = 5;
  PathListSets sets;
  substitute_paths(u, false, 1, s, &lists, &sets);
  EXPECT_FLOAT_EQ(measure(u, 1, 2, 9), 3);
  EXPECT_EQ(trip(u, 1, 2, 0), 5);
  EXPECT_EQ(sets.of(1, 1, 2), 1);  // now the TRN PNR path, in the TRN columns
  EXPECT_EQ(sets.of(2, 1, 2), 2);
}

TEST(PathSubstitution, TextRecordCopiesMeasuresAndStopIds) {
  SubstitutionSettings s;
  s.ALTKNRFLAG = 0;
  zp::ZONE2ZONERECORD r = pair_record("A", "B");
  measure(r, 2, 1, kFg) = 8;
  measure(r, 2, 1, kBus) = 5;
  zp::set_text(r.STOPID[48], "STOP-FG");
  substitute_paths(r, true, 1, s, nullptr);
  EXPECT_EQ(std::string(r.STOPID[0].data(), 7), "STOP-FG");
  EXPECT_FLOAT_EQ(measure(r, 1, 1, kBus), 5);
}

TEST(SegmentPersonTrips, GeneralFormulaAndSpecialMarkets) {
  Step s;
  s.mc.totals.PERSONTRIPFACTOR(Purpose::HBO, Own::One) = 2.0f;
  s.in(30) = 10;  // all-mode flow of class 2
  s.mc.market.AIRDIST = 3.0f;
  // HBO off-peak: 10 x 2 x 1 x 1 / 1 x min(12, 2.5).
  EXPECT_FLOAT_EQ(run_segment_person_trips(s.mc, 1, 2, 2, 2), 50.0f);
  // HBW off-peak has no period factor.
  EXPECT_FLOAT_EQ(run_segment_person_trips(s.mc, 1, 1, 2, 2), 0.0f);
  // A zero local-adjustment base keeps the factor at 1.
  s.mc.market.settings.NWLOCALADJBASE[1][1] = 0.0f;
  s.mc.market.settings.NWLOCALADJ[0][1][1] = 3.0f;
  EXPECT_FLOAT_EQ(run_segment_person_trips(s.mc, 1, 2, 2, 2), 50.0f);
  s.mc.market.settings.NWLOCALADJBASE[1][1] = 1.5f;
  EXPECT_FLOAT_EQ(run_segment_person_trips(s.mc, 1, 2, 2, 2), 100.0f);

  // "SPECIAL" with only the attraction end marked: flow x period factor.
  s.mc.control.SPECIALMKTSTYPE = "SPECIAL";
  zp::set_text(s.mc.market.record.A_ZONE, "06001$000102");
  EXPECT_FLOAT_EQ(run_segment_person_trips(s.mc, 1, 2, 2, 2), 10.0f);
  // "TYPE2 SPEC" needs both ends marked.
  s.mc.control.SPECIALMKTSTYPE = "TYPE2 SPEC";
  EXPECT_FLOAT_EQ(run_segment_person_trips(s.mc, 1, 2, 2, 2), 100.0f);
  zp::set_text(s.mc.market.record.P_ZONE, "06001$000101");
  EXPECT_FLOAT_EQ(run_segment_person_trips(s.mc, 1, 2, 2, 2), 10.0f);
}

TEST(SegmentPersonTrips, NonHomeBasedFollowsTheProductionDistrictsAttractions) {
  Step s;
  s.mc.control.SPECIALMKTSTYPE = "SPECIAL";
  s.mc.totals.PERSONTRIPFACTOR(Purpose::NHB, Own::Zero) = 1.0f;
  s.in(29) = 10;
  auto& cs = s.mc.market.census;
  // No census transit productions in the district: no trips.
  EXPECT_FLOAT_EQ(run_segment_person_trips(s.mc, 1, 3, 1, 2), 0.0f);
  cs.CTPPDISTRICTP(Scenario::Existing, Own::Zero, District(3), 1) = 1;
  cs.CTPPDISTRICTP(Scenario::Existing, Own::Zero, District(3), 2) = 10;
  cs.CTPPDISTRICTA(Scenario::Existing, Own::Zero, District(3), 2) = 600;  // 60 times: capped at 50
  EXPECT_FLOAT_EQ(run_segment_person_trips(s.mc, 1, 3, 1, 2), 500.0f);
  cs.CTPPDISTRICTA(Scenario::Existing, Own::Zero, District(3), 2) = 5;
  EXPECT_FLOAT_EQ(run_segment_person_trips(s.mc, 1, 3, 1, 2), 5.0f);
  // With no special-market type no pair gets the adjustment.
  s.mc.control.SPECIALMKTSTYPE.clear();
  EXPECT_FLOAT_EQ(run_segment_person_trips(s.mc, 1, 3, 1, 2), 10.0f);
}

TEST(SegmentPersonTrips, GroupForGroupFactorScalesTheSegment) {
  Step s;
  s.in(29) = 10;
  s.mc.totals.PERSONTRIPFACTOR(Purpose::HBW, Own::Zero) = 1.0f;
  s.mc.stations.STATIONGROUPFACTOR(1, 1, 1, 1, 1, 1) = 2.0f;
  s.mc.stations.GLOBALFACT[0] = 1.5f;
  EXPECT_FLOAT_EQ(run_segment_person_trips(s.mc, 1, 1, 1, 1), 10.0f);  // type 1: no factor
  s.mc.control.G4GTYPE = 10;
  EXPECT_FLOAT_EQ(run_segment_person_trips(s.mc, 1, 1, 1, 1), 30.0f);
}

}  // namespace
}  // namespace model_pair_test
