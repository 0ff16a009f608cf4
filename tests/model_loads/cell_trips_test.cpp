// Cell trips with the factors of each calibration type, the district trip
// tables, the pair summary, person-miles and home-based attractions.
#include <gtest/gtest.h>

#include "tests/model_loads/loads_fixture.h"
#include "tests/same_bytes.h"

namespace model_loads_test {
namespace {

const Scenario S = Scenario::Existing;

TEST(CellTrips, TotalsSumFromTheirCells) {
  LoadRun r;
  // Several pairs, purposes and ownership classes of one pass.
  struct Seg {
    int p, a, purpose, own, period;
    float pt;
  };
  const Seg segs[] = {{1, 2, 1, 1, 1, 100}, {1, 2, 2, 3, 2, 40}, {2, 3, 1, 2, 1, 7.5f}, {3, 1, 3, 1, 2, 55}};
  for (const Seg& g : segs) {
    r.pair(g.p, g.a);
    r.mc.market.PT = g.pt;
    ASSERT_EQ(r.load(1, g.purpose, g.own, g.period), "");
  }
  const LoadTables& t = r.mc.loads;
  double all = 0;
  for (Purpose p : each(Purpose::HBW, Purpose::NHB))
    for (Own o : each(Own::Zero, Own::TwoPlus))
      for (int i = 1; i <= kDistricts; ++i)
        for (int j = 1; j <= kDistricts; ++j) {
          const District P{static_cast<std::int16_t>(i)}, A{static_cast<std::int16_t>(j)};
          double cells = 0;
          for (Path q : each(Path::FGO, Path::BUS))
            for (Access a : each(Access::Walk, Access::PNR)) cells += t.MODELTRIPDATA(S, p, q, a, o, P, A);
          // Without factors the trips of the cells are the transit trips of the mode split.
          EXPECT_NEAR(cells, t.MODELTRANSIT3(S, p, o, P, A), 1e-3);
          EXPECT_NEAR(cells, t.MODELTRANSIT(S, p, o, P, A), 1e-3);
          EXPECT_NEAR(t.MODELTRANSIT2(S, p, o, P, A), 0.0, 1e-4);
          all += cells;
        }
  // Margins: every row, column and total is the sum of its cells.
  for (Purpose p : each(Purpose::HBW, Purpose::NHB))
    for (Path q : each(Path::FGO, Path::BUS))
      for (Access a : each(Access::Walk, Access::PNR))
        for (Own o : each(Own::Zero, Own::TwoPlus)) {
          double total = 0;
          for (int i = 1; i <= kDistricts; ++i) {
            double row = 0, col = 0;
            for (int j = 1; j <= kDistricts; ++j) {
              row += t.MODELTRIPDATA(S, p, q, a, o, District(i), District(j));
              col += t.MODELTRIPDATA(S, p, q, a, o, District(j), District(i));
            }
            EXPECT_NEAR(t.MODELROWSUM(S, p, q, a, o, District(i)), row, 1e-4);
            EXPECT_NEAR(t.MODELCOLSUM(S, p, q, a, o, District(i)), col, 1e-4);
            total += row;
          }
          EXPECT_NEAR(t.MODELTOTSUM(S, p, q, a, o), total, 1e-4);
        }
  EXPECT_NEAR(all, 0.3 * (100 + 40 + 7.5 + 55), 1e-3);
  EXPECT_NEAR(t.TOTALLINKEDTRIPS(S), all, 1e-3);
  EXPECT_NEAR(t.TOTALBOARDS(S), all, 1e-3);  // every path boards once
}

// Loaded as the threaded pass loads them (the tables beside, on the legs
// thread), segments leave every table as loaded in place, bit for bit, and
// trips without boardings end the program with the same message.
TEST(CellTrips, TablesAddedBesideAreThoseAddedInPlace) {
  struct Seg {
    int p, a, purpose, own, period;
    float pt;
  };
  const Seg segs[] = {{1, 2, 1, 1, 1, 100}, {1, 2, 2, 3, 2, 40}, {2, 3, 1, 2, 1, 7.5f}, {3, 1, 3, 1, 2, 55.3f}};
  for (bool no_boards : {false, true}) {
    LoadRun here, beside;
    for (LoadRun* r : {&here, &beside})
      if (no_boards) r->mc.choice.RBOARDS(Path::BUS, Access::KNR) = 0.0f;
    std::string end_here, end_beside;
    for (const Seg& g : segs) {
      for (LoadRun* r : {&here, &beside}) {
        r->pair(g.p, g.a);
        r->mc.market.PT = g.pt;
      }
      end_here = here.load(1, g.purpose, g.own, g.period);
      end_beside = beside.load_beside(1, g.purpose, g.own, g.period);
      ASSERT_EQ(end_beside, end_here);
      if (!end_here.empty()) break;
    }
    if (no_boards) {
      EXPECT_EQ(end_here, "Missing nboard when real trips estimated: 060010000101 to 060010000102");
    }
    const LoadTables &a = beside.mc.loads, &b = here.mc.loads;
    EXPECT_TRUE(same_bytes(a.MODELAUTO, b.MODELAUTO));
    EXPECT_TRUE(same_bytes(a.MODELTRANSIT, b.MODELTRANSIT));
    EXPECT_TRUE(same_bytes(a.MODELTOTAL, b.MODELTOTAL));
    EXPECT_TRUE(same_bytes(a.MODELTRANSIT3, b.MODELTRANSIT3));
    EXPECT_TRUE(same_bytes(a.MODELTRIPDATA, b.MODELTRIPDATA));
    EXPECT_TRUE(same_bytes(a.MODELCOLSUM, b.MODELCOLSUM));
    EXPECT_TRUE(same_bytes(a.PMTTRIPDATA, b.PMTTRIPDATA));
    EXPECT_TRUE(same_bytes(a.TAZHBATTRACTIONS, b.TAZHBATTRACTIONS));
    EXPECT_TRUE(same_bytes(a.DATAOUT, b.DATAOUT));
    EXPECT_EQ(a.TOTALLINKEDTRIPS(S), b.TOTALLINKEDTRIPS(S));
    EXPECT_EQ(a.TOTALBOARDS(S), b.TOTALBOARDS(S));
    EXPECT_EQ(a.PERSONTRIPSOUT(Own::All), b.PERSONTRIPSOUT(Own::All));
    EXPECT_EQ(beside.mc.choice.RTRIPS, here.mc.choice.RTRIPS);
    if (!no_boards) {
      EXPECT_GT(b.TOTALLINKEDTRIPS(S), 0.0);
    }
  }
}

TEST(CellTrips, PairSummaryKeepsBusOutOfTheFixedGuidewayTotal) {
  LoadRun r;
  ASSERT_EQ(r.load(1, 1, 2, 1), "");
  const LoadTables& t = r.mc.loads;
  double fg = 0, all = 0;
  for (int a = 1; a <= 3; ++a)
    for (int p = 1; p <= 3; ++p) {
      EXPECT_NEAR(t.DATAOUT(Access(a), Own::One, Path(p)), r.cell_trips(p, a), 1e-4);
      all += r.cell_trips(p, a);
      if (p <= 2) fg += r.cell_trips(p, a);
    }
  EXPECT_NEAR(t.DATAOUT(Access::All, Own::All, Path::AllTransit), all, 1e-4);
  EXPECT_NEAR(t.DATAOUT(Access::All, Own::One, Path::AllFG), fg, 1e-4);
  EXPECT_NEAR(t.DATAOUT(Access::PNR, Own::All, Path::AllFG), r.cell_trips(1, 3) + r.cell_trips(2, 3), 1e-4);
  EXPECT_EQ(t.DATAOUT(Access::Walk, Own::Zero, Path::FGO), 0.0f);
  begin_pair_loads(r.mc.loads);
  EXPECT_EQ(r.mc.loads.DATAOUT(Access::All, Own::All, Path::AllTransit), 0.0f);
}

TEST(CellTrips, DirectionsFollowTheCalibrationType) {
  struct Case {
    const char* name;
    int type, app;
    bool final_pass;
    float group_factor;  // production end, flag set
    float ratio;         // PCTTRAN4 / PCTTRAN2
    double f1, f2;       // expected factor of each direction (before the global factor)
    bool global;         // the global factor (2) applies
    float share = 1.0f;  // of the cell's path: small enough that the factors stay below the person trips
  };
  const Case cases[] = {
      {"no calibration, calibration pass", 1, 0, false, 3.0f, 1.0f, 1, 1, false},
      {"no calibration, final pass", 1, 0, true, 3.0f, 1.0f, 1, 1, true},
      {"group factors, final pass", 6, 0, true, 3.0f, 1.0f, 3, 1, true},
      {"group factor already in the share", 9, 0, true, 3.0f, 1.5f, 2, 1, true},
      {"no ratio: the factor is 1", 6, 0, true, 3.0f, 0.0f, 1, 1, true},
      {"group factor above its bound", 6, 0, true, 5000.0f, 1.0f, 1000, 1, true, 1e-4f},
      {"calibration set-ups take halves", 6, 1, true, 3.0f, 1.0f, 1, 1, false},
      {"group-for-group types never take the global factor", 12, 0, true, 3.0f, 1.0f, 1, 1, false},
  };
  for (const Case& k : cases) {
    LoadRun r;
    r.mc.control.G4GTYPE = k.type;
    r.mc.control.APPLICATIONTYPE = k.app;
    r.mc.inputs.work.g4g_allocated = true;
    r.mc.calib.LASTFLAG = k.final_pass ? 1 : 0;
    r.mc.stations.GLOBALFACT = {2.0f, 2.0f, 2.0f};
    r.mc.stations.STATIONGROUPFACTOR(1, 1, 1, 1, 1, 1) = k.group_factor;
    r.mc.stations.STATIONGROUPFLAG(1, 1, 1, 1, 1, 1) = 1;
    r.mc.choice.PCTTRAN4(Path::FGO, Access::Walk) = r.mc.choice.PCTTRAN2(Path::FGO, Access::Walk) * k.ratio;
    // Only the first cell has transit: the loop's last cell leaves its trips behind.
    for (int a = 1; a <= 3; ++a)
      for (int p = 1; p <= 3; ++p)
        if (p != 1 || a != 1) r.mc.choice.PCTPATH(Path(p), Access(a)) = 0;
    r.mc.choice.PCTPATH(Path::FGO, Access::Walk) *= k.share;
    ASSERT_EQ(r.load(), "") << k.name;
    const double half = 0.5 * r.cell_trips(1, 1), G = k.global ? 2.0 : 1.0;
    const LoadTables& t = r.mc.loads;
    const double both = t.MODELTRIPDATA(S, Purpose::HBW, Path::FGO, Access::Walk, Own::Zero, District{1}, District{2});
    EXPECT_NEAR(both, half * G * (k.f1 + k.f2), 1e-3) << k.name;
    EXPECT_NEAR(t.MODELTRANSIT1(S, Purpose::HBW, Own::Zero, District{1}, District{2}), 2 * half, 1e-3) << k.name;
    EXPECT_NEAR(t.MODELTRANSIT2(S, Purpose::HBW, Own::Zero, District{1}, District{2}), both - 2 * half, 1e-3) << k.name;
  }
}

TEST(CellTrips, FactorsNeverCarryMoreTransitTripsThanPersonTrips) {
  // A large group factor on one cell would give the segment more transit
  // trips than travellers; the segment keeps the nest's share cap (0.99 of
  // its person trips for 0-car households, 0.9 for the others; of the person
  // trips times a regional factor below 1) and its cells keep their
  // proportions. A factor that stays within the cap changes nothing.
  // What the cap takes is counted where the linked trips are: by purpose
  // and class, as boardings, and as boardings at the station groups of the
  // legs it came from (the factored cell runs from group 1 to group 2).
  struct Case {
    int own;
    float factor, global;
    double transit;  // expected transit trips of the segment (person trips 100)
  };
  const Case cases[] = {{1, 50.0f, 1.0f, 99.0},
                        {2, 50.0f, 1.0f, 90.0},
                        {3, 1000.0f, 1.5f, 90.0},
                        {1, 50.0f, 0.5f, 49.5},
                        // A regional factor of 0.8733 holds every capped 1-car
                        // segment at 0.786 of its person trips.
                        {2, 50.0f, 0.8733f, 90.0 * 0.8733f},
                        {1, 2.0f, 1.0f, 0.3 * 100 + 0.03 * 100}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.own) + " " + std::to_string(k.factor) + " " + std::to_string(k.global));
    LoadRun r;
    r.mc.control.G4GTYPE = 6;
    r.mc.inputs.work.g4g_allocated = true;
    r.mc.calib.LASTFLAG = 1;
    r.mc.stations.GLOBALFACT = {k.global, k.global, k.global};
    for (int e = 1; e <= 2; ++e) {
      r.mc.stations.STATIONGROUPFACTOR(e, 1, 1, 1, k.own, 1) = k.factor;
      r.mc.stations.STATIONGROUPFLAG(e, 1, 1, 1, k.own, 1) = 1;
    }
    r.leg(1, 1, 1, 1, 1, 3);
    ASSERT_EQ(r.load(1, 1, k.own, 1), "");
    const LoadTables& t = r.mc.loads;
    const Own o = Own(k.own);
    EXPECT_NEAR(t.DATAOUT(Access::All, o, Path::AllTransit), k.transit, 1e-3);
    const double factored = t.DATAOUT(Access::Walk, o, Path::FGO), plain = t.DATAOUT(Access::KNR, o, Path::BUS);
    EXPECT_NEAR(factored / plain, k.factor * r.cell_trips(1, 1) / r.cell_trips(3, 2), 1e-3);

