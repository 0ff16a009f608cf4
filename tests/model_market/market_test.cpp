// Census flow sums, the person-trip factor adjustment to the targets and the
// special-market completeness check.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/zonepair/zone2zone_record.h"
#include "model/market/census_flows.h"
#include "model/market/special_market_check.h"
#include "model/model_common.h"
#include "model/model_error.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

namespace zp = common::zonepair;
using namespace tarvo::model;

namespace {

// Scenario 1 with zones "06001A" (district 3) and "06001B" (district 5);
// "Other" is district 6.
ZoneInputs two_zones() {
  ZoneInputs z;
  ScenarioZones& s = z.city[0];
  for (auto [key, d] : {std::pair{"06001A", 3}, std::pair{"06001B", 5}}) {
    ZoneRecord r;
    r.key = key;
    r.TAZDISTRICT = static_cast<std::int16_t>(d);
    s.zones.push_back(r);
  }
  // The names are in sorted order and TAZINDEX gives the record number, counted from 1, for each.
  s.TAZNAME = {zone_search_key(1, "06001A"), zone_search_key(1, "06001B")};
  s.TAZINDEX = {1, 2};
  // The highest district number doubles as "Other", the district that takes zones missing from the
  // list.
  z.DISTRICTMAX = 6;
  return z;
}

zp::ZONE2ZONERECORD pair_record(const std::string& p, const std::string& a, float transit, float all) {
  zp::ZONE2ZONERECORD r;
  zp::set_text(r.P_ZONE, p);
  zp::set_text(r.A_ZONE, a);
  for (int o = 1; o <= 4; ++o) {
    // Counted from 0, the transit flows stand at places 24 to 27 and the flows of all modes at 28
    // to 31.
    r.INFLOAT1[static_cast<std::size_t>(23 + o)] = transit * static_cast<float>(o);
    r.INFLOAT1[static_cast<std::size_t>(27 + o)] = all * static_cast<float>(o);
  }
  return r;
}

std::string write_table(const TempFolder& dir, const std::vector<zp::ZONE2ZONERECORD>& recs, std::size_t cut = 0) {
  const std::string name = dir / "z2z.bin";
  std::FILE* f = std::fopen(name.c_str(), "wb");
  for (const auto& r : recs) zp::write_binary(f, r);
  std::fclose(f);
  // Cutting comes after the file is closed, when its size is final. A cut shorter than one record
  // leaves the last record incomplete; 0 keeps the file whole.
  if (cut) std::filesystem::resize_file(name, std::filesystem::file_size(name) - cut);
  return name;
}

constexpr Own own(int o) { return static_cast<Own>(o); }
constexpr District dist(int d) { return static_cast<District>(d); }

}  // namespace

TEST(CensusFlows, SumsByDistrictPairDistrictAndRegionWithUnknownZonesInOther) {
  TempFolder dir;
  // Not in key order: the sums must not care.
  const std::string name = write_table(dir, {pair_record("06001B", "06001A", 2.0f, 10.0f),
                                             pair_record("06001A", "06001A", 1.0f, 4.0f),
                                             pair_record("99999Z", "06001B", 0.5f, 1.0f)});
  MarketTotals t;
  std::FILE* f = std::fopen(name.c_str(), "rb");
  // The result is the number of records read, including the one whose production zone is unknown.
  EXPECT_EQ(sum_census_flows(t, f, name, two_zones(), 1), 3);
  std::fclose(f);
  EXPECT_FLOAT_EQ(t.JTWFORSPECTRN(own(1), dist(5), dist(3)), 2.0f);
  // Class 4 of the first record: 10 x 4.
  EXPECT_FLOAT_EQ(t.JTWFORSPECTOT(own(4), dist(5), dist(3)), 40.0f);
  EXPECT_FLOAT_EQ(t.JTWFORSPECTRN(own(2), dist(6), dist(5)), 1.0f);  // unknown zone: "Other"
  EXPECT_FLOAT_EQ(t.JTWROWSPECTRN(own(1), dist(3)), 1.0f);
  // Flows into district 3 from both districts: 2.0 + 1.0.
  EXPECT_FLOAT_EQ(t.JTWCOLSPECTRN(own(1), dist(3)), 3.0f);
  // (10 + 4) x 3; the third record goes to district 5 and stays out.
  EXPECT_FLOAT_EQ(t.JTWCOLSPECTOT(own(3), dist(3)), 42.0f);
  // The region takes in the unknown zone's record: 2.0 + 1.0 + 0.5.
  EXPECT_FLOAT_EQ(t.JTWTOTSPECTRN(own(1)), 3.5f);
  // (10 + 4 + 1) x 4. Class 4 comes from its own field; adding up classes 1 to 3 would give 15 x 6
  // = 90.
  EXPECT_FLOAT_EQ(t.JTWTOTSPECTOT(own(4)), 60.0f);
}

