// The first half of the mode choice: input-trip district tables, auto and
// walk utilities, path classification and skim measures, key-zone records,
// and the whole segment sequence over a fixture's pairs.
#include <gtest/gtest.h>

#include <cmath>

#include "model/choice/input_trips.h"
#include "model/choice/key_records.h"
#include "model/choice/nontransit.h"
#include "model/choice/path_measures.h"
#include "model/choice/segment_choice.h"
#include "model/control/control_file.h"
#include "tests/model_pair/pair_fixture.h"
#include "tests/same_bytes.h"

namespace {

using namespace tarvo::model;
namespace zp = common::zonepair;

ControlSettings defaults() {
  ControlSettings c;
  preset_control(c);
  derive_defaults(c);
  return c;
}

// ---- path classification -------------------------------------------------------

TEST(PathClass, RulesOfTheFixedGuidewayLegs) {
  struct Case {
    int rule, path;
    std::array<std::int8_t, 4> modes;
    int direct, fg_plane, zero_plane;
  };
  const Case cases[] = {
      {0, 1, {0, 1, -1, -1}, 1, 0, 0},  // rule 0: the first FG leg decides
      {1, 1, {0, 1, -1, -1}, 0, 1, 1},  // rule 1: a mode-0 leg makes it indirect
      {0, 2, {1, 3, -1, -1}, 1, 0, 0},  // code 3 counts for neither
      {1, 2, {1, 3, -1, -1}, 1, 1, 0},
      {0, 3, {3, 3, -1, -1}, 0, 0, 0},
      {2, 3, {1, 2, -1, -1}, 0, 1, 0},  // rule 2: bus-only path always indirect
      {2, 2, {0, 1, -1, -1}, 1, 0, 0},  // rule 2: path 2 follows rule 0
      {2, 1, {0, 1, -1, -1}, 0, 1, 1},  // rule 2: path 1 follows rule 1
      {2, 1, {4, -1, -1, -1}, 1, 1, 0},
  };
  for (const Case& k : cases) {
    const PathClass c = classify_path(k.rule, k.path, k.modes);
    EXPECT_EQ(c.direct, k.direct) << k.rule << " " << k.path;
    EXPECT_EQ(c.indirect, 1 - k.direct);
    EXPECT_EQ(c.mixed[0], k.fg_plane) << k.rule << " " << k.path;
    EXPECT_EQ(c.mixed[1], k.zero_plane) << k.rule << " " << k.path;
    EXPECT_EQ(c.indirect_type, k.path == 3 ? 1 : 0);
  }
}

// ---- skim measures ------------------------------------------------------------------

void set_skim(zp::ZONE2ZONERECORD& r, int set, int period, int acc, std::array<float, 9> v) {
  for (int m = 1; m <= 9; ++m)
    r.INFLOAT1[static_cast<std::size_t>(zp::fi::skim(set, period - 1, acc - 1, m))] = v[static_cast<std::size_t>(m - 1)];
}

TEST(PathMeasures, SkimSetDriveTimeAndBoardingsCheck) {
  const MeasureParams p = make_measure_params(defaults());
  zp::ZONE2ZONERECORD r;
  // Path 1 reads the fixed-guideway set (second), path 2 the transit set (first).
  set_skim(r, 1, 1, 1, {3, 1, 2, 4, 0, 10, 0, 1, 2.5f});
  set_skim(r, 0, 1, 1, {9, 0, 0, 0, 0, 0, 0, 1, 0});
  set_skim(r, 1, 1, 2, {60, 0, 0, 0, 0, 10, 0, 1, 0});
  set_skim(r, 1, 1, 3, {40, 0, 0, 0, 0, 10, 0, 1, 0});
  set_skim(r, 2, 2, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0});  // no times, no boardings: fine
  set_skim(r, 2, 1, 1, {0, 0, 0, 5, 0, 0, 12, 0, 0});  // times without boardings
  SegmentChoice s;
  MeasureInput in;
  ASSERT_TRUE(load_path_measures(p, r, in, 1, 1, s));
  const AltMeasures& a = s.ALT(Path::FGO, Access::Walk);
  EXPECT_EQ(a.walk, 3.0f);
  EXPECT_EQ(a.xfer_walk, 1.0f);
  EXPECT_EQ(a.egress_walk, 2.0f);
  EXPECT_EQ(a.init_wait, 4.0f);
  EXPECT_EQ(a.fg_ivtt, 10.0f);
  EXPECT_EQ(a.fare, 2.5f);
  EXPECT_EQ(s.RBOARDS(Path::FGO, Access::Walk), 1.0f);
  ASSERT_TRUE(load_path_measures(p, r, in, 2, 1, s));
  EXPECT_EQ(s.ALT(Path::FGB, Access::Walk).walk, 9.0f);
  // KNR: 60 minutes beyond 45 count double; PNR 40 stays.
  ASSERT_TRUE(load_path_measures(p, r, in, 1, 2, s));
  EXPECT_EQ(s.ALT(Path::FGO, Access::KNR).knr, 75.0f);
  EXPECT_EQ(s.ALT(Path::FGO, Access::KNR).walk, 0.0f);
  EXPECT_EQ(s.ORIGACC(Path::FGO, Access::KNR), 60.0f);
  ASSERT_TRUE(load_path_measures(p, r, in, 1, 3, s));
  EXPECT_EQ(s.ALT(Path::FGO, Access::PNR).pnr, 40.0f);
  in.period = 2;
  EXPECT_TRUE(load_path_measures(p, r, in, 3, 1, s));
  in.period = 1;
  EXPECT_FALSE(load_path_measures(p, r, in, 3, 1, s));
  zp::set_text(r.CITY_CODE, "EXST");
  zp::set_text(r.P_ZONE, "P");
  zp::set_text(r.A_ZONE, "A");
  EXPECT_EQ(missing_boardings_message(r), "Missing nboard: EXST    P               A           ");
}

