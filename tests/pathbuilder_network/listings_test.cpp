// Stop, trip and route listings and trip groups: the fixed columns their
// readers cut.
#include <gtest/gtest.h>

#include "common/listings/listing_layouts.h"
#include "network_harness.h"
#include "pathbuilder/listings/skim_listings.h"
#include "pathbuilder/listings/trip_groups.h"
#include "pathbuilder/network/stop_pairs.h"

namespace {

using namespace network_test;

// Runs the listing writers over tiny networks built in memory and checks the text they write at
// fixed character positions. A test adds stops, routes and trips to n, calls movements() to build
// the stop pair table, then calls a writer, and lines() reads the file back. Record numbers start
// at 1 and a header takes index 0, so in the trip and group listings a trip's number is also its
// line index.
struct Listed : ::testing::Test {
  TempDir dir;
  Net n;
  // The prefix is joined straight to each file name with no separator, so lines() has to repeat
  // the same text to find SKIMstops.txt and the others.
  void SetUp() override { n.s.OUTPUTPREFIX = dir / "PK_TR_EXST"; }
  std::vector<std::string> lines(const std::string& name) { return read_lines(dir / ("PK_TR_EXST" + name)); }
  void movements() { network::build_stop_pair_table(n.io, n.s, n.t, n.net.s2s); }
};

TEST_F(Listed, StopTripAndRouteListingsKeepTheirColumns) {
  n.centroid(0.0f);
  const int a = n.stop("1234", 1.0f);
  const int b = n.stop("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 2.0f);  // long id behind a "#" code
  const auto p = n.t.longnames.find_or_add("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 'A');
  // Net::stop keeps just nine characters of an id, so the stored code is replaced by one that
  // refers to the long name entry p.
  n.t.STOP[static_cast<std::size_t>(b - 1)].stop_id = gtfs::long_code(p, 'A');
  n.route("R1", "10", "Main St");
  n.trip("T1", 1, {a, b}, {480.0f, 490.0f});
  movements();
  listings::write_skim_listings(n.io, n.s, n.t, false);

  const auto stops = lines("SKIMstops.txt");
  ASSERT_EQ(stops.size(), 4u);
  EXPECT_EQ(stops[0], "stop_no,stop_id,orig_stop_id,stop_name,stop_desc,stop_pnrtype,stop_used,stop_usedFG,stop_lat,stop_lon");
  for (std::size_t k = 1; k < stops.size(); ++k) {
    ASSERT_EQ(stops[k].size(), 164u);
    // A column number counts from 1, hence col - 1. Commas at 22 and 48 leave columns 23 to 47 for
    // the id, which is substr(22, 25) below.
    for (std::size_t col : {11, 22, 48, 89, 130, 133, 136, 139, 152}) EXPECT_EQ(stops[k][col - 1], ',') << col;
  }
  EXPECT_EQ(stops[1].substr(22, 25).find('&'), std::string::npos);  // centroid: plain form
  EXPECT_EQ(stops[2].substr(0, 10), "         2");
  EXPECT_EQ(stops[2].substr(22, 25), "1234&A" + std::string(19, ' '));
  EXPECT_EQ(stops[3].substr(22, 25), "ABCDEFGHIJKLMNOPQRSTUVW&A");  // cut to 23 before the suffix
  EXPECT_EQ(stops[2].substr(139, 12), "   40.014458");

  const auto trips = lines("SKIMtrips.txt");
  ASSERT_EQ(trips.size(), 2u);
  const std::string& t1 = trips[1];
  ASSERT_EQ(t1.size(), 256u);
  // Column 48 is missing from this list because no comma parts the 25 characters of the original
  // trip id from the route number; that number fills 48 to 57.
  for (std::size_t col : {11, 22, 58, 69, 95, 136, 177, 218, 221, 224, 235, 246}) EXPECT_EQ(t1[col - 1], ',') << col;
  EXPECT_EQ(t1.substr(22, 25), "T1       A" + std::string(15, ' '));
  EXPECT_EQ(t1.substr(47, 10), "         1");  // route number right after orig_trip_id
  EXPECT_EQ(t1.substr(69, 25), "R1&A" + std::string(21, ' '));
  EXPECT_EQ(t1.substr(95, 10), "10        ");
  EXPECT_EQ(t1.substr(224, 10), "  480.0000");
  EXPECT_EQ(t1.substr(235, 10), "  490.0000");
  EXPECT_EQ(t1.substr(246, 10), "    1.0000");

  const auto routes = lines("SKIMroutes.txt");
  ASSERT_EQ(routes.size(), 2u);
  ASSERT_EQ(routes[1].size(), 176u);
  EXPECT_EQ(routes[1].substr(22, 25), "R1       A" + std::string(15, ' '));  // plain form always
  EXPECT_EQ(routes[1].substr(170, 6), ", 3, 0");
}

TEST_F(Listed, TripSpansCountEveryTripAndReturnFromTheMirroredAxis) {
  const int a = n.stop("A", 0.0f), b = n.stop("B", 2.0f);
  n.route("R", "1");
  // Trip 70,000 counts like any other; an empty trip keeps the sentinels.
  for (int k = 1; k < 70000; ++k) {
    // These are 69,999 records without stop times, so the trip added after the loop is number
    // 70,000, beyond what a 16-bit number could hold.
    gtfs::TripRecord tr;
    tr.trip_code = Net::code("E" + std::to_string(k));
    tr.route_no = 1;
    n.t.TRIP.push_back(tr);
  }
  // Times are given on the mirrored axis, 2380 and 2400. With the last argument true the writer
  // turns them back and swaps the ends: 2880 - 2400 = 480 comes first, 2880 - 2380 = 500 second.
  n.trip("LAST", 1, {a, b}, {2880.0f - 500.0f, 2880.0f - 480.0f});
  movements();
  n.s.ARRIVALHR = 8;
  listings::write_skim_listings(n.io, n.s, n.t, true);
  const auto trips = lines("SKIMtrips.txt");
  ASSERT_EQ(trips.size(), 70001u);
  // The same turn applied to an empty trip's starting values, 9999.99 for the first minute and
  // -9999.99 for the last: 2880 + 9999.99 and 2880 - 9999.99, printed with float rounding.
  EXPECT_EQ(trips[1].substr(224, 32), "12879.9902,-7119.9902,    0.0000");
  EXPECT_EQ(trips[70000].substr(0, 10), "     70000");
  EXPECT_EQ(trips[70000].substr(224, 32), "  480.0000,  500.0000,    2.0000");
}

TEST_F(Listed, IdenticalStopSequencesShareATripGroup) {
  const int s1 = n.stop("S1", 1.0f), s2 = n.stop("S2", 2.0f), s3 = n.stop("S3", 3.0f);
  n.route("R1", "10");
  n.route("R2", "10");        // same short name: the same route run
  n.route("R3", "", "");      // keyed by its route code
  n.t.period_first = 400;
  n.t.period_last = 700;
  const int a = n.trip("A", 1, {s1, s2, s3}, {480, 490, 500}, "BLK");
  const int b = n.trip("B", 2, {s1, s2, s3}, {540, 550, 560}, "BLK");
  const int c = n.trip("C", 1, {s1, s3}, {600, 610});
  const int d = n.trip("D", 1, {s1, s2, s3}, {900, 910, 920});  // outside the window
  const int e = n.trip("E", 3, {s1, s2}, {500, 510});
  movements();
  listings::write_trip_groups(n.io, n.s, n.t, n.net);

  const auto groups = lines("trip_groups.txt");
  ASSERT_EQ(groups.size(), 6u);
  EXPECT_EQ(groups[0], " trip_no,                  trip_id,route_no,                 route_id,trip_group,earliesttime,nexttripinblock");
  auto field = [&](int trip, int from, int width) {
    return std::stoi(groups[static_cast<std::size_t>(trip)].substr(static_cast<std::size_t>(from - 1),
                                                                    static_cast<std::size_t>(width)));
  };
  for (int trip : {a, b, c, d, e}) ASSERT_EQ(groups[static_cast<std::size_t>(trip)].size(), 93u);
  // A and B run on different route records, yet the shared short name 10 and the same stops put
  // them in one group; C skips S2 and gets its own.
  EXPECT_EQ(field(a, 71, 8), field(b, 71, 8));
  EXPECT_NE(field(a, 71, 8), field(c, 71, 8));
  EXPECT_NE(field(c, 71, 8), 0);
  EXPECT_NE(field(e, 71, 8), 0);
  EXPECT_EQ(field(d, 71, 8), 0);
  EXPECT_EQ(field(a, 80, 5), 480);
  EXPECT_EQ(field(a, 86, 8), b);  // next trip of the vehicle block
  EXPECT_EQ(field(b, 86, 8), 0);
  EXPECT_EQ(field(c, 86, 8), 0);  // no block code: no block
  EXPECT_EQ(groups[static_cast<std::size_t>(a)].substr(44, 25), "R1&A" + std::string(21, ' '));

  const auto stops = lines("trip_group_stops.txt");
  EXPECT_EQ(stops[0], "trip_gr, seq,stop_no," + std::string(18, ' ') + "stop_id");
  // Three groups: (A,B), C, E; each stop line is group, sequence, stop, id.
  ASSERT_EQ(stops.size(), 1u + 3u + 2u + 2u);
  const int g = field(a, 71, 8);
  int seen = 0;
  // The search for the digits comes first because stoi would throw on the header line; it may also
  // match part of another number, so the comparison after it decides.
  for (const auto& l : stops)
    if (l.rfind(std::to_string(g), 7 - std::to_string(g).size()) != std::string::npos && std::stoi(l.substr(0, 7)) == g) {
      ++seen;
      EXPECT_EQ(l.substr(7, 1), ",");
      EXPECT_EQ(l.substr(12, 1), ",");
      EXPECT_EQ(l.substr(21, 1), ",");
    }
  // A group's stops are written once, however many trips share it: A and B together give three
  // lines, not six.
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(n.net.EXPORTMARK[static_cast<std::size_t>(d - 1)], 0);
}

// The model reads these listings through the shared layout: every field it
// cuts lies between the writer's commas.
TEST_F(Listed, FieldsSitWhereTheModelCutsThem) {
  namespace L = common::listings;
  const int s1 = n.stop("S1", 1.0f), s2 = n.stop("S2", 2.0f);
  n.route("R1", "10");
  n.t.period_first = 400;
  n.t.period_last = 700;
  n.trip("A", 1, {s1, s2}, {480, 490});
  movements();
  listings::write_skim_listings(n.io, n.s, n.t, false);
  listings::write_trip_groups(n.io, n.s, n.t, n.net);
  // A field passes when a comma or the line's edge stands on both sides. Columns count from 1 and
  // indexes from 0, so for columns 71 to 78 the neighbours are line[69] and line[78].
  auto bounded = [](const std::string& line, L::Column c) {
    const bool before = c.first == 1 || line[c.first - 2] == ',';
    const bool after = c.last() == line.size() || line[c.last()] == ',';
    return before && after;
  };
  const auto listed = lines("SKIMstops.txt");
  ASSERT_GE(listed.size(), 2u);
  for (const auto& l : std::vector<std::string>(listed.begin() + 1, listed.end()))
    for (L::Column c : {L::skim_stops::kStopNo, L::skim_stops::kStopId, L::skim_stops::kStopName, L::skim_stops::kLat,
                        L::skim_stops::kLon})
      EXPECT_TRUE(bounded(l, c)) << l << " at " << c.first;
  const auto groups = lines("trip_groups.txt");
  ASSERT_EQ(groups.size(), 2u);
  namespace tg = L::trip_groups;
  for (L::Column c : {tg::kTripNo, tg::kTripId, tg::kRouteNo, tg::kRouteId, tg::kGroupNo, tg::kTime, tg::kNextTrip})
    EXPECT_TRUE(bounded(groups[1], c)) << c.first;
  const auto stops = lines("trip_group_stops.txt");
  ASSERT_EQ(stops.size(), 3u);
  namespace ts = L::trip_group_stops;
  for (L::Column c : {ts::kGroupNo, ts::kSeqNo, ts::kStopNo}) EXPECT_TRUE(bounded(stops[1], c)) << c.first;
  // The stop id is checked on its left side only, by the character just before its first column.
  EXPECT_EQ(stops[1][ts::kStopIdFirst - 2], ',');
}

TEST(TripGroupIterations, ARouteRunLongerThanAnIterationIsSplitWhereTheLimitFalls) {
  TempDir dir;
  Net n;
  n.s.OUTPUTPREFIX = dir / "x_";
  const int s1 = n.stop("S1", 1.0f), s2 = n.stop("S2", 2.0f);
  n.route("R1", "10");
  // All seven trips have the same route and stops and would share one group, were it not for the
  // limit of three.
  for (int k = 0; k < 7; ++k) n.trip("T" + std::to_string(k), 1, {s1, s2}, {480.0f + k, 490.0f + k});
  network::build_stop_pair_table(n.io, n.s, n.t, n.net.s2s);
  listings::TripGroupLimits lim;
  lim.trips_per_iteration = 3;
  listings::write_trip_groups(n.io, n.s, n.t, n.net, lim);
  // Iterations of 3, 3 and 1 trips: each makes its own group of the same stops.
  const auto groups = read_lines(dir / "x_trip_groups.txt");
  ASSERT_EQ(groups.size(), 8u);
  EXPECT_EQ(std::stoi(groups[1].substr(70, 8)), 1);
  EXPECT_EQ(std::stoi(groups[4].substr(70, 8)), 2);
  EXPECT_EQ(std::stoi(groups[7].substr(70, 8)), 3);
  // Seven trips at three apiece need a third iteration, so allowing two ends the run with the
  // message.
  lim.iterations = 2;
  EXPECT_EQ(run_error([&] { listings::write_trip_groups(n.io, n.s, n.t, n.net, lim); }),
            "Too many trip group iterations. Call KVO for help");
}

}  // namespace
