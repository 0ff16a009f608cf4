#include <gtest/gtest.h>

#include <cmath>

#include "model/calib/calibration_listings.h"
#include "model/calib/district_calibration.h"
#include "model/calib/district_reports.h"
#include "tests/model_calib/calib_fixture.h"

using namespace tarvo::model;

namespace {

using Constants = Table<float, int, Purpose, Own, District, District>;

Constants constants() {
  Constants k;
  k.resize(axis<int>(2), axis<Purpose>(4), axis<Own>(4), axis<District>(99), axis<District>(99));
  return k;
}

DistrictRuleSettings neutral() {
  DistrictRuleSettings s;
  s.min_const.fill(-99.99);
  s.max_const.fill(99.0);
  return s;
}

// District d (1-based), ownership class 0 of a side: census and modelled
// transit trips, all-mode trips and the census trips of the goal.
void district(SideDistricts& in, int d, double census, double modelled, double allmode) {
  const auto di = static_cast<std::size_t>(d - 1);
  in.census[0][di] = census;
  in.ctpp[0][di] = census;
  in.modelled[0][di] = modelled;
  in.allmode[0][di] = allmode;
}

}  // namespace

TEST(CalibrationTargets, FactorsFromTargetsCensusAndSpecialTrips) {
  struct Case {
    const char* name;
    TargetInputs in;
    double T, F;
    bool density;
  };
  auto with = [](int purpose, std::array<double, 3> census, std::array<double, 3> special, double target,
                 double boards) {
    TargetInputs in;
    in.purpose = purpose;
    in.census = census;
    in.special = special;
    in.target = target;
    in.target_boards = boards;
    return in;
  };
  const std::vector<Case> cases = {
      {"no targets", with(1, {100, 200, 300}, {}, 0, 0), 0.0, 1.0, false},
      {"target above census", with(1, {200, 200, 200}, {50, 50, 0}, 1000, 0), 1000, 900.0 / 500.0, true},
      {"special above target", with(2, {200, 200, 200}, {100, 100, 100}, 100, 0), 100, 0.0001, false},
      {"special a quarter of target", with(3, {500, 500, 0}, {100, 100, 50}, 1000, 0), 1000, 750.0 / 750.0, false},
      {"HBW from boardings", with(1, {400, 400, 400}, {}, 0, 1400), 0.527 * 1000, 527.0 / 1200, true},
      {"HBO from boardings", with(2, {400, 400, 400}, {}, 0, 1400), 0.473 * 0.751 * 1000, 0.473 * 751 / 1200, true},
      {"NHB from boardings", with(3, {400, 400, 400}, {}, 0, 1400), 0.473 * 0.249 * 1000, 0.473 * 249 / 1200, true},
  };
  for (const Case& c : cases) {
    const TargetFactors r = target_factors(c.in);
    EXPECT_NEAR(r.T, c.T, 1e-3) << c.name;
    EXPECT_NEAR(r.F, c.F, 1e-6) << c.name;
    EXPECT_EQ(r.density_factor, c.density) << c.name;
    EXPECT_EQ(r.own, (std::array<double, 3>{-99, -99, -99})) << c.name;
  }
  TargetInputs in = with(1, {100, 100, 0}, {10, 200, 0}, 0, 0);
  in.target_own = {55, 150, 20};
  const TargetFactors r = target_factors(in);
  EXPECT_NEAR(r.own[0], 45.0 / 90.0, 1e-12);
  EXPECT_EQ(r.own[1], -99.0);  // special trips exceed the census trips
  EXPECT_EQ(r.own[2], -99.0);  // no census trips
}