TEST(PathMeasures, TransfersAndWalkCircuity) {
  struct Case {
    float boards, walk_total, first, further, circuity;
  };
  // AUTODIST 1.5 miles: 30 minutes' walk, half of it 15.
  const Case cases[] = {
      {2.0f, 10.0f, 1.0f, 0.0f, 0.0f},   // less than half the walk: no circuity
      {3.5f, 30.0f, 1.0f, 1.5f, 20.0f},  // the full walk: 20 x 1
      {1.0f, 22.5f, 0.0f, 0.0f, 10.0f},
  };
  MeasureInput in;
  in.AUTODIST = 1.5f;
  for (const Case& k : cases) {
    SegmentChoice s;
    s.RBOARDS(Path::BUS, Access::Walk) = k.boards;
    s.ALT(Path::BUS, Access::Walk).walk = k.walk_total;
    finish_path_measures(in, 3, 1, 1.0f, s);
    const AltMeasures& a = s.ALT(Path::BUS, Access::Walk);
    EXPECT_EQ(a.first_xfer, k.first);
    EXPECT_EQ(a.further_xfers, k.further);
    EXPECT_FLOAT_EQ(a.walk_circuity, k.circuity);
    // KNR access has no walk circuity.
    s.ALT(Path::BUS, Access::KNR).xfer_walk = 100.0f;
    finish_path_measures(in, 3, 2, 1.0f, s);
    EXPECT_EQ(s.ALT(Path::BUS, Access::KNR).walk_circuity, 0.0f);
  }
}

// ---- auto and walk utilities -------------------------------------------------------

struct NonTransit : ::testing::Test {
  ControlSettings c = defaults();
  NonTransitParams p = make_nontransit_params(c);
  ModeConstants K;
  Table<float, int, Purpose, Own, District, District> dc{axis<int>(2), axis<Purpose>(4), axis<Own>(4),
                                                          axis<District>(99), axis<District>(99)};
  NonTransitInput in;
  SegmentChoice s;
  void SetUp() override {
    in.PDIST = 3;
    in.ADIST = 5;
    in.Ppef = 120.0f;
    in.Apef = 90.0f;
    in.AUTODIST = 2.0f;
    in.AUTOTIME = 10.0f;
  }
};

TEST_F(NonTransit, DensityConstantsAndPerceptionFactors) {
  const float I = -0.025f;
  struct Case {
    float x, auto_const;
  };
  const Case cases[] = {{20000, 0}, {30000, 0}, {35000, 5 * I}, {45000, 15 * I}, {150000, 20 * I}, {400000, 20 * I}};
  for (const Case& k : cases) {
    in.x = k.x;
    nontransit_utilities(p, K, dc, in, s);
    EXPECT_NEAR(s.AUTODENCONST, k.auto_const, 1e-6) << k.x;
    EXPECT_EQ(s.WALKDENCONST, 0.0f);
  }
  // Every perception value is 1.0, so every factor is.
  EXPECT_EQ(s.TRANSFERFACTOR, 1.0f);
  EXPECT_EQ(s.WALKFACTOR, 1.0f);
  EXPECT_EQ(s.EGRESSFACTOR, 1.0f);
  EXPECT_FLOAT_EQ(s.WALKTIME, 40.0f);  // 2 miles at 3 miles an hour
}

