// The output records through the zone-pair pass itself: every record of the
// table gets its factor record, so the later scenarios read their factors in
// step, while only modelled pairs get trip records.
#include <gtest/gtest.h>

#include <filesystem>

#include "model/output/trip_records.h"
#include "tests/model_pair/pair_fixture.h"

namespace model_pair_test {
namespace {

TEST(OutputPass, FactorRecordsForEveryTableRecordTripRecordsForModelledPairs) {
  PairRun run({{"060010000101", 1, 40.0f, -75.0f}, {"060010000102", 2, 40.1f, -75.0f},
               {"060010000103", 3, 40.2f, -75.0f, 'Y'}});
  MODELCOMMON& mc = run.mc;
  mc.control.APPLICATIONTYPE = 0;
  mc.control.OUTPUTDATA = run.dir / "out";
  mc.calib.ITER = 2;
  mc.calib.LASTFLAG = 1;
  std::vector<zp::ZONE2ZONERECORD> recs = {pair_record("060010000101", "060010000102"),
                                           pair_record("060010000101", "069990000001"),   // unknown zone
                                           pair_record("060010000103", "060010000102"),   // excluded zone
                                           pair_record("060010000102", "060010000101")};
  for (auto& r : recs) {
    set_flows(r, 1, 0.0f, 10.0f);
    r.INFLOAT1[32] = 4.0f;  // auto distance
  }
  run.write_binary(recs);
  ASSERT_EQ(run.read(), "");
  ASSERT_TRUE(mc.files.staged.commit_all().empty());
  EXPECT_EQ(std::filesystem::file_size(run.dir / "outHBWEXSTfactors.bin"), 4u * 567u);
  TripFile skr;
  ASSERT_TRUE(skr.open_read(run.dir / "outHBWEXST.skr"));
  TRIPRECORD r;
  std::vector<std::string> heads;
  while (skr.read(r) == TripFile::Status::Ok) heads.emplace_back(r.head_text());
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_EQ(heads[0], "BAS 060010000101060010000102  1  2    4.00");
  EXPECT_EQ(heads[1].substr(4, 24), "060010000102060010000101");
  const std::string f = [&] {
    std::ifstream in(run.dir / "outHBWEXSTfactors.bin", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  EXPECT_EQ(f.substr(567, 27), "BAS060010000101069990000001");
  EXPECT_EQ(f.substr(2 * 567, 27), "BAS060010000103060010000102");
}

}  // namespace
}  // namespace model_pair_test