TEST(DistrictConstants, LogOddsUpdateWithGoalCapAndSkippedDistricts) {
  Constants K = constants();
  SideDistricts in;
  district(in, 1, 20, 20, 100);   // goal equals model share: no change
  district(in, 2, 90, 50, 100);   // goal 0.9 is used as 0.8
  district(in, 3, 0, 10, 100);    // no census transit: skipped
  district(in, 4, 10, 0, 100);    // nothing modelled: skipped
  district(in, 5, 30, 10, 100);   // 0.3 against 0.1
  in.special[0][4] = 0.0;
  DistrictRuleSettings s = neutral();
  s.F = 1.0;
  std::array<std::array<float, kCalDistricts>, 3> goal{};
  std::array<std::array<double, 3>, 4> used{};
  EXPECT_EQ(update_district_constants(K, 1, 2, in, s, goal, used), 3);
  EXPECT_FLOAT_EQ(district_constant(K, 1, 2, 1, 1), 0.0f);
  EXPECT_NEAR(district_constant(K, 1, 2, 1, 2), std::log(4.0), 1e-5);
  EXPECT_EQ(district_constant(K, 1, 2, 1, 3), 0.0f);
  EXPECT_EQ(district_constant(K, 1, 2, 1, 4), 0.0f);
  EXPECT_NEAR(district_constant(K, 1, 2, 1, 5), std::log(0.3 * 0.9 / (0.7 * 0.1)), 1e-5);
  EXPECT_EQ(goal[0][1], 0.0f);  // goal shares are kept for home-based work only
  EXPECT_EQ(used[1][0], 1.0);
  // The production constant sits in the production district's row.
  EXPECT_EQ(K(2, Purpose::HBO, Own::Zero, District{5}, District{1}), 0.0f);
  EXPECT_NE(K(1, Purpose::HBO, Own::Zero, District{1}, District{5}), 0.0f);
}

TEST(DistrictConstants, ForecastRunsCopyWorkConstantsToTheOtherPurposes) {
  for (int app : {0, 1}) {
    Constants K = constants();
    SideDistricts in;
    district(in, 3, 30, 10, 100);
    DistrictRuleSettings s = neutral();
    s.application_type = app;
    s.target_own = {2.0, -99, -99};  // the class factor wins over the purpose-wide one
    s.F = 5.0;
    std::array<std::array<float, kCalDistricts>, 3> goal{};
    std::array<std::array<double, 3>, 4> used{};
    update_district_constants(K, 2, 1, in, s, goal, used);
    const float k1 = district_constant(K, 2, 1, 1, 3);
    EXPECT_NEAR(k1, std::log(0.6 * 0.9 / (0.4 * 0.1)), 1e-5);
    EXPECT_FLOAT_EQ(goal[0][2], 0.6f);
    EXPECT_EQ(used[0][0], 2.0);
    for (int q : {2, 3}) EXPECT_EQ(district_constant(K, 2, q, 1, 3), app == 0 ? k1 : 0.0f) << app;
  }
}

TEST(DistrictConstants, RepeatedUpdatesCloseOnTheGoals) {
  // A model whose transit share answers the constant only half-way: each
  // step must still bring every district nearer to its goal.
  const std::array<double, 4> base{-3.0, -1.0, 0.5, -2.0}, goal{0.10, 0.40, 0.30, 0.02};
  Constants K = constants();
  DistrictRuleSettings s = neutral();
  std::array<std::array<float, kCalDistricts>, 3> g{};
  std::array<std::array<double, 3>, 4> used{};
  std::vector<double> distance;
  for (int step = 0; step < 8; ++step) {
    SideDistricts in;
    double dist = 0.0;
    for (int d = 1; d <= 4; ++d) {
      const auto i = static_cast<std::size_t>(d - 1);
      const double u = base[i] + 0.5 * district_constant(K, 1, 1, 1, d);
      const double share = 1.0 / (1.0 + std::exp(-u));
      district(in, d, goal[i] * 1000, share * 1000, 1000);
      dist += std::fabs(share - goal[i]);
    }
    distance.push_back(dist);
    update_district_constants(K, 1, 1, in, s, g, used);
  }
  for (std::size_t i = 1; i < distance.size(); ++i) EXPECT_LT(distance[i], distance[i - 1]) << i;
  EXPECT_LT(distance.back(), 0.01 * distance.front());
}