TEST_F(NonTransit, UtilitiesAndComposite) {
  K.KAUTO(Purpose::HBW, Own::One) = 0.3f;
  K.KWALKMODE(Purpose::HBW, Own::One) = -0.2f;
  dc(1, Purpose::HBW, Own::One, District{1}, District{5}) = 0.1f;
  dc(2, Purpose::HBW, Own::One, District{1}, District{5}) = 0.05f;
  dc(2, Purpose::HBW, Own::One, District{3}, District{1}) = 0.7f;
  in.own = 2;
  nontransit_utilities(p, K, dc, in, s);
  EXPECT_EQ(s.distconstP, 0.1f);
  EXPECT_EQ(s.distconstA, 0.05f);
  const double ea = std::exp((10.0 * -0.025 + 0.3) / 0.5);
  const double ew = std::exp((40.0 * (-0.025 * 1.5) + -0.2 + 0.1f + 0.05f) / 0.5);
  EXPECT_NEAR(static_cast<double>(s.EXPAUTO), ea, 1e-6);
  EXPECT_NEAR(static_cast<double>(s.EXPWALK), ew, 1e-6);
  EXPECT_NEAR(static_cast<double>(s.EXPNONTRANSIT), std::pow(ea + ew, 0.5), 1e-6);
  // Production-district constants take the second value from the row (PDIST, 1).
  c.CTPPCALIBRATIONTYPE = "2";
  p = make_nontransit_params(c);
  nontransit_utilities(p, K, dc, in, s);
  EXPECT_EQ(s.distconstA, 0.7f);
  // Long walks: nothing up to 50 minutes, the full constant for long ones.
  in.AUTODIST = 2.4f;  // 48 minutes
  nontransit_utilities(p, K, dc, in, s);
  EXPECT_EQ(s.WALKLONGCONST, 0.0f);
  in.AUTODIST = 20.0f;
  nontransit_utilities(p, K, dc, in, s);
  EXPECT_FLOAT_EQ(s.WALKLONGCONST, 120 * -0.025f);
}

TEST(SegmentFilter, KeyZonePairsAreAlwaysComputed) {
  EXPECT_TRUE(segment_computed(1.0f, false));
  EXPECT_TRUE(segment_computed(0.0f, true));
  EXPECT_FALSE(segment_computed(0.0f, false));
}

// ---- input-trip district tables -------------------------------------------------------

struct InputTrips : ::testing::Test {
  InputTripTables t;
  InputTripSegment seg;
  void SetUp() override {
    t.reset();
    seg.purpose = 1;
    seg.own = 2;
    seg.PT = 100.0f;
    seg.FT = 10.0f;
    seg.FA = 40.0f;
    seg.F = 2.0f;
    seg.PDIST = 4;
    seg.ADIST = 7;
    seg.CP = 4;
    seg.CA = 7;
  }
  float P(Table<float, Purpose, Own, District, int>& x, int d, int k) { return x(Purpose::HBW, Own::One, District(d), k); }
};

TEST_F(InputTrips, OrdinaryPairFeedsTheCensusTables) {
  add_input_trips(t, seg);
  EXPECT_FLOAT_EQ(P(t.INTRIPDISTRICTP, 4, 1), 25.0f);
  EXPECT_FLOAT_EQ(P(t.INTRIPDISTRICTP, 4, 2), 100.0f);
  EXPECT_FLOAT_EQ(P(t.INTRIPDISTRICTA, 7, 1), 25.0f);
  EXPECT_FLOAT_EQ(t.INTRIPDISTRICTPA(Purpose::HBW, Own::One, District(4), District(7), 3), 25.0f);
  EXPECT_FLOAT_EQ(P(t.INTRIPDISTRICTPCTPP, 4, 1), 50.0f);
  EXPECT_FLOAT_EQ(P(t.INTRIPDISTRICTACTPP, 7, 4), 100.0f);
  EXPECT_EQ(P(t.INTRIPDISTRICTPSPEC, 4, 2), 0.0f);
  // No all-mode census flow: nothing, whatever the person trips.
  seg.FA = 0.0f;
  add_input_trips(t, seg);
  EXPECT_FLOAT_EQ(P(t.INTRIPDISTRICTP, 4, 2), 100.0f);
}

