// The stop-to-stop frequency table.
#include <gtest/gtest.h>

#include "network_harness.h"
#include "pathbuilder/network/stop_pairs.h"

namespace {

using namespace network_test;

// Builds small networks of stops and trips, runs build_stop_pair_table on them and reads the
// result back through find, day_count and window_count. A pair is looked up by its two stop
// numbers; find gives its position in the table, or 0 when the pair is absent, and the counts are
// asked for by that position. The cases check day counts; the later tests check the departure
// window, the largest count, the swapped order of arrival runs and the limits.
struct PairCase {
  const char* name;
  std::vector<std::vector<int>> trips;  // stop sequences (stops 1..5), 10 minutes apart from 480
  std::vector<std::array<int, 3>> expect;  // first, second, day count (-1 = pair absent)
};

class StopPairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(StopPairs, CountsEveryDirectRideOnce) {
  const PairCase& c = GetParam();
  Net n;
  // The cases name stops by number, so S1 to S5 must be added in this order to a fresh Net for
  // stop k to get number k.
  for (int k = 1; k <= 5; ++k) n.stop("S" + std::to_string(k), static_cast<float>(k));
  n.route("R", "1");
  int id = 0;
  for (const auto& stops : c.trips) {
    std::vector<float> mins;
    for (std::size_t k = 0; k < stops.size(); ++k) mins.push_back(480.0f + 10.0f * static_cast<float>(k));
    n.trip("T" + std::to_string(++id), 1, stops, mins);
  }
  network::build_stop_pair_table(n.io, n.s, n.t, n.net.s2s);
  for (const auto& [a, b, day] : c.expect) {
    const auto p = n.net.s2s.find(a, b);
    // A day count of 0 is not absence: the pair (5,0) must be found and hold no trips, while -1
    // demands that find gives 0.
    if (day < 0) {
      EXPECT_EQ(p, 0) << a << "," << b;
    } else {
      ASSERT_NE(p, 0) << a << "," << b;
      EXPECT_EQ(n.net.s2s.day_count(p), day) << a << "," << b;
    }
  }
  EXPECT_TRUE(std::is_sorted(n.net.s2s.s2spair.begin(), n.net.s2s.s2spair.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopPairs,
    ::testing::Values(
        PairCase{"three_stops_twice", {{1, 2, 3}, {1, 2, 3}}, {{1, 2, 2}, {1, 3, 2}, {2, 3, 2}, {2, 1, -1}, {3, 1, -1}}},
        // A loop boards at stop 1 only on its first visit; (1,1) is never formed.
        PairCase{"loop", {{1, 2, 3, 1, 4}}, {{1, 1, -1}, {1, 4, 1}, {1, 2, 1}, {2, 1, 1}, {3, 1, 1}, {3, 4, 1}}},
        // The placeholder record of every stop has no trips.
        PairCase{"placeholder", {{1, 2}}, {{5, 0, 0}, {1, 2, 1}, {2, 1, -1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StopPairWindow, DepartureWindowIncludesStartMinusThirtyNotPlusNinety) {
  Net n;
  for (int k = 1; k <= 3; ++k) n.stop("S" + std::to_string(k), static_cast<float>(k));
  n.route("R", "1");
  n.s.ARRIVALBASEDS2S = 0;
  n.s.STARTHR = 8;  // S = 480
  n.trip("EARLY", 1, {1, 2}, {450.0f, 455.0f});   // departs S - 30
  n.trip("LATE", 1, {1, 2}, {570.0f, 575.0f});    // departs S + 90
  // The only departure for (2,3) is at 570, outside the window, so its window count is 0; (1,2)
  // counts one of its two trips, the one at 450.
  n.trip("OTHER", 1, {2, 3}, {570.0f, 575.0f});
  network::build_stop_pair_table(n.io, n.s, n.t, n.net.s2s);
  auto& s2s = n.net.s2s;
  EXPECT_EQ(s2s.window_count(s2s.find(1, 2)), 1);
  EXPECT_EQ(s2s.day_count(s2s.find(1, 2)), 2);
  EXPECT_EQ(s2s.window_count(s2s.find(2, 3)), 0);
}

TEST(StopPairWindow, CountsSaturateAt254AndArrivalRunsAreTransposed) {
  Net n;
  n.stop("S1", 1.0f);
  n.stop("S2", 2.0f);
  n.route("R", "1");
  n.s.ARRIVALBASEDS2S = 1;
  n.s.STARTHR = 8;
  n.s.ARRIVALHR = 8;
  for (int k = 0; k < 300; ++k) n.trip("T" + std::to_string(k), 1, {1, 2}, {490.0f, 500.0f});
  network::build_stop_pair_table(n.io, n.s, n.t, n.net.s2s);
  auto& s2s = n.net.s2s;
  EXPECT_EQ(s2s.find(1, 2), 0);  // alighting stop first
  const auto p = s2s.find(2, 1);
  ASSERT_NE(p, 0);
  EXPECT_EQ(s2s.window_count(p), 254);
  EXPECT_EQ(s2s.day_count(p), 254);
  // p counts from 1 into stop2stopkey2, whose entry in turn counts from 1 into day_byte, hence
  // both subtractions. The byte holds 127 where day_count gives 254, half the count.
  EXPECT_EQ(s2s.day_byte[static_cast<std::size_t>(s2s.stop2stopkey2[static_cast<std::size_t>(p - 1)] - 1)], 127);
  EXPECT_TRUE(n.reported("Beginning stop2stop transpose for arrival time option"));
}

TEST(StopPairLimits, RawAndFinalLimitsEndTheRun) {
  auto build = [](const network::StopPairLimits& lim) {
    Net n;
    for (int k = 1; k <= 6; ++k) n.stop("S" + std::to_string(k), static_cast<float>(k));
    n.route("R", "1");
    n.trip("T1", 1, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6});  // 15 pairs
    return run_error([&] { network::build_stop_pair_table(n.io, n.s, n.t, n.net.s2s, lim); });
  };
  EXPECT_EQ(build({10, 100, 2}).rfind("***Error: too many stop2stop records generated during frequency analysis ", 0), 0u);
  EXPECT_EQ(build({100, 10, 2}).rfind("***Error: too many FINAL stop2stop records generated during frequency analysis ", 0),
            0u);
  // Compaction between trips keeps a long run within a small key buffer.
  Net n;
  for (int k = 1; k <= 3; ++k) n.stop("S" + std::to_string(k), static_cast<float>(k));
  n.route("R", "1");
  for (int k = 0; k < 50; ++k) n.trip("T" + std::to_string(k), 1, {1, 2, 3}, {1, 2, 3});
  // Fifty trips with 3 pairs apiece make 150 raw pairs against a limit of 12, so repeats have to
  // be merged along the way; the count of 50 shows that merging adds them up.
  network::build_stop_pair_table(n.io, n.s, n.t, n.net.s2s, {12, 100, 6});
  EXPECT_EQ(n.net.s2s.day_count(n.net.s2s.find(1, 3)), 50);
}

}  // namespace
