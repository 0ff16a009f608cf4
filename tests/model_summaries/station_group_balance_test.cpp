#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "model/summaries/station_group_balance.h"

using namespace tarvo::model::summaries;

namespace {

constexpr float kSentinel = -7.5f;

// Scenario 2 with groups 2..4; every cell of the matrix starts at a sentinel so
// that writes outside the slots show.
struct Fixture {
  StationGroupMatrix m{10};
  StationGroupRanges r;
  ScenarioGroupTotals counts, uncounted;
  Fixture() {
    for (int s = 1; s <= 3; ++s)
      for (int l = 1; l <= 2; ++l)
        for (int i = 1; i <= 10; ++i)
          for (int j = 1; j <= 10; ++j) m(s, l, i, j) = kSentinel;
    r.LOIGRP(2) = r.LOJGRP(2) = 2;
    r.HIIGRP(2) = r.HIJGRP(2) = 4;
    const float trips[3][3] = {{1, 2, 3}, {0.005f, 0.005f, 0}, {4, 0, 6}};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        m(2, 1, 2 + i, 2 + j) = trips[i][j];
        m(2, 2, 2 + i, 2 + j) = 2 * trips[i][j];
      }
    counts(2, 2) = 10;
    counts(2, 3) = 50;  // group 3's trips are 0.01 or less: its goal stays its total
    counts(2, 4) = 0;
    uncounted(2, 2) = 1;
    uncounted(2, 4) = 3;
  }
};

}  // namespace

TEST(StationGroupTotals, MarginsGoalsAndCountsOfBothLayers) {
  Fixture f;
  TOTALG2G(f.m, f.r, f.counts, f.uncounted, 2, 2.0f);
  auto& m = f.m;
  // Row totals, goals (count + uncounted x factor, or the total itself) and counts.
  EXPECT_FLOAT_EQ(m(2, 1, 2, 5), 6);
  EXPECT_FLOAT_EQ(m(2, 1, 2, 6), 1 * 2.0f + 10);
  EXPECT_FLOAT_EQ(m(2, 1, 2, 7), 10);
  EXPECT_FLOAT_EQ(m(2, 1, 3, 5), 0.01f);
  EXPECT_FLOAT_EQ(m(2, 1, 3, 6), m(2, 1, 3, 5));  // 0.01 is not above 0.01
  EXPECT_FLOAT_EQ(m(2, 1, 3, 7), 50);
  EXPECT_FLOAT_EQ(m(2, 1, 4, 6), 3 * 2.0f + 0);
  // Layer 2 has twice the trips: row 3's total 0.02 now takes the count formula.
  EXPECT_FLOAT_EQ(m(2, 2, 3, 5), 0.02f);
  EXPECT_FLOAT_EQ(m(2, 2, 3, 6), 50);
  // Column totals, goals, counts; the grand total and its goal.
  EXPECT_FLOAT_EQ(m(2, 1, 5, 2), 5.005f);
  EXPECT_FLOAT_EQ(m(2, 1, 6, 2), 12);
  EXPECT_FLOAT_EQ(m(2, 1, 7, 3), 50);
  EXPECT_FLOAT_EQ(m(2, 1, 5, 5), 6 + 0.01f + 10);
  EXPECT_FLOAT_EQ(m(2, 1, 6, 5), 0);
  EXPECT_FLOAT_EQ(m(2, 1, 7, 5), 0);
  // Corner: sum of the row goals and of the row counts.
  EXPECT_FLOAT_EQ(m(2, 1, 6, 6), 12 + m(2, 1, 3, 6) + 6);
  EXPECT_FLOAT_EQ(m(2, 1, 7, 7), 60);
  EXPECT_FLOAT_EQ(m(2, 2, 6, 6), 12 + 50 + 6);
  // Cells that are neither written nor read, the trips and other scenarios stay.
  for (auto [i, j] : {std::pair{5, 6}, {5, 7}, {6, 7}, {7, 6}, {1, 1}, {8, 8}}) EXPECT_EQ(m(2, 1, i, j), kSentinel);
  EXPECT_EQ(m(2, 1, 3, 2), 0.005f);
  EXPECT_EQ(m(1, 1, 5, 5), kSentinel);

  // A second call writes the same margins.
  StationGroupMatrix before = m;
  TOTALG2G(f.m, f.r, f.counts, f.uncounted, 2, 2.0f);
  for (int l = 1; l <= 2; ++l)
    for (int i = 1; i <= 10; ++i)
      for (int j = 1; j <= 10; ++j) EXPECT_EQ(m(2, l, i, j), before(2, l, i, j));
}