TEST_F(InputTrips, SpecialMarketsAndCalibrationDistricts) {
  std::array<char, 12> plain{}, marked{};
  zp::set_text(plain, "06001400100");
  zp::set_text(marked, "06001$00100");
  EXPECT_TRUE(input_trip_special_pair("SPECIAL", plain, marked));
  EXPECT_FALSE(input_trip_special_pair("TYPE2 SPEC", plain, marked));
  EXPECT_TRUE(input_trip_special_pair("TYPE2 SPEC", marked, marked));
  seg.special = true;
  add_input_trips(t, seg);
  EXPECT_FLOAT_EQ(P(t.INTRIPDISTRICTPSPEC, 4, 1), 25.0f);
  EXPECT_FLOAT_EQ(P(t.INTRIPDISTRICTP, 4, 1), 25.0f);
  EXPECT_EQ(P(t.INTRIPDISTRICTPCTPP, 4, 2), 0.0f);
  // Two districts grouped into one calibration district add up in planes 3 and 4.
  seg.special = false;
  seg.PDIST = 5;
  seg.CP = 4;
  add_input_trips(t, seg);
  EXPECT_FLOAT_EQ(P(t.INTRIPDISTRICTP, 4, 4), 200.0f);
  EXPECT_FLOAT_EQ(P(t.INTRIPDISTRICTP, 4, 2), 100.0f);
  EXPECT_FLOAT_EQ(P(t.INTRIPDISTRICTP, 5, 2), 100.0f);
}

// ---- key-zone records -------------------------------------------------------------------

TEST(KeyRecords, PeriodsUtilityInMinutesAndDetailLine) {
  EXPECT_TRUE(key_records_apply(true, 1, 1));
  EXPECT_FALSE(key_records_apply(true, 2, 1));
  EXPECT_TRUE(key_records_apply(true, 2, 2));
  EXPECT_FALSE(key_records_apply(false, 1, 1));

  TransitParams p = make_transit_params(defaults());
  p.divisor[0][0] = 1.0f;  // a neutral nest divisor for walk access
  DistrictKeyRecords k;
  k.reset(1);
  SegmentChoice s;
  KeyRecordInput in;
  in.PDIST = 2;
  in.ADIST = 3;
  in.trip = {11, 12, 0, 0};
  in.on = {101, 102, 0, 0};
  in.off = {201, 202, 0, 0};
  s.ALT(Path::BUS, Access::Walk).walk = 5.0f;
  s.ALT(Path::BUS, Access::Walk).bus_ivtt = 20.0f;
  // A path that does not exist leaves its utility at 0.
  write_key_records(k, in, Path::BUS, Access::Walk, s, p);
  const auto cell = [&](int m) {
    return k.DISTRICTKEYSKIM(Scenario::Existing, Purpose::HBW, Path::BUS, Access::Walk, District(2), District(3), m);
  };
  EXPECT_EQ(cell(1), 5.0f);
  EXPECT_EQ(cell(4), 20.0f);
  EXPECT_EQ(k.DISTRICTKEYTRIP(2, Scenario::Existing, Purpose::HBW, Path::BUS, Access::Walk, District(2), District(3)), 12);
  EXPECT_EQ(k.DISTRICTKEYSTATOFF(1, Scenario::Existing, Purpose::HBW, Path::BUS, Access::Walk, District(2), District(3)), 201);
  const auto util = [&] {
    return k.DISTRICTKEYSUBMODEUTIL(Scenario::Existing, Purpose::HBW, Path::BUS, Own::Zero, Access::Walk, District(2),
                                    District(3));
  };
  EXPECT_EQ(util(), 0.0f);
  // A utility of exp(-0.5) is 0.5 / (0.025 / 0.7) = 14 minutes with the neutral divisor.
  s.UTIL(Path::BUS, Access::Walk) = expq(static_cast<quad>(-0.5));
  write_key_records(k, in, Path::BUS, Access::Walk, s, p);
  EXPECT_NEAR(util(), 14.0f, 1e-4);

  const std::string line = utility_detail_line(in, Path::BUS, Access::Walk, s, p);
  EXPECT_EQ(line.substr(0, 16), "1,1,3,1,1, 2, 3,");
  EXPECT_EQ(line.back(), ',');
  EXPECT_EQ(std::count(line.begin(), line.end(), ','), 7 + 8 + 12);
  EXPECT_NE(line.find(",      14.00,"), std::string::npos);  // PathUtilmin
}

