// Path listings of traced zone pairs and the report block of the test pair.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pathbuilder/search/path_listings.h"
#include "trace_harness.h"

namespace trace_test {
namespace {

// Paths from zone 1 to zone 2 are listed; skims go to an unopened CSV unit.
void ask_for_listings(Tree& t) {
  t.r.settings.OUTPUTPATH = 1;
  t.r.settings.SKIMFORMAT = 1;
  t.r.centroids.CENTROID[0].printorigin = 1;
  t.r.centroids.CENTROID[1].printdest = 1;
  allocate_path_listings(t.r, t.c);
}

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

TEST(TraceListings, ListingOfATracedPairGoesToThePathFile) {
  BasicTree t;
  ask_for_listings(t);
  trace_search(t.r, t.c);
  write_origin_skims(t.r, t.c);
  ASSERT_EQ(t.path.size(), 8u);
  EXPECT_EQ(t.path[0],
            "Walk Path for record Zone - 06001000000 at  7:50:00 - Org   40.009998, -75.000000 - Dest   40.020000, "
            "-75.000000");
  EXPECT_EQ(t.path[1],
            "  Time sample   1, departure time:  7:50:00, arrival time:  8:13:00, TARGET arrival time: No Target Time");
  EXPECT_EQ(t.path[2], "Final link count       6 out of       1000");
  EXPECT_EQ(t.path[3], "  1,Walk to   " + std::string(10, ' ') + "," + std::string(20, ' ') + "," +
                           "S1 Main, \"North\"                        , 7:50:00- 7:55:00" + std::string(19, ' ') +
                           " (   5.00 wghtd min, link=       2, bnode=         4, Fare=  0.00, rte_type=-1)");
  EXPECT_EQ(t.path[4].substr(0, 46), "  2,T1       A          ,R1       A~Route 1  ,");
  EXPECT_TRUE(contains(t.path[4], " 8:00:00- 8:10:00 Wait=  5.00/  0.00 (  25.00 wghtd min, link        3"));
  EXPECT_TRUE(contains(t.path[4], ", rte_type= 3, frequency: N/A)"));
  EXPECT_EQ(t.path[6], ". . . . . . . . . . . . . . . . . . . . . . . . . . . . .");
  EXPECT_EQ(t.path[7], std::string(58, '-'));
}

TEST(TraceListings, TersePathsKeepOnlyTheLinkLines) {
  BasicTree t;
  ask_for_listings(t);
  t.r.settings.TERSEPATHS = true;
  t.r.settings.WAITCALCTYPE = 1;
  trace_search(t.r, t.c);
  write_origin_skims(t.r, t.c);
  ASSERT_EQ(t.path.size(), 3u);
  // Characters 9-23 and 9-17 of the zone names.
  EXPECT_EQ(t.path[0], "60010000001    ,60010000002    ,  1,Walk to   ,          ,S1 Main, A, 470.00, 475.00");
  EXPECT_EQ(t.path[1], "600100000,600100000,  2,T1       A,R1       A,S2 MarketA, 480.00, 490.00");
}

TEST(TraceListings, ListingKeepsFortyNineLinesAndTheLast) {
  Tree t;
  ask_for_listings(t);
  const int s1 = t.add_stop("S1");
  const int bus = t.add_trip(3);
  std::int64_t up = t.add_link(t.add_record(-1, 1, s1, 0, 0, 1), 1, 470, 471, 1);
  up = t.add_link(t.add_record(bus, s1, s1, 480, 490), up, 480, 490, 20, 9);
  const auto walk = t.add_record(-1, s1, s1, 0, 0, 0);
  for (int i = 0; i < 47; ++i) up = t.add_link(walk, up, 490, 490, 20);
  up = t.add_link(t.add_record(-1, s1, 2, 0, 0, 1), up, 490, 491, 21);
  t.arrive(2, up);
  t.allocate_skims();
  trace_search(t.r, t.c);
  const TracedPath p = backtrace(t.r, t.c, up);
  ASSERT_EQ(p.entries.size(), 50u);
  const std::vector<std::string> all = path_listing_lines(t.r, t.c, 1, 2, p, t.c.skims.at(1, 1, 2));
  ASSERT_EQ(all.size(), 55u);
  const auto& kept = t.c.pathprint.lines(1, 1, 1);
  ASSERT_EQ(kept.size(), 50u);
  EXPECT_EQ(kept[48], all[48]);
  EXPECT_EQ(kept[49], all[54]);
}

TEST(TraceListings, ReportBlockOfTheTestPair) {
  BasicTree t;
  t.r.settings.DEBUG = 1;
  // The test zones are named by their first 11 characters.
  t.r.settings.TESTICENT = "06001000000";
  t.r.settings.TESTJCENT = "06001000000";
  t.r.tables.STOP[2].stop_name = "Zone - 070010000003";
  t.r.settings.STARTHR = 7;
  t.r.settings.STARTMIN = 5;
  t.r.tables.stoptm[0].trip_no = -2;  // a kiss-and-ride access link
  trace_search(t.r, t.c);
  const std::vector<std::string> expected = {
      " Path results starting at Zone - 06001000000 at  7:05 and ending at Zone - 06001000000",
      " Begin    40.009998,  -75.000000",
      " Begin    40.020000,  -75.000000",
      " 7:50:00- 7:55:00 (  5.00 wghtd min) KNR  to S1 Main, \"North\"",
      " 8:00:00- 8:10:00 ( 25.00 wghtd min): Ride #T1       A, Line R1       A to S2 Market",
      " 8:10:00- 8:13:00 ( 28.00 wghtd min) walk to Zone - 060010000002",
      std::string(58, '-'),
      "Total Access Time         5.00",
      "Total Transfer Walk Time       0.00",
      "Total Egress Walk Time         3.00",
      "Total First Wait Time          5.00",
      "Total Transfer Wait Time       0.00",
      "Total In-Vehicle Time         10.00",
      "Number of Boardings        1",
      "Early Departure Time           0.00",
      std::string(58, '-')};
  EXPECT_EQ(t.report, expected);
}

// An arrival-based search grows the path from the destination back: a ride
// boarded (in the search) at S3 and left at S1 is the rider's ride from S1
// past S2 to S3, and its record is the trip's last segment in search order,
// S2 to S1. The listing names S3, where the rider alights; the record's own
// end in travel order, S2, is the first stop after boarding.
TEST(TraceListings, ArrivalBasedRideNamesTheStopWhereTheRiderAlights) {
  Tree t;
  ask_for_listings(t);
  t.c.arrival_based = true;
  const int s1 = t.add_stop("S1 Main"), s2 = t.add_stop("S2 Market"), s3 = t.add_stop("S3 Harbor");
  const int train = t.add_trip(2);
  t.add_record(train, s3, s2, 470, 475);
  const auto last_segment = t.add_record(train, s2, s1, 475, 480);
  const auto egress = t.add_link(t.add_record(-1, 1, s3, 0, 0, 4), 1, 466, 470, 4);
  const auto ride = t.add_link(last_segment, egress, 470, 480, 20, 3);
  const auto access = t.add_link(t.add_record(-1, s1, 2, 0, 0, 6), ride, 483, 489, 30);
  t.arrive(2, access);
  t.allocate_skims();
  const TracedPath p = backtrace(t.r, t.c, access);
  ASSERT_EQ(p.entries.size(), 3u);
  const std::vector<std::string> lines = path_listing_lines(t.r, t.c, 1, 2, p, t.c.skims.at(1, 1, 2));
  ASSERT_GE(lines.size(), 6u);
  EXPECT_TRUE(contains(lines[3], ",S1 Main ")) << lines[3];
  EXPECT_TRUE(contains(lines[4], ",S3 Harbor ")) << lines[4];
  EXPECT_TRUE(contains(lines[4], ", bnode=         " + std::to_string(s3))) << lines[4];
  EXPECT_TRUE(contains(lines[5], ",Zone - 060010000001")) << lines[5];
}

TEST(TraceListings, PrintDestinationAboveOneHundredEndsTheRun) {
  BasicTree t;
  ask_for_listings(t);
  t.r.centroids.CENTROID[1].printdest = 101;
  EXPECT_THROW(trace_search(t.r, t.c), gtfs::RunError);
  ASSERT_FALSE(t.messages.empty());
  EXPECT_EQ(t.messages.back().rfind("***Error: Too many zones in the district file", 0), 0u);
}

}  // namespace
}  // namespace trace_test
