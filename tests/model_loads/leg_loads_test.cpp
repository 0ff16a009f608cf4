// Leg loads of the transit cells: routes and route groups, trip-group
// stops, station boardings by mode of access, station-to-station and
// project trips, station-group flows.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <numeric>

#include "common/fortran_format.h"
#include "model/loads/leg_loads.h"
#include "model/stations/path_stations.h"
#include "model/summaries/g4g_key.h"
#include "tests/model_loads/loads_fixture.h"

namespace model_loads_test {
namespace {

const Scenario S = Scenario::Existing;
const Scenario SB = Scenario::Build;

// Only the cells named keep a transit share.
void only_cells(LoadRun& r, std::initializer_list<std::pair<int, int>> cells) {
  for (int a = 1; a <= 3; ++a)
    for (int p = 1; p <= 3; ++p) {
      bool keep = false;
      for (auto [cp, ca] : cells) keep = keep || (cp == p && ca == a);
      if (!keep) r.mc.choice.PCTPATH(Path(p), Access(a)) = 0;
    }
}

double route_sum(const LoadTables& t, Scenario s, int index) {
  double v = 0;
  for (int r = 1; r <= t.sizes.routes; ++r) v += t.MODELBYROUTE2(s, index, Route(r));
  return v;
}

TEST(RouteLoads, FirstAndAllBoardingLoadsFollowTheLegsWithARoute) {
  LoadRun r;
  r.leg(1, 1, 1, 1, 1, 3);  // fixed guideway only, walk: two legs of the FG set
  r.leg(1, 1, 2, 2, 3, 4);
  r.mc.choice.RBOARDS(Path::FGO, Access::Walk) = 2;
  r.leg(2, 2, 1, 1, 1, 2);  // fixed guideway + bus, KNR: trip 1 of the TRN set
  r.leg(3, 3, 2, 3, 3, 4);  // bus only, PNR: no trip on the first leg
  r.mc.choice.RBOARDS(Path::BUS, Access::PNR) = 2;
  only_cells(r, {{1, 1}, {2, 2}, {3, 3}, {1, 2}});  // (1, 2) has no legs at all
  ASSERT_EQ(r.load(), "");
  const LoadTables& t = r.mc.loads;
  const double T11 = r.cell_trips(1, 1), T22 = r.cell_trips(2, 2), T33 = r.cell_trips(3, 3);

  // First boardings by access: the cells whose first leg has a route.
  EXPECT_NEAR(route_sum(t, S, 1), T11, 1e-4);
  EXPECT_NEAR(route_sum(t, S, 2), T22, 1e-4);
  EXPECT_NEAR(route_sum(t, S, 3), 0.0, 1e-4);
  // Transfers and all boardings: trips x legs with a route.
  EXPECT_NEAR(route_sum(t, S, 4), T11 + T33, 1e-4);
  EXPECT_NEAR(route_sum(t, S, 5), 2 * T11 + T22 + T33, 1e-4);
  for (int i = 1; i <= 5; ++i) EXPECT_NEAR(t.SUMMODELBYROUTE2(S, i), route_sum(t, S, i), 1e-4) << i;
  double by_route = 0;
  for (int k = 1; k <= t.sizes.routes; ++k) by_route += t.MODELBYROUTE(S, Access::All, Route(k));
  EXPECT_NEAR(by_route, 2 * T11 + T22 + T33, 1e-4);
  EXPECT_NEAR(t.SUMMODELBYROUTE(S, Access::KNR), T22, 1e-4);

  // A leg's trip number belongs to the set its path was built in: trip 1
  // of the fixed-guideway path is route FG-1, of the mixed path BUS-1.
  const auto route = [&](int set, int n) { return Route(r.route(set, n)); };
  EXPECT_NEAR(t.MODELBYROUTE2(S, 1, route(2, 1)), T11, 1e-4);
  EXPECT_NEAR(t.MODELBYROUTE2(S, 2, route(1, 1)), T22, 1e-4);
  EXPECT_NEAR(t.MODELBYROUTE2(S, 4, route(3, 3)), T33, 1e-4);
  EXPECT_EQ(t.MODELBYROUTE2(S, 1, route(1, 1)), 0.0);

  // One transfer, FG-1 to FG-2, in both directions; the bus-only path's
  // second leg follows no route.
  float transfers = 0;
  for (int a = 1; a <= t.sizes.routes; ++a)
    for (int b = 1; b <= t.sizes.routes; ++b) transfers += t.RTE2RTETRIPS(S, Route(a), Route(b));
  EXPECT_NEAR(transfers, T11, 1e-4);
  EXPECT_NEAR(t.RTE2RTETRIPS(S, route(2, 1), route(2, 2)), T11, 1e-4);

  // Route groups: half of each leg at each end's station group; all by the trip's mode.
  EXPECT_NEAR(t.MODELBYROUTEGRP(S, Access::Walk, route(2, 1), StationGroup{1}), T11 / 2, 1e-4);
  EXPECT_NEAR(t.MODELBYROUTEGRP(S, Access::Walk, route(2, 1), StationGroup{2}), T11 / 2, 1e-4);
  EXPECT_NEAR(t.SUMMODELBYROUTEGRP(S, Access::All, StationGroup{2}), 1.5 * T11 + T33, 1e-4);
  EXPECT_NEAR(t.SUMMODELBYROUTEGRPMODE(S, 3), 2 * T11 + T22 + T33, 1e-4);
}

// The boardings by mode are counted in the purpose's last district-calibration
// step only, as the scenario's boardings: summed over all steps they came to
// several times the region's boardings in the calibration report.
TEST(RouteLoads, BoardingsByModeCountTheLastCalibrationStepOnly) {
  LoadRun r;
  r.mc.control.NCALDISTCONST = 3;
  r.leg(1, 1, 1, 1, 1, 3);
  r.mc.choice.RBOARDS(Path::FGO, Access::Walk) = 1;
  only_cells(r, {{1, 1}});
  for (int step = 1; step <= 3; ++step) {
    r.mc.calib.STEP = step;
    ASSERT_EQ(r.load(), "");
  }
  const LoadTables& t = r.mc.loads;
  EXPECT_NEAR(t.SUMMODELBYROUTEGRPMODE(S, 3), r.cell_trips(1, 1), 1e-4);
  EXPECT_NEAR(t.SUMMODELBYROUTEGRPMODE(S, 3), t.TOTALBOARDS(S), 1e-4);
}

// A path the substitution copied from another set keeps that set's trip
// numbers: the mixed KNR path taken from the FG set rides FG-1, not BUS-1.
TEST(RouteLoads, ACopiedPathsTripsFollowTheColumnsOfTheSetItCameFrom) {
  LoadRun r;
  r.leg(2, 2, 1, 1, 1, 2);
  r.mc.stations.IJLIST_[PathStations::cell(2, 2)] = 2;
  only_cells(r, {{2, 2}});
  ASSERT_EQ(r.load(), "");
  const LoadTables& t = r.mc.loads;
  EXPECT_NEAR(t.MODELBYROUTE2(S, 2, Route(r.route(2, 1))), r.cell_trips(2, 2), 1e-4);
  EXPECT_EQ(t.MODELBYROUTE2(S, 2, Route(r.route(1, 1))), 0.0);
}

TEST(RouteLoads, UnlistedRoutesAndHighModesLoadNoRouteTable) {
  LoadRun r;
  // Trip 4 of the BS set runs a route missing from the key table.
  TripEntry e;
  e.TRIP_ROUTEID = "UNLISTED";
  r.mc.inputs.list(1).trips[static_cast<std::size_t>(list_field(3, 1) - 1)].push_back(e);
  PeriodSchedule& sch = r.mc.inputs.trip_groups.at(1, 1);
  sch.NTRIPS = 4;
  sch.TRIPGROUPNO.push_back(1);
  sch.TRIPNEXTTRIPINBLOCK.push_back(0);
  size_load_tables(r.mc, r.mc.loads.sizes);
  r.mc.calib.LASTFLAG = 1;
  r.leg(3, 1, 1, 4, 3, 4, 10, 11);
  r.leg(1, 1, 1, 1, 1, 3);
  r.mc.stations.IJMODE(1, 1, 1) = 11;
  only_cells(r, {{3, 1}, {1, 1}});
  ASSERT_EQ(r.load(), "");
  const LoadTables& t = r.mc.loads;
  EXPECT_NEAR(route_sum(t, S, 5), r.cell_trips(1, 1), 1e-4);
  EXPECT_NEAR(t.SUMMODELBYROUTEGRPMODE(S, 3), 0.0, 1e-6);
  double modes = 0;
  for (int m = 0; m <= kMaxTripMode; ++m) modes += t.SUMMODELBYROUTEGRPMODE(S, m);
  EXPECT_EQ(modes, 0.0);
  // The stop loads of the unlisted route's leg still run.
  EXPECT_NEAR(static_cast<double>(t.TGRPSTOPSONS(S, 1, Period::Peak)), r.cell_trips(3, 1), 1e-4);
}

TEST(StopLoads, BoardingsAlightingsAndRidersCarriedIntoTheNextTrip) {
  LoadRun r;
  r.mc.calib.LASTFLAG = 1;
  r.leg(1, 1, 1, 1, 1, 3, 10, 11);  // trip 1, both stops in its group
  r.leg(1, 2, 1, 1, 1, 3, 10, 12);  // alights at a stop of trip 2, next in the block
  r.leg(1, 3, 1, 2, 1, 3, 13, 12);  // boards at a stop trip 2's group does not have
  only_cells(r, {{1, 1}, {1, 2}, {1, 3}});
  ASSERT_EQ(r.load(), "");
  const LoadTables& t = r.mc.loads;
  const double T11 = r.cell_trips(1, 1), T12 = r.cell_trips(1, 2), T13 = r.cell_trips(1, 3);
  const auto on = [&](int rec) { return static_cast<double>(t.TGRPSTOPSONS(S, rec, Period::Peak)); };
  const auto off = [&](int rec) { return static_cast<double>(t.TGRPSTOPSOFFS(S, rec, Period::Peak)); };
  // Records: 1 (1,10), 2 (1,11), 3 (2,11), 4 (2,12), 5 (3,13).
  EXPECT_NEAR(on(1), T11 + T12, 1e-6);
  EXPECT_NEAR(off(2), T11, 1e-6);
  EXPECT_NEAR(off(4), T12 + T13, 1e-6);
  EXPECT_NEAR(static_cast<double>(t.TGRPSTOPSTHRUEND(S, 1, Period::Peak)), T12, 1e-6);
  EXPECT_NEAR(static_cast<double>(t.TGRPSTOPSTHRUSTART(S, 2, Period::Peak)), T12, 1e-6);
  EXPECT_EQ(on(5), 0.0);
  ASSERT_EQ(t.TGRPEXCEPTIONS.size(), 1u);
  EXPECT_EQ(t.TGRPEXCEPTIONS[0].line, "       0 1 1 1 1 3 1 1      2      2     13      0      1.20");

  // Passes before the final one load no trip-group stop.
  LoadRun early;
  early.leg(1, 1, 1, 1, 1, 3, 10, 11);
  ASSERT_EQ(early.load(), "");
  EXPECT_EQ(static_cast<double>(early.mc.loads.TGRPSTOPSONS(S, 1, Period::Peak)), 0.0);
  EXPECT_TRUE(early.mc.loads.TGRPEXCEPTIONS.empty());
}

// The final pass factors the cell's trips (here by a regional factor of
// 0.25); the trip-group stops carry the riders the routes carry, not the
// unfactored cell trips.
TEST(StopLoads, StopsCarryTheFactoredTripsOfTheRouteLoads) {
  LoadRun r;
  r.mc.calib.LASTFLAG = 1;
  r.mc.stations.GLOBALFACT[0] = 0.25f;
  r.leg(1, 1, 1, 1, 1, 3, 10, 11);
  r.leg(1, 2, 1, 1, 1, 3, 13, 14);  // neither stop in any group: two exceptions
  only_cells(r, {{1, 1}, {1, 2}});
  ASSERT_EQ(r.load(), "");
  const LoadTables& t = r.mc.loads;
  const double T11 = 0.25 * r.cell_trips(1, 1), T12 = 0.25 * r.cell_trips(1, 2);
  EXPECT_NEAR(route_sum(t, S, 5), T11 + T12, 1e-4);
  EXPECT_NEAR(static_cast<double>(t.TGRPSTOPSONS(S, 1, Period::Peak)), T11, 1e-6);
  EXPECT_NEAR(static_cast<double>(t.TGRPSTOPSOFFS(S, 2, Period::Peak)), T11, 1e-6);
  // The exceptions list the riders that found no stop.
  ASSERT_EQ(t.TGRPEXCEPTIONS.size(), 2u);
  for (const auto& e : t.TGRPEXCEPTIONS) EXPECT_EQ(e.line.substr(e.line.size() - 10), common::format_f(T12, 10, 2));
}

TEST(StationLoads, BoardingsByModeOfAccessAtEachLegsOrigin) {
  LoadRun r;
  r.leg(1, 2, 1, 1, 1, 3);  // KNR to station 1, ride to 3,
  r.leg(1, 2, 2, 2, 3, 4);  // transfer, ride to 4
  r.mc.choice.RBOARDS(Path::FGO, Access::KNR) = 2;
  only_cells(r, {{1, 2}});
  ASSERT_EQ(r.load(), "");
  const LoadTables& t = r.mc.loads;
  const double half = r.cell_trips(1, 2) / 2;
  const auto moa = [&](int kind, int code, int station) {
    return static_cast<double>(t.MODELMOA(kind, S, Purpose::HBW, Path::FGO, Access(code), Own::Zero, Station{station}));
  };
  // Kind 1 by the cell's access; kinds 2 and 3 by arrival (0-2 access, 3
  // transfer) and departure (0 the last leg, 3 a further leg), exchanged
  // between the two directions.
  EXPECT_NEAR(moa(1, 2, 1), half, 1e-4);
  EXPECT_NEAR(moa(2, 1, 1), half, 1e-4);
  EXPECT_NEAR(moa(3, 3, 1), half, 1e-4);
  EXPECT_NEAR(moa(1, 2, 3), 2 * half, 1e-4);  // leg 2 outbound, leg 1 return
  EXPECT_NEAR(moa(2, 3, 3), 2 * half, 1e-4);  // transfer outbound; on towards leg 1 on the return
  EXPECT_NEAR(moa(3, 0, 3), half, 1e-4);      // last leg outbound
  EXPECT_NEAR(moa(3, 1, 3), half, 1e-4);      // return: leaves by the first leg's access
  EXPECT_NEAR(moa(2, 0, 4), half, 1e-4);      // return starts at 4 on the last leg
  EXPECT_NEAR(moa(3, 3, 4), half, 1e-4);
  EXPECT_EQ(moa(1, 2, 2), 0.0);
}

TEST(StationLoads, NewStationsAndSectionsMakeProjectTrips) {
  struct Case {
    int on, off;
  };
  // Stations: 1 new, 2 and 3 the two ends of a new section, 4 and 5 existing.
  const Case cases[] = {{1, 4}, {4, 1}, {2, 3}, {3, 2}, {2, 4}, {4, 5}};
  const bool expect[] = {true, true, true, true, false, false};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    LoadRun r(3);
    r.leg(2, 1, 1, 1, cases[i].on, cases[i].off);
    only_cells(r, {{2, 1}});
    ASSERT_EQ(r.load(3), "");
    const double T = r.cell_trips(2, 1);
    const LoadTables& t = r.mc.loads;
    EXPECT_EQ(r.mc.stations.PROJECTFLAG(1, 2, 1, 1), expect[i] ? 1 : 0) << i;
    EXPECT_NEAR(t.PROJECTTRIPS(Scenario::Build, Purpose::HBW, Path::FGB, Access::Walk, Own::Zero), expect[i] ? T : 0.0,
                1e-4)
        << i;
    double project_routes = 0;
    for (int k = 1; k <= t.sizes.routes; ++k) project_routes += t.PROJECTBYROUTE2(5, Route(k));
    EXPECT_NEAR(project_routes, expect[i] ? T : 0.0, 1e-4) << i;
    EXPECT_NEAR(t.SUMPROJECTBYROUTE2(1), expect[i] ? T : 0.0, 1e-4) << i;
  }
  // Other scenarios count project trips too, but load no project routes.
  LoadRun e;
  e.leg(2, 1, 1, 1, 1, 4);
  only_cells(e, {{2, 1}});
  ASSERT_EQ(e.load(1), "");
  EXPECT_NEAR(e.mc.loads.PROJECTTRIPS(S, Purpose::HBW, Path::FGB, Access::Walk, Own::Zero), e.cell_trips(2, 1), 1e-4);
  EXPECT_EQ(e.mc.loads.SUMPROJECTBYROUTE2(5), 0.0);
}

TEST(StationLoads, StationToStationTablesAndTheirMargins) {
  LoadRun r(3);
  r.leg(1, 1, 1, 1, 1, 2);                    // sequence slots 1 and 2
  r.leg(3, 1, 1, 3, 0, 0);                    // a leg between stops that are no stations
  r.mc.stations.PROJECTFLAG(1, 3, 1, 1) = 1;  // the bus path uses the project
  only_cells(r, {{1, 1}, {3, 1}});
  ASSERT_EQ(r.load(3), "");
  const auto& w = r.mc.inputs.work;
  const auto s2s = [&](Path p, int i, int j) {
    return w.MODELS2SPA(Scenario::Build, Purpose::HBW, p, Access::Walk, Own::Zero, StationSeq(i), StationSeq(j));
  };
  const auto s2sp = [&](Path p, int i, int j) {
    return w.MODELS2SPPA(Purpose::HBW, p, Access::Walk, Own::Zero, StationSeq(i), StationSeq(j));
  };
  const double T11 = r.cell_trips(1, 1), T31 = r.cell_trips(3, 1);
  for (auto [i, j] : {std::pair{1, 2}, {1, 5}, {5, 2}, {5, 5}}) {
    EXPECT_NEAR(s2s(Path::FGO, i, j), T11, 1e-4);
    EXPECT_NEAR(s2sp(Path::FGO, i, j), T11, 1e-4);  // station 1 is new
  }
  EXPECT_EQ(s2s(Path::FGO, 2, 1), 0.0f);  // both directions go to the production-to-attraction cell
  // No station at either end: the "no station" slot 4.
  EXPECT_NEAR(s2s(Path::BUS, 4, 4), T31, 1e-4);
  EXPECT_NEAR(s2s(Path::BUS, 5, 5), T31, 1e-4);
  // A project leg without stations counts only as the fourth leg of a path that boards four times.
  EXPECT_EQ(s2sp(Path::BUS, 4, 4), 0.0f);
}

TEST(StationLoads, SequenceSlotsAbove1000EndTheProgram) {
  LoadRun r;
  r.mc.inputs.stations.city[0].stations[2].STATIONSEQSLOT = 1000;
  r.leg(1, 1, 1, 1, 1, 3);
  only_cells(r, {{1, 1}});
  r.mc.inputs.work.MODELS2SPA = {};  // slot 1000 is accepted whatever the tables hold
  EXPECT_EQ(r.load(), "");
  r.mc.inputs.stations.city[0].stations[2].STATIONSEQSLOT = 1001;
  EXPECT_EQ(r.load(), "Error with station sequence, city=  1, station=     3, sequence=  1001");
}

TEST(GroupFlows, GroupMatrixAndDistrictTablesByDirection) {
  LoadRun r(1, true);
  r.leg(1, 1, 1, 1, 1, 3);  // group 1 to group 2
  only_cells(r, {{1, 1}});
  r.mc.inputs.stations.city[0].SURVEYSTOTAL[2] = -1.0f;  // station 3 uncounted
  ASSERT_EQ(r.load(), "");
  const LoadTables& t = r.mc.loads;
  const double half = r.cell_trips(1, 1) / 2;
  EXPECT_NEAR(t.MODELG2G(1, 1, 1, 2), half, 1e-4);
  EXPECT_NEAR(t.MODELG2G(1, 1, 2, 1), half, 1e-4);
  // The production end always gets the group of the station nearer the production zone.
  EXPECT_NEAR((*t.MODELG2G_DP)(1, 1, 1, 1, 1, 1), 2 * half, 1e-4);
  EXPECT_NEAR((*t.MODELG2G_DPT)(1, 1, 1, 1, 1), 2 * half, 1e-4);
  EXPECT_NEAR((*t.MODELG2G_DA)(1, 1, 1, 1, 2, 2), 2 * half, 1e-4);
  EXPECT_EQ((*t.MODELG2G_DA)(1, 1, 1, 1, 1, 2), 0.0f);
  EXPECT_NEAR(t.SURVEYG2TOTAL(1, 2), half, 1e-4);  // boardings at station 3 (the return)
  EXPECT_EQ(t.SURVEYG2TOTAL(1, 1), 0.0f);
}

// What the calibration after a pass reads (the regional factor from the
// boardings, the group factors from the group matrix and its district
// tables, the goals of the uncounted groups) holds one application of the
// purpose, however many district-calibration steps applied it before.
TEST(GroupFlows, WhatTheCalibrationReadsHoldsTheLastStepOnly) {
  const auto run = [](int steps) {
    auto r = std::make_unique<LoadRun>(1, true);
    r->mc.control.NCALDISTCONST = steps;
    r->leg(1, 1, 1, 1, 1, 3);  // group 1 to group 2
    r->mc.choice.RBOARDS(Path::FGO, Access::Walk) = 1;
    only_cells(*r, {{1, 1}});
    r->mc.inputs.stations.city[0].SURVEYSTOTAL[2] = -1.0f;  // station 3 uncounted
    for (int step = 1; step <= steps; ++step) {
      r->mc.calib.STEP = step;
      EXPECT_EQ(r->load(), "");
    }
    return r;
  };
  const auto once = run(1), stepped = run(9);
  const LoadTables &a = once->mc.loads, &b = stepped->mc.loads;
  ASSERT_GT(a.TOTALBOARDS(S), 0.0);
  EXPECT_NEAR(b.TOTALBOARDS(S), a.TOTALBOARDS(S), 1e-4);
  EXPECT_NEAR(b.TOTALLINKEDTRIPS(S), a.TOTALLINKEDTRIPS(S), 1e-4);
  EXPECT_NEAR(b.SUMMODELBYROUTEGRPMODE(S, 3), a.SUMMODELBYROUTEGRPMODE(S, 3), 1e-4);
  EXPECT_NEAR(b.MODELG2G(1, 1, 1, 2), a.MODELG2G(1, 1, 1, 2), 1e-4);
  EXPECT_NEAR((*b.MODELG2G_DP)(1, 1, 1, 1, 1, 1), (*a.MODELG2G_DP)(1, 1, 1, 1, 1, 1), 1e-4);
  EXPECT_NEAR((*b.MODELG2G_DAT)(1, 1, 1, 1, 2), (*a.MODELG2G_DAT)(1, 1, 1, 1, 2), 1e-4);
  EXPECT_NEAR(b.SURVEYG2TOTAL(1, 2), a.SURVEYG2TOTAL(1, 2), 1e-4);
}

// The loads the report prints count the purpose's last district-calibration
// step only: a calibration whose first pass is also its final one printed
// route, stop and station loads nine times the modelled trips.
TEST(RouteLoads, ReportedLoadsHoldTheLastCalibrationStepOnly) {
  const auto run = [](int steps) {
    auto r = std::make_unique<LoadRun>(3);
    r->mc.control.NCALDISTCONST = steps;
    r->mc.calib.LASTFLAG = 1;
    r->leg(1, 1, 1, 1, 1, 3, 10,
           11);                        // new station 1 to station 3: project trips
    r->leg(1, 3, 1, 1, 1, 3, 10, 11);  // the same by PNR
    only_cells(*r, {{1, 1}, {1, 3}});
    for (int step = 1; step <= steps; ++step) {
      r->mc.calib.STEP = step;
      EXPECT_EQ(r->load(3), "");
    }
    return r;
  };
  const auto once = run(1), stepped = run(9);
  using Read = double (*)(const MODELCOMMON&);
  const std::pair<const char*, Read> tables[] = {
      {"routes", [](const MODELCOMMON& m) { return double(m.loads.SUMMODELBYROUTE(SB, Access::All)); }},
      {"route groups",
       [](const MODELCOMMON& m) { return double(m.loads.SUMMODELBYROUTEGRP(SB, Access::All, StationGroup{1})); }},
      {"project routes", [](const MODELCOMMON& m) { return double(m.loads.SUMPROJECTBYROUTE2(5)); }},
      {"stops", [](const MODELCOMMON& m) { return double(m.loads.TGRPSTOPSONS(SB, 1, Period::Peak)); }},
      {"stations",
       [](const MODELCOMMON& m) {
         return double(m.loads.MODELMOA(1, SB, Purpose::HBW, Path::FGO, Access::Walk, Own::Zero, Station{1}));
       }},
      {"project trips",
       [](const MODELCOMMON& m) {
         return double(m.loads.PROJECTTRIPS(SB, Purpose::HBW, Path::FGO, Access::PNR, Own::Zero));
       }},
      {"station to station",
       [](const MODELCOMMON& m) {
         return double(m.inputs.work.MODELS2SPA(SB, Purpose::HBW, Path::FGO, Access::Walk, Own::Zero, StationSeq(5),
                                                StationSeq(5)));
       }},
      {"project station to station",
       [](const MODELCOMMON& m) {
         return double(
             m.inputs.work.MODELS2SPPA(Purpose::HBW, Path::FGO, Access::Walk, Own::Zero, StationSeq(5), StationSeq(5)));
       }},
      {"district transit",
       [](const MODELCOMMON& m) {
         return double(m.loads.MODELTRANSIT3(SB, Purpose::All, Own::All, District{1}, District{2}));
       }},
      {"district split",
       [](const MODELCOMMON& m) {
         return double(m.loads.MODELTOTAL(SB, Purpose::All, Own::All, District{1}, District{2}));
       }},
      {"PNR adjustment",
       [](const MODELCOMMON& m) { return double(m.loads.AVERAGEPNRADJ(2, SB, Path::FGO, District{1}, District{2})); }},
  };
  for (const auto& [name, read] : tables) {
    EXPECT_GT(read(once->mc), 0.0) << name;
    EXPECT_NEAR(read(stepped->mc), read(once->mc), 1e-4) << name;
  }
}

TEST(GroupFlows, OnlyTheFirstTwoMismatchesOfTheRunAreReported) {
  LoadRun r;
  for (int leg = 1; leg <= 2; ++leg) {
    r.leg(1, 1, leg, 1, 1, 3);
    r.mc.stations.STATIONGROUPSUSED(2, 1, 1, leg) = 7;  // the path builder saw another group
  }
  only_cells(r, {{1, 1}});
  r.mc.choice.RBOARDS(Path::FGO, Access::Walk) = 2;
  ASSERT_EQ(r.load(), "");
  ASSERT_EQ(r.mc.messages.size(), 8u);
  EXPECT_EQ(r.mc.messages[0], " mis-matched group for      0    1    1    1    1    1    1    7    2");
  EXPECT_EQ(r.mc.messages[2], " boarding stations:                 Station 1 vs.                 Station 1");
  EXPECT_EQ(r.mc.messages[4], " mis-matched group for     0    1    1    1    2    1    2    7    1");
  EXPECT_EQ(r.mc.messages[6], " alighting stations:                 Station 1 vs.                 Station 3");
  ASSERT_EQ(r.load(), "");
  EXPECT_EQ(r.mc.messages.size(), 8u);
}

TEST(GroupFlows, GroupForGroupTripsGoToTheSegmentsKey) {
  for (bool listed : {true, false}) {
    LoadRun r;
    r.mc.control.G4GTYPE = 10;
    WorkArrays& w = r.mc.inputs.work;
    w.g4g_allocated = true;
    summaries::G4GKEYRECORD key = summaries::blank_g4g_key();
    summaries::set_g4g_code(key, 1, 1, 1, 1002000);
    summaries::G4GKEYRECORD other = summaries::blank_g4g_key();
    ASSERT_TRUE(summaries::append_g4g_key(w.G4GKEY, other));
    if (listed) {
      ASSERT_TRUE(summaries::append_g4g_key(w.G4GKEY, key));
    }
    summaries::COLLAPSEG4G(w.G4GKEY);
    r.mc.stations.G4GKEY = key;
    only_cells(r, {{2, 3}});
    ASSERT_EQ(r.load(), "");
    const std::int64_t i = summaries::find_g4g_key(w.G4GKEY, key);
    float sum = std::accumulate(w.G4GTRIPS.begin(), w.G4GTRIPS.end(), 0.0f);
    if (!listed) {
      EXPECT_EQ(sum, 0.0f);
      continue;
    }
    ASSERT_GE(i, 1);
    const std::size_t at = static_cast<std::size_t>(i - 1) * 40 + 2 * 10 + 1 * 2;  // access 3, path 2, value 1
    ASSERT_LT(at, w.G4GTRIPS.size());
    EXPECT_NEAR(w.G4GTRIPS[at], r.cell_trips(2, 3), 1e-4);
    EXPECT_NEAR(sum, r.cell_trips(2, 3), 1e-4);
  }
  // Group-for-group calibration without its arrays ends the program.
  LoadRun r;
  r.mc.control.G4GTYPE = 11;
  EXPECT_EQ(r.load(), " Trying to calibrate with g4garrays before memory is allocated.  Call KVO for assistance");
}

}  // namespace
}  // namespace model_loads_test

