// Special-market pairs: the special-market record merged into the table
// record, default transit shares from the census flows, and the files read
// in step with the table (order, end, cut short).
#include <gtest/gtest.h>

#include "model/inputs/special_markets.h"
#include "model/market/census_flows.h"
#include "model/pair/special_market_pair.h"
#include "tests/model_pair/pair_fixture.h"

namespace model_pair_test {
namespace {

const std::vector<Zone> kZones = {
    {"060010000101", 1, 37.80f, -122.27f},
    {"06001$000201", 3, 37.85f, -122.27f},
    {"06001$000101", 1, 37.80f, -122.27f},
};

zp::SPECMKTRECORD spec(const std::string& p, const std::string& a, int flag) {
  zp::SPECMKTRECORD r;
  zp::set_text(r.P_ZONE, p);
  zp::set_text(r.A_ZONE, a);
  r.SPECIALFLAG = flag;
  return r;
}

struct SpecialRun : PairRun {
  SpecialRun() : PairRun(kZones) {
    SpecialMarketInputs& s = mc.inputs.special_markets;
    s.on = true;
    s.stem = dir / "SPEC";
    s.SPECIALMKTSFILENAME[0] = dir / "SPEC.bin";
    std::fclose(std::fopen(mode_share_name(s.stem, 1).c_str(), "wb"));
    std::fclose(std::fopen(mode_share_name(s.stem, 2).c_str(), "wb"));
  }
  // Writes the special-market file and takes its start-up sums as the set-up does.
  void write_spec(const std::vector<zp::SPECMKTRECORD>& recs, std::size_t cut = 0) {
    std::FILE* f = std::fopen(mc.inputs.special_markets.SPECIALMKTSFILENAME[0].c_str(), "wb");
    auto& sums = mc.inputs.special_markets.SPECIALMARKETSSUM[0][0];
    for (const auto& r : recs) {
      zp::write_record(f, r);
      for (std::size_t i = 0; i < 18; ++i) sums[i] = static_cast<float>(static_cast<float>(sums[i]) + r.VALUES[i]);
    }
    std::fclose(f);
    if (cut)
      std::filesystem::resize_file(mc.inputs.special_markets.SPECIALMKTSFILENAME[0],
                                   recs.size() * zp::kSpecMktRecordLength - cut);
  }
};

TEST(SpecialMarkets, IncrementalTransitTripsGetTotalsFromTheDefaultShare) {
  SpecialRun run;
  run.mc.control.SPECIALMKTSTYPE = "incremental";
  run.mc.control.DEBUGTAZI = "06001$000101";
  run.mc.control.DEBUGTAZJ = "06001$000201";
  // Attraction district 3: 5 transit of 100 census trips for 0 cars.
  run.mc.totals.JTWCOLSPECTRN(Own::Zero, District(3)) = 5;
  run.mc.totals.JTWCOLSPECTOT(Own::Zero, District(3)) = 100;
  run.mc.totals.JTWTOTSPECTRN(Own::One) = 1;
  run.mc.totals.JTWTOTSPECTOT(Own::One) = 10;
  auto ordinary = pair_record("060010000101", "060010000101");
  set_flows(ordinary, 1, 1, 4);
  auto marked = pair_record("06001$000101", "06001$000201");  // incremental: both ends marked
  set_flows(marked, 1, 50, 500);  // census flows the special market replaces
  marked.INFLOAT1[16] = 7;        // non-motorised flow: cleared
  run.write_binary({ordinary, marked});
  auto s = spec("06001$000101", "06001$000201", 1);
  s.VALUES[0] = 5;  // HBW, 0 cars, transit
  s.VALUES[2] = 2;  // HBW, 1 car, transit
  run.write_spec({s});
  ASSERT_EQ(run.read(), "");

  const auto& m = run.mc.market;
  EXPECT_FLOAT_EQ(m.DEFAULTSHARE[0], 0.05f);
  EXPECT_FLOAT_EQ(m.DEFAULTSHARE[1], 0.1f);   // region
  EXPECT_FLOAT_EQ(m.DEFAULTSHARE[2], 0.01f);  // no flows anywhere: the floor
  EXPECT_FLOAT_EQ(m.record.INFLOAT1[16], 0);
  EXPECT_FLOAT_EQ(m.record.INFLOAT1[24], 5);
  EXPECT_FLOAT_EQ(m.record.INFLOAT1[28], 100);
  EXPECT_FLOAT_EQ(m.record.INFLOAT1[20], 95);  // auto flow
  EXPECT_FLOAT_EQ(m.record.INFLOAT1[29], 20);
  EXPECT_FLOAT_EQ(m.record.INFLOAT1[31], 120);
  // The census summaries see the special-market trips.
  EXPECT_FLOAT_EQ(run.PA(1, 1, 3, 2), 100);
  EXPECT_FLOAT_EQ(run.PA(1, 1, 3, 1), 5);
  EXPECT_FLOAT_EQ(run.P(4, 1, 2), 124);
  // Special-market pair: person trips are the trips themselves.
  const auto& t = m.trace;
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t[0], "Debug: Computation of Special Market Trips for 06001$000101 06001$000201 iteration  1 District "
                  "Constant Calibration Count (ncaldistconst):   1 out of   1 total calibration steps");
  EXPECT_NE(std::find(t.begin(), t.end(), "       1       0.00000    5.00000    0.05000  100.00000"), t.end());
  EXPECT_NE(std::find(t.begin(), t.end(), "    infloat1 29-32          100.0000   20.0000    0.0000  120.0000"),
            t.end());
  EXPECT_NE(std::find(t.begin(), t.end(), "    person trips own,period:    1  1      100.0000"), t.end());
}

TEST(SpecialMarkets, FlagOtherThanOneClearsTheFlows) {
  SpecialRun run;
  run.mc.control.SPECIALMKTSTYPE = "SPECIAL";
  auto marked = pair_record("060010000101", "06001$000201");
  set_flows(marked, 1, 50, 500);
  run.write_binary({marked});
  run.write_spec({spec("060010000101", "06001$000201", 0)});
  ASSERT_EQ(run.read(), "");
  EXPECT_FLOAT_EQ(run.mc.market.record.INFLOAT1[31], 0);
  EXPECT_FLOAT_EQ(run.P(4, 1, 2), 0);
}

TEST(SpecialMarkets, FilesOutOfStepEndTheRun) {
  const auto marked = pair_record("060010000101", "06001$000201");
  {  // Same pairs in another order.
    SpecialRun run;
    run.mc.control.SPECIALMKTSTYPE = "SPECIAL";
    run.write_binary({marked});
    run.write_spec({spec("06001$000201", "060010000101", 1)});
    EXPECT_EQ(run.read(), " read p and a zones: 06001$000201-060010000101");
  }
  {  // One record fewer than the table.
    SpecialRun run;
    run.write_binary({marked, marked});
    run.write_spec({spec("060010000101", "06001$000201", 1)});
    EXPECT_EQ(run.read(), " premature end of special market .bin file: " + run.mc.inputs.special_markets.SPECIALMKTSFILENAME[0]);
  }
  {  // Cut short.
    SpecialRun run;
    run.write_binary({marked, marked});
    run.write_spec({spec("060010000101", "06001$000201", 1), spec("060010000101", "06001$000201", 1)}, 10);
    EXPECT_EQ(run.read(), " special market .bin file cut short: " +
                              run.mc.inputs.special_markets.SPECIALMKTSFILENAME[0] + " record 2");
  }
  {  // Later passes read the previous shares: an empty mode-share file ends the run.
    SpecialRun run;
    run.mc.calib.ITER = 2;
    run.write_binary({marked});
    run.write_spec({spec("060010000101", "06001$000201", 1)});
    EXPECT_EQ(run.read(), " premature end of special market  ms .bin file: " +
                              mode_share_name(run.mc.inputs.special_markets.stem, 1));
  }
}

TEST(SpecialMarkets, DefaultShareTakesTheFirstSourceWithFlows) {
  MarketTotals t;
  // Previous shares win when at least the minimum.
  EXPECT_FLOAT_EQ(default_share(t, 1, 2, 3, 3, 10, 0.01), 0.3f);
  // District pair needs more than 100 transit trips.
  t.JTWFORSPECTRN(Own::Zero, District(2), District(3)) = 100;
  t.JTWFORSPECTOT(Own::Zero, District(2), District(3)) = 400;
  t.JTWROWSPECTRN(Own::Zero, District(2)) = 1;
  t.JTWROWSPECTOT(Own::Zero, District(2)) = 50;
  EXPECT_FLOAT_EQ(default_share(t, 1, 2, 3, 0, 0, 0.01), 0.02f);  // production district
  t.JTWFORSPECTRN(Own::Zero, District(2), District(3)) = 100.5f;
  EXPECT_FLOAT_EQ(default_share(t, 1, 2, 3, 0, 0, 0.01), 100.5f / 400.0f);
  // 0.009 becomes the floor; a region without flows too.
  t.JTWFORSPECTRN(Own::Zero, District(2), District(3)) = 0;
  t.JTWROWSPECTRN(Own::Zero, District(2)) = 0.45f;
  EXPECT_FLOAT_EQ(default_share(t, 1, 2, 3, 0, 0, 0.01), 0.01f);
  EXPECT_FLOAT_EQ(default_share(t, 2, 2, 3, 0, 0, 0.01), 0.01f);
}

TEST(SpecialMarkets, ModeShareRecordRoundTrips) {
  TempFolder dir;
  MODESHARERECORD r;
  zp::set_text(r.P_ZONE, "060010000101");
  zp::set_text(r.A_ZONE, "06001$000201");
  r.SPECIALMARKETSZONEMS = {1, 2, 3, 4, 5, 6};
  std::FILE* f = std::fopen((dir / "ms.bin").c_str(), "wb");
  ASSERT_TRUE(write_record(f, r));
  std::fclose(f);
  EXPECT_EQ(std::filesystem::file_size(dir / "ms.bin"), kModeShareRecordLength);
  f = std::fopen((dir / "ms.bin").c_str(), "rb");
  MODESHARERECORD back;
  bool partial = false;
  ASSERT_TRUE(read_record(f, back, &partial));
  EXPECT_FALSE(read_record(f, back, &partial));
  EXPECT_FALSE(partial);
  std::fclose(f);
  EXPECT_EQ(back.P_ZONE, r.P_ZONE);
  EXPECT_EQ(back.A_ZONE, r.A_ZONE);
  EXPECT_EQ(back.SPECIALMARKETSZONEMS, r.SPECIALMARKETSZONEMS);
}

}  // namespace
}  // namespace model_pair_test