// ---- the segment sequence over a fixture ---------------------------------------------------

using model_pair_test::PairRun;
using model_pair_test::Zone;

// Three zones, every pair between them with bus service, fixed guideway
// only on some pairs and both on others (boardings wherever there are times).
struct ChoiceRun {
  PairRun run{{{"06001400100", 1, 37.80f, -122.27f}, {"06001400200", 2, 37.81f, -122.26f},
               {"06001400300", 3, 37.85f, -122.20f}}};
  std::vector<zp::ZONE2ZONERECORD> recs;
  ChoiceRun() {
    ControlSettings& c = run.mc.control;
    preset_control(c);
    derive_defaults(c);
    c.NCITY = 1;
    c.NCALDISTCONST = 1;
    c.CITYNAME(Scenario::Existing) = "Existing";
    c.INPUTCTPPSKIMFILENAME(Scenario::Existing) = run.table;
    const char* keys[] = {"06001400100", "06001400200", "06001400300"};
    int n = 0;
    for (const char* p : keys)
      for (const char* a : keys) {
        zp::ZONE2ZONERECORD r = model_pair_test::pair_record(p, a);
        for (int o = 1; o <= 3; ++o) model_pair_test::set_flows(r, o, 2.0f * o, 50.0f);
        r.INFLOAT1[zp::fi::SKIM_AUTO_DIST] = 1.0f + static_cast<float>(n);
        r.INFLOAT1[zp::fi::SKIM_AUTO_TIME] = 5.0f + 3.0f * static_cast<float>(n);
        for (int per = 1; per <= 2; ++per)
          for (int acc = 1; acc <= 3; ++acc) {
            set_skim(r, 2, per, acc, {4.0f + acc, 1, 2, 5, 2, 0, 15.0f + n, 2, 1.5f});
            if (n % 2 == 0) set_skim(r, 1, per, acc, {6, 0, 3, 4, 0, 12.0f + n, 0, 1, 2});
            if (n % 3 == 0) set_skim(r, 0, per, acc, {5, 2, 2, 3, 4, 8, 6.0f + n, 3, 2});
          }
        recs.push_back(r);
        ++n;
      }
  }
};

// The invariants of the shares hold in every segment of the fixture.
TEST(SegmentChoice, SharesOfEverySegmentOfAFixture) {
  ChoiceRun cr;
  PairRun& run = cr.run;
  const auto& recs = cr.recs;
  int segments = 0;
  // One record a table, so the shares of its last segment can be read.
  for (const auto& r : recs) {
    run.write_binary({r});
    ASSERT_EQ(run.read(Purpose::HBW), "");
    const SegmentChoice& s = run.mc.choice;
    if (!s.computed) continue;
    ++segments;
    const double pt = static_cast<double>(s.PCTTRANSIT);
    EXPECT_GE(pt, 0.0);
    EXPECT_LE(pt, 1.0);
    EXPECT_GT(pt, 0.0);  // every pair has a bus path
    if (s.UTILACCESSTOTAL > 0) {
      double acc_sum = 0.0, cells = 0.0;
      for (Access a : each(Access::Walk, Access::PNR)) {
        acc_sum += static_cast<double>(s.PCTACCESS(a));
        double paths = 0.0;
        for (Path p : each(Path::FGO, Path::BUS)) {
          const double share = static_cast<double>(s.PCTPATH(p, a));
          EXPECT_GE(share, 0.0);
          EXPECT_LE(share, 1.0 + 1e-12);
          paths += share;
          cells += s.PCTTRAN4(p, a);
        }
        if (s.UTILACCESS(a) != 0) {
          EXPECT_NEAR(paths, 1.0, 1e-9);
        }
      }
      EXPECT_NEAR(acc_sum, 1.0, 1e-12);
      EXPECT_NEAR(cells, pt, 1e-6);
    }
  }
  EXPECT_EQ(segments, static_cast<int>(recs.size()));
  // The work purpose's input trips landed by district.
  float total = 0.0f;
  for (int d = 1; d <= 3; ++d) total += run.mc.choice.intrips.INTRIPDISTRICTP(Purpose::HBW, Own::One, District(d), 2);
  EXPECT_GT(total, 0.0f);
}

