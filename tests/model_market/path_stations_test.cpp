// Path stations of a segment: stops to GTFS identifiers and stations, trips
// and modes, unmatched stops, stations and groups used, the group-for-group
// key and the station-group factors.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/fortran_format.h"
#include "common/text.h"
#include "model/model_common.h"
#include "model/pair/pair_steps.h"
#include "model/model_error.h"
#include "model/stations/path_stations.h"

namespace zp = common::zonepair;
using namespace tarvo::model;

namespace {

std::string id25(const std::string& s) { return common::pad(s, 25); }

// Scenarios 1..3 alike: stops S1, S2, S3 of the FG peak list; trip 1 of mode
// 5 on route "R1" (route group 17). Station 1 has S1 in its second field
// (group 4), station 2 has S1 in its first (group 7), station 3 has S2
// (group 9); S3 is no station.
struct Fixture {
  MODELCOMMON mc;
  zp::ZONE2ZONERECORD rec;

  Fixture() {
    mc.control.NCITY = 3;
    for (int k = 1; k <= 3; ++k) {
      ScenarioLists& l = mc.inputs.list(k);
      l.Z2ZOLDORNEW = 2;
      l.STOP_ID.resize(3);
      for (int s = 0; s < 3; ++s) l.STOP_ID[static_cast<std::size_t>(s)][list_field(2, 1) - 1] = id25("S" + std::to_string(s + 1));
      TripEntry t;
      t.TRIP_MODE = 5;
      t.TRIP_ROUTEID = id25("R1");
      for (auto& f : l.trips) f = {t};
      l.stop_listed.assign(3, 1);
      l.trip_listed.assign(1, 1);
      auto& st = mc.inputs.stations.city[static_cast<std::size_t>(k - 1)].stations;
      st.resize(3);
      st[0].STATIONGTFSTOP[1] = id25("S1");
      st[0].STATIONGROUP = 4;
      st[1].STATIONGTFSTOP[0] = id25("S1");
      st[1].STATIONGROUP = 7;
      st[2].STATIONGTFSTOP[0] = id25("S2");
      st[2].STATIONGROUP = 9;
    }
    RouteKey r;
    r.ROUTE_KEY = id25("R1");
    r.ROUTE_GROUP = 17;
    mc.inputs.routes.routes = {r};
    lookup(1);
    // Path 1 (FG set), peak, walk: leg 1 from stop 1 to stop 2 on trip 1;
    // leg 2 from no stop to stop 3 on trip 1.
    rec.ININTEGER1.fill(0);
    rec.ININTEGER1[stop_number_index(2, 1, 1, 1, 1)] = 1;
    rec.ININTEGER1[stop_number_index(2, 1, 1, 1, 2)] = 2;
    rec.ININTEGER1[trip_number_index(2, 1, 1, 1)] = 1;
    rec.ININTEGER1[stop_number_index(2, 1, 1, 2, 2)] = 3;
    rec.ININTEGER1[trip_number_index(2, 1, 1, 2)] = 1;
    rec.ININTEGER2[project_flag_index(2, 1, 1)] = 1;
    at(1, 1, 1, 1);
  }
  // The scenario's station look-up as the pass builds it (identifier and
  // station number in six columns, station order), then sorted.
  void lookup(int k) {
    StationLookup& look = mc.market.station_lookup;
    const auto& st = mc.inputs.stations.city[static_cast<std::size_t>(k - 1)].stations;
    for (std::size_t f = 0; f < 4; ++f) {
      look.C[f].clear();
      look.I[f].assign(st.size(), 0);
      for (std::size_t i = 0; i < st.size(); ++i)
        look.C[f].push_back(id25(st[i].STATIONGTFSTOP[f]) + common::format_i(static_cast<std::int64_t>(i + 1), 6));
    }
    prepare_station_lookup(mc);
  }
  void at(int k, int purp, int iter, int niter, int step = 1) {
    mc.calib.k = k;
    mc.calib.PURP = purp;
    mc.calib.ITER = iter;
    mc.calib.NITER = niter;
    mc.calib.STEP = step;
  }
  void run() { find_path_stations(mc, rec, Own::One, Period::Peak); }
  PathStations& ps() { return mc.stations; }
};

}  // namespace