TEST(DistrictConstants, LowShareRuleAveragesBoundsAndTakeOver) {
  struct Case {
    const char* name;
    float k1;          // constant of the low-share district that sets the average
    double factor;     // low-data adjustment factor
    float expect_k3;   // the low-data district's constant afterwards
  };
  for (const Case& c : std::vector<Case>{{"positive average halved", 2.0f, 0.5, 1.0f},
                                         {"negative average doubled", -2.0f, 0.5, -4.0f},
                                         {"bounded below", -2.0f, 0.1, -10.0f}}) {
    Constants K = constants(), raw = constants();
    SideDistricts in;
    district(in, 1, 100, 150, 1000);  // low share, enough trips: enters the average
    district(in, 2, 100, 80, 200);    // high share: neither
    district(in, 3, 5, 40, 100);      // below the trip floor: takes the average
    std::array<std::array<float, kCalDistricts>, 3> share{};
    share[0][0] = 0.1f;
    share[0][1] = 0.5f;
    share[0][2] = 0.05f;
    district_constant(K, 1, 1, 1, 1) = c.k1;
    district_constant(K, 1, 1, 1, 2) = 0.7f;
    district_constant(K, 1, 1, 1, 3) = 3.0f;
    DistrictRuleSettings s = neutral();
    s.low_share = 0.2;
    s.low_trip = 6.0;  // district 3 is too small to enter the average
    s.min_trip = 10.0;
    s.low_factor = c.factor;
    s.min_const.fill(-10.0);
    s.takeover[3] = 2;  // district 4 takes district 2's constant
    std::array<double, 3> avg{};
    low_share_rule(K, raw, 1, 1, in, share, s, avg);
    EXPECT_FLOAT_EQ(static_cast<float>(avg[0]), c.k1) << c.name;
    EXPECT_FLOAT_EQ(district_constant(K, 1, 1, 1, 3), c.expect_k3) << c.name;
    EXPECT_FLOAT_EQ(district_constant(K, 1, 1, 1, 2), 0.7f) << c.name;
    EXPECT_FLOAT_EQ(district_constant(K, 1, 1, 1, 4), 0.7f) << c.name;
    EXPECT_FLOAT_EQ(district_constant(raw, 1, 1, 1, 3), 3.0f) << c.name;  // as it stood before the rule
  }
}

TEST(DistrictConstants, DefaultLowShareSettingsOnlyBoundAndTakeOver) {
  Constants K = constants(), raw = constants();
  SideDistricts in;
  district(in, 1, 1, 1, 100);
  district_constant(K, 2, 1, 1, 1) = 120.0f;
  district_constant(K, 2, 1, 1, 2) = -1.5f;
  DistrictRuleSettings s = neutral();
  s.takeover[4] = 2;
  std::array<std::array<float, kCalDistricts>, 3> share{};
  std::array<double, 3> avg{7.0, 7.0, 7.0};
  low_share_rule(K, raw, 2, 1, in, share, s, avg);
  EXPECT_EQ(avg[0], 7.0);  // no district qualified and no trip floor: unchanged
  EXPECT_FLOAT_EQ(district_constant(K, 2, 1, 1, 1), 99.0f);
  EXPECT_FLOAT_EQ(district_constant(K, 2, 1, 1, 2), -1.5f);
  EXPECT_FLOAT_EQ(district_constant(K, 2, 1, 1, 5), -1.5f);
  EXPECT_FLOAT_EQ(district_constant(K, 2, 1, 1, 6), 0.0f);
  // With a trip floor and nothing qualifying the average marks the gap.
  s.min_trip = 1000.0;
  low_share_rule(K, raw, 2, 1, in, share, s, avg);
  EXPECT_FLOAT_EQ(static_cast<float>(avg[0]), -99.99f);
  EXPECT_FLOAT_EQ(district_constant(K, 2, 1, 1, 1), -99.99f);
}