TEST(StationGroupTotals, GoalThresholdEmptyColumnsAndLimits) {
  for (auto [total, goal] : {std::pair{0.01f, 0.01f}, {0.0100001f, 9.0f}, {0.0f, 0.0f}, {-3.0f, -3.0f}}) {
    StationGroupMatrix m(6);
    StationGroupRanges r;
    ScenarioGroupTotals c, u;
    r.LOIGRP(1) = r.LOJGRP(1) = r.HIIGRP(1) = r.HIJGRP(1) = 1;
    m(1, 1, 1, 1) = total;
    c(1, 1) = 9;
    TOTALG2G(m, r, c, u, 1, 1.0f);
    EXPECT_EQ(m(1, 1, 1, 3), goal) << total;
  }
  {
    StationGroupMatrix m(6);
    m(1, 1, 2, 2) = std::numeric_limits<float>::quiet_NaN();
    StationGroupRanges r;
    ScenarioGroupTotals c, u;
    r.LOIGRP(1) = r.LOJGRP(1) = r.HIIGRP(1) = r.HIJGRP(1) = 2;
    c(1, 2) = 9;
    TOTALG2G(m, r, c, u, 1, 1.0f);
    EXPECT_TRUE(std::isnan(m(1, 1, 2, 4)));  // a total that is not a number is its own goal
  }
  {
    // An empty column range: rows total 0 with goal 0, counts still copied.
    StationGroupMatrix m(8);
    StationGroupRanges r;
    ScenarioGroupTotals c, u;
    r.LOIGRP(1) = 1;
    r.HIIGRP(1) = 2;
    r.LOJGRP(1) = 4;
    r.HIJGRP(1) = 2;
    m(1, 1, 1, 4) = 5;
    c(1, 1) = 7;
    TOTALG2G(m, r, c, u, 1, 1.0f);
    EXPECT_EQ(m(1, 1, 1, 3), 0);
    EXPECT_EQ(m(1, 1, 1, 4), 0);
    EXPECT_EQ(m(1, 1, 1, 5), 7);
  }
  // The slots of a block reaching past the matrix have no room: refused.
  StationGroupMatrix m;
  StationGroupRanges r;
  ScenarioGroupTotals c, u;
  r.LOIGRP(3) = r.LOJGRP(3) = 1;
  r.HIIGRP(3) = r.HIJGRP(3) = kHighestBalancedGroup;
  EXPECT_NO_THROW(TOTALG2G(m, r, c, u, 3, 1.0f));
  r.HIJGRP(3) = kHighestBalancedGroup + 1;
  EXPECT_THROW(TOTALG2G(m, r, c, u, 3, 1.0f), std::invalid_argument);
  EXPECT_THROW(TOTALG2G(m, r, c, u, 4, 1.0f), std::invalid_argument);
  EXPECT_THROW(GBALANCE(m, r, 3, 1), std::invalid_argument);
}

TEST(StationGroupBalancing, RowsAndColumnsScaleToTheirGoals) {
  // One row of scenario 1, cells 1 and 3, goal 8 -> 2 and 6; direction 0, 2
  // and 3 balance columns.
  struct Case {
    int direction;
    float goal, a, b;
    float want_a, want_b;
    int unmet;
  };
  const Case cases[] = {{1, 8, 1, 3, 2, 6, 0},   {1, 0, 1, 3, 1, 3, 0},  {1, -2, 1, 3, 1, 3, 0},
                        {1, 8, 0, 0, 0, 0, 1},   {1, 8, -1, 1, -1, 1, 1}, {2, 8, 1, 3, 8, 8, 0},
                        {0, 8, 1, 3, 8, 8, 0},   {3, 0, 1, 3, 1, 3, 0}};
  for (const Case& c : cases) {
    StationGroupMatrix m(6);
    StationGroupRanges r;
    r.LOIGRP(1) = r.LOJGRP(1) = 1;
    r.HIIGRP(1) = 1;
    r.HIJGRP(1) = 2;
    // For rows the goal is the row goal; for columns both column goals.
    m(1, 2, 1, 1) = c.a;
    m(1, 2, 1, 2) = c.b;
    m(1, 2, 1, 4) = c.direction == 1 ? c.goal : 0;
    m(1, 2, 3, 1) = m(1, 2, 3, 2) = c.direction == 1 ? 0 : c.goal;
    m(1, 1, 1, 1) = 42;
    std::vector<std::string> log;
    GBALANCE(m, r, 1, static_cast<std::int16_t>(c.direction), [&](std::string_view t) { log.emplace_back(t); });
    EXPECT_FLOAT_EQ(m(1, 2, 1, 1), c.want_a) << c.direction << " " << c.goal;
    EXPECT_FLOAT_EQ(m(1, 2, 1, 2), c.want_b) << c.direction << " " << c.goal;
    EXPECT_EQ(m(1, 1, 1, 1), 42);
    ASSERT_EQ(log.size(), c.unmet ? 1u : 0u);
    if (c.unmet) {
      EXPECT_EQ(log[0], "Station group row balancing: 1 row(s) with a goal but no trips left unchanged");
    }
  }
}