    // Without the cap: every cell times the regional factor, the first also
    // times its group factor.
    const double cell = static_cast<double>(k.global) * k.factor * r.cell_trips(1, 1);
    const double uncapped = static_cast<double>(k.global) * (0.3 * 100 - r.cell_trips(1, 1)) + cell;
    const double taken = uncapped - k.transit;
    EXPECT_NEAR(t.LINKEDTRIPS(S, Purpose::HBW, o), k.transit, 1e-3);
    double classes = 0;
    for (Purpose p : each(Purpose::HBW, Purpose::NHB))
      for (Own c : each(Own::Zero, Own::TwoPlus)) classes += t.cap.trips(S, p, c);
    EXPECT_NEAR(t.cap.trips(S, Purpose::HBW, o), taken, 1e-3);
    EXPECT_NEAR(classes, taken, 1e-3);
    EXPECT_NEAR(t.cap.boards(S), taken, 1e-3);  // every path boards once
    const double at_each_end = cell * taken / uncapped / 2;
    EXPECT_NEAR(t.cap.group_boards(S, StationGroup{1}), at_each_end, 1e-3);
    EXPECT_NEAR(t.cap.group_boards(S, StationGroup{2}), at_each_end, 1e-3);
  }
}

// The person trips a zone pair carries to the outputs bound its transit
// trips in the final pass: a 0-car segment at its share cap (0.99) under a
// regional factor below 1, whose last cell (bus, park-and-ride) carries a
// smaller factor than the cells that hold its trips.
TEST(CellTrips, PersonTripsCarriedBoundTheTransitTripsOfTheSegment) {
  struct Case {
    const char* what;
    float last_factor;  // of the last cell, both ends; 0: no factor
    double persons;     // expected person trips carried (person trips 100)
  };
  const double plain = 99.0, last = plain * 0.2 * 0.5;  // the segment's and the last cell's trips
  const Case cases[] = {{"no cell factored", 0.0f, 100 * 0.9},
                        {"the last cell below the others", 0.8f, 100 * 0.9 * (plain - last + 0.8 * last) / plain}};
  for (const Case& k : cases) {
    LoadRun r;
    r.mc.control.G4GTYPE = 6;
    r.mc.inputs.work.g4g_allocated = true;
    r.mc.calib.ITER = 2;  // the application pass
    r.mc.calib.LASTFLAG = 1;
    r.mc.stations.GLOBALFACT = {0.9f, 0.9f, 0.9f};
    r.shares(0.99);
    if (k.last_factor > 0)
      for (int e = 1; e <= 2; ++e) {
        r.mc.stations.STATIONGROUPFACTOR(e, 1, 3, 3, 1, 1) = k.last_factor;
        r.mc.stations.STATIONGROUPFLAG(e, 1, 3, 3, 1, 1) = 1;
      }
    ASSERT_EQ(r.load(1, 1, 1, 1), "") << k.what;
    const LoadTables& t = r.mc.loads;
    const double transit = t.DATAOUT(Access::All, Own::Zero, Path::AllTransit);
    EXPECT_NEAR(transit, 0.9 * (plain - last + (k.last_factor > 0 ? k.last_factor : 1) * last), 1e-3) << k.what;
    EXPECT_NEAR(t.PERSONTRIPSOUT(Own::Zero), k.persons, 1e-3) << k.what;
    EXPECT_LE(transit, t.PERSONTRIPSOUT(Own::Zero)) << k.what;
  }
}

