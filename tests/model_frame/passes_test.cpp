// The pass loop and the scenario loop: which passes and scenarios run, the
// pass labels and the final-pass flag.
#include <gtest/gtest.h>

#include <cstdio>

#include "frame_fixture.h"
#include "model/inputs/zone_table_lists.h"
#include "model/run/passes.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace tarvo::model;

TEST(Passes, CalibrationPassCount) {
  EXPECT_EQ(calibration_passes(7, 1200.0), 5);
  EXPECT_EQ(calibration_passes(8, 1200.0), 5);
  EXPECT_EQ(calibration_passes(12, 1200.0), 1);
  EXPECT_EQ(calibration_passes(7, 0.0), 1);  // no observed boardings
}

TEST(Passes, Labels) {
  EXPECT_EQ(pass_label(1, 1), "Calibration Iteration (iteration 1)");
  EXPECT_EQ(pass_label(2, 1), "Model Application AFTER Station Boarding Calibration");
  EXPECT_EQ(pass_label(3, 5), "District/Group Calibration Iteration (iteration 3)");
  EXPECT_EQ(pass_label(6, 5), "Model Application AFTER Station Boarding Calibration");
}

// Every scenario gets an empty binary zone-to-zone table: the passes read
// each one, and these tests count the reads.
void give_empty_tables(MODELCOMMON& mc, const TempFolder& dir) {
  for (int k = 1; k <= mc.control.NCITY; ++k) {
    const Scenario s{static_cast<std::int16_t>(k)};
    mc.control.INPUTCTPPSKIMFILENAME(s) = dir / ("z2z" + std::to_string(k) + ".txt");
    mc.inputs.list(k).Z2ZOLDORNEW = 2;
    std::fclose(std::fopen(binary_table_name(mc.control.INPUTCTPPSKIMFILENAME(s)).c_str(), "wb"));
  }
}

struct Reads {
  std::vector<int> passes;
  std::vector<std::pair<int, int>> pass_scenario;  // one entry per scenario and pass
  std::vector<std::string> messages;
};

Reads run_frame(int app, int ncity, int niter, bool station_calibration, std::vector<int> city_flags = {}) {
  frame_test::FrameRun r;
  ControlSettings& c = r.mc.control;
  c.APPLICATIONTYPE = app;
  c.NCITY = ncity;
  c.STATIONCALIBRATION = station_calibration;
  c.NCALDISTCONST = 9;
  for (std::size_t i = 0; i < city_flags.size(); ++i)
    c.CALIBRATIONCITYFLAG(Scenario(static_cast<std::int16_t>(i + 1))) = city_flags[i];
  r.mc.calib.NITER = niter;
  for (int k = 1; k <= ncity; ++k) c.CITYNAME(Scenario(static_cast<std::int16_t>(k))) = "City " + std::to_string(k);
  TempFolder dir;
  give_empty_tables(r.mc, dir);
  run_passes(r.mc);
  Reads out;
  out.passes = r.mc.calib.passes_run;
  for (const auto& t : r.mc.calib.zone_table_reads) {
    if (t.PURP == 1) out.pass_scenario.push_back({t.ITER, t.k});
    EXPECT_EQ(t.STEP, 9);  // no district calibration yet: the last step alone
  }
  out.messages = r.messages();
  return out;
}

TEST(Passes, AForecastCalibratesOnTheExistingScenarioAndAppliesAll) {
  const Reads r = run_frame(0, 3, 1, true);
  EXPECT_EQ(r.passes, (std::vector<int>{1, 2}));
  EXPECT_EQ(r.pass_scenario, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {2, 2}, {2, 3}}));
  // Each scenario a pass reads announces itself with the pass and scenario.
  const auto reading = [](int iter, int k) {
    return "+Reading CTPP Data and Estimating Trips for iter  " + std::to_string(iter) + ", Scenario  " +
           std::to_string(k) + ": City " + std::to_string(k);
  };
  EXPECT_EQ(r.messages, (std::vector<std::string>{"Calibration Iteration (iteration 1)", "", reading(1, 1),
                                                  "Model Application AFTER Station Boarding Calibration", "",
                                                  reading(2, 1), reading(2, 2), reading(2, 3)}));
}

TEST(Passes, ACalibrationSetUpModelsOtherCitiesFromTheLastCalibrationPass) {
  const Reads r = run_frame(3, 2, 5, true, {1, 0});
  EXPECT_EQ(r.passes, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  std::vector<std::pair<int, int>> want = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {5, 2}, {6, 1}, {6, 2}};
  EXPECT_EQ(r.pass_scenario, want);
  // Labels of passes 3 to 5 are not listed, only a blank line each; every
  // scenario read adds its progress line.
  EXPECT_EQ(r.messages.size(), 3u + 6u + want.size());
}

TEST(Passes, AnHbwApplicationWithoutCalibrationRunsOnePass) {
  const Reads r = run_frame(1, 1, 1, false);
  EXPECT_EQ(r.passes, (std::vector<int>{1}));
  EXPECT_TRUE(is_last_pass(1, 1, 1, false, false));
  EXPECT_TRUE(is_last_pass(1, 2, 1, true, false));
}

TEST(Passes, PurposesOfHbwSetUpsAndTheRule) {
  frame_test::FrameRun r;
  r.mc.control.APPLICATIONTYPE = 3;
  r.mc.control.NCITY = 1;
  r.mc.control.NCALDISTCONST = 9;
  r.mc.calib.NITER = 1;
  TempFolder dir;
  give_empty_tables(r.mc, dir);
  run_passes(r.mc);
  for (const auto& t : r.mc.calib.zone_table_reads) EXPECT_EQ(t.PURP, 1);
  EXPECT_FALSE(pass_runs(1, 2, 5, true, true));
  EXPECT_TRUE(pass_runs(1, 6, 5, false, true));
  EXPECT_FALSE(pass_runs(3, 6, 5, false, false));
  EXPECT_TRUE(scenario_runs(0, 2, 1, 3, 0));
  EXPECT_FALSE(scenario_runs(0, 1, 1, 2, 1));
}

}  // namespace