TEST(DistrictCalibrationRun, FactorsAtEveryTableEndStatisticsOnceAndSideUpdatesBetweenSteps) {
  tarvo_test::CalibFixture f;
  ControlSettings& c = f.mc.control;
  c.NCITY = 1;
  c.NCALDISTCONST = 3;
  c.OUTPUTDATA = f.dir / "run_";  // the density detail file of the first table end
  c.CTPPCALIBFLAG = 1;
  c.TARGETLINKEDTRIPS.resize(axis<Scenario>(4), axis<Purpose>(3), axis<Own>(4));
  c.TARGETLINKEDTRIPS(Scenario::Existing, Purpose::HBW, Own::All) = 300.0;
  f.mc.choice.intrips.reset();
  f.mc.choice.intrips.INTRIPDISTRICTPA(Purpose::HBW, Own::Zero, District{1}, District{2}, 1) = 100.0f;
  f.mc.choice.intrips.INTRIPDISTRICTPA(Purpose::HBW, Own::Zero, District{1}, District{2}, 2) = 1000.0f;
  f.mc.inputs.zones.city[0].zones.resize(2);
  f.mc.inputs.zones.city[0].zones[1].TAZDISTRICT = 2;
  begin_district_calibration(f.mc);
  f.mc.calib.ITER = 1;
  ASSERT_TRUE(district_calibration_runs(f.mc, Purpose::HBW));
  f.mc.calib.ITER = 2;
  EXPECT_FALSE(district_calibration_runs(f.mc, Purpose::HBW));  // constants move in the first pass only
  f.mc.calib.ITER = 1;

  const DistrictCalibrationState& st = f.mc.calib.district;
  end_of_table_pass(f.mc, Scenario::Existing, Purpose::HBW, 1);
  EXPECT_EQ(st.toggle, 1);  // production side first with type "02"
  EXPECT_DOUBLE_EQ(st.factors.F, 3.0);
  EXPECT_DOUBLE_EQ(f.mc.choice.transit.TARGETFACTORFORDENSITY(Purpose::HBW), 3.0);
  end_of_table_pass(f.mc, Scenario::Existing, Purpose::HBW, 2);
  EXPECT_EQ(st.toggle, 0);
  end_of_table_pass(f.mc, Scenario::Existing, Purpose::HBW, 3);  // the last step applies, it does not update
  EXPECT_EQ(st.toggle, 0);
  write_district_calibration_reports(f.mc, Scenario::Existing, Purpose::HBW);
  EXPECT_EQ(tarvo_test::read_lines(f.mc.files.staged.read_path(f.dir / "run_DensityDetail.csv")).size(), 1u);

  const auto lines = f.report();
  auto count = [&](const std::string& l) { return std::count(lines.begin(), lines.end(), l); };
  EXPECT_EQ(count(" Initial Calibration Statistics - PURPOSE " + std::string(PURPNAME(Purpose::HBW))), 1);
  EXPECT_EQ(count(" CTPP adjustment factor       3.0000"), 1);
  EXPECT_EQ(count("          --No low share overrides--"), 1);
  // Averages of all constants: one auto, nine transit and one walk row per district and class.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) {
                            return l.rfind("            Transit" + std::string(13, ' ') + "Bus Only   PNR", 0) == 0;
                          }),
            2 * 3 * 2);
  // Districts without trips still get their rows.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("  1  ", 0) == 0; }),
            2 + 1 + 6 + 6);  // goals by district and calibration district, results, six matrices, auto rows
}

