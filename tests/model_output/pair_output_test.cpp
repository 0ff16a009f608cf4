// The per-pair output steps on their own: the auto-distance check and its
// equivalence file, the user-benefit records of a pair, the mode-share
// records of the first pass, and the roll-up of the total classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "model/inputs/special_markets.h"
#include "model/output/rollup.h"
#include "model/summaries/class_rollup.h"
#include "model/pair/special_market_pair.h"
#include "tests/model_output/output_fixture.h"
#include "tests/support/test_files.h"

namespace model_output_test {
namespace {
using tarvo_test::write_file;

TEST(AutoDistance, LimitMessagesAndTheEquivalenceFile) {
  OutRun run;
  MODELCOMMON& mc = run.mc;
  mc.control.YEARNAME(2) = "2045";
  const std::string p = "060010000101", a = "060010000102";
  check_auto_distance(mc.control, mc.say(), 2, p, a, 1000.0f);  // the limit itself passes
  const std::string head = "Error in scenario 2045-No-Build  -- auto distance found that exceeds limit of 1,000 miles "
                           "between CTPP zone " + p + " and " + a;
  const std::string tail = ". Program terminating.  Review input auto skim file to correct long auto distances.";
  // No equivalence file named: a box says so, and the message has no MPO zones.
  EXPECT_EQ(run_end([&] { check_auto_distance(mc.control, mc.say(), 2, p, a, 1000.01f); }), head + tail);
  EXPECT_NE(std::find(mc.messages.begin(), mc.messages.end(),
                      "Error box: No MPO Equiv file specified for describing erroneous auto times and distances.  "),
            mc.messages.end());
  // Quoted keys match; both found: the MPO zones are named (first 5 characters).
  mc.control.MPOEQUIV = run.tmp / "equiv.csv";
  write_file(mc.control.MPOEQUIV, "\"" + p + "\",1234567\n" + a + ",77\n");
  EXPECT_EQ(run_end([&] { check_auto_distance(mc.control, mc.say(), 2, p, a, 2000.0f); }), head + " (MPO Zones 12345 and 77)" + tail);
  // Only one found: the plain message.
  write_file(mc.control.MPOEQUIV, "\"" + p + "\",1234567\n");
  EXPECT_EQ(run_end([&] { check_auto_distance(mc.control, mc.say(), 2, p, a, 2000.0f); }), head + tail);
  // An equivalence file that does not open only degrades the message.
  mc.messages.clear();
  mc.control.MPOEQUIV = run.tmp / "missing.csv";
  EXPECT_EQ(run_end([&] { check_auto_distance(mc.control, mc.say(), 2, p, a, 2000.0f); }), head + tail);
  EXPECT_NE(std::find(mc.messages.begin(), mc.messages.end(),
                      "Error box: Could not open MPO Equiv file for describing erroneous auto times and distances. "
                      "Filename= " + mc.control.MPOEQUIV),
            mc.messages.end());
  // A byte-order mark and CR CR LF line ends read as the clean file; a
  // damaged file degrades the message as one that does not open, and its
  // damage is named, with the line, in the log and the box.
  mc.control.MPOEQUIV = run.tmp / "equiv.csv";
  write_file(mc.control.MPOEQUIV, "\xEF\xBB\xBF" + p + ",1234567\r\r\n" + a + ",77\r\r\n");
  EXPECT_EQ(run_end([&] { check_auto_distance(mc.control, mc.say(), 2, p, a, 2000.0f); }), head + " (MPO Zones 12345 and 77)" + tail);
  mc.messages.clear();
  write_file(mc.control.MPOEQUIV, p + ",1234567\n" + a + ",77");
  EXPECT_EQ(run_end([&] { check_auto_distance(mc.control, mc.say(), 2, p, a, 2000.0f); }), head + tail);
  const std::string damage = "Input file cut short (line 2 has no line end): " + mc.control.MPOEQUIV;
  EXPECT_NE(std::find(mc.messages.begin(), mc.messages.end(), damage), mc.messages.end());
  EXPECT_NE(std::find(mc.messages.begin(), mc.messages.end(), "Error box: " + damage), mc.messages.end());
}

TEST(UserBenefitRecords, OneRecordPerClassWithPersonTrips) {
  OutRun run;
  MODELCOMMON& mc = run.mc;
  mc.control.QUORIXFORM = 1;
  mc.benefits.writing = true;
  mc.outputs.writing = false;
  run.pair("060010000101", "060010000102");
  mc.market.p_record = 7;
  mc.market.a_record = 9;
  mc.loads.cell.F1 = 0.5f;
  mc.loads.cell.F2 = 2.0f;
  // Class 1: person trips, no transit. Class 2: walk and drive transit.
  // Class 3: no person trips, no record.
  run.persons(1, 50.0f);
  run.persons(2, 40.0f);
  run.trips(1, 2, 1, 4.0f);
  run.trips(2, 2, 3, 2.0f);
  run.trips(3, 2, 2, 2.0f);
  mc.outputs.EXPNONTRANSIT = {0.25f, 0.75f, 0.0f};
  finish_pair(pair_outputs(mc), 1, 1);
  ASSERT_EQ(mc.benefits.records.size(), 2u);
  const auto& r1 = mc.benefits.records[0].record;
  EXPECT_EQ(r1.PZONE, 7);
  EXPECT_EQ(r1.AZONE, 9);
  EXPECT_EQ(r1.SEGNO, 1);
  EXPECT_EQ(r1.VALUES, (std::array<float, 15>{50, 50, 0.25f, 0, 0, 0, 0, 0.5f, 2.0f, 0, 0, 0, 0, 0, 0}));
  const auto& r2 = mc.benefits.records[1].record;
  EXPECT_EQ(r2.SEGNO, 2);
  EXPECT_EQ(r2.VALUES, (std::array<float, 15>{40, 40, 0.75f, 1, 0.2f, 0, 0, 0.5f, 2.0f, 4, 2, 2, 0, 0, 0}));
  // The project rows of the build scenario.
  mc.benefits.records.clear();
  mc.stations.PROJECTFLAG(1, 1, 1, 2) = 1;
  finish_pair(pair_outputs(mc), 3, 1);
  ASSERT_EQ(mc.benefits.records.size(), 2u);
  EXPECT_EQ(mc.benefits.records[1].record.VALUES[12], 4.0f);
  EXPECT_EQ(mc.benefits.records[1].record.VALUES[13], 0.0f);
}

TEST(ModeShares, FirstPassWritesSpecialPairsAndAStepBeforeTheLastHandsThemOn) {
  OutRun run;
  MODELCOMMON& mc = run.mc;
  mc.inputs.special_markets.stem = run.tmp / "SPEC";
  mc.calib.ITER = 1;
  mc.calib.LASTFLAG = 0;
  mc.control.NCALDISTCONST = 2;
  write_file(mode_share_name(mc.inputs.special_markets.stem, 1), "old");
  begin_pair_outputs(step_outputs(mc), 1, 1, true);
  run.pair("06001$000101", "060010000102");  // special
  run.trips(1, 1, 1, 3.0f);
  run.trips(2, 3, 3, 1.0f);
  run.persons(1, 30.0f);
  run.persons(3, 10.0f);
  finish_pair(pair_outputs(mc), 1, 1);
  run.pair("060010000101", "060010000102");  // ordinary: no record
  run.persons(1, 5.0f);
  finish_pair(pair_outputs(mc), 1, 1);
  run.pair("060010000102", "06001$000101");  // special, not modelled
  finish_unmodelled_pair(pair_outputs(mc), 1, 1);
  end_pair_outputs(step_outputs(mc), 1, 1);
  // The step's file and, the step being before the last, the purpose's
  // file, staged for the next step: the earlier file stands meanwhile.
  EXPECT_EQ(tarvo_test::read_file(mode_share_name(mc.inputs.special_markets.stem, 1)), "old");
  for (const std::string& name :
       {step_mode_share_name(mc.inputs.special_markets.stem, 1, 1), mode_share_name(mc.inputs.special_markets.stem, 1)}) {
    std::FILE* f = std::fopen(staged_or_input(mc, name).c_str(), "rb");
    ASSERT_NE(f, nullptr) << name;
    MODESHARERECORD r;
    bool partial = false;
    ASSERT_TRUE(read_record(f, r, &partial));
    EXPECT_EQ(std::string(r.P_ZONE.data(), 12), "06001$000101");
    EXPECT_EQ(r.SPECIALMARKETSZONEMS, (std::array<float, 6>{3, 0, 1, 30, 0, 10}));
    ASSERT_TRUE(read_record(f, r, &partial));
    EXPECT_EQ(std::string(r.A_ZONE.data(), 12), "06001$000101");
    EXPECT_EQ(r.SPECIALMARKETSZONEMS, (std::array<float, 6>{}));
    EXPECT_FALSE(read_record(f, r, &partial));
    EXPECT_FALSE(partial);
    std::fclose(f);
  }
  EXPECT_EQ(step_mode_share_name(mc.inputs.special_markets.stem, 1, 1), run.tmp / "SPECMSHBW01.bin");
}

TEST(RollUp, TotalsAreSumsOfTheirDetailedCells) {
  // Purpose, path, access (from 0), ownership, then two tail values.
  Table<float, Purpose, Path, Access, Own, int> t(axis<Purpose>(4), axis<Path>(5), axis<Access>(0, 4), axis<Own>(4),
                                                  axis<int>(2));
  float v = 1.0f;
  for (int p = 1; p <= 3; ++p)
    for (int h = 1; h <= 3; ++h)
      for (int a = 0; a <= 3; ++a)
        for (int o = 1; o <= 3; ++o) {
          t(Purpose(p), Path(h), Access(a), Own(o), 1) = v;
          t(Purpose(p), Path(h), Access(a), Own(o), 2) = 2 * v;
          v += 1.0f;
        }
  // A stale total is rebuilt, not added to.
  t(Purpose::All, Path::AllTransit, Access::All, Own::All, 1) = 1e6f;
  ClassBlock b{{1, 1, 0, 1}, {4, 5, 5, 4}, 2};
  roll_up_block(t.data(), b);
  double all = 0, fg = 0, walk = 0, access0 = 0;
  for (int p = 1; p <= 3; ++p)
    for (int h = 1; h <= 3; ++h)
      for (int a = 0; a <= 3; ++a)
        for (int o = 1; o <= 3; ++o) {
          const float x = t(Purpose(p), Path(h), Access(a), Own(o), 1);
          all += x;
          if (h <= 2 && p == 2 && o == 3) fg += x;
          if (a == 1) walk += x;
          if (a == 0) access0 += x;
        }
  EXPECT_FLOAT_EQ(t(Purpose::All, Path::AllTransit, Access::All, Own::All, 1), static_cast<float>(all));
  EXPECT_FLOAT_EQ(t(Purpose::All, Path::AllTransit, Access::All, Own::All, 2), static_cast<float>(2 * all));
  // Path 5 is paths 1 and 2 only.
  double fg_all_access = 0;
  for (int h = 1; h <= 2; ++h)
    for (int a = 0; a <= 3; ++a) fg_all_access += t(Purpose::HBO, Path(h), Access(a), Own::TwoPlus, 1);
  EXPECT_FLOAT_EQ(t(Purpose::HBO, Path::AllFG, Access::All, Own::TwoPlus, 1), static_cast<float>(fg_all_access));
  EXPECT_FLOAT_EQ(static_cast<float>(fg), static_cast<float>(fg_all_access));
  // Access 0 counts in access 4, never in 1..3.
  EXPECT_FLOAT_EQ(t(Purpose::All, Path::AllTransit, Access::Walk, Own::All, 1), static_cast<float>(walk));
  EXPECT_FLOAT_EQ(t(Purpose::All, Path::AllTransit, Access(0), Own::All, 1), static_cast<float>(access0));
  // A detailed cell is left as it was.
  EXPECT_FLOAT_EQ(t(Purpose::HBW, Path::FGO, Access(0), Own::Zero, 1), 1.0f);
}

TEST(RollUp, ScenarioTablesOfTheRun) {
  OutRun run;
  MODELCOMMON& mc = run.mc;
  const auto D = axis<District>(2);
  mc.loads.MODELTRIPDATA.resize(axis<Scenario>(3), axis<Purpose>(4), axis<Path>(5), axis<Access>(4), axis<Own>(4), D, D);
  size_output_tables(mc.outputs, 2);
  float n = 0.0f;
  for (int p = 1; p <= 3; ++p)
    for (int h = 1; h <= 3; ++h)
      for (int a = 1; a <= 3; ++a)
        for (int o = 1; o <= 3; ++o) {
          n += 1.0f;
          mc.loads.MODELTRIPDATA(Scenario::Build, Purpose(p), Path(h), Access(a), Own(o), District{2}, District{1}) = n;
          mc.loads.MODELTRIPDATA(Scenario::NoBuild, Purpose(p), Path(h), Access(a), Own(o), District{2}, District{1}) = 1;
          mc.outputs.MODELTRIPDATAP(Purpose(p), Path(h), Access(a), Own(o), District{1}, District{2}) = 2;
        }
  roll_up_totals(mc, Scenario::NoBuild);
  EXPECT_FLOAT_EQ(mc.loads.MODELTRIPDATA(Scenario::NoBuild, Purpose::All, Path::AllTransit, Access::All, Own::All,
                                         District{2}, District{1}), 81.0f);
  EXPECT_FLOAT_EQ(mc.loads.MODELTRIPDATA(Scenario::Build, Purpose::All, Path::AllTransit, Access::All, Own::All,
                                         District{2}, District{1}), 0.0f);
  EXPECT_FLOAT_EQ(mc.outputs.MODELTRIPDATAP(Purpose::All, Path::AllTransit, Access::All, Own::All, District{1}, District{2}),
                  0.0f);  // project tables only in the build scenario
  roll_up_totals(mc, Scenario::Build);
  EXPECT_FLOAT_EQ(mc.loads.MODELTRIPDATA(Scenario::Build, Purpose::All, Path::AllTransit, Access::All, Own::All,
                                         District{2}, District{1}), 81.0f * 82.0f / 2.0f);
  EXPECT_FLOAT_EQ(mc.outputs.MODELTRIPDATAP(Purpose::All, Path::AllFG, Access::All, Own::All, District{1}, District{2}),
                  2.0f * 54.0f);
}

}  // namespace
}  // namespace model_output_test