// The debug pair's trace runs through the steps in order, for every
// ownership class of the work purpose and for no other pair or purpose.
TEST(SegmentChoice, DebugTraceOfTheChosenPair) {
  ChoiceRun cr;
  cr.run.mc.control.DEBUGTAZI = "06001400100";
  cr.run.mc.control.DEBUGTAZJ = "06001400300";
  cr.run.write_binary(cr.recs);
  ASSERT_EQ(cr.run.read(Purpose::HBW), "");
  ASSERT_EQ(cr.run.read(Purpose::HBO), "");
  const std::vector<std::string> lines = cr.run.report();
  const auto count = [&](std::string_view text) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  EXPECT_EQ(count("debug auto+walk utility components for Existing Home-Based Work"), 3);
  EXPECT_EQ(count("production-attraction zone: 06001400100  06001400300 "), 3);
  EXPECT_EQ(count("PctTran  for"), 1);  // ownership class 3 only
  EXPECT_GE(count("initial pass  iacc  UtilAccess(iacc)"), 9);
  // The steps of a segment come in the model's order.
  const auto first = [&](std::string_view text) {
    return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }) -
           lines.begin();
  };
  EXPECT_LT(first(" Exponentiated combined utility"), first("initial pass  ipath/iacc  UtillAccessPaths"));
  EXPECT_LT(first("initial pass  ipath/iacc  UtillAccessPaths"), first("PctTran  for"));
}

// Key-zone pairs get their records, and in the application pass their
// utility-detail lines; a district whose key zone is not named gets none.
TEST(SegmentChoice, KeyZoneRecordsOnlyBetweenNamedKeyZones) {
  ChoiceRun cr;
  MODELCOMMON& mc = cr.run.mc;
  mc.inputs.zones.DISTRICTKEYNAME[1] = zone_search_key(1, "06001400100");
  mc.inputs.zones.DISTRICTKEYNAME[3] = zone_search_key(1, "06001400300");
  mc.calib.ITER = 2;  // the application pass
  mc.files.DETAIL.open(cr.run.dir / "detail.csv");
  cr.run.write_binary(cr.recs);
  ASSERT_EQ(cr.run.read(Purpose::HBW), "");
  mc.files.DETAIL.close();
  const auto bus_time = [&](int i, int j) {
    return mc.choice.keys.DISTRICTKEYSKIM(Scenario::Existing, Purpose::HBW, Path::BUS, Access::Walk, District(i),
                                          District(j), 4);
  };
  EXPECT_GT(bus_time(1, 3), 0.0f);
  EXPECT_GT(bus_time(3, 1), 0.0f);
  EXPECT_EQ(bus_time(1, 2), 0.0f);
  EXPECT_EQ(bus_time(2, 3), 0.0f);
  EXPECT_NE(mc.choice.keys.DISTRICTKEYSUBMODEUTIL(Scenario::Existing, Purpose::HBW, Path::BUS, Own::TwoPlus,
                                                  Access::Walk, District(1), District(3)),
            0.0f);
  // Four key pairs (1-1, 1-3, 3-1, 3-3), three ownership classes, nine alternatives.
  std::ifstream in(cr.run.dir / "detail.csv");
  int lines = 0;
  for (std::string l; std::getline(in, l);) ++lines;
  EXPECT_EQ(lines, 4 * 3 * 9);
}