namespace model_loads_test {
namespace {

TEST(StopLoads, StopNumbersBeyondTheListLimitAreLeftOutWithAWarning) {
  LoadRun r;
  TripGroupStop far;
  far.TGRPSTOPSGRPNO = 3;
  far.TGRPSTOPSSTOPNO = 90000;
  r.mc.inputs.trip_groups.at(1, 2).stops.push_back(far);
  size_load_tables(r.mc, r.mc.loads.sizes);
  ASSERT_FALSE(r.mc.messages.empty());
  EXPECT_EQ(r.mc.messages.back(), " Trip-group stops with a stop number outside 1-80000 skipped: 1");
  EXPECT_EQ(r.mc.loads.stop_keys[0][1].key.size(), 5u);
}

// The segment's loadings as the threaded pass does them: the cells' legs
// read a view of the path stations, and their tables are added on the legs
// thread while the rest goes on here, from the checks a worker made of them
// (or, `checked` false, from none); `thread` false: all here, as when no
// legs thread could be made. Meanwhile the live path stations hold another
// pair's legs.
std::string load_with_legs_thread(LoadRun& r, int k, bool checked, bool thread = true) {
  MODELCOMMON& mc = r.mc;
  mc.calib.k = k;
  mc.choice.key_scenario = k;
  PathStationsValues view;
  save_values(mc.stations, view);
  struct Restore {
    MODELCOMMON& mc;
    const PathStationsValues& view;
    ~Restore() { restore_values(view, mc.stations); }
  } restore{mc, view};
  const LoadPass pass = load_pass(mc.control, mc.calib, mc.choice, mc.loads.sizes);
  LoadPair pair = load_pair(mc.control, mc.market, mc.stations);
  pair.stations = &view;
  SegmentAmounts a;
  a.c = segment_context(pass, pair, k, 1, 1, 1);
  segment_amounts(pass, pair, mc.choice, a);
  if (checked) leg_checks(leg_reads(mc), a);
  mc.stations.IJTRIP_.fill(0);
  mc.stations.IJSTOPN_.fill(0);
  try {
    if (!thread) {
      load_segment(load_steps(mc), mc.choice, a);
      return "";
    }
    LegLoadsScope legs(leg_reads(mc), {mc.loads, mc.inputs.work}, mc.legs);
    EXPECT_NE(mc.legs, nullptr);
    load_segment(load_steps(mc), mc.choice, a);
    legs.drain();
  } catch (const ModelRunEnded& e) {
    EXPECT_EQ(mc.legs, nullptr);
    return e.message;
  }
  EXPECT_EQ(mc.legs, nullptr);
  return "";
}

// Every leg table, byte for byte, with the messages and project flags.
void expect_same_loads(MODELCOMMON& x, MODELCOMMON& y) {
  const auto same = [](const auto& a, const auto& b, const char* name) {
    ASSERT_EQ(a.size(), b.size()) << name;
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(*a.data())), 0) << name;
  };
  const LoadTables &t = x.loads, &u = y.loads;
  same(t.MODELBYROUTE, u.MODELBYROUTE, "MODELBYROUTE");
  same(t.SUMMODELBYROUTE, u.SUMMODELBYROUTE, "SUMMODELBYROUTE");
  same(t.MODELBYROUTE2, u.MODELBYROUTE2, "MODELBYROUTE2");
  same(t.SUMMODELBYROUTE2, u.SUMMODELBYROUTE2, "SUMMODELBYROUTE2");
  same(t.RTE2RTETRIPS, u.RTE2RTETRIPS, "RTE2RTETRIPS");
  same(t.MODELBYROUTEGRP, u.MODELBYROUTEGRP, "MODELBYROUTEGRP");
  same(t.SUMMODELBYROUTEGRP, u.SUMMODELBYROUTEGRP, "SUMMODELBYROUTEGRP");
  same(t.SUMMODELBYROUTEGRPMODE, u.SUMMODELBYROUTEGRPMODE, "SUMMODELBYROUTEGRPMODE");
  same(t.TGRPSTOPSONS, u.TGRPSTOPSONS, "TGRPSTOPSONS");
  same(t.TGRPSTOPSOFFS, u.TGRPSTOPSOFFS, "TGRPSTOPSOFFS");
  same(t.TGRPSTOPSTHRUSTART, u.TGRPSTOPSTHRUSTART, "TGRPSTOPSTHRUSTART");
  same(t.TGRPSTOPSTHRUEND, u.TGRPSTOPSTHRUEND, "TGRPSTOPSTHRUEND");
  same(t.PROJECTBYROUTE2, u.PROJECTBYROUTE2, "PROJECTBYROUTE2");
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(t.SUMPROJECTBYROUTE2(i), u.SUMPROJECTBYROUTE2(i)) << i;
  same(t.MODELMOA, u.MODELMOA, "MODELMOA");
  same(t.PROJECTTRIPS, u.PROJECTTRIPS, "PROJECTTRIPS");
  same(t.TRIPFACTORRESULTG2G, u.TRIPFACTORRESULTG2G, "TRIPFACTORRESULTG2G");
  same(t.TRIPFACTORRESULTG2GP, u.TRIPFACTORRESULTG2GP, "TRIPFACTORRESULTG2GP");
  same(x.inputs.work.MODELS2SPA, y.inputs.work.MODELS2SPA, "MODELS2SPA");
  same(x.inputs.work.MODELS2SPPA, y.inputs.work.MODELS2SPPA, "MODELS2SPPA");
  for (int k = 1; k <= 3; ++k)
    for (int g = 1; g <= 2; ++g) {
      EXPECT_EQ(t.SURVEYG2TOTAL(k, g), u.SURVEYG2TOTAL(k, g)) << k << " " << g;
      for (int h = 1; h <= 2; ++h) EXPECT_EQ(t.MODELG2G(k, 1, g, h), u.MODELG2G(k, 1, g, h)) << k << " " << g << h;
    }
  ASSERT_EQ(t.TGRPEXCEPTIONS.size(), u.TGRPEXCEPTIONS.size());
  for (std::size_t i = 0; i < t.TGRPEXCEPTIONS.size(); ++i)
    EXPECT_EQ(t.TGRPEXCEPTIONS[i].line, u.TGRPEXCEPTIONS[i].line) << i;
  EXPECT_EQ(t.group_mismatches, u.group_mismatches);
  EXPECT_EQ(x.messages, y.messages);
  for (int p = 1; p <= 3; ++p)
    for (int a = 1; a <= 3; ++a) EXPECT_EQ(x.stations.PROJECTFLAG(1, p, a, 1), y.stations.PROJECTFLAG(1, p, a, 1));
}