TEST(CensusFlows, TableEndingInsideARecordIsAnErrorNamingFileAndRecord) {
  TempFolder dir;
  const std::string name =
      write_table(dir, {pair_record("06001A", "06001B", 1, 1), pair_record("06001B", "06001A", 1, 1)}, 10);
  MarketTotals t;
  std::FILE* f = std::fopen(name.c_str(), "rb");
  try {
    sum_census_flows(t, f, name, two_zones(), 1);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Zone-to-zone table " + name + " ends inside record 2");
  }
  std::fclose(f);
}

namespace {
// The setting for the adjustment tests: regional transit flows of 100, 200 and 300 for classes 1
// to 3 and a person-trip factor of 2 throughout. The transit factors keep their starting value of
// 1, which the expected numbers rely on.
struct Adjustment {
  MarketTotals t;
  // A target of 0 means none is set, so a test names just the cells it needs.
  Table<double, Scenario, Purpose, Own> targets{axis<Scenario>(4), axis<Purpose>(3), axis<Own>(4)};
  Adjustment() {
    for (int o = 1; o <= 3; ++o) t.JTWTOTSPECTRN(own(o)) = 100.0f * static_cast<float>(o);
    for (int p = 1; p <= 3; ++p)
      for (int o = 1; o <= 3; ++o) t.PERSONTRIPFACTOR(static_cast<Purpose>(p), own(o)) = 2.0f;
  }
  void target(int p, int o, double v) { targets(Scenario::Existing, static_cast<Purpose>(p), own(o)) = v; }
  float factor(int o) const { return t.PERSONTRIPFACTOR(Purpose::HBW, own(o)); }
  std::vector<std::string> run() { return adjust_person_trip_factors(t, 1, targets); }
};
}  // namespace

TEST(PersonTripAdjustment, NoTargetsListsTheBeforeTableAndChangesNothing) {
  Adjustment a;
  const auto lines = a.run();
  // Eight heading lines, nine rows for three purposes by three classes, and the line with the
  // total.
  ASSERT_EQ(lines.size(), 8u + 9u + 1u);
  EXPECT_EQ(lines[1], " Adjustment of Person Trip Factors for scenario:    1");
  // p, o, target, factor, CTPP estimate = flows x person factor x transit factor.
  EXPECT_EQ(lines[9], "    1     2          0.00          2.00        400.00");
  // The estimate over the three classes: (100 + 200 + 300) x 2 = 1200.
  EXPECT_EQ(lines.back(), "JTWTotTemp     1200.0000");
  EXPECT_FLOAT_EQ(a.factor(2), 2.0f);
}

TEST(PersonTripAdjustment, PerClassTargetWinsOverAllClassTarget) {
  Adjustment a;
  a.target(1, 2, 50.0);
  // The all-class target is present but must not be used once a single class has its own;
  // otherwise classes 1 and 3 would move away from 2.0.
  a.target(1, 4, 9999.0);
  a.target(2, 1, 70.0);  // HBO targets are listed, never applied
  const auto lines = a.run();
  // The factor is worked out afresh from the target, the flow and the transit factor. The old
  // factor of 2 does not enter, unlike the all-class case, which scales it.
  EXPECT_FLOAT_EQ(a.factor(2), 0.25f);  // 50 / (200 x 1)
  EXPECT_FLOAT_EQ(a.factor(1), 2.0f);
  EXPECT_FLOAT_EQ(a.factor(3), 2.0f);
  EXPECT_FLOAT_EQ(a.t.PERSONTRIPFACTOR(Purpose::HBO, own(1)), 2.0f);
  EXPECT_EQ(lines.back(), "Adjusted HBW Person Trip Factor for ownership    2=      0.250000");
}

// Flow times transit factor is the divisor for a class target. Class 1 has no flow and class 3 no
// transit factor, so both divisors are 0 and the old factor must stay.
TEST(PersonTripAdjustment, ClassWithoutFlowsOrWithoutTransitFactorKeepsItsFactor) {
  Adjustment a;
  a.t.JTWTOTSPECTRN(own(1)) = 0.0f;
  a.t.TRANSITTRIPFACTOR(Purpose::HBW, own(3)) = 0.0f;
  a.target(1, 1, 10.0);
  a.target(1, 3, 10.0);
  a.run();
  EXPECT_FLOAT_EQ(a.factor(1), 2.0f);
  EXPECT_FLOAT_EQ(a.factor(3), 2.0f);
}

