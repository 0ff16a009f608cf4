// The departure index order, the start times and access types of the
// driver, and the frequency waits of rides.
#include <gtest/gtest.h>

#include "common/fortran_format.h"
#include "search_harness.h"

namespace search_test {
namespace {

TEST(DepartureIndex, NodeKeysSortAsTheirRightAlignedText) {
  // As I10 texts: narrower first; within a width a minus sign first.
  const std::vector<std::int64_t> sorted = {0, 5, 9, -1, -9, 10, 99, -10, -99, 100, 70000, -70000};
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    EXPECT_LT(node_order(sorted[i - 1]), node_order(sorted[i])) << sorted[i - 1] << " " << sorted[i];
    EXPECT_LT(common::format_i(sorted[i - 1], 10), common::format_i(sorted[i], 10));
  }
}

TEST(DepartureIndex, TimeKeysSortAsTheirF82Text) {
  const std::vector<float> values = {0.0f, 0.5f, 9.99f, 10.0f, -0.5f, 480.0f, 480.004f, 480.005f, 1439.99f,
                                     2880.0f, -12.5f, 99999.99f, 123456.0f, -1000.0f, 0.001f, -0.001f};
  for (float a : values)
    for (float b : values) {
      const std::string ta = common::format_f(a, 8, 2), tb = common::format_f(b, 8, 2);
      EXPECT_EQ(time_order(a) < time_order(b), ta < tb) << a << " " << b;
      EXPECT_EQ(time_order(a) == time_order(b), ta == tb) << a << " " << b;
    }
}

TEST(DepartureIndex, DeparturesOfANodeAreOneRunInTimeThenRecordOrder) {
  SearchNet n;
  n.centroid(0);
  const int A = n.stop("A", 1), B = n.stop("B", 2);
  n.t.period_first = 400;
  n.t.period_last = 600;
  auto add = [&](int trip, int a, float dep) {
    StopTime st;
    st.trip_no = trip;
    st.a_stop = a;
    st.b_stop = B;
    st.dep_tim = dep;
    n.t.stoptm.push_back(st);
  };
  add(1, A, 480.004f);  // 1: ties with record 2 once written with two decimals
  add(1, A, 480.001f);  // 2
  add(1, A, 470.0f);    // 3
  add(1, A, 700.0f);    // 4: outside the window, sorts apart under -A
  add(-1, A, 0.0f);     // 5: a connector, always in
  add(1, B, 500.0f);    // 6
  add(1, 0, 0.0f);      // 7: a trip's first record
  const DepartureIndex ix = build_departure_index(n.t);
  EXPECT_EQ(ix.sortedstoptm, (std::vector<std::int64_t>{7, 5, 3, 1, 2, 6, 4}));
  EXPECT_EQ(ix.first(A), 2);
  EXPECT_EQ(ix.first(B), 6);
  EXPECT_EQ(ix.first(1), 0);

  // The runs a search scans: connectors apart, trip departures in index
  // order, the in-window ones first and timed.
  n.route("R1");
  n.trip("T1", 1, {A}, {0});  // trip 1 for the records above
  n.t.stoptm.pop_back();
  const NodeDepartures d = split_departures(ix, n.t);
  auto recs = [&](std::int64_t b, std::int64_t e) {
    std::vector<std::int32_t> out;
    for (auto i = b; i < e; ++i) out.push_back(d.trip[static_cast<std::size_t>(i)].rec);
    return out;
  };
  EXPECT_EQ(std::vector<std::int32_t>(d.conn.begin() + d.conn_begin[A], d.conn.begin() + d.conn_begin[A + 1]),
            std::vector<std::int32_t>{5});
  EXPECT_EQ(recs(d.trip_begin[A], d.trip_begin[A + 1]), (std::vector<std::int32_t>{3, 1, 2}));
  EXPECT_EQ(d.timed[A], 3);
  EXPECT_EQ(recs(d.trip_begin[B], d.trip_begin[B + 1]), (std::vector<std::int32_t>{6}));
}

TEST(DepartureIndex, AScanRunsOnIntoTheNodesOutOfWindowDepartures) {
  // Node 9 is the widest one-digit node with departures and no node of one
  // digit has out-of-window ones but 9 itself: its negative keys follow its
  // own, so the scan of 9 reaches them (they fail the time tests later).
  SearchNet n;
  n.centroid(0);
  for (int k = 2; k <= 9; ++k) n.stop("S" + std::to_string(k), static_cast<float>(k));
  n.route("R1");
  n.trip("T1", 1, {9}, {0});
  n.t.stoptm.pop_back();
  n.t.period_first = 400;
  n.t.period_last = 600;
  auto add = [&](int a, float dep) {
    StopTime st;
    st.trip_no = 1;
    st.a_stop = a;
    st.b_stop = 2;
    st.dep_tim = dep;
    n.t.stoptm.push_back(st);
  };
  add(9, 500);  // 1
  add(9, 700);  // 2: key -9
  add(3, 450);  // 3
  const DepartureIndex ix = build_departure_index(n.t);
  EXPECT_EQ(ix.sortedstoptm, (std::vector<std::int64_t>{3, 1, 2}));
  const NodeDepartures d = split_departures(ix, n.t);
  EXPECT_EQ(d.trip_begin[10] - d.trip_begin[9], 2);
  EXPECT_EQ(d.timed[9], 1);
}

TEST(SearchDriver, StartTimeOfEachSample) {
  struct Case {
    int arrival, samples, range;
    bool person;
    int sample;
    float expected;
  };
  const std::vector<Case> cases = {
      {-99, 1, 30, false, 1, 420},          // the period start, no offset
      {-99, 4, 30, false, 3, 420 - 20},     // D = 30 / 3 = 10
      {-99, 4, 30, true, 2, 505.5f - 10},   // the person trip's own time
      {540, 1, 30, false, 1, 2880 - 540},   // reversed time
      {540, 3, 31, false, 3, 2880 - 30 - 540},  // D = 31 / 2 = 15
      {540, 3, 31, true, 2, 2880 - 15 - 505.5f},
  };
  for (const Case& k : cases) {
    RUNSETTINGS s;
    s.PERIODSTART = 420;
    s.ARRIVALTIME = k.arrival;
    s.NTIMESAMPLES = static_cast<std::int16_t>(k.samples);
    s.SAMPLETIMERANGE = static_cast<std::int16_t>(k.range);
    s.PERSON_TRIPS = k.person;
    EXPECT_FLOAT_EQ(search_start_time(s, 505.5f, k.sample), k.expected) << k.arrival << " " << k.sample;
  }
}

TEST(SearchDriver, AccessTypesSearchedAndConnectorsLetThrough) {
  EXPECT_TRUE(access_type_searched(false, 1));
  EXPECT_TRUE(access_type_searched(false, 3));
  EXPECT_FALSE(access_type_searched(false, 4));
  EXPECT_FALSE(access_type_searched(false, 5));
  EXPECT_FALSE(access_type_searched(true, 2));
  EXPECT_FALSE(access_type_searched(true, 3));
  EXPECT_TRUE(access_type_searched(true, 4));

  SearchNet n;
  const int z1 = n.centroid(0), z2 = n.centroid(3);
  const int A = n.stop("A", 1);
  n.connector(z1, A, 2, -1);
  n.connector(z1, A, 4, -2);
  n.connector(z1, A, 30, -2);
  n.connector(z1, A, 6, -3);
  n.connector(A, z2, 6, -3);
  n.s.ACCESSTYPEHIGH = 3;
  n.prepare();
  n.c.ICENT = z1;
  auto passes = [&](int at, int rec) {
    n.c.AT = at;
    return access_type_passes(n.r, n.c, n.w, n.rec(rec));
  };
  struct Case {
    int at, rec;
    bool pass;
  };
  const std::vector<Case> cases = {
      {1, 1, true}, {1, 2, false}, {1, 4, false},  // from the origin only walk
      {2, 2, true}, {2, 1, false}, {2, 3, true},   // KNR from the origin
      {3, 4, true}, {3, 2, false},                 // PNR from the origin
      {1, 5, false},                               // car egress to a zone without egress types
      {2, 5, false}, {3, 5, false},                // car links elsewhere
  };
  for (const Case& k : cases) EXPECT_EQ(passes(k.at, k.rec), k.pass) << k.at << " " << k.rec;
  n.s.ACCESSTYPEHIGH = 5;
  EXPECT_TRUE(passes(1, 5));  // egress results come out of the walk search
  n.s.TERSEKNRLINKS = 1;
  EXPECT_TRUE(passes(2, 2));
  EXPECT_FALSE(passes(2, 3));  // 30 > 1.25 x the shortest (4)
  n.t.STOP[static_cast<std::size_t>(A - 1)].stop_usedFG = 1;
  EXPECT_TRUE(passes(2, 3));
}

// Stops A and B with the stop-to-stop table holding (A, B).
struct FrequencyNet : SearchNet {
  int z1, z2, A, B;
  explicit FrequencyNet(std::int8_t window_byte) {
    z1 = centroid(0);
    z2 = centroid(5);
    A = stop("A", 0.1f);
    B = stop("B", 4);
    const int r1 = route("R1");
    trip("T1", r1, {A, B}, {480, 490});
    movements();
    walk(z1, A, 2);
    walk(B, z2, 3);
    auto& p = r.net.s2s;
    p.s2spair = {(static_cast<std::uint64_t>(A) << 32) | static_cast<std::uint32_t>(B)};
    p.stop2stopkey2 = {1};
    p.window_byte = {window_byte};
    p.day_byte = {static_cast<std::int8_t>(window_byte + 10)};
    s.WAITCALCTYPE = 1;
  }
};

TEST(RideLinks, FrequencyWaitFromTheDeparturesOfTheStopPair) {
  struct Case {
    int departures;
    bool daily;
    float wait;
  };
  const std::vector<Case> cases = {
      {0, false, 999.0f},            // no departures in the window
      {4, false, 120.0f / 4 * 0.5f},
      {1, false, 60.0f},
      {4, true, 720.0f / 14 * 0.5f},  // the day's count over DailyFrequencyMinutes
  };
  for (const Case& k : cases) {
    FrequencyNet n(static_cast<std::int8_t>(k.departures - 127));
    n.s.DAILYFREQUENCY = k.daily;
    n.prepare();
    n.search(n.z1, 470);
    ASSERT_EQ(n.dest(n.z2).count, 1) << k.departures;
    const Link& ride = n.c.L(n.c.L(n.best(n.z2).link).uplink);
    EXPECT_FLOAT_EQ(ride.wait, k.wait) << k.departures;
    // The schedule wait (8) beyond the frequency wait is the extra wait.
    EXPECT_FLOAT_EQ(ride.extra_wait, k.wait >= 999.0f ? 0.0f : std::max(0.0f, 8.0f - k.wait)) << k.departures;
  }
}

TEST(RideLinks, FirstWaitFromFrequencyLaterWaitsFromTheSchedule) {
  FrequencyNet n(4 - 127);
  // A second trip from B on to C, boarded after the first.
  const int C = n.stop("C", 6);
  n.t.stoptm.clear();
  n.t.TRIP.clear();
  n.trip("T1", 1, {n.A, n.B}, {480, 490});
  n.trip("T2", 1, {n.B, C}, {500, 510});
  n.movements();
  n.walk(n.z1, n.A, 2);
  n.walk(C, n.z2, 3);
  n.s.WAITCALCTYPE = 2;
  n.prepare();
  n.search(n.z1, 470);
  ASSERT_EQ(n.dest(n.z2).count, 1);
  const auto p = n.path(n.best(n.z2).link);
  EXPECT_FLOAT_EQ(p[1].wait, 10.0f);  // 500 - 490 from the schedule
  EXPECT_FLOAT_EQ(p[2].wait, 15.0f);  // 120 / 4 x 0.5
}

TEST(RideLinks, UnknownStopPairEndsTheRun) {
  FrequencyNet n(3);
  n.r.net.s2s.s2spair = {1};  // (0, 1): not the pair ridden
  n.prepare();
  EXPECT_EQ(run_error([&] { n.search(n.z1, 470); }),
            "***Error: Skednet could not reconcile time and sequence in stop_tm file");
  EXPECT_TRUE(n.reported("***       Records: "));
  EXPECT_TRUE(n.reported("***       Trip: T1       A, Node/Time: A        A/ 8:00:00, to Node/Time: B        A/ 8:10:00"));
}

TEST(RideLinks, DepartureCountCacheStartsAgainWhenFull) {
  DepartureCountCache cache;
  cache.allocate(200);
  for (int a = 1; a <= DepartureCountCache::kRows; ++a) *cache.slot(a, 7) = static_cast<std::int8_t>(a);
  EXPECT_EQ(cache.rows_in_use(), DepartureCountCache::kRows);
  EXPECT_EQ(*cache.slot(1, 7), 1);
  // A new boarding stop clears every cached count.
  EXPECT_EQ(*cache.slot(150, 7), DepartureCountCache::kNotLooked);
  EXPECT_EQ(cache.rows_in_use(), 1);
  EXPECT_EQ(*cache.slot(1, 7), DepartureCountCache::kNotLooked);
  EXPECT_EQ(cache.slot(300, 7), nullptr);  // beyond the stops: not cached
}

}  // namespace
}  // namespace search_test
