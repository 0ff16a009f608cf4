// The start-up steps on the run block: a station limit ends the run after
// the survey tables, and the comma form of the station file.
#include <gtest/gtest.h>

#include <algorithm>

#include "model/inputs/route_counts.h"
#include "model/inputs/startup_steps.h"
#include "model/inputs/zone_table_lists.h"
#include "model/model_common.h"
#include "model/run_drops.h"
#include "model/model_error.h"
#include "tests/model_inputs/fixture.h"

using namespace tarvo::model;
using namespace model_inputs_test;

TEST(StartupSteps, StationErrorsEndTheRunAfterTheSurveyTables) {
  TempFolder tmp;
  MODELCOMMON mc;
  mc.control.NCITY = 1;
  mc.control.APPLICATIONTYPE = 2;  // the comma form
  mc.control.INPUTSTATIONFILENAME(Scenario::Existing) = tmp / "stations.csv";
  write_file(tmp / "stations.csv", {"Seq header,is skipped", "! comment",
                                    "2,S2,,,,Second,SEC,5,N,100,60,20,10,5,50,30,10,5,1,0,0,0,0,0,0,0,0,0,0,G5,1",
                                    "1,S1,,,,First,FIR,300,E,40,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,G300,2"});
  read_station_inputs(mc);
  const ScenarioStations& s = mc.inputs.stations.city[0];
  ASSERT_EQ(s.NSTATION(), 2);
  // Sorted on the whole line; every station of the comma form is numbered.
  EXPECT_EQ(s.stations[0].STATIONNO, "1     ");
  EXPECT_EQ(s.stations[0].STATIONSEQSLOT, 1);
  EXPECT_EQ(s.stations[1].STATIONSEQSLOT, 2);
  EXPECT_EQ(s.NSEQN, 3);
  EXPECT_FLOAT_EQ(s.stations[1].INAREAPURPBOARDINGS[0], 30.0f);
  EXPECT_EQ(s.stations[1].STATIONTYPE, 1);
  // Goals from the in-area purposes (their sum), as no target was given.
  EXPECT_FLOAT_EQ(s.SURVEYSTOTAL[1], 45.0f);
  EXPECT_EQ(mc.inputs.stations.READOK, 0);  // group 300 is past the limit
  EXPECT_EQ(mc.messages.back(), " Limit on number of station groups (  247),exceeded for City   1");
  try {
    read_survey_inputs(mc);
    FAIL() << "the run went on";
  } catch (const ModelRunEnded& e) {
    EXPECT_EQ(e.message, "Errors reading station file " + (tmp / "stations.csv"));
  }
}

// A zone-to-zone table that is missing, or a text table without a record,
// ends the run before any pass reads it.
TEST(StartupSteps, InputErrorsEndTheRunWithTheirMessage) {
  struct Case {
    const char* name;
    bool written;
    std::vector<std::string> lines;
    const char* message;
  };
  const Case cases[] = {
      {"missing.asc", false, {}, "Input CTPPSkim file not found: "},
      {"empty.asc", true, {}, "Input file has no records: "},
      {"blank.asc", true, {"   ", "", "  "}, "Input file has no records: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder tmp;
    MODELCOMMON mc;
    mc.control.NCITY = 1;
    mc.control.INPUTCTPPSKIMFILENAME(Scenario::Existing) = tmp / c.name;
    if (c.written) write_file(tmp / c.name, c.lines);
    try {
      read_zone_table_inputs(mc);
      FAIL() << "the run went on";
    } catch (const ModelRunEnded& e) {
      EXPECT_EQ(e.message, c.message + (tmp / c.name));
      EXPECT_TRUE(e.boxed);
    }
  }
}

TEST(StartupSteps, StopsOfFixedGuidewayTripsWithoutAStationAreNamedWithTheStationFile) {
  TempFolder tmp;
  MODELCOMMON mc;
  mc.control.NCITY = 1;
  mc.control.APPLICATIONTYPE = 2;
  mc.control.INPUTSTATIONFILENAME(Scenario::Existing) = tmp / "stations.csv";
  // The file lost the station of stop R2 (cut at a line end): stop R2 of a
  // rail trip has no station; B7 is served by buses only, and needs none.
  write_file(tmp / "stations.csv", {"1,R1,,,,First,FIR,1,N,40,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,G1,1"});
  mc.inputs.trip_groups.at(1, 1).gtfs_stops = {{"R1", "", 0, 0, true}, {"R2", "", 0, 0, true}, {"B7", "", 0, 0, false}};
  mc.inputs.trip_groups.at(1, 2).gtfs_stops = {{"R2", "", 0, 0, true}};
  read_station_inputs(mc);
  const auto detail = [&mc] {
    const std::vector<std::string> drops = drop_summary(mc);
    const auto at = std::find_if(drops.begin(), drops.end(), [](const std::string& l) {
      return l.rfind("Input check: fixed-guideway stops not in the station file: ", 0) == 0;
    });
    EXPECT_NE(at, drops.end());
    std::vector<std::string> out;
    for (auto i = at; i != drops.end() && (i == at || i->rfind("  ", 0) == 0); ++i) out.push_back(*i);
    return out;
  };
  EXPECT_EQ(detail(), (std::vector<std::string>{
                          "Input check: fixed-guideway stops not in the station file: 1",
                          "  scenario 1: stations.csv names no station for 1 stops that fixed-guideway trips serve:",
                          "    R2"}));
  // Many stops: four lines of them, each within the log's message width, and the rest counted.
  std::vector<GtfsStop> many;
  for (int i = 0; i < 200; ++i) many.push_back({"RAIL" + std::to_string(1000 + i), "", 0, 0, true});
  mc.inputs.trip_groups.at(1, 2).gtfs_stops = many;
  read_station_inputs(mc);
  const std::vector<std::string> lines = detail();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "Input check: fixed-guideway stops not in the station file: 201");
  for (const std::string& l : lines) EXPECT_LE(l.size(), 113u) << l;
  EXPECT_EQ(lines[2].substr(0, 18), "    R2 RAIL1000 RA");
  EXPECT_NE(lines[5].find(" and "), std::string::npos);
  EXPECT_EQ(lines[5].substr(lines[5].size() - 5), " more");
}