TEST(CellTrips, TripsWithoutBoardingsEndTheProgram) {
  LoadRun r;
  r.mc.choice.RBOARDS(Path::BUS, Access::KNR) = 0.0f;
  EXPECT_EQ(r.load(), "Missing nboard when real trips estimated: 060010000101 to 060010000102");
  // Before the last district-calibration step nothing is checked.
  LoadRun early;
  early.mc.control.NCALDISTCONST = 2;
  early.mc.choice.RBOARDS(Path::BUS, Access::KNR) = 0.0f;
  EXPECT_EQ(early.load(), "");
}

TEST(PersonMiles, DriveAccessMilesComeOffTheAutoDistance) {
  LoadRun r;
  r.mc.choice.ORIGACC(Path::FGO, Access::KNR) = 12.0f;   // 5 miles at 25 mph
  r.mc.choice.ORIGACC(Path::FGO, Access::PNR) = 60.0f;   // 25 miles: longer than the trip
  r.mc.choice.ORIGACC(Path::FGO, Access::Walk) = 30.0f;  // walk access drives nothing
  ASSERT_EQ(r.load(), "");
  const LoadTables& t = r.mc.loads;
  const auto pmt = [&](Access a) {
    return t.PMTTRIPDATA(S, Purpose::HBW, Path::FGO, a, Own::Zero, District{1}, District{2});
  };
  EXPECT_NEAR(pmt(Access::Walk), r.cell_trips(1, 1) * 10.0, 1e-3);
  EXPECT_NEAR(pmt(Access::KNR), r.cell_trips(1, 2) * 5.0, 1e-3);
  EXPECT_NEAR(pmt(Access::PNR), r.cell_trips(1, 3) * -15.0, 1e-3);
  EXPECT_NEAR(t.PMTTOTSUM(S, Purpose::HBW, Path::FGO, Access::PNR, Own::Zero), pmt(Access::PNR), 1e-3);
}

