// The network summaries and listings at their column positions.
#include <gtest/gtest.h>

#include "network_harness.h"
#include "pathbuilder/listings/network_summaries.h"
#include "pathbuilder/network/nearest_centroid.h"
#include "pathbuilder/network/reverse_network.h"

namespace {

using namespace network_test;

// Columns first..last (from 1) of a line.
std::string cols(const std::string& l, std::size_t first, std::size_t last) {
  // The test on first keeps substr from throwing when the line ends before that column; the empty
  // result then fails the comparison instead. Columns 2 to 7 become substr(1, 6).
  return first <= l.size() ? l.substr(first - 1, last - first + 1) : std::string();
}

// A network with one of each kind the listings tell apart. The centroid takes stop number 1, so S1
// is 2, S2 is 3 and the facility P1 is 4. The stop time table ends with three records: two of trip
// T1, then a walk connector from the centroid to S1, whose trip number -1 marks it as belonging to
// no trip.
struct Listed {
  Net n;
  int a = 0, b = 0, trip = 0;
  Listed() {
    n.centroid(0.0f);
    a = n.stop("S1", 0.0f);
    b = n.stop("S2", 1.0f);
    n.stop("P1", 2.0f, 1);
    const int r = n.route("R7", "7");
    trip = n.trip("T1", r, {a, b}, {480.0f, 495.5f}, "B1");
    gtfs::TripRecord& tr = n.t.TRIP[0];
    tr.route_type = 3;
    tr.begin_bound = -9000.0f;
    // The movement step's result for the second record.
    n.t.stoptm[1].a_stop = a;
    n.t.stoptm[1].dep_tim = 480.0f;
    n.t.stoptm[1].status1 = 0;
    n.t.stoptm[1].do_b = 1;
    gtfs::StopTime walk;
    walk.trip_no = -1;
    walk.a_stop = 1;
    walk.b_stop = a;
    walk.dep_nxt = 2.5f;
    n.t.stoptm.push_back(walk);
  }
};

TEST(NetworkSummaries, StopTimeCountAndWalkResultCount) {
  Listed l;
  listings::report_stop_time_count(l.n.io, l.n.t);
  EXPECT_EQ(l.n.report.back(),
            "Number of In-Region/In-Time-Period Stop_tm records (after frequency processing):             3");
  listings::report_walk_result_count(l.n.io, l.n.net);
  EXPECT_TRUE(l.n.messages.empty());
  // The upper 32 bits of both keys hold 1 and the lower bits 2 or 3. Only the keys are filled in,
  // so the count must come from them; with no keys, no message is written.
  l.n.net.walk.keys = {1ull << 32 | 2, 1ull << 32 | 3};
  listings::report_walk_result_count(l.n.io, l.n.net);
  ASSERT_EQ(l.n.messages.size(), 1u);
  EXPECT_EQ(l.n.messages[0], "Finished printing centroid summary-- # of records=         2");
}

TEST(NetworkSummaries, TripListingColumns) {
  Listed l;
  listings::write_trip_listing(l.n.io, l.n.t);
  ASSERT_EQ(l.n.report.size(), 3u);
  EXPECT_EQ(l.n.report[0].rfind(" itrip  route_id   service_id  trip_id", 0), 0u);
  EXPECT_EQ(l.n.report[1].rfind(" ====== ========== ==========", 0), 0u);
  const std::string& x = l.n.report[2];
  ASSERT_EQ(x.size(), 174u) << x;
  EXPECT_EQ(cols(x, 2, 7), "     1");
  // A code fills ten columns: the id from the left, blanks up to the ninth, and a letter in the
  // tenth.
  EXPECT_EQ(cols(x, 9, 18), "R7       A");   // the route's code
  EXPECT_EQ(cols(x, 20, 29), "R7       A");  // the code kept in the trip (service_id column)
  EXPECT_EQ(cols(x, 31, 40), "T1       A");
  EXPECT_EQ(cols(x, 42, 51), "B1       A");
  EXPECT_EQ(cols(x, 52, 58), "      3");
  EXPECT_EQ(cols(x, 59, 64), std::string(6, ' '));
  EXPECT_EQ(cols(x, 65, 72), " 8:00:00");   // earliest
  // 495.5 minutes after midnight is 8 hours, 15 minutes and 30 seconds.
  EXPECT_EQ(cols(x, 75, 82), " 8:15:30");   // latest
  EXPECT_EQ(cols(x, 105, 112), "-9:99:00");  // begin bound unset
  // A short id's code is its GTFS id as the listings show it.
  EXPECT_EQ(cols(x, 124, 148), "R7       A" + std::string(15, ' '));
  EXPECT_EQ(cols(x, 150, 174), "T1       A" + std::string(15, ' '));
}

TEST(NetworkSummaries, StopTimeListingOnlyWhenDebugging) {
  for (int debug : {0, 1, 2}) {
    // A fresh fixture for each level starts with an empty report, so the line count below belongs
    // to this listing alone.
    Listed l;
    l.n.s.DEBUG = debug;
    listings::write_stop_time_listing(l.n.io, l.n.s, l.n.t);
    if (debug == 0) {
      EXPECT_TRUE(l.n.report.empty());
      continue;
    }
    // Three heading lines and three records, which puts record 2 at index 4 and the connector at
    // index 5.
    ASSERT_EQ(l.n.report.size(), 6u);
    EXPECT_EQ(l.n.report[0], "Processed Stop Time Listing");
    const std::string& m = l.n.report[4];  // the movement of record 2
    ASSERT_EQ(m.size(), 162u) << m;
    EXPECT_EQ(cols(m, 2, 8), "      2");
    EXPECT_EQ(cols(m, 10, 16), "      1");
    EXPECT_EQ(cols(m, 18, 26), "R7       ");
    EXPECT_EQ(cols(m, 28, 37), "      2  0");
    EXPECT_EQ(cols(m, 39, 45), " 480.00");
    EXPECT_EQ(cols(m, 47, 56), "      3  1");
    EXPECT_EQ(cols(m, 58, 71), " 495.50 495.50");
    EXPECT_EQ(cols(m, 73, 77), "  0!!");
    // Three codes of ten columns without a gap: the trip, the stop it leaves and the stop it
    // reaches.
    EXPECT_EQ(cols(m, 80, 109), "T1       AS1       AS2       A");
    EXPECT_EQ(cols(m, 111, 131), " 8:00:00  -  8:15:30 ");
    EXPECT_EQ(cols(m, 133, 162), "Stop S2" + std::string(23, ' '));
    const std::string& w = l.n.report[5];  // the walk connector: no route, trip or times
    EXPECT_EQ(cols(w, 10, 26), "     -1          ");
    EXPECT_EQ(cols(w, 76, 77), "  ");
    EXPECT_EQ(cols(w, 80, 89), std::string(10, ' '));
    // The centroid's code has > in its tenth column where the codes of feed stops have A.
    EXPECT_EQ(cols(w, 90, 99), "1        >");
  }
}

TEST(NetworkSummaries, StopIdListingPutsFixedGuidewayFirstAndSkipsCentroidsAndFacilities) {
  Listed l;
  // S2 was added after S1, so its place ahead of S1 in the listing can come only from this flag.
  l.n.t.STOP[static_cast<std::size_t>(l.b - 1)].stop_usedFG = 1;
  listings::write_stop_id_listing(l.n.io, l.n.t);
  std::vector<std::string> info;
  // The listing goes out through io.info, so the hook is replaced before the second call. It
  // copies the text because a string_view does not own it.
  l.n.io.info = [&](std::string_view x) { info.emplace_back(x); };
  listings::write_stop_id_listing(l.n.io, l.n.t);
  // Five lines come before the stops, then S2 and S1; the centroid and P1 have no line.
  ASSERT_EQ(info.size(), 7u);
  EXPECT_EQ(info[1], "Listing of Stop IDs - Fixed Guideway followed by bus");
  EXPECT_EQ(info[3].rfind("FG or Bus? STOP_ID    Name", 0), 0u);
  const std::string& fg = info[5];
  ASSERT_EQ(fg.size(), 114u) << fg;
  EXPECT_EQ(cols(fg, 1, 11), "  FG       ");
  EXPECT_EQ(cols(fg, 12, 21), "S2       A");
  EXPECT_EQ(cols(fg, 23, 62), "Stop S2" + std::string(33, ' '));
  EXPECT_EQ(cols(fg, 63, 75), "    40.014458");
  EXPECT_EQ(cols(fg, 76, 88), "   -75.000000");
  EXPECT_EQ(cols(fg, 90, 114), "S2&A" + std::string(21, ' '));
  EXPECT_EQ(cols(info[6], 1, 21), " Bus       S1       A");
}

TEST(ZoneToSkimLookup, KeysCompareOnTwelveCharactersAndAMissingFileEndsTheRun) {
  TempDir dir;
  Net n;
  n.centroid(0.0f);
  n.centroid(1.0f);
  n.cent[0].zonekey = "060370000001";
  n.cent[1].zonekey = "060370000002";
  // The first key is cut to 060370000002 and matches the second centroid, giving 12. The second
  // key has only 11 characters, one short of the first centroid's key, so that centroid keeps 0.
  std::ofstream(dir / "lookup.csv", std::ios::binary) << "zone,skim\r\n\"060370000002XYZ\",12\r\n\"06037000000\",5\r\n";
  network::read_zone_to_skim_lookup(n.io, dir / "lookup.csv", n.cent, n.net);
  EXPECT_EQ(n.net.skim_zone, (std::vector<std::int32_t>{0, 12}));
  const std::string missing = dir / "none.csv";
  EXPECT_EQ(run_error([&] { network::read_zone_to_skim_lookup(n.io, missing, n.cent, n.net); }),
            "Unable to open zone to skim lookup file:" + missing.substr(0, 50));
}

TEST(PositionLabels, TripCodeAndRankWithinTheTrip) {
  Listed l;
  // The entries are record numbers counted from 1. A label is the ten-column trip code and a rank
  // eight wide, which starts again at 1 when the code changes: the connector gets 1, then T1 gets
  // 1 and 2.
  l.n.t.stoptm_order = {3, 1, 2};  // the connector (blank code) sorts first
  auto labels = network::position_labels(l.n.t, l.n.net);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0], std::string(10, ' ') + "       1");
  EXPECT_EQ(labels[1], "T1       A       1");
  EXPECT_EQ(labels[2], "T1       A       2");
}

}  // namespace