namespace {

// The drop summary's line that begins with `lead` and the detail lines
// under it.
std::vector<std::string> drop_block(const MODELCOMMON& mc, const std::string& lead) {
  const std::vector<std::string> drops = drop_summary(mc);
  auto at = std::find_if(drops.begin(), drops.end(), [&](const std::string& l) { return l.rfind(lead, 0) == 0; });
  std::vector<std::string> out;
  for (auto i = at; i != drops.end() && (i == at || i->rfind("  ", 0) == 0); ++i) out.push_back(*i);
  return out;
}

}  // namespace

// A count of a route the network lacks is compared with no load: the routes
// and their counts are named, beside the tally of routes without a count.
TEST(StartupSteps, CountsOfRoutesTheTripListsLackAreNamed) {
  TempFolder tmp;
  common::SHELLGLOBALS g;
  csvfields::FieldSink fields{g, {}};
  Captured cap;
  MODELCOMMON mc;
  mc.control.NCITY = 1;
  RouteInputs& routes = mc.inputs.routes;
  enter_route(routes, "A1", "Main Line");
  enter_route(routes, "B2", "Crosstown");
  write_file(tmp / "counts.txt", {"ROUTE_ID,GROUP,RIDERSHIP,ROUTE_LONG_NAME", "A1,1,100,Main Line", "Q7,1,250,Old Line",
                                  "R8,2,40,Gone", "B2,2,60,Crosstown"});
  read_route_counts(tmp / "counts.txt", routes, fields, cap.sink());
  EXPECT_EQ(drop_block(mc, "Input check: route count records for routes not in the trip lists: "),
            (std::vector<std::string>{"Input check: route count records for routes not in the trip lists: 2",
                                      "  Q7: 250 counted", "  R8: 40 counted"}));
  EXPECT_EQ(drop_block(mc, "Input check: routes of the trip lists without a count record: "),
            (std::vector<std::string>{"Input check: routes of the trip lists without a count record: 0"}));
}

// Every survey read is told with its records and trips, and its zones
// outside the project in full with the share of trips they carry.
TEST(StartupSteps, TheSurveysReadAreToldWithTheirRecordsAndTrips) {
  MODELCOMMON mc;
  mc.control.NCITY = 1;
  EXPECT_TRUE(drop_block(mc, "Input check: survey records read: ").empty());
  mc.control.SURVEYFILEFLAG(Scenario::Existing) = 1;
  SurveyInputs::Read& r = mc.inputs.survey.read[0];
  r.records = 3280;
  r.trips = 65320;
  r.taken = 64490;
  r.expand_to = 69104.6;
  r.zones_unknown = 60;
  r.trips_unknown = 653.2;
  EXPECT_EQ(drop_block(mc, "Input check: survey records read: "),
            (std::vector<std::string>{
                "Input check: survey records read: 3280",
                "  scenario 1: 3280 records, 65320 trips, 64490 of them taken; the targets' linked trips 69105"}));
  EXPECT_EQ(drop_block(mc, "Input check: survey zones not in the district file: "),
            (std::vector<std::string>{"Input check: survey zones not in the district file: 60",
                                      "  scenario 1: 60 zone keys, 653 of 65320 trips (1.0 %)"}));
}