TEST(PersonMiles, HomeBasedAttractionsSkipNonHomeBasedTrips) {
  LoadRun r;
  ASSERT_EQ(r.load(1, 1, 1, 1), "");
  ASSERT_EQ(r.load(1, 3, 1, 2), "");
  const LoadTables& t = r.mc.loads;
  EXPECT_NEAR(t.TAZHBATTRACTIONS(Zone{2}, S, Own::Zero), 30.0, 1e-3);
  EXPECT_NEAR(t.TAZSUMHBATTRACTIONS(S, Own::Zero), 30.0, 1e-3);
  EXPECT_EQ(t.TAZHBATTRACTIONS(Zone{1}, S, Own::Zero), 0.0f);
}

}  // namespace
}  // namespace model_loads_test

namespace model_loads_test {
namespace {

TEST(CellTrips, TheDebugPairTracesItsCells) {
  LoadRun r;
  r.mc.control.DEBUGTAZI = "060010000101";
  r.mc.control.DEBUGTAZJ = "060010000102";
  r.mc.calib.LASTFLAG = 1;
  ASSERT_EQ(r.load(1, 2, 1, 2), "");  // purpose 2: no trace
  EXPECT_TRUE(r.mc.market.trace.empty());
  ASSERT_EQ(r.load(1, 1, 1, 1), "");
  const std::vector<std::string>& t = r.mc.market.trace;
  ASSERT_EQ(t.size(), 8u + 3u + 9u * 2u);
  EXPECT_EQ(t[0], "debug ipurp/iown/iacc/iper   1  1  3  1");
  EXPECT_EQ(t[8], "             PrpOwnPerPthAcc");
  EXPECT_EQ(t[11].substr(0, 21), "  Computed trips for ");
  EXPECT_EQ(t[11].substr(t[11].size() - 10), "  3.000000");  // walk, fixed guideway only: 100 x 0.3 x 0.5 x 0.2
  EXPECT_EQ(t[12].substr(0, 28), "output trips   1  1  1  1  1");
  r.pair(1, 3);
  r.mc.market.trace.clear();
  ASSERT_EQ(r.load(1, 1, 1, 1), "");
  EXPECT_TRUE(r.mc.market.trace.empty());
}

}  // namespace
}  // namespace model_loads_test

namespace model_loads_test {
namespace {

TEST(LoadTableSizes, TheDistrictAxisRunsToTheRunsOtherDistrict) {
  LoadRun r;
  r.mc.inputs.zones.DISTRICTMAX = 3;  // districts 1-2 and "Other"
  size_load_tables(r.mc);
  EXPECT_EQ(r.mc.loads.sizes.districts, 3);
  EXPECT_EQ(r.mc.loads.MODELTRIPDATA.hi(5), 3);
  r.pair(1, 3);
  ASSERT_EQ(r.load(), "");
  EXPECT_FLOAT_EQ(r.mc.loads.MODELTOTAL(Scenario::Existing, Purpose::HBW, Own::Zero, District{1}, District{3}), 100.0f);
  r.mc.inputs.zones.DISTRICTMAX = 0;  // no district files read
  size_load_tables(r.mc);
  EXPECT_EQ(r.mc.loads.sizes.districts, kDistrictOther);
}

}  // namespace
}  // namespace model_loads_test