TEST(StationGroupBalancing, SixCyclesMeetTheColumnGoalsAndLeaveLayerOneAndSlots) {
  StationGroupMatrix m(12);
  StationGroupRanges r;
  ScenarioGroupTotals counts, uncounted;
  for (int s = 1; s <= 2; ++s) {
    r.LOIGRP(s) = r.LOJGRP(s) = 2;
    r.HIIGRP(s) = r.HIJGRP(s) = 8;
    for (int i = 2; i <= 8; ++i) {
      for (int j = 2; j <= 8; ++j) m(s, 1, i, j) = m(s, 2, i, j) = static_cast<float>((i * 7 + j * 3 + s) % 11);
      counts(s, i) = static_cast<float>(20 + 3 * i);
      uncounted(s, i) = static_cast<float>(i % 3);
    }
    // Group 5 has no modelled trips at all: its goal is its total, 0.
    for (int j = 2; j <= 8; ++j) m(s, 1, 5, j) = m(s, 2, 5, j) = m(s, 1, j, 5) = m(s, 2, j, 5) = 0;
    TOTALG2G(m, r, counts, uncounted, static_cast<std::int16_t>(s), 1.5f);
  }
  // Scenario 3 is outside NCITY and must not move.
  m(3, 2, 1, 1) = 3;
  StationGroupMatrix before = m;
  for (int cycle = 0; cycle < 6; ++cycle) {
    GBALANCE(m, r, 2, 1);
    GBALANCE(m, r, 2, 2);
  }
  for (int s = 1; s <= 3; ++s)
    for (int i = 1; i <= 12; ++i)
      for (int j = 1; j <= 12; ++j) {
        const bool trip = s <= 2 && i >= 2 && i <= 8 && j >= 2 && j <= 8;
        if (!trip) {
          EXPECT_EQ(std::memcmp(&m(s, 2, i, j), &before(s, 2, i, j), 4), 0) << s << " " << i << " " << j;
        }
        EXPECT_EQ(std::memcmp(&m(s, 1, i, j), &before(s, 1, i, j), 4), 0);
      }
  for (int s = 1; s <= 2; ++s) {
    TOTALG2G(m, r, counts, uncounted, static_cast<std::int16_t>(s), 1.5f);
    for (int j = 2; j <= 8; ++j) {
      const float goal = before(s, 2, 10, j);
      if (j == 5) {
        EXPECT_EQ(m(s, 2, 9, j), 0);
        continue;
      }
      EXPECT_NEAR(m(s, 2, 9, j), goal, goal * 1e-5f) << s << " " << j;
      // Layer 1's margins are those of the unbalanced trips.
      EXPECT_EQ(m(s, 1, 9, j), before(s, 1, 9, j));
    }
  }
  // NCITY 0 changes nothing.
  StationGroupMatrix same = m;
  GBALANCE(m, r, 0, 1);
  for (int i = 1; i <= 12; ++i)
    for (int j = 1; j <= 12; ++j) EXPECT_EQ(m(1, 2, i, j), same(1, 2, i, j));
}

TEST(StationGroupBalancing, LowTotalRowIsHeldAtItsOwnTotal) {
  // A row whose trips total 0.01 or less has its own total as goal: after a
  // column step moved it, the row step brings it back.
  StationGroupMatrix m(6);
  StationGroupRanges r;
  ScenarioGroupTotals counts, uncounted;
  r.LOIGRP(1) = r.LOJGRP(1) = 1;
  r.HIIGRP(1) = r.HIJGRP(1) = 2;
  m(1, 1, 1, 1) = m(1, 2, 1, 1) = 0.004f;
  m(1, 1, 1, 2) = m(1, 2, 1, 2) = 0.004f;
  m(1, 1, 2, 1) = m(1, 2, 2, 1) = 5;
  m(1, 1, 2, 2) = m(1, 2, 2, 2) = 5;
  counts(1, 1) = 100;
  counts(1, 2) = 40;
  TOTALG2G(m, r, counts, uncounted, 1, 1.0f);
  GBALANCE(m, r, 1, 2);
  EXPECT_NE(m(1, 2, 1, 1) + m(1, 2, 1, 2), 0.008f);
  GBALANCE(m, r, 1, 1);
  EXPECT_FLOAT_EQ(m(1, 2, 1, 1) + m(1, 2, 1, 2), 0.008f);
}