TEST(PersonTripAdjustment, AllClassTargetScalesTheThreeFactorsByOneRatio) {
  Adjustment a;
  a.target(1, 4, 600.0);  // T = 2 x 600 = 1200, ratio 0.5
  const auto lines = a.run();
  for (int o = 1; o <= 3; ++o) EXPECT_FLOAT_EQ(a.factor(o), 1.0f);
  // The total is listed ahead of the three adjustment lines, one for each class, hence the fourth
  // line from the end.
  EXPECT_EQ(lines[lines.size() - 4], "JTWTotTemp     1200.0000");
  EXPECT_EQ(lines.back(), "Person Trip Adjustment 2    1    3      1.000000");
}

namespace {

// Two scenarios on the same two zones, a home-based work target of 30 for
// households without a car in `targeted`, and each scenario's table form (1
// text, 2 binary).
void two_scenario_prepass(MODELCOMMON& mc, Scenario targeted, int form1, int form2) {
  mc.control.NCITY = 2;
  // The target table has to get its size before a cell is set.
  mc.control.TARGETLINKEDTRIPS.resize(axis<Scenario>(4), axis<Purpose>(3), axis<Own>(4));
  mc.control.TARGETLINKEDTRIPS(targeted, Purpose::HBW, own(1)) = 30.0;
  // The starting person-trip factor, which init_trip_factors puts in place and which cells without
  // a target keep.
  mc.control.TRIPGENRATE.fill(1.5);
  mc.inputs.zones = two_zones();
  mc.inputs.zones.city[1] = mc.inputs.zones.city[0];
  mc.inputs.list(1).Z2ZOLDORNEW = form1;
  mc.inputs.list(2).Z2ZOLDORNEW = form2;
}

}  // namespace

TEST(PersonTripAdjustment, StartUpStepUsesTheFirstBinaryTableOnceAndSkipsTextTables) {
  TempFolder dir;
  MODELCOMMON mc;
  // The target belongs to scenario 2 because that is the table the step will use; a target under
  // scenario 1 would not be met from it.
  two_scenario_prepass(mc, Scenario::NoBuild, 1, 2);  // scenario 1 text: no sums
  mc.control.INPUTCTPPSKIMFILENAME(Scenario::NoBuild) = write_table(dir, {pair_record("06001A", "06001B", 3, 9)});
  ASSERT_TRUE(mc.files.RESULTSREPORT.open(dir / "report.txt"));
  // The starting factors must be in place before the census step. Run afterwards, this call would
  // put 1.5 over the adjusted 10.
  init_trip_factors(mc);
  census_flow_prepass(mc);
  EXPECT_EQ(mc.totals.prepass_done, 1);
  EXPECT_FLOAT_EQ(mc.totals.JTWTOTSPECTRN(own(1)), 3.0f);
  EXPECT_FLOAT_EQ(mc.totals.PERSONTRIPFACTOR(Purpose::HBW, own(1)), 10.0f);  // 30 / 3
  // No target for this purpose, so the starting factor remains.
  EXPECT_FLOAT_EQ(mc.totals.PERSONTRIPFACTOR(Purpose::NHB, own(3)), 1.5f);
  census_flow_prepass(mc);  // once per run
  // A second read that added to the sums would give 6.
  EXPECT_FLOAT_EQ(mc.totals.JTWTOTSPECTRN(own(1)), 3.0f);
}

TEST(SpecialMarketCheck, EqualSumsPassAndAreClearedForTheNextRead) {
  SpecialMarketInputs s;
  s.on = true;
  std::array<float, kSpecialMarketValues> v{};
  v[6] = 12.5f;
  // The first index is 0 for the sums of the files and 1 for the sums of the trips read. The
  // second is the file in the one case and the scenario in the other.
  s.SPECIALMARKETSSUM[0][1][6] = 12.5;  // second file: scenarios 2 and 3
  // Adds to the sums of scenario 3, [1][2], which are then held against the second file, [0][1].
  add_special_market_trips(s, 3, v);
  EXPECT_EQ(compare_special_market_sums(s, 3), 0);
  // The comparison clears the scenario's sums; left in place, they would be counted again in the
  // next read.
  EXPECT_EQ(s.SPECIALMARKETSSUM[1][2][6], 0.0);
  add_special_market_trips(s, 1, v);  // scenario 1 is held against the first file
  // The first file's sum is still 0, so value 12.5 differs. The result is the place of the
  // mismatch counted from 1: index 6 gives 7, and 0 is kept for equal sums.
  EXPECT_EQ(compare_special_market_sums(s, 1), 7);
}