// A build scenario's final pass with every kind of leg load: stops found,
// carried on and missed, transfers, project stations and sections, a path
// flagged before its loads, legs without stations and mis-matched groups;
// then a station out of sequence in the third cell.
void legs_of_every_kind(LoadRun& r) {
  r.mc.calib.LASTFLAG = 1;
  r.leg(1, 1, 1, 1, 1, 3, 10, 11);
  r.leg(1, 1, 2, 2, 3, 4, 11, 12);
  r.mc.choice.RBOARDS(Path::FGO, Access::Walk) = 2;
  r.leg(1, 2, 1, 1, 1, 3, 10, 12);
  r.leg(1, 3, 1, 2, 4, 5, 13, 12);
  r.mc.stations.STATIONGROUPSUSED(2, 1, 3, 1) = 7;
  r.leg(2, 1, 1, 1, 2, 3);
  r.leg(2, 2, 1, 3, 4, 3);
  r.mc.stations.STATIONGROUPSUSED(1, 2, 2, 1) = 1;
  r.leg(3, 1, 1, 3, 0, 0);
  r.mc.stations.PROJECTFLAG(1, 3, 1, 1) = 1;
}

TEST(LegsThread, LoadsAsInPlaceWithTheOrderedStepsHere) {
  const struct { bool checked, thread; } cases[] = {{false, true}, {true, true}, {true, false}};
  for (const auto [checked, thread] : cases) {
    SCOPED_TRACE(std::string(checked ? "checked" : "not checked") + (thread ? "" : ", no legs thread"));
    LoadRun here(3, true), legs(3, true);
    legs_of_every_kind(here);
    legs_of_every_kind(legs);
    ASSERT_EQ(here.load(3), "");
    ASSERT_EQ(load_with_legs_thread(legs, 3, checked, thread), "");
    EXPECT_FALSE(here.mc.messages.empty());
    EXPECT_FALSE(here.mc.loads.TGRPEXCEPTIONS.empty());
    EXPECT_EQ(here.mc.stations.PROJECTFLAG(1, 2, 1, 1), 1);
    expect_same_loads(here.mc, legs.mc);
    // A second segment adds to what the first left, its group lines no
    // longer printed but counted.
    ASSERT_EQ(here.load(3), "");
    ASSERT_EQ(load_with_legs_thread(legs, 3, checked, thread), "");
    EXPECT_GT(here.mc.loads.group_mismatches, 2);
    expect_same_loads(here.mc, legs.mc);
  }
}

// The run ends at the station out of sequence with the same message, after
// the legs before it (those of the cells before and of its own cell) are loaded.
TEST(LegsThread, AStationOutOfSequenceEndsTheRunAfterTheLegsBeforeIt) {
  LoadRun here(3, true), legs(3, true);
  for (LoadRun* r : {&here, &legs}) {
    legs_of_every_kind(*r);
    r->leg(1, 3, 1, 2, 4, 3, 13, 12);
    r->leg(1, 3, 2, 3, 3, 5);
    r->mc.choice.RBOARDS(Path::FGO, Access::PNR) = 2;
    r->mc.inputs.stations.city[2].stations[4].STATIONSEQSLOT = 1001;
  }
  const std::string message = "Error with station sequence, city=  3, station=     5, sequence=  1001";
  ASSERT_EQ(here.load(3), message);
  ASSERT_EQ(load_with_legs_thread(legs, 3, true), message);
  EXPECT_GT(here.mc.loads.SUMMODELBYROUTE2(Scenario::Build, 5), 0.0);
  expect_same_loads(here.mc, legs.mc);
}

}  // namespace
}  // namespace model_loads_test