TEST(PathStations, StopsStationsTripsAndUnmatchedStopsOfTheBinaryForm) {
  Fixture x;
  x.run();
  PathStations& p = x.ps();
  EXPECT_EQ(p.IJSTOP(1, 1, 1, 1), id25("S1"));
  EXPECT_EQ(p.IJSTOPGN(1, 1, 1, 1), 1);
  EXPECT_EQ(p.IJSTOPN(1, 1, 1, 1), 1);  // the GTFS stop of stations 1 and 2: the lower
  EXPECT_EQ(p.IJSTOPN(1, 1, 1, 2), 3);
  EXPECT_EQ(p.IJTRIP(1, 1, 1), 1);
  EXPECT_EQ(p.IJMODE(1, 1, 1), 5);
  // Stop number 0: no identifier, no station; the trip is still recorded.
  EXPECT_EQ(common::trim(p.IJSTOP(1, 1, 2, 1)), "");
  EXPECT_EQ(p.IJSTOPN(1, 1, 2, 1), 0);
  EXPECT_EQ(p.IJTRIP(1, 1, 2), 1);
  EXPECT_EQ(p.IJMODE(1, 2, 1), -1);
  EXPECT_EQ(p.PROJECTFLAG(1, 1, 1, 2), 1);
  EXPECT_EQ(p.STATIONSUSED(1, 1, 1, 1), 1);
  EXPECT_EQ(p.STATIONSUSED(2, 1, 1, 1), 3);
  EXPECT_EQ(p.STATIONGROUPSUSED(1, 1, 1, 1), 4);
  EXPECT_EQ(p.STATIONGROUPSUSED(2, 1, 1, 1), 9);
  EXPECT_EQ(p.STATIONSUSED(1, 1, 1, 2), 0);
  // S3 matches no station: listed once, under the first scenario that met it.
  x.at(3, 1, 1, 1);
  x.run();
  EXPECT_EQ(x.mc.inputs.survey.STATNOTFOUNDSTAT, std::vector<std::string>{"1" + id25("S3")});
}