// The results block shows the modelled transit trips of both sides, whichever
// side the calibration moves ("01" moves attraction constants only).
TEST(DistrictCalibrationRun, ResultsShowModelledProductionsAndAttractions) {
  for (int flag : {0, 1}) {
    SCOPED_TRACE("CTPPCALIBFLAG " + std::to_string(flag));
    tarvo_test::CalibFixture f;
    ControlSettings& c = f.mc.control;
    c.NCITY = 1;
    c.NCALDISTCONST = 2;
    c.OUTPUTDATA = f.dir / "run_";
    c.CTPPCALIBFLAG = flag;
    c.TARGETLINKEDTRIPS.resize(axis<Scenario>(4), axis<Purpose>(3), axis<Own>(4));
    c.TARGETLINKEDTRIPS(Scenario::Existing, Purpose::HBW, Own::All) = 300.0;
    f.mc.choice.intrips.reset();
    f.mc.inputs.zones.city[0].zones.resize(2);
    f.mc.inputs.zones.city[0].zones[1].TAZDISTRICT = 2;
    // The districts' names; the summary classes label each district twice,
    // as a production and as an attraction class.
    f.mc.inputs.summary.SUMMARYNAME.resize(1);
    for (auto [d, name] : {std::pair{1, "Downt"}, std::pair{2, "E Inn"}}) {
      for (auto& labels : f.mc.inputs.zones.city[0].DISTRICTNAME) labels[static_cast<std::size_t>(d)] = name;
      f.mc.inputs.summary.SUMMARYNAME[0][static_cast<std::size_t>(d)] = std::string(name) + name;
    }
    LoadTables& L = f.mc.loads;
    const auto S = axis<Scenario>(3);
    const auto P = axis<Purpose>(4);
    L.MODELCOLSUM.resize(S, P, axis<Path>(5), axis<Access>(4), axis<Own>(4), axis<District>(99));
    L.MODELROWSUM.resize(S, P, axis<Path>(5), axis<Access>(4), axis<Own>(4), axis<District>(99));
    // District 1 produces, district 2 attracts; the 1-car trips go by two paths.
    L.MODELROWSUM(Scenario::Existing, Purpose::HBW, Path::FGO, Access::Walk, Own::Zero, District{1}) = 40.0f;
    L.MODELROWSUM(Scenario::Existing, Purpose::HBW, Path::BUS, Access::PNR, Own::One, District{1}) = 5.0f;
    L.MODELROWSUM(Scenario::Existing, Purpose::HBW, Path::FGB, Access::KNR, Own::One, District{1}) = 7.0f;
    L.MODELCOLSUM(Scenario::Existing, Purpose::HBW, Path::FGO, Access::Walk, Own::Zero, District{2}) = 40.0f;
    L.MODELCOLSUM(Scenario::Existing, Purpose::HBW, Path::BUS, Access::PNR, Own::One, District{2}) = 12.0f;
    // Totals of all paths or all access modes are not transit trips of a path.
    L.MODELROWSUM(Scenario::Existing, Purpose::HBW, Path::AllTransit, Access::All, Own::Zero, District{1}) = 999.0f;
    begin_district_calibration(f.mc);
    f.mc.calib.ITER = 1;
    end_of_table_pass(f.mc, Scenario::Existing, Purpose::HBW, 1);
    end_of_table_pass(f.mc, Scenario::Existing, Purpose::HBW, 2);
    write_district_calibration_reports(f.mc, Scenario::Existing, Purpose::HBW);
    const auto lines = f.report();
    const auto head = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.find("Transit Productions Modeled") != std::string::npos;
    });
    ASSERT_NE(head, lines.end());
    // Rows: district, name, goals of both sides, then modelled productions and attractions (3F10.1 each).
    const auto modelled = [&](int row) { return (head + 2 + row)->substr(3 + 2 + 10 + 2 + 30 + 2 + 30 + 2, 62); };
    // Each row names its district once, in the 10 columns of the name.
    EXPECT_EQ((head + 3)->substr(0, 17), "  1  Downt       ");
    EXPECT_EQ((head + 4)->substr(0, 17), "  2  E Inn       ");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "District     Downt  E Inn  "), 6);  // the six constant matrices
    EXPECT_EQ(modelled(1), "      40.0      12.0       0.0  " "       0.0       0.0       0.0");
    EXPECT_EQ(modelled(2), "       0.0       0.0       0.0  " "      40.0      12.0       0.0");
    const std::string& subtotal = *(head + 6);
    ASSERT_EQ(subtotal.rfind("Subtotal", 0), 0u);
    const std::string sums = "        40        12         0  " "        40        12         0";
    EXPECT_EQ(subtotal.substr(subtotal.size() - sums.size()), sums);
  }
}

