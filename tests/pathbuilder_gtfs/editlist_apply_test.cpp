// The edit list applied while the stop times load.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "scenario.h"

namespace gtfs_test {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatNear;
using ::testing::Pointwise;

// T1 on R1 and T2 on R2 both run S1 (600) .. S5 (640), ten minutes apart.
struct EditScenario : Scenario {
  explicit EditScenario(const std::string& edits)
      : Scenario({"T1,R1", "T2,R2"}, {"S1,0", "S2,1", "S3,2", "S4,3", "S5,4", "N1,5", "N2,6"}) {
    std::vector<std::string> rows;
    for (const char* trip : {"T1", "T2"})
      for (int i = 1; i <= 5; ++i)
        rows.push_back(std::string(trip) + ",10:" + std::to_string(i - 1) + "0:00,10:" +
                       std::to_string(i - 1) + "0:00,S" + std::to_string(i) + "," + std::to_string(i));
    file("stop_times.txt", stop_times(rows));
    file("editlist.txt", "COMMAND,A,B,C\n" + edits);
  }
  std::vector<std::string> stops_of(const std::string& trip) {
    std::vector<std::string> out;
    for (const auto& x : times(trip)) out.push_back(x.stop);
    return out;
  }
};

TEST(EditApply, RemovalKinds) {
  struct Case {
    const char* edits;
    std::vector<std::string> t1, t2;
  };
  const std::vector<std::string> all = {"S1", "S2", "S3", "S4", "S5"};
  const Case cases[] = {
      // An earlier kind is not undone by a later one.
      {"EXCLUDEROUTE,R1\nINCLUDESTOP,S3\n", {}, all},
      // Within a kind the last matching record wins.
      {"EXCLUDESTOP,S3\nINCLUDESTOP,S3\n", all, all},
      {"EXCLUDESTOP,S3\n", {"S1", "S2", "S4", "S5"}, {"S1", "S2", "S4", "S5"}},
      {"EXCLUDETRIP,*\nINCLUDETRIP,T2\n", {}, all},
      // A skipped stop stays, without pickup or drop-off.
      {"SKIPSTOPSONTRIP,S2,T1\n", all, all},
  };
  for (const Case& c : cases) {
    EditScenario sc(c.edits);
    sc.load();
    EXPECT_EQ(sc.stops_of("T1       A"), c.t1) << c.edits;
    EXPECT_EQ(sc.stops_of("T2       A"), c.t2) << c.edits;
  }
  EditScenario skip("SKIPSTOPSONTRIP,S2,T1\n");
  skip.load();
  EXPECT_EQ(skip.h.t.stoptm[1].pu_b, 1);
  EXPECT_EQ(skip.h.t.stoptm[1].do_b, 1);
  EXPECT_EQ(skip.h.t.stoptm[6].pu_b, 0);
}

TEST(EditApply, RemovedStopAtATripEnd) {
  // Removed before any kept stop time: dropped without a word.
  EditScenario first("EXCLUDESTOP,S1\n");
  first.load();
  EXPECT_EQ(first.stops_of("T1       A"), (std::vector<std::string>{"S2", "S3", "S4", "S5"}));
  EXPECT_EQ(first.h.t.TRIP[0].first_min, 610.0f);
  // Removed at the very minute the trip starts: the run ends.
  Scenario sc({"T1,R1"}, {"S1,0", "S2,1", "S3,2"});
  sc.file("stop_times.txt", stop_times({"T1,10:00:00,10:00:00,S1,1", "T1,10:00:00,10:00:00,S2,2",
                                        "T1,10:10:00,10:10:00,S3,3"}));
  sc.file("editlist.txt", "command\nEXCLUDESTOP,S2\n");
  EXPECT_EQ(sc.load_error(), "***Error: Stop deleted at beginning or ending of trip");
  EXPECT_TRUE(sc.h.said("          Trip:T1       A"));
}

TEST(EditApply, WildcardsApplyToTheirOwnFeedOnly) {
  EditScenario sc("EXCLUDESTOP,S3\n");
  auto b = sc.h.add_feed("b", 'B');
  sc.h.s.DAYTYPE.push_back("S");
  sc.h.s.DAYTYPESUFFIX.push_back('B');
  for (const char* f : {"routes.txt", "stops.txt"}) {
    std::ifstream in(sc.root + f);
    std::stringstream ss;
    ss << in.rdbuf();
    sc.h.write(b, f, ss.str());
  }
  sc.h.write(b, "trips.txt", "route_id,service_id,trip_id\nR1,S,T1\n");
  sc.h.write(b, "stop_times.txt", stop_times({"T1,10:00:00,10:00:00,S1,1", "T1,10:10:00,10:10:00,S3,2",
                                              "T1,10:20:00,10:20:00,S5,3"}));
  sc.load();
  EXPECT_EQ(sc.stops_of("T1       A"), (std::vector<std::string>{"S1", "S2", "S4", "S5"}));
  EXPECT_EQ(sc.stops_of("T1       B"), (std::vector<std::string>{"S1", "S3", "S5"}));
}

TEST(EditApply, ReplaceMiddle) {
  // S2 (610) .. S4 (630) replaced by N1 and N2 with 4 + 6 = 10 minutes: the
  // stations start at 610, and S5 moves from 640 to 630.
  EditScenario sc("RE-ROUTEBETWNSTOPSONTRIP,S2,S4,T1,S2,4,N1,6,S4,0\n");
  sc.load();
  EXPECT_EQ(sc.h.t.EDITLIST[0].rerouting_type, 2);
  auto t1 = sc.times("T1       A");
  std::vector<std::string> stops;
  std::vector<float> arr;
  for (const auto& x : t1) {
    stops.push_back(x.stop);
    arr.push_back(x.arr);
  }
  // The synthesized records stand where the stop time that triggered them stood.
  EXPECT_EQ(stops, (std::vector<std::string>{"S1", "S2", "N1", "S4", "S5"}));
  EXPECT_THAT(arr, Pointwise(FloatNear(1e-4), std::vector<float>{600, 610, 614, 620, 630}));
  EXPECT_EQ(sc.h.t.TRIP[0].last_min, 630.0f);
  EXPECT_EQ(sc.h.t.stoptm[1].recno, 0);
  EXPECT_EQ(sc.stops_of("T2       A").size(), 5u);  // the other trip is untouched
  EXPECT_TRUE(sc.h.reported(" skipping stoptm: T1       A"));
}

TEST(EditApply, ReplaceStartAndEndAndCuts) {
  {
    // Replace Start: everything up to S3 goes; the stations end at S3's time.
    EditScenario sc("RE-ROUTEBETWNSTOPSONROUTE,S1,S3,R1,N1,5,S3,0\n");
    sc.load();
    EXPECT_EQ(sc.h.t.EDITLIST[0].rerouting_type, 1);
    auto t1 = sc.times("T1       A");
    ASSERT_EQ(t1.size(), 4u);
    EXPECT_EQ(t1[0].stop, "N1");
    EXPECT_NEAR(t1[0].arr, 615.0f, 1e-4);
    EXPECT_EQ(t1[1].stop, "S3");
    EXPECT_NEAR(t1[3].arr, 640.0f, 1e-4);
  }
  {
    // Replace End: from S4 on the stations take over.
    EditScenario sc("RE-ROUTEBETWNSTOPSONTRIP,S4,S5,T2,S4,3,N2,0\n");
    sc.load();
    EXPECT_EQ(sc.h.t.EDITLIST[0].rerouting_type, 3);
    EXPECT_EQ(sc.stops_of("T2       A"), (std::vector<std::string>{"S1", "S2", "S3", "S4", "N2"}));
  }
  {
    // Begin and end cuts.
    EditScenario sc("BEGINATSTOPONTRIP,S2,T1\nENDATSTOPONROUTE,S4,R2\n");
    sc.load();
    EXPECT_EQ(sc.stops_of("T1       A"), (std::vector<std::string>{"S2", "S3", "S4", "S5"}));
    EXPECT_EQ(sc.stops_of("T2       A"), (std::vector<std::string>{"S1", "S2", "S3", "S4"}));
    EXPECT_EQ(sc.h.t.TRIP[0].first_min, 610.0f);
  }
}

}  // namespace
}  // namespace gtfs_test
