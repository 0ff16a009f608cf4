// The station-group end of a pass: balancing to the count goals and its
// report, the group-for-group targets and balancing, the district factor
// band and the mode-share step of the access constants.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/calib/district_factors.h"
#include "model/calib/g4g_exits.h"
#include "model/calib/mode_shares.h"
#include "model/calib/station_groups.h"
#include "model/model_common.h"
#include "model/model_error.h"
#include "model/summaries/g4g_key.h"
#include "tests/support/test_files.h"

namespace {

using namespace tarvo::model;
using tarvo_test::read_lines;
using tarvo_test::TempDir;
namespace sm = tarvo::model::summaries;

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

bool has_line(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

// One scenario with three station groups: groups 1 and 2 counted, group 3
// without a count; trips between the groups as the loadings leave them.
struct GroupRun {
  TempDir dir{"calib_groups"};
  MODELCOMMON mc;
  GroupRun() {
    mc.files.RESULTSREPORT.open(dir / "report.txt");
    ControlSettings& c = mc.control;
    c.NCITY = 1;
    c.CITYNAME(Scenario::Existing) = "Existing";
    ScenarioStations& st = mc.inputs.stations.city[0];
    st.LOIGRP = st.LOJGRP = 1;
    st.HIIGRP = st.HIJGRP = 3;
    st.GROUPNAME[1] = "North";
    st.GROUPNAME[2] = "South";
    st.GROUPNAME[3] = "West";
    st.SURVEYGTOTAL[1] = 300.0f;  // counts
    st.SURVEYGTOTAL[2] = 100.0f;
    mc.loads.SURVEYG2TOTAL(1, 3) = 50.0f;  // uncounted trips
    sm::StationGroupMatrix& M = mc.loads.MODELG2G;
    M(1, 1, 1, 1) = 100.0f;
    M(1, 1, 1, 2) = 20.0f;
    M(1, 1, 2, 1) = 20.0f;
    M(1, 1, 2, 2) = 40.0f;
    M(1, 1, 3, 3) = 10.0f;  // (1, 3) and the others without trips
    mc.loads.TOTALBOARDS(Scenario::Existing) = 190.0;
  }
  std::vector<std::string> report() {
    mc.files.RESULTSREPORT.close();
    return read_lines(dir / "report.txt");
  }
};

TEST(StationGroupStep, BalancesToTheCountGoalsAndKeepsTheMatrixForTheNextPass) {
  GroupRun r;
  r.mc.calib.ITER = 1;
  r.mc.calib.NITER = 1;
  station_group_step(r.mc);
  const sm::StationGroupMatrix& L = r.mc.stations.MODELG2GLASTITER;
  // Six rounds of row and column fitting bring the balanced rows of the
  // counted groups close to their counts.
  EXPECT_NEAR(L(1, 2, 1, 4), 300.0f, 3.0f);
  EXPECT_NEAR(L(1, 2, 2, 4), 100.0f, 1.0f);
  EXPECT_NEAR(L(1, 2, 3, 4), 50.0f, 0.5f);
  EXPECT_NEAR(L(1, 1, 1, 4), 120.001f, 1e-4);  // the modelled row total stays (with the seeded cell)
  // A cell without trips carries a token amount in both layers.
  EXPECT_FLOAT_EQ(L(1, 1, 1, 3), 0.001f);
  EXPECT_FLOAT_EQ(L(1, 2, 1, 3), 0.001f);
  const std::vector<std::string> rep = r.report();
  EXPECT_TRUE(has_line(rep, "Station Group Boardings Prior to Adjustment"));
  EXPECT_TRUE(has_line(rep, "Station Group Boarding Factor for Application to Later Iterations"));
  EXPECT_TRUE(has_line(rep, "Note: All GTFS stations found in station input "));
  EXPECT_TRUE(has_line(rep, "Origin Group      1      2      3 TOTAL   GOAL  COUNT "));
  EXPECT_TRUE(has_line(rep, "   1-North :    100     20      0    120    300    300")) << joined(rep);
  // Without a boarding target the uncounted group keeps its goal.
  EXPECT_TRUE(has_line(rep, "   3-West  :      0      0     10     10     50     - ")) << joined(rep);
  EXPECT_TRUE(has_line(rep, "Modeled unlinked transit trips:          190.00"));
}

TEST(StationGroupStep, EarlyPassesOnlyHandOverAndTheApplicationPassOpensTheSection) {
  {
    GroupRun r;
    r.mc.calib.ITER = 1;
    r.mc.calib.NITER = 5;
    station_group_step(r.mc);
    EXPECT_FLOAT_EQ(r.mc.stations.MODELG2GLASTITER(1, 1, 1, 2), 0.0f);
    EXPECT_TRUE(r.report().empty());
  }
  GroupRun r;
  r.mc.control.TARGETRIDERSHIP(Scenario::Existing) = 440;
  r.mc.calib.ITER = 2;
  r.mc.calib.NITER = 1;
  station_group_step(r.mc);
  const std::vector<std::string> rep = r.report();
  EXPECT_TRUE(has_line(rep, "SUMMARY OF STATION GROUP CALIBRATION RESULTS"));
  EXPECT_TRUE(has_line(rep, "Station Group Boardings After Adjustment"));
  EXPECT_FALSE(has_line(rep, "Boarding Factor for Application"));
  // The regional factor moves only on pass NITER.
  EXPECT_FLOAT_EQ(r.mc.loads.MODELG2G(1, 1, 1, 2), 20.0f);
}

TEST(StationGroupStep, AScenarioTargetScalesTheGroupTripsByTheRegionalFactor) {
  GroupRun r;
  r.mc.control.TARGETRIDERSHIP(Scenario::Existing) = 380;  // twice the 190 modelled
  r.mc.calib.ITER = 1;
  r.mc.calib.NITER = 1;
  station_group_step(r.mc);
  EXPECT_FLOAT_EQ(r.mc.stations.GLOBALFACT[0], 2.0f);
  EXPECT_FLOAT_EQ(r.mc.stations.MODELG2GLASTITER(1, 1, 1, 2), 40.0f);
  const std::vector<std::string> rep = r.report();
  EXPECT_TRUE(has_line(rep, "Target unlinked transit trips:           380.00")) << joined(rep);
  EXPECT_TRUE(has_line(rep, "Regional calibration:                      2.00"));
  // The uncounted group's goal is scaled by the scenario factor too.
  EXPECT_TRUE(has_line(rep, "   3-West  :      0      0     20     20    100     - ")) << joined(rep);
}

// Group factors far from 1 after the last calibration pass, and an
// application pass more than 5 % from its boarding target, are said in the
// log and at the head of the calibration summary; a run nearer its target
// says nothing.
TEST(StationGroupStep, ACalibrationFarFromItsTargetOrWithExtremeFactorsSaysSo) {
  struct Case {
    float south_trips;       // the counted group South (count 100) as modelled
    int target;              // boarding target against the 190 boardings
    bool factor_warning;
    const char* target_text;  // "": no target warning
  };
  for (const Case k : {Case{40.0f, 150, false, "+26.7 % from its boarding target: 190 boardings against 150"},
                       Case{40.0f, 180, false, "+5.6 % from its boarding target: 190 boardings against 180"},
                       Case{40.0f, 200, false, ""},  // 5.0 % short: not more than 5 %
                       Case{4.0f, 185, true, ""}}) {
    SCOPED_TRACE(std::to_string(k.south_trips) + " " + std::to_string(k.target));
    GroupRun r;
    r.mc.loads.MODELG2G(1, 1, 2, 2) = k.south_trips;
    r.mc.loads.MODELG2G(1, 1, 1, 2) = r.mc.loads.MODELG2G(1, 1, 2, 1) = k.south_trips / 2;
    r.mc.control.TARGETRIDERSHIP(Scenario::Existing) = k.target;
    r.mc.control.G4GTYPE = 6;  // the application pass applies the station-group factors
    r.mc.calib.NITER = 1;
    r.mc.calib.ITER = 1;
    station_group_step(r.mc);
    r.mc.calib.ITER = 2;
    station_group_step(r.mc);
    const std::vector<std::string>& log = r.mc.messages;
    const auto logged = [&](const std::string& start) {
      for (const std::string& m : log)
        if (m.rfind(start, 0) == 0) return true;
      return false;
    };
    EXPECT_EQ(logged("Warning: 1 station-group factor(s) above 10 or below 0.1 after calibration: South/South "),
              k.factor_warning);
    const std::string target_text = std::string("the calibrated existing year ends ") + k.target_text;
    const bool target_warning = *k.target_text != '\0';
    EXPECT_EQ(logged("Warning: " + target_text), target_warning);
    EXPECT_EQ(logged("Warning: the calibrated"), target_warning);
    // The summary opens with the warnings, before its first table.
    const std::vector<std::string> rep = r.report();
    const auto head = std::find(rep.begin(), rep.end(), "Station Group Boardings After Adjustment");
    ASSERT_NE(head, rep.end());
    const std::vector<std::string> before(rep.begin(), head);
    EXPECT_EQ(has_line(before, " WARNING: " + target_text), target_warning);
    EXPECT_EQ(has_line(before, " WARNING: 1 station-group factor(s) above 10 or below 0.1 after calibration: South/South"),
              k.factor_warning)
        << joined(rep);
  }
  // A figure off its band never reads as within it: 5.03 % off is not "+5.0 %".
  {
    GroupRun r;
    r.mc.loads.TOTALBOARDS(Scenario::Existing) = 189.054;
    r.mc.control.TARGETRIDERSHIP(Scenario::Existing) = 180;
    r.mc.calib.NITER = 1;
    r.mc.calib.ITER = 2;
    station_group_step(r.mc);
    ASSERT_FALSE(r.mc.messages.empty());
    EXPECT_EQ(r.mc.messages[0],
              "Warning: the calibrated existing year ends +5.03 % from its boarding target: 189 boardings against 180");
  }
  // With district factors (type 7) those are the factors the application applies.
  GroupRun r;
  r.mc.control.G4GTYPE = 7;
  r.mc.loads.MODELG2G(1, 1, 2, 2) = 4.0f;
  r.mc.inputs.zones.DISTRICTMAX = 2;
  r.mc.inputs.zones.city[0].DISTRICTNAME[0][2] = "Yolo ";
  r.mc.calib.group.DISTGFACTORA(4, 4, 4, 4, 2) = 0.05f;
  r.mc.calib.ITER = r.mc.calib.NITER = 1;
  station_group_step(r.mc);
  EXPECT_EQ(r.mc.messages, std::vector<std::string>{
                               "Warning: 1 district factor(s) above 10 or below 0.1 after calibration: A:Yolo 0.05"});
}

// A counted group whose count stands far from its modelled boardings
// (factor outside 0.5-2.0) is named with its count and modelled boardings
// after the last calibration pass; one within the band is not.
TEST(StationGroupStep, CountedGroupsFarFromTheModelAreNamed) {
  GroupRun r;
  r.mc.control.G4GTYPE = 6;
  r.mc.calib.ITER = r.mc.calib.NITER = 1;
  station_group_step(r.mc);
  // The warning and the lines it goes on over.
  std::string said;
  for (const std::string& m : r.mc.messages) said += (said.empty() || m.rfind("Warning: ", 0) == 0 ? "" : " ") + m;
  const std::size_t at = said.find("Warning: 1 counted station group(s) with a factor outside 0.5-2.0");
  ASSERT_NE(at, std::string::npos) << said;
  const std::string named = said.substr(at);
  EXPECT_NE(named.find("North 2.50 (count 300, modelled 120)"), std::string::npos) << named;
  EXPECT_EQ(named.find("South"), std::string::npos) << named;
}

// Mode constants the planner entered from a calibration that did not settle
// are said first, in the log and at the head of the calibration summary.
TEST(StationGroupStep, AnUnsettledCalibrationOfTheConstantsIsSaidFirst) {
  GroupRun r;
  r.mc.control.CALIBRATIONNOTE = "not settled after 10 runs (largest move 0.0460), accepted by the planner";
  r.mc.control.TARGETRIDERSHIP(Scenario::Existing) = 150;
  r.mc.calib.NITER = 1;
  r.mc.calib.ITER = 2;
  station_group_step(r.mc);
  const std::string text =
      "the mode constants of the override file: not settled after 10 runs (largest move 0.0460), accepted by the "
      "planner";
  ASSERT_GE(r.mc.messages.size(), 2u);
  EXPECT_EQ(r.mc.messages[0].substr(0, 60), ("Warning: " + text).substr(0, 60));
  const std::vector<std::string> rep = r.report();
  const auto head = std::find(rep.begin(), rep.end(), "Station Group Boardings After Adjustment");
  ASSERT_NE(head, rep.end());
  const auto first = std::find_if(rep.begin(), head, [](const std::string& l) { return l.rfind(" WARNING: ", 0) == 0; });
  ASSERT_NE(first, head);
  EXPECT_EQ(*first, " WARNING: " + text);
}

// A warning that names more than a line holds goes on over further lines,
// in the log within the message list's 112 characters and in the report
// within its page: nothing it names is left out.
TEST(StationGroupStep, ALongWarningGoesOnOverFurtherLines) {
  GroupRun r;
  r.mc.control.G4GTYPE = 7;
  r.mc.inputs.zones.DISTRICTMAX = 20;
  std::vector<std::string> named;
  for (int d = 1; d <= 20; ++d) {
    r.mc.inputs.zones.city[0].DISTRICTNAME[0][static_cast<std::size_t>(d)] = "Dis" + std::to_string(10 + d);
    r.mc.calib.group.DISTGFACTORP(4, 4, 4, 4, d) = 469.72f;
    named.push_back("P:Dis" + std::to_string(10 + d) + " 469.72");
  }
  r.mc.calib.ITER = r.mc.calib.NITER = 1;
  station_group_step(r.mc);
  r.mc.calib.ITER = 2;
  station_group_step(r.mc);
  const std::vector<std::string>& log = r.mc.messages;
  ASSERT_GT(log.size(), 2u);
  EXPECT_EQ(log[0].rfind("Warning: 20 district factor(s) above 10 or below 0.1 after calibration: P:Dis11 469.72, ", 0),
            0u);
  std::string all;
  for (const std::string& m : log) {
    EXPECT_LE(m.size(), 112u) << m;
    EXPECT_EQ(m.find("..."), std::string::npos) << m;
    all += m + " ";
  }
  for (const std::string& n : named) EXPECT_NE(all.find(n), std::string::npos) << n;
  const std::vector<std::string> rep = r.report();
  const auto head = std::find(rep.begin(), rep.end(), "Station Group Boardings After Adjustment");
  ASSERT_NE(head, rep.end());
  std::string said;
  for (auto l = rep.begin(); l != head; ++l) {
    if (l->rfind(" WARNING: ", 0) != 0 && l->rfind(std::string(10, ' '), 0) != 0) continue;
    EXPECT_LE(l->size(), 129u) << *l;
    said += *l + " ";
  }
  for (const std::string& n : named) EXPECT_NE(said.find(n), std::string::npos) << n;
}

// The linked trips of every purpose (and car class) that has a target of
// its own are held to it as the boardings are; when the calibrated year
// misses a target, what the cap of transit trips at person trips took from
// it is said beside, by purpose and class and by station group, the largest
// first. A year that meets its targets says neither.
TEST(StationGroupStep, MissedLinkedTripTargetsAndWhatTheCapTookAreSaid) {
  for (const bool missed : {true, false}) {
    SCOPED_TRACE(missed ? "targets missed" : "targets met");
    GroupRun r;
    ControlSettings& c = r.mc.control;
    c.TARGETRIDERSHIP(Scenario::Existing) = 190;
    c.TARGETLINKEDTRIPS.resize(axis<Scenario>(4), axis<Purpose>(3), axis<Own>(4));
    c.TARGETLINKEDTRIPS(Scenario::Existing, Purpose::HBW, Own::All) = missed ? 100.0 : 50.0;
    c.TARGETLINKEDTRIPS(Scenario::Existing, Purpose::HBO, Own::One) = 40.0;
    c.TARGETLINKEDTRIPS(Scenario::Existing, Purpose::NHB, Own::All) = missed ? 10.0 : 11.0;
    LoadTables& L = r.mc.loads;
    const auto S = axis<Scenario>(1);
    const auto P = axis<Purpose>(4);
    const auto O = axis<Own>(4);
    L.LINKEDTRIPS.resize(S, P, O);
    L.cap.trips.resize(S, P, O);
    L.cap.boards.resize(S);
    L.cap.group_boards.resize(S, axis<StationGroup>(3));
    L.LINKEDTRIPS(Scenario::Existing, Purpose::HBW, Own::Zero) = 20.0;
    L.LINKEDTRIPS(Scenario::Existing, Purpose::HBW, Own::One) = 30.0;
    L.LINKEDTRIPS(Scenario::Existing, Purpose::HBO, Own::One) = 39.0;  // 2.5 % short
    L.LINKEDTRIPS(Scenario::Existing, Purpose::NHB, Own::TwoPlus) = 11.0;
    L.cap.trips(Scenario::Existing, Purpose::HBW, Own::Zero) = 10.0;
    L.cap.trips(Scenario::Existing, Purpose::HBW, Own::One) = 30.0;
    L.cap.trips(Scenario::Existing, Purpose::NHB, Own::One) = 0.2;  // too little to name
    L.cap.boards(Scenario::Existing) = 45.0;
    L.cap.group_boards(Scenario::Existing, StationGroup{1}) = 20.0;
    L.cap.group_boards(Scenario::Existing, StationGroup{2}) = 25.0;
    r.mc.calib.ITER = 2;
    r.mc.calib.NITER = 1;
    station_group_step(r.mc);
    const std::vector<std::string> want =
        missed ? std::vector<std::string>{
                     "Warning: the calibrated existing year ends more than 5 % from 2 linked-trip target(s):",
                     "         HBW -50.0 % (50 against 100), NHB +10.0 % (11 against 10)",
                     "Warning: the existing year's cap of transit trips at person trips took 40 linked trips (45 "
                     "boardings):",
                     "         HBW 1-car 30, HBW 0-car 10",
                     "Warning: boardings the cap took, by station group: South 25, North 20"}
               : std::vector<std::string>{};
    EXPECT_EQ(r.mc.messages, want);
    const std::vector<std::string> rep = r.report();
    const auto head = std::find(rep.begin(), rep.end(), "Station Group Boardings After Adjustment");
    ASSERT_NE(head, rep.end());
    const std::vector<std::string> before(rep.begin(), head);
    EXPECT_EQ(has_line(before,
                       " WARNING: the calibrated existing year ends more than 5 % from 2 linked-trip target(s): "
                       "HBW -50.0 % (50 against 100),"),
              missed)
        << joined(rep);
    EXPECT_EQ(has_line(before, "          NHB +10.0 % (11 against 10)"), missed);
    EXPECT_EQ(has_line(before, " WARNING: boardings the cap took, by station group: South 25, North 20"), missed);
  }
}

TEST(StationGroupStep, TheRegionalFactorEntersTheGroupMatrixOnce) {
  // Pass NITER found a regional factor of 2. The application pass of a
  // forecast run (below the group-for-group types) loaded its trips with it,
  // so its matrix stays as loaded; the group-for-group types and calibration
  // set-ups load without it and are scaled here.
  struct Case {
    int application_type, group_type;
    float expected;
  };
  for (const Case k : {Case{0, 6, 20.0f}, Case{0, 7, 20.0f}, Case{0, 12, 40.0f}, Case{3, 6, 40.0f}}) {
    GroupRun r;
    r.mc.control.APPLICATIONTYPE = k.application_type;
    r.mc.control.G4GTYPE = k.group_type;
    r.mc.control.TARGETRIDERSHIP(Scenario::Existing) = 380;
    r.mc.stations.GLOBALFACT[0] = 2.0f;
    r.mc.calib.ITER = 2;
    r.mc.calib.NITER = 1;
    station_group_step(r.mc);
    EXPECT_FLOAT_EQ(r.mc.loads.MODELG2G(1, 1, 1, 2), k.expected) << k.application_type << " " << k.group_type;
    EXPECT_FLOAT_EQ(r.mc.stations.GLOBALFACT[0], 2.0f);
  }
}

TEST(GroupTargets, AreBoundedAroundTheModelledTrips) {
  struct Case {
    float count, modelled, bound, target;
  };
  const Case cases[] = {
      {1000.0f, 100.0f, 5.0f, 500.0f},  // lowered to bound x modelled
      {10.0f, 100.0f, 5.0f, 20.0f},     // raised to modelled / bound
      {150.0f, 100.0f, 5.0f, 150.0f},   // inside the band
      {0.0f, 100.0f, 5.0f, 0.0f},       // no count: not bounded
      {100.0f, 100.0f, 0.5f, 200.0f},   // bound below 1: the lower bound wins
  };
  for (const Case& c : cases) {
    sm::Array2<float, 250, 2> target;
    sm::Array2<float, 2, 250> sum;
    target(7, 1) = c.count;
    sum(1, 7) = c.modelled;
    bound_group_targets(target, sum, 7, 7, c.bound);
    EXPECT_FLOAT_EQ(target(7, 2), c.target) << c.count << " " << c.bound;
    EXPECT_FLOAT_EQ(target(7, 1), c.count);
  }
}

TEST(GroupTargets, FactorFieldsKeepSevenColumns) {
  EXPECT_EQ(factor_field(1.5f), "   1.50");
  EXPECT_EQ(factor_field(12345.6f), "12345.6");
  EXPECT_EQ(factor_field(123456.7f), "123457.");
  EXPECT_EQ(factor_field(2500000.0f), "2500000");
}

TEST(GroupForGroupStep, BalancesKeysToTheStationCountsAndReports) {
  GroupRun r;
  MODELCOMMON& mc = r.mc;
  mc.control.G4GTYPE = 10;
  mc.control.NG4GITER = 7;
  WorkArrays& w = mc.inputs.work;
  w.g4g_allocated = true;
  // Two keys: walk FG-only legs from group 1 to 2 and from 2 to 1.
  for (auto [a, b] : {std::pair{1, 2}, std::pair{2, 1}}) {
    sm::G4GKEYRECORD k = sm::blank_g4g_key();
    sm::set_g4g_code(k, 1, 1, 1, sm::make_g4g_code(10, a, b, 0));
    w.G4GKEY.G4GKEY.push_back(k);
  }
  w.G4GKEY.NG4GKEY = 2;
  sm::COLLAPSEG4G(w.G4GKEY);
  w.G4GTRIPS.assign(2 * 40, 0.0f);
  w.G4GTRIPS[0] = 100.0f;       // key 1, layer 1, path 1, access 1
  w.G4GTRIPS[40] = 60.0f;       // key 2
  mc.calib.ITER = 1;
  mc.calib.NITER = 1;
  station_group_step(mc);
  const sm::G4GCALIBRATION& g = mc.calib.group.g4g;
  EXPECT_GT(g.G4GTRIPTARGET(1, 2), 0.0f);
  // Balancing moves group 1 (modelled 80 of a count of 300) upwards.
  EXPECT_GT(g.G4GTRIPGSUM(2, 1), g.G4GTRIPGSUM(1, 1));
  EXPECT_GT(w.G4GTRIPS[1], 100.0f);  // the balanced layer went back to the run's arrays
  EXPECT_EQ(w.G4GKEY.NG4GKEY, 2);    // the keys were only lent
  const std::vector<std::string> rep = r.report();
  EXPECT_TRUE(has_line(rep, "Type 10/12 Group-Level Calibration Summary-Stations/Stops"));
  EXPECT_FALSE(has_line(rep, "Summary-Routes"));
  EXPECT_TRUE(has_line(rep, "Number of unique stop/route groups for calibration:         2 out of a program max of:  3500000"));
}

TEST(GroupForGroupStep, BalancesInTheUnitsOfTheCountsWhateverTheRegionalFactor) {
  // One key within group 1 and one within group 2, modelled at 1000 and 600
  // trips before the regional factor; counts 300 and 100. The targets are
  // bounded to within 5 times the modelled trips in count units, and the
  // balanced trips reach them; they come back in count units.
  for (float regional : {1.0f, 0.05f}) {
    GroupRun r;
    MODELCOMMON& mc = r.mc;
    mc.control.G4GTYPE = 10;
    mc.control.NG4GITER = 7;
    mc.control.G4GFACTORLIMIT = 5.0;
    mc.stations.GLOBALFACT[0] = regional;
    WorkArrays& w = mc.inputs.work;
    w.g4g_allocated = true;
    for (int g : {1, 2}) {
      sm::G4GKEYRECORD k = sm::blank_g4g_key();
      sm::set_g4g_code(k, 1, 1, 1, sm::make_g4g_code(10, g, g, 0));
      w.G4GKEY.G4GKEY.push_back(k);
    }
    w.G4GKEY.NG4GKEY = 2;
    sm::COLLAPSEG4G(w.G4GKEY);
    w.G4GTRIPS.assign(2 * 40, 0.0f);
    w.G4GTRIPS[0] = 1000.0f;  // the group-1 key sorts first
    w.G4GTRIPS[40] = 600.0f;
    mc.calib.ITER = 1;
    mc.calib.NITER = 1;
    station_group_step(mc);
    const sm::G4GCALIBRATION& g = mc.calib.group.g4g;
    const auto bounded = [](float count, float modelled) { return std::max(std::min(count, 5 * modelled), modelled / 5); };
    const float target1 = bounded(300.0f, 1000.0f * regional), target2 = bounded(100.0f, 600.0f * regional);
    EXPECT_FLOAT_EQ(g.G4GTRIPGSUM(1, 1), 1000.0f * regional);
    EXPECT_FLOAT_EQ(g.G4GTRIPTARGET(1, 2), target1);
    EXPECT_FLOAT_EQ(g.G4GTRIPTARGET(2, 2), target2);
    EXPECT_NEAR(g.G4GTRIPGSUM(2, 1), target1, 0.02f * target1) << regional;
    EXPECT_NEAR(g.G4GTRIPGSUM(2, 2), target2, 0.02f * target2) << regional;
    EXPECT_NEAR(w.G4GTRIPS[1], target1, 0.02f * target1) << regional;
    EXPECT_FLOAT_EQ(w.G4GTRIPS[0], 1000.0f);  // the modelled trips stay as loaded
  }
}

TEST(DistrictFactorBand, OutOfBandFactorsFallBackInTurn) {
  DistrictFactors F;
  F(4, 4, 4, 4, 5) = 2.0f;
  F(1, 1, 1, 1, 5) = -1.0f;  // no trips: the ownership total (in band) takes over
  F(1, 1, 1, 4, 5) = 1.8f;
  F(2, 2, 2, 2, 5) = 9.0f;   // every fallback out of band but the overall factor
  F(2, 2, 2, 4, 5) = 9.0f;
  F(4, 2, 2, 4, 5) = 9.0f;
  F(4, 2, 4, 4, 5) = 0.5f;
  keep_factors_in_band(F, 5, factor_band(7));
  EXPECT_FLOAT_EQ(F(1, 1, 1, 1, 5), 1.8f);
  EXPECT_FLOAT_EQ(F(2, 2, 2, 2, 5), 2.0f);
  EXPECT_FLOAT_EQ(F(3, 3, 3, 3, 5), 1.0f < 1.5f ? 2.0f : 1.0f);  // 1.0 is below the band (1.5 .. 2.5)

  // A band of 1 and 1 leaves every sub-factor at the overall factor; an
  // overall factor of 0 or less becomes 1.
  DistrictFactors U;
  U(4, 4, 4, 4, 1) = 0.0f;
  U(1, 2, 3, 1, 1) = 1.2f;
  keep_factors_in_band(U, 1, factor_band(1));
  EXPECT_FLOAT_EQ(U(4, 4, 4, 4, 1), 1.0f);
  EXPECT_FLOAT_EQ(U(1, 2, 3, 1, 1), 1.0f);
}

std::array<ShareSums, 10> shares(float survey_walk, float model_walk, float survey_all, float model_all) {
  std::array<ShareSums, 10> s{};
  for (ShareSums& x : s) x = {survey_all, survey_all, model_all, model_all};
  s[0] = {survey_walk, survey_all, model_walk, model_all};
  return s;
}

TEST(ModeShares, StepsTheConstantsTowardsTheSurvey) {
  ShareStepTerms t;
  t.recalibrate = true;
  t.fg_discount = 1.0f;
  // Survey transit trips twice the model's: Ss 1/3, Ms 1/6, r 2.5.
  ShareConstants k;
  std::vector<std::string> lines = analyse_share_block(k, shares(100, 50, 200, 100), t);
  EXPECT_NEAR(k.A, -std::log(2.5f), 1e-5);
  EXPECT_NEAR(k.M, -0.7f * std::log(2.5f), 1e-5);
  EXPECT_TRUE(has_line(lines, "   ALL TRANSIT (auto cnts, trn trips):   0.000000    100.00    200.00"));
  EXPECT_EQ(lines[0], "   WLK|TRANSIT (share):                  0.000000      0.50      0.50");
  EXPECT_EQ(lines.back().rfind("Non-Normalized Recalibration WLK=", 0), 0u);

  // A survey walk share above the model's raises the walk constant.
  ShareConstants w;
  analyse_share_block(w, shares(150, 50, 200, 100), t);
  EXPECT_GT(w.W, 0.0f);

  // Without survey trips nothing moves, but each access step still warns;
  // without recalibration nothing moves and nothing warns.
  ShareConstants z;
  lines = analyse_share_block(z, shares(0, 50, 0, 100), t);
  EXPECT_FLOAT_EQ(z.W, 0.0f);
  EXPECT_TRUE(has_line(lines, "WARNING-UNEXPECTED RESET OF WLKCONSTANT"));
  t.recalibrate = false;
  ShareConstants n;
  lines = analyse_share_block(n, shares(150, 50, 200, 100), t);
  EXPECT_FLOAT_EQ(n.W, 0.0f);
  EXPECT_FLOAT_EQ(n.A, 0.0f);
  EXPECT_FALSE(has_line(lines, "WARNING"));
  EXPECT_FALSE(has_line(lines, "Non-Normalized"));
}

TEST(G4GStoreExits, NameTheLimitAndEndTheRun) {
  EXPECT_EQ(g4g_limit_text(),
            " Limit on number of G4G combinations (3500000),exceeded. Reduce number of station and/or route groups. ");
  MODELCOMMON mc;
  EXPECT_THROW(end_g4g_store_full(mc.say()), ModelRunEnded);
  ASSERT_EQ(mc.messages.size(), 2u);  // the list line and the box
  MODELCOMMON un;
  EXPECT_THROW(end_g4g_store_unallocated(un.say()), ModelRunEnded);
  ASSERT_EQ(un.messages.size(), 1u);  // the box alone
  EXPECT_NE(un.messages[0].find("Trying to write to g4garrays before memory is allocated"), std::string::npos);
}

// One counted group whose trips come from two districts on each side; the
// group is modelled at half its count.
struct FactorRun {
  TempDir dir{"calib_factors"};
  MODELCOMMON mc;
  FactorRun() {
    mc.files.RESULTSREPORT.open(dir / "report.txt");
    mc.control.NCITY = 1;
    mc.control.G4GTYPE = 7;
    // Two districts; the report's summary classes (one here) do not bound them.
    mc.inputs.zones.DISTRICTMAX = 2;
    mc.inputs.summary.prod_last = mc.inputs.summary.attr_last = 1;
    ScenarioStations& st = mc.inputs.stations.city[0];
    st.LOIGRP = st.LOJGRP = 1;
    st.HIIGRP = st.HIJGRP = 1;
    st.SURVEYGTOTAL[1] = 200.0f;
    LoadTables& L = mc.loads;
    L.MODELG2G_DP = std::make_unique<sm::GroupDistrictArray>();
    L.MODELG2G_DA = std::make_unique<sm::GroupDistrictArray>();
    L.MODELG2G_DPT = std::make_unique<sm::GroupDistrictTotals>();
    L.MODELG2G_DAT = std::make_unique<sm::GroupDistrictTotals>();
    for (auto* X : {L.MODELG2G_DP.get(), L.MODELG2G_DA.get()}) {
      (*X)(1, 1, 1, 1, 1, 1) = 60.0f;
      (*X)(1, 1, 1, 1, 1, 2) = 40.0f;
    }
    (*L.MODELG2G_DPT)(1, 1, 1, 1, 1) = (*L.MODELG2G_DAT)(1, 1, 1, 1, 1) = 100.0f;
    L.TOTALBOARDS(Scenario::Existing) = 100.0;
  }
  std::vector<std::string> report() {
    mc.files.RESULTSREPORT.close();
    return read_lines(dir / "report.txt");
  }
};

TEST(DistrictFactorStep, TheRegionalFactorScalesTheGoalsAndTheDefaultFactor) {
  // 400 boardings against a target of 300: regional factor 0.75, so the
  // group's 100 trips count as 75 against its goal of 200. The trips outside
  // the group (300, or 225 in target units) take what the target leaves
  // beside the goal: 100.
  FactorRun r;
  r.mc.loads.TOTALBOARDS(Scenario::Existing) = 400.0;
  r.mc.control.TARGETRIDERSHIP(Scenario::Existing) = 300;
  r.mc.calib.ITER = 1;
  r.mc.calib.NITER = 5;
  district_factor_step(r.mc);
  EXPECT_NEAR(r.mc.calib.group.DISTGFACTORA(1, 1, 1, 1, 1), 200.0f / 75.0f, 1e-5f);
  EXPECT_FLOAT_EQ(r.mc.stations.GLOBALFACT[0], 1.0f);
  const std::vector<std::string> rep = r.report();
  EXPECT_TRUE(has_line(rep, "Expected adjustment for unlinked trips=                 0.7500")) << joined(rep);
  EXPECT_TRUE(has_line(rep, " Default factor for non-station group districts:     0.4444")) << joined(rep);
}

TEST(DistrictFactorStep, OddPassesMoveTheAttractionSideTowardsTheGoalAndEvenPassesTheProductionSide) {
  struct Case {
    int ITER;
    float attraction, production;
  };
  for (const Case c : {Case{1, 2.0f, 1.0f}, Case{2, 1.0f, 2.0f}, Case{5, 1.0f, 1.0f}}) {
    FactorRun r;
    r.mc.calib.ITER = c.ITER;
    r.mc.calib.NITER = 5;
    district_factor_step(r.mc);
    const GroupCalibrationState& g = r.mc.calib.group;
    for (int d = 1; d <= 2; ++d) {
      EXPECT_FLOAT_EQ(g.DISTGFACTORA(1, 1, 1, 1, d), c.attraction) << c.ITER;
      EXPECT_FLOAT_EQ(g.DISTGFACTORP(1, 1, 1, 1, d), c.production) << c.ITER;
      // A segment without trips falls back to the district's overall factor.
      EXPECT_FLOAT_EQ(g.DISTGFACTORA(2, 2, 2, 2, d), c.attraction) << c.ITER;
    }
    EXPECT_FLOAT_EQ(g.GROUPGOALTOTAL, 200.0f);
    EXPECT_FLOAT_EQ(r.mc.stations.GLOBALFACT[0], 1.0f);
    const std::vector<std::string> rep = r.report();
    EXPECT_TRUE(has_line(rep, "Attraction Districts-Station Group Results - Iteration"));
    EXPECT_EQ(has_line(rep, "Estimated Adjusted Attraction Districts - iteration    1"), c.ITER == 1) << joined(rep);
  }
}

// The counted group's distance from its goal after each pass; a pass that
// ends farther away than the one before warns, in the report and the log.
TEST(DistrictFactorStep, APassThatMovesAwayFromTheCountsSaysSo) {
  FactorRun r;
  r.mc.calib.NITER = 5;
  LoadTables& L = r.mc.loads;
  for (const auto& [pass, trips] : {std::pair{1, 100.0f}, std::pair{2, 50.0f}, std::pair{3, 90.0f}}) {
    // Each pass loads its own trips: 60 % from district 1, 40 % from district 2.
    L.MODELG2G_DP = std::make_unique<sm::GroupDistrictArray>();
    L.MODELG2G_DA = std::make_unique<sm::GroupDistrictArray>();
    L.MODELG2G_DPT = std::make_unique<sm::GroupDistrictTotals>();
    L.MODELG2G_DAT = std::make_unique<sm::GroupDistrictTotals>();
    for (auto* X : {L.MODELG2G_DP.get(), L.MODELG2G_DA.get()}) {
      (*X)(1, 1, 1, 1, 1, 1) = 0.6f * trips;
      (*X)(1, 1, 1, 1, 1, 2) = 0.4f * trips;
    }
    (*L.MODELG2G_DPT)(1, 1, 1, 1, 1) = (*L.MODELG2G_DAT)(1, 1, 1, 1, 1) = trips;
    r.mc.calib.ITER = pass;
    district_factor_step(r.mc);
  }
  const GroupCalibrationState& g = r.mc.calib.group;
  EXPECT_EQ(g.goal_distance, (std::vector<std::pair<int, std::int64_t>>{{1, 100}, {2, 150}, {3, 110}}));
  const std::string text = "group calibration is moving away from the counts: off by 100 after pass 1 and 150 after pass 2";
  EXPECT_EQ(g.warnings, (std::vector<CalibrationWarning>{{text, {}}}));
  EXPECT_EQ(std::count(r.mc.messages.begin(), r.mc.messages.end(), "Warning: " + text), 1);
  const std::vector<std::string> rep = r.report();
  EXPECT_EQ(std::count(rep.begin(), rep.end(), " WARNING: " + text), 1);
}

// Two calibration cities, the second without a survey file.
struct CityRun {
  TempDir dir{"calib_cities"};
  MODELCOMMON mc;
  explicit CityRun(int application_type) {
    mc.files.RESULTSREPORT.open(dir / "report.txt");
    ControlSettings& c = mc.control;
    c.APPLICATIONTYPE = application_type;
    c.NCITY = 2;
    c.CITYNAME(Scenario::Existing) = "Alpha";
    c.CITYNAME(Scenario::NoBuild) = "Beta";
    c.CALIBRATIONCITYFLAG(Scenario::Existing) = c.CALIBRATIONCITYFLAG(Scenario::NoBuild) = 1;
    c.SURVEYFILEFLAG(Scenario::Existing) = 1;
    mc.choice.transit_params.KFGDISCOUNTTYPE0 = {1.0f, 1.0f, 1.0f};
    mc.choice.transit_params.NESTAADJ = {{{1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}}};
    const auto S = axis<Scenario>(1, 3);
    const auto P = axis<Purpose>(1, 4);
    const auto T = axis<Path>(1, 5);
    const auto A = axis<Access>(1, 4);
    const auto O = axis<Own>(1, 4);
    mc.loads.MODELTOTSUM.resize(S, P, T, A, O);
    mc.inputs.survey.SURVEYTOTSUM.resize(S, P, T, A, O);
    mc.loads.TAZSUMHBATTRACTIONS.resize(S, O);
    // Walk trips of zero-car households: model 10 and 5, survey 30 in the
    // first city; all transit the same.
    for (Path h : {Path{1}, Path{4}})
      for (Access a : {Access{1}, Access{4}}) {
        mc.loads.MODELTOTSUM(Scenario::Existing, Purpose::HBW, h, a, Own::Zero) = 10.0f;
        mc.loads.MODELTOTSUM(Scenario::NoBuild, Purpose::HBW, h, a, Own::Zero) = 5.0f;
        mc.inputs.survey.SURVEYTOTSUM(Scenario::Existing, Purpose::HBW, h, a, Own::Zero) = 30.0f;
      }
  }
  std::vector<std::string> report() {
    mc.files.RESULTSREPORT.close();
    return read_lines(dir / "report.txt");
  }
};

TEST(ModeShares, TheCityTableSumsSurveyedAndAllCities) {
  CityRun r(2);
  mode_share_analysis(r.mc);
  EXPECT_FLOAT_EQ(r.mc.choice.K.KAUTO(Purpose::HBW, Own::Zero), 0.0f);  // reports only
  const std::vector<std::string> rep = r.report();
  int tables = 0;
  for (const std::string& l : rep) tables += l == "SUMMARY OF TRIPS BY SUBMODE, ACCESS MODE, AUTO OWNERSHIP, AND CITY";
  EXPECT_EQ(tables, 3);
  // City pairs, then the surveyed cities (model of surveyed cities, all
  // survey) and all cities (all model, 0).
  EXPECT_TRUE(has_line(rep, "0 car H Fixed Guideway Only Walk Access  |     10.     30.|      5.      0.|     10.     30.|     15.      0.|"))
      << joined(rep);
  EXPECT_FALSE(has_line(rep, "WARNING"));
}

TEST(ModeShares, RecalibrationStoresTheConstantsRelativeToWalk) {
  CityRun r(3);
  mode_share_analysis(r.mc);
  const ModeConstants& K = r.mc.choice.K;
  // Survey transit trips twice the model's: the auto constant falls by ln 2.5.
  EXPECT_FLOAT_EQ(K.KWLK(Purpose::HBW, Own::Zero), 0.0f);
  EXPECT_NEAR(K.KAUTO(Purpose::HBW, Own::Zero), -std::log(2.5f), 1e-5);
  EXPECT_NEAR(K.KWALKMODE(Purpose::HBW, Own::Zero), -0.7f * std::log(2.5f), 1e-5);
  const std::vector<std::string> rep = r.report();
  EXPECT_TRUE(has_line(rep, " ANALYSES FOR PURPOSE: Home-Based Work"));
  EXPECT_FALSE(has_line(rep, " ANALYSES FOR PURPOSE: Home-Based Other"));  // type 3: the first purpose only
}

}  // namespace