// Every district-calibration step re-applies the purpose to all zone pairs.
// Its update must see that application's district sums alone: sums carried
// over from the earlier steps would shrink the purpose-wide factor and the
// goal shares by the step count and drive the constants without end.
TEST(DistrictCalibrationRun, EachStepComparesTheGoalsWithItsOwnApplication) {
  tarvo_test::CalibFixture f;
  ControlSettings& c = f.mc.control;
  c.NCITY = 2;
  c.NCALDISTCONST = 4;
  c.OUTPUTDATA = f.dir / "run_";
  c.CTPPCALIBFLAG = 0;  // attraction constants only
  c.TARGETLINKEDTRIPS.resize(axis<Scenario>(4), axis<Purpose>(3), axis<Own>(4));
  c.TARGETLINKEDTRIPS(Scenario::Existing, Purpose::HBW, Own::All) = 300.0;
  for (int o = 1; o <= 3; ++o) {
    c.MINCONST(Purpose::HBW, static_cast<Own>(o)) = -99.99;
    c.MAXCONST(Purpose::HBW, static_cast<Own>(o)) = 99.0;
  }
  InputTripTables& it = f.mc.choice.intrips;
  it.reset();
  LoadTables& L = f.mc.loads;
  const auto S = axis<Scenario>(3);
  const auto P = axis<Purpose>(4);
  L.MODELCOLSUM.resize(S, P, axis<Path>(5), axis<Access>(4), axis<Own>(4), axis<District>(99));
  L.MODELROWSUM.resize(S, P, axis<Path>(5), axis<Access>(4), axis<Own>(4), axis<District>(99));
  L.MODELTRIPDATA.resize(S, P, axis<Path>(5), axis<Access>(4), axis<Own>(4), axis<District>(99), axis<District>(99));
  begin_district_calibration(f.mc);
  f.mc.calib.ITER = 1;
  f.mc.calib.FIRSTSTEP = 1;
  f.mc.choice.intrips_pass = 1;  // the input-trip tables are this pass's
  const District d1{1}, d2{2};
  // Sums another purpose and another scenario left in the pass: kept. The
  // input-trip tables are not kept by scenario: an earlier scenario's census
  // transit trips of the purpose count in every step.
  it.INTRIPDISTRICTPA(Purpose::HBW, Own::Zero, d1, District{3}, 1) = 50.0f;
  it.INTRIPDISTRICTPA(Purpose::HBO, Own::Zero, d1, d2, 1) = 7.0f;
  it.INTRIPDISTRICTA(Purpose::HBO, Own::Zero, d2, 3) = 7.0f;
  L.MODELCOLSUM(Scenario::NoBuild, Purpose::HBW, Path::FGO, Access::Walk, Own::Zero, d2) = 7.0f;
  L.MODELTRIPDATA(Scenario::Existing, Purpose::HBO, Path::FGO, Access::Walk, Own::Zero, d1, d2) = 7.0f;

  const DistrictCalibrationState& st = f.mc.calib.district;
  float modelled = 40.0f;  // the first application's transit trips into district 2
  for (int step = 1; step <= c.NCALDISTCONST; ++step) {
    begin_calibration_step(f.mc, Scenario::Existing, Purpose::HBW, step);
    // One application: the same census trips every step, the modelled ones
    // moving with the constants.
    it.INTRIPDISTRICTPA(Purpose::HBW, Own::Zero, d1, d2, 1) += 100.0f;
    it.INTRIPDISTRICTPA(Purpose::HBW, Own::Zero, d1, d2, 2) += 1000.0f;
    it.INTRIPDISTRICTA(Purpose::HBW, Own::Zero, d2, 3) += 100.0f;
    it.INTRIPDISTRICTA(Purpose::HBW, Own::Zero, d2, 4) += 1000.0f;
    it.INTRIPDISTRICTACTPP(Purpose::HBW, Own::Zero, d2, 3) += 100.0f;
    L.MODELCOLSUM(Scenario::Existing, Purpose::HBW, Path::FGO, Access::Walk, Own::Zero, d2) += modelled;
    L.MODELTRIPDATA(Scenario::Existing, Purpose::HBW, Path::FGO, Access::Walk, Own::Zero, d1, d2) += modelled;
    end_of_table_pass(f.mc, Scenario::Existing, Purpose::HBW, step);
    SCOPED_TRACE("step " + std::to_string(step));
    EXPECT_DOUBLE_EQ(st.factors.C, 150.0);
    EXPECT_DOUBLE_EQ(st.factors.F, 2.0);
    if (step < c.NCALDISTCONST) {
      EXPECT_FLOAT_EQ(st.PCTTARGETSAVEA[0][1], 0.2f);  // 2 x 100 census transit trips of 1000
      EXPECT_DOUBLE_EQ(st.attr.modelled[0][1], modelled);
      EXPECT_DOUBLE_EQ(st.attr.allmode[0][1], 1000.0);
    }
    modelled = 200.0f;  // the constant found: the goal met
  }
  // The constant moved once, by the log odds of 0.2 against 0.04, and then
  // stayed: the later steps met their goal.
  EXPECT_FLOAT_EQ(district_constant(f.mc.choice.DISTRICTCONST, 1, 1, 1, 2),
                  std::log(0.2f * 0.96f / (0.8f * 0.04f)));
  // What the pass is left with is the last application's.
  EXPECT_FLOAT_EQ(L.MODELTRIPDATA(Scenario::Existing, Purpose::HBW, Path::FGO, Access::Walk, Own::Zero, d1, d2), 200.0f);
  EXPECT_FLOAT_EQ(it.INTRIPDISTRICTPA(Purpose::HBW, Own::Zero, d1, District{3}, 1), 50.0f);
  EXPECT_FLOAT_EQ(it.INTRIPDISTRICTPA(Purpose::HBW, Own::Zero, d1, d2, 2), 1000.0f);
  EXPECT_FLOAT_EQ(it.INTRIPDISTRICTPA(Purpose::HBO, Own::Zero, d1, d2, 1), 7.0f);
  EXPECT_FLOAT_EQ(it.INTRIPDISTRICTA(Purpose::HBO, Own::Zero, d2, 3), 7.0f);
  EXPECT_FLOAT_EQ(L.MODELCOLSUM(Scenario::NoBuild, Purpose::HBW, Path::FGO, Access::Walk, Own::Zero, d2), 7.0f);
  EXPECT_FLOAT_EQ(L.MODELTRIPDATA(Scenario::Existing, Purpose::HBO, Path::FGO, Access::Walk, Own::Zero, d1, d2), 7.0f);

  // A purpose that is not calibrated runs its last step alone: nothing is cleared.
  f.mc.calib.FIRSTSTEP = c.NCALDISTCONST;
  begin_calibration_step(f.mc, Scenario::Existing, Purpose::HBW, c.NCALDISTCONST);
  EXPECT_FLOAT_EQ(it.INTRIPDISTRICTPA(Purpose::HBW, Own::Zero, d1, d2, 2), 1000.0f);

  // Tables still holding the previous pass are cleared by the first step's
  // own start: a later step starts the purpose from zero, and the tables
  // stay sized.
  f.mc.calib.ITER = 2;
  f.mc.calib.FIRSTSTEP = 1;
  begin_calibration_step(f.mc, Scenario::Existing, Purpose::HBW, 1);
  it.INTRIPDISTRICTPA(Purpose::HBW, Own::Zero, d1, d2, 2) = 5.0f;  // the first step's application
  f.mc.choice.intrips_pass = 2;
  begin_calibration_step(f.mc, Scenario::Existing, Purpose::HBW, 2);
  ASSERT_FALSE(it.empty());
  EXPECT_FLOAT_EQ(it.INTRIPDISTRICTPA(Purpose::HBW, Own::Zero, d1, d2, 2), 0.0f);
  EXPECT_FLOAT_EQ(it.INTRIPDISTRICTPA(Purpose::HBO, Own::Zero, d1, d2, 1), 7.0f);
}