// The key-zone records, the utility-detail lines and the choice's
// statistics that the threaded pass makes on a thread of their own, over a
// table of several blocks: those of one thread, byte for byte.
TEST(SegmentChoice, NotesOnTheirOwnThreadAreThoseOfOneThread) {
  struct Result {
    std::string detail;
    DistrictKeyRecords keys;
    Table<double, int, Purpose, Own, int, District> nontransit;
    Table<double, int, Purpose, Path, Access, Own, District> transit;
    Table<float, int, int> density;
  };
  const auto run_with = [](int threads) {
    ChoiceRun cr;
    MODELCOMMON& mc = cr.run.mc;
    mc.threads = threads;
    mc.inputs.zones.DISTRICTKEYNAME[1] = zone_search_key(1, "06001400100");
    mc.inputs.zones.DISTRICTKEYNAME[3] = zone_search_key(1, "06001400300");
    mc.calib.ITER = 2;  // the application pass
    mc.files.DETAIL.open(cr.run.dir / "detail.csv");
    std::vector<zp::ZONE2ZONERECORD> recs;
    for (int i = 0; i < 70; ++i)
      for (zp::ZONE2ZONERECORD r : cr.recs) {
        // Each copy its own times, so that the sums depend on their order.
        r.INFLOAT1[zp::fi::SKIM_AUTO_TIME] += 0.37f * static_cast<float>(i % 11);
        for (int o = 1; o <= 3; ++o) model_pair_test::set_flows(r, o, 2.0f * o + 0.1f * (i % 7), 50.0f);
        recs.push_back(r);
      }
    cr.run.write_binary(recs);
    EXPECT_EQ(cr.run.read(Purpose::HBW), "");
    mc.files.DETAIL.close();
    Result r;
    std::ifstream in(cr.run.dir / "detail.csv", std::ios::binary);
    r.detail.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    r.keys = mc.choice.keys;
    r.nontransit = mc.choice.CONSTANTSTATSNONTRAN;
    r.transit = mc.choice.transit.CONSTANTSTATSTRANSIT;
    r.density = mc.choice.transit.RDENSITYSTATS;
    return r;
  };
  const Result one = run_with(1);
  ASSERT_EQ(std::count(one.detail.begin(), one.detail.end(), '\n'), 70 * 4 * 3 * 9);
  for (int threads : {2, 4}) {
    const Result many = run_with(threads);
    EXPECT_EQ(many.detail, one.detail) << threads;
    EXPECT_TRUE(same_bytes(many.keys.DISTRICTKEYSKIM, one.keys.DISTRICTKEYSKIM)) << threads;
    EXPECT_TRUE(same_bytes(many.keys.DISTRICTKEYSUBMODEUTIL, one.keys.DISTRICTKEYSUBMODEUTIL)) << threads;
    EXPECT_TRUE(same_bytes(many.keys.DISTRICTKEYTRIP, one.keys.DISTRICTKEYTRIP)) << threads;
    EXPECT_TRUE(same_bytes(many.nontransit, one.nontransit)) << threads;
    EXPECT_TRUE(same_bytes(many.transit, one.transit)) << threads;
    EXPECT_TRUE(same_bytes(many.density, one.density)) << threads;
  }
}

// The segments whose notes may be made on another thread are exactly those
// whose notes write no line of the report or trace and end no run.
TEST(SegmentChoice, NotesMadeElsewhereWriteNoLineAndEndNoRun) {
  ChoiceRun cr;
  MODELCOMMON& mc = cr.run.mc;
  mc.threads = 1;
  cr.run.write_binary(cr.recs);
  ASSERT_EQ(cr.run.read(Purpose::HBW), "");
  struct Case {
    const char* name;
    bool debug = false, auto_check = false;
    int failed = 0, backtrack_path = 0, cases_printed = 0;
  };
  const std::vector<Case> cases = {
      {"plain"},
      {"debug pair", true},
      {"nest's auto check", false, true},
      {"failed alternative", false, false, 4},
      {"backtrack case, path 2", false, false, 0, 2},
      {"backtrack case after the hundredth", false, false, 0, 3, 100},
  };
  for (const Case& c : cases) {
    SegmentJob job;
    job.debug = c.debug;
    job.PT = 1.0f;
    SegmentChoice s;
    SegmentDetail d;
    d.auto_check = c.auto_check;
    d.failed = c.failed;
    d.error = "failed";
    if (c.backtrack_path) d.density[static_cast<std::size_t>(3 * (c.backtrack_path - 1) + 2)].pnr.circ.backtrack = true;
    mc.choice.transit.backtrack_cases = c.cases_printed;
    const bool elsewhere = !segment_notes_order_with_report(mc.choice, job, d);
    const std::size_t lines = cr.run.report().size(), traced = mc.market.trace.size();
    bool ended = false;
    try {
      apply_segment(choice_steps(mc), job, s, d);
    } catch (const ModelRunEnded&) {
      ended = true;
    }
    const bool wrote = cr.run.report().size() != lines || mc.market.trace.size() != traced;
    EXPECT_EQ(elsewhere, !wrote && !ended) << c.name;
  }
}

}  // namespace