TEST(PathStations, StationLookupIsSortedWithItsNumbersOnce) {
  Fixture x;
  const StationLookup& look = x.mc.market.station_lookup;
  EXPECT_EQ(look.C[0], (std::vector<std::string>{std::string(31, ' '), id25("S1") + "      ", id25("S2") + "      "}));
  EXPECT_EQ(look.I[0], (std::vector<std::int32_t>{1, 2, 3}));
  sort_station_lookup(x.mc.market.station_lookup);  // a second sort keeps the numbers
  EXPECT_EQ(look.I[0], (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(station_of_stop(x.mc, "S1"), 1);
  EXPECT_EQ(station_of_stop(x.mc, "S9"), 0);
}

TEST(PathStations, OtherClassesOfTheRecordReuseThePeriodsPathsAndANewRecordDoesNot) {
  Fixture x;
  x.run();
  find_path_stations(x.mc, x.rec, Own::Zero, Period::Peak);
  PathStations& p = x.ps();
  EXPECT_EQ(p.IJSTOPN(1, 1, 1, 2), 3);
  EXPECT_EQ(p.IJSTOPN1(1, 1, 1, 2), 3);
  EXPECT_EQ(p.IJMODE(1, 1, 1), 5);
  EXPECT_EQ(p.PROJECTFLAG(1, 1, 1, 1), 1);
  EXPECT_EQ(p.STATIONGROUPSUSED(2, 1, 1, 1), 9);
  x.rec.ININTEGER1[stop_number_index(2, 1, 1, 1, 2)] = 1;
  find_path_stations(x.mc, x.rec, Own::Zero, Period::Peak);
  EXPECT_EQ(p.IJSTOPN(1, 1, 1, 2), 1);
  EXPECT_EQ(p.STATIONGROUPSUSED(2, 1, 1, 1), 4);
}

TEST(PathStations, TextFormTakesIdentifiersOfTheTrnAndFgSetsOnly) {
  Fixture x;
  x.mc.inputs.list(1).Z2ZOLDORNEW = 1;
  zp::set_text(x.rec.STOPID[stop_number_index(2, 1, 1, 1, 1)], "S2");
  zp::set_text(x.rec.STOPID[stop_number_index(1, 1, 2, 1, 1)], "S1");
  x.run();
  PathStations& p = x.ps();
  EXPECT_EQ(p.IJSTOP(1, 1, 1, 1), id25("S2"));
  EXPECT_EQ(p.IJSTOPN(1, 1, 1, 1), 3);
  EXPECT_EQ(p.IJSTOPN(2, 2, 1, 1), 1);  // path 2 is the TRN set
  EXPECT_EQ(p.IJSTOPGN(1, 1, 1, 1), 0);
  EXPECT_EQ(p.IJTRIP(1, 1, 1), 0);
  EXPECT_EQ(p.IJMODE(1, 1, 1), -1);
  EXPECT_EQ(p.PROJECTFLAG(1, 1, 1, 2), 0);
  for (int a = 1; a <= 3; ++a) EXPECT_EQ(common::trim(p.IJSTOP(3, a, 1, 1)), "");  // bus legs carry none
}

TEST(PathStations, GroupFactorsFromTheLastPassByDirectionOrBothWays) {
  for (int application_type : {0, 1}) {
    Fixture x;
    x.mc.control.G4GTYPE = 3;
    x.mc.control.APPLICATIONTYPE = application_type;
    x.mc.control.CALIBRATIONCITYFLAG(Scenario::Existing) = 1;
    auto& last = x.ps().MODELG2GLASTITER;
    last(1, 1, 4, 9) = 10.0f;
    last(1, 2, 4, 9) = 15.0f;
    last(1, 1, 9, 4) = 4.0f;
    last(1, 2, 9, 4) = 2.0f;
    // A calibration pass keeps 1.0.
    x.run();
    EXPECT_EQ(x.ps().STATIONGROUPFACTOR(1, 1, 1, 1, 2, 1), 1.0f);
    x.at(1, 1, 2, 1);
    x.run();
    PathStations& p = x.ps();
    const float f1 = application_type == 0 ? 1.5f : 17.0f / 14.0f;
    const float f2 = application_type == 0 ? 0.5f : 17.0f / 14.0f;
    EXPECT_FLOAT_EQ(p.STATIONGROUPFACTOR(1, 1, 1, 1, 2, 1), f1);
    EXPECT_FLOAT_EQ(p.STATIONGROUPFACTOR(2, 1, 1, 1, 2, 1), f2);
    EXPECT_EQ(p.STATIONGROUPFLAG(1, 1, 1, 1, 2, 1), 1);
    // A cell without group trips keeps 1.0 and flag 0.
    EXPECT_EQ(p.STATIONGROUPFACTOR(1, 1, 1, 2, 2, 1), 1.0f);
    EXPECT_EQ(p.STATIONGROUPFLAG(1, 1, 1, 2, 2, 1), 0);
  }
}

TEST(PathStations, GroupForGroupKeysAreCollectedInTheFirstPassAndGiveTheFactor) {
  Fixture x;
  x.mc.control.G4GTYPE = 12;
  x.mc.control.CALIBRATIONCITYFLAG(Scenario::Existing) = 1;
  x.mc.inputs.work.g4g_allocated = true;
  x.run();
  const auto& key = x.ps().G4GKEY;
  EXPECT_EQ(summaries::g4g_code(key, 1, 1, 1), 4009017);  // groups 4 and 9, route group 17
  EXPECT_EQ(summaries::g4g_code(key, 1, 1, 2), 17);       // no stations, route group only
  ASSERT_EQ(x.mc.inputs.work.G4GKEY.NG4GKEY, 1);
  // Application pass: balanced over modelled trips of the key's record.
  auto& trips = x.mc.inputs.work.G4GTRIPS;
  trips.assign(40, 0.0f);
  trips[0] = 8.0f;   // modelled, path 1, walk
  trips[1] = 12.0f;  // balanced
  x.at(1, 1, 2, 1);
  x.run();
  EXPECT_FLOAT_EQ(x.ps().STATIONGROUPFACTOR(2, 1, 3, 3, 2, 1), 1.5f);
  EXPECT_EQ(x.mc.inputs.work.G4GKEY.NG4GKEY, 1);  // later passes add no keys
  // A segment whose key was never collected ends the program.
  x.rec.ININTEGER1[stop_number_index(2, 1, 1, 1, 2)] = 1;
  EXPECT_THROW(x.run(), ModelRunEnded);
  EXPECT_NE(x.mc.messages.front().find("Missing ig4g key in count balancing process."), std::string::npos);
}

TEST(PathStations, GroupForGroupKeysAreCollectedInTheFirstStepThePurposeRuns) {
  // A purpose without district calibration runs its last step alone: that
  // step collects the keys. A later step of a calibrated purpose does not,
  // nor does another purpose.
  struct Case {
    int first, step, purpose;
    std::int64_t keys;
  };
  for (const Case c : {Case{9, 9, 1, 1}, Case{1, 1, 1, 1}, Case{1, 9, 1, 0}, Case{9, 9, 2, 0}}) {
    Fixture x;
    x.mc.control.G4GTYPE = 11;
    x.mc.inputs.work.g4g_allocated = true;
    x.at(1, c.purpose, 1, 1, c.step);
    x.mc.calib.FIRSTSTEP = c.first;
    x.run();
    EXPECT_EQ(x.mc.inputs.work.G4GKEY.NG4GKEY, c.keys) << c.first << " " << c.step << " " << c.purpose;
  }
}

TEST(PathStations, LaterScenariosCopyTheExistingScenariosFactorsUnderGroupCalibration) {
  Fixture x;
  x.mc.control.G4GTYPE = 6;
  x.mc.control.G4GFLAG = 1;
  x.mc.control.CALIBRATIONCITYFLAG(Scenario::Existing) = 1;
  x.ps().STATIONGROUPFACTOR(1, 1, 2, 3, 2, 1) = 2.5f;
  x.ps().STATIONGROUPFLAG(1, 1, 2, 3, 2, 1) = 1;
  x.at(2, 1, 2, 1);
  x.lookup(2);
  // The existing year's balanced trips between the groups the walk path of
  // path 1 rides (4 and 9); the build's own matrix holds none.
  auto& last = x.ps().MODELG2GLASTITER;
  last(1, 1, 4, 9) = 10.0f;
  last(1, 2, 4, 9) = 15.0f;
  last(1, 1, 9, 4) = 4.0f;
  last(1, 2, 9, 4) = 2.0f;
  x.run();
  EXPECT_EQ(x.ps().STATIONGROUPFACTOR(1, 2, 2, 3, 2, 1), 2.5f);
  EXPECT_EQ(x.ps().STATIONGROUPFLAG(1, 2, 2, 3, 2, 1), 1);
  // A path the existing zone pair had no factor for takes the existing
  // year's factor of the groups it rides between.
  EXPECT_FLOAT_EQ(x.ps().STATIONGROUPFACTOR(1, 2, 1, 1, 2, 1), 1.5f);
  EXPECT_FLOAT_EQ(x.ps().STATIONGROUPFACTOR(2, 2, 1, 1, 2, 1), 0.5f);
  EXPECT_EQ(x.ps().STATIONGROUPFLAG(1, 2, 1, 1, 2, 1), 1);
  // One without stations keeps 1.0.
  EXPECT_EQ(x.ps().STATIONGROUPFACTOR(1, 2, 1, 2, 2, 1), 1.0f);
  EXPECT_EQ(x.ps().STATIONGROUPFLAG(1, 2, 1, 2, 2, 1), 0);
}

// Each set numbers its stops and trips on its own: here the TRN walk path
// rides the same numbers as the FG one, but in the TRN columns they are
// stops T1..T3 (no stations) and a bus trip on a route outside the route
// table. Once the mixed-path substitution copies the FG path onto the TRN
// set, the TRN path's stops, stations, modes and route groups come from the
// FG columns, even though the record's numbers did not change.
TEST(PathStations, PathCopiedFromAnotherSetIsLookedUpInThatSetsColumns) {
  Fixture x;
  ScenarioLists& l = x.mc.inputs.list(1);
  for (int s = 0; s < 3; ++s) l.STOP_ID[static_cast<std::size_t>(s)][list_field(1, 1) - 1] = id25("T" + std::to_string(s + 1));
  TripEntry bus;
  bus.TRIP_MODE = 3;
  bus.TRIP_ROUTEID = id25("RB");
  l.trips[list_field(1, 1) - 1] = {bus};
  x.mc.control.G4GTYPE = 12;
  x.mc.inputs.work.g4g_allocated = true;
  auto in = [&](int pos1) -> float& { return x.rec.INFLOAT1[static_cast<std::size_t>(pos1 - 1)]; };
  in(35 + 54 + 5) = 8;  // FG set, peak, walk: fixed-guideway and bus time (mixed)
  in(35 + 54 + 6) = 5;
  in(35 + 6) = 12;  // TRN set, peak, walk: bus time only
  x.rec.ININTEGER1[stop_number_index(1, 1, 1, 1, 1)] = 1;
  x.rec.ININTEGER1[stop_number_index(1, 1, 1, 1, 2)] = 2;
  x.rec.ININTEGER1[trip_number_index(1, 1, 1, 1)] = 1;
  x.rec.ININTEGER1[stop_number_index(1, 1, 1, 2, 2)] = 3;
  x.rec.ININTEGER1[trip_number_index(1, 1, 1, 2)] = 1;
  PathStations& p = x.ps();

  x.run();  // path 2 is the TRN set's path
  EXPECT_EQ(p.IJLIST(2, 1), 1);
  EXPECT_EQ(p.IJSTOP(2, 1, 1, 1), id25("T1"));
  EXPECT_EQ(p.IJSTOPN(2, 1, 1, 1), 0);
  EXPECT_EQ(p.IJMODE(2, 1, 1), 3);
  EXPECT_EQ(summaries::g4g_code(p.G4GKEY, 2, 1, 1), 0);

  SubstitutionSettings s;
  s.ALTKNRFLAG = 0;
  substitute_paths(x.rec, false, 1, s, &l, &x.mc.market.path_lists);
  EXPECT_EQ(x.mc.market.path_lists.of(1, 1, 1), 2);
  EXPECT_EQ(x.mc.market.path_lists.of(1, 1, 2), 1);  // paths not copied keep their own set
  x.run();
  EXPECT_EQ(p.IJLIST(2, 1), 2);
  EXPECT_EQ(p.IJSTOP(2, 1, 1, 1), id25("S1"));
  EXPECT_EQ(p.IJSTOPGN(2, 1, 1, 1), 1);
  EXPECT_EQ(p.IJSTOPN(2, 1, 1, 1), 1);
  EXPECT_EQ(p.IJSTOPN(2, 1, 1, 2), 3);
  EXPECT_EQ(p.IJMODE(2, 1, 1), 5);
  EXPECT_EQ(summaries::g4g_code(p.G4GKEY, 2, 1, 1), 4009017);  // groups 4 and 9, route group 17
  EXPECT_EQ(p.IJLIST(1, 1), 2);
  EXPECT_EQ(p.IJLIST(2, 2), 1);
  EXPECT_EQ(p.IJLIST(3, 1), 3);

  // The next record starts with every path in its own set's columns.
  x.mc.market.path_lists.reset();
  x.run();
  EXPECT_EQ(p.IJSTOP(2, 1, 1, 1), id25("T1"));
  EXPECT_EQ(p.IJMODE(2, 1, 1), 3);
}