TEST(SpecialMarketCheck, MismatchEndsTheProgramWithTwoBoxesAndSaysWhyInTheLogAndReport) {
  TempFolder dir;
  MODELCOMMON mc;
  ASSERT_TRUE(mc.files.RESULTSREPORT.open(dir / "report.prn"));
  mc.inputs.special_markets.on = true;
  mc.inputs.special_markets.SPECIALMARKETSSUM[0][0][6] = 12.5;
  mc.inputs.special_markets.SPECIALMARKETSSUM[1][0][6] = 10.25;
  // Scenario 1, purpose 2, iteration 3; the last two return in the message. The check does not
  // come back to its caller on a mismatch but throws.
  EXPECT_THROW(check_special_market_read(mc, 1, 2, 3), ModelRunEnded);
  const std::string mismatch = " spec mismatch:     7-     12.50     10.25";
  const std::string incomplete = "Error Incomplete read of special market file for purpose 2 and iteration  3";
  // Both lines are logged before the two boxes are shown, and the report gets the lines without
  // the boxes.
  EXPECT_EQ(mc.messages, (std::vector<std::string>{mismatch, incomplete, "Error box: " + mismatch,
                                                   "Error box: " + incomplete}));
  // Closing first makes sure the lines have reached the file before it is read.
  mc.files.RESULTSREPORT.close();
  EXPECT_EQ(tarvo_test::read_file(dir / "report.prn"), mismatch + "\n" + incomplete + "\n");
}

TEST(SpecialMarketCheck, OffMeansNoComparison) {
  MODELCOMMON mc;
  // These sums differ from the file's 0, so it is the switch, left off here, that keeps the check
  // silent.
  mc.inputs.special_markets.SPECIALMARKETSSUM[1][0][0] = 5.0;
  check_special_market_read(mc, 1, 1, 1);
  EXPECT_TRUE(mc.messages.empty());
}

// Without a binary table the first text table gives the census sums: its
// lines hold the same flows, so the work-trip targets are met as well.
TEST(PersonTripAdjustment, StartUpStepReadsTheFirstTextTableWhenNoTableIsBinary) {
  TempFolder dir;
  MODELCOMMON mc;
  two_scenario_prepass(mc, Scenario::Existing, 1, 1);
  const std::string name = dir / "z2z.asc";
  {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    for (const auto& r : {pair_record("06001A", "06001B", 1, 9), pair_record("06001B", "06001A", 2, 9)}) {
      // The file is opened in binary mode, so both end characters reach it unchanged and the
      // reader has to cope with the extra one.
      const std::string line = zp::format_text(r) + "\r\n";  // as a planner's copy may end its lines
      std::fwrite(line.data(), 1, line.size(), f);
    }
    std::fclose(f);
  }
  mc.control.INPUTCTPPSKIMFILENAME(Scenario::Existing) = name;
  // This file is never created. The step must stop at the first text table and not go on to
  // scenario 2.
  mc.control.INPUTCTPPSKIMFILENAME(Scenario::NoBuild) = dir / "none.asc";
  ASSERT_TRUE(mc.files.RESULTSREPORT.open(dir / "report.txt"));
  init_trip_factors(mc);
  census_flow_prepass(mc);
  EXPECT_EQ(mc.totals.prepass_scenario, 1);
  EXPECT_TRUE(mc.totals.prepass_text);
  // 1 + 2 from the two lines, the same total as in the binary test, so the factor again comes to
  // 30 / 3.
  EXPECT_FLOAT_EQ(mc.totals.JTWTOTSPECTRN(own(1)), 3.0f);
  EXPECT_FLOAT_EQ(mc.totals.JTWFORSPECTRN(own(1), dist(5), dist(3)), 2.0f);
  EXPECT_FLOAT_EQ(mc.totals.PERSONTRIPFACTOR(Purpose::HBW, own(1)), 10.0f);  // 30 / 3
  // A field that is no number names the file and the record.
  std::string bad = zp::format_text(pair_record("06001A", "06001B", 1, 9));
  // The replacement is as wide as the field, eight columns, so the fields after it keep their
  // places and just this one fails to read as a number.
  bad.replace(zp::text_column_of_float(24) - 1, 8, "   12x.5");
  { std::FILE* f = std::fopen(name.c_str(), "wb"); std::fwrite(bad.data(), 1, bad.size(), f); std::fclose(f); }
  MarketTotals t;
  try {
    // The text reader takes the name and opens the file itself, unlike sum_census_flows, which is
    // handed an open file.
    sum_census_flows_text(t, name, two_zones(), 1);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(name + " record 1"), std::string::npos) << e.what();
  }
}
