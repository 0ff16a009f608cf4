#include <gtest/gtest.h>

#include <cmath>

#include "growth/closest_zones.h"
#include "growth/goals.h"
#include "growth/pass2.h"

using growth::Fatal;

TEST(GoalBalancing, FactorsFollowTheBalanceSwitch) {
  struct Case {
    double P, A;
    int balance;
    double fp, fa;
  };
  for (const Case& c : {Case{100, 120, 2, 1.2, 1.0}, Case{100, 300, 3, 2.0, 200.0 / 300.0},
                        Case{100, 120, 1, 1.0, 100.0 / 120.0}, Case{0, 50, 2, 1, 1}, Case{0, 50, 3, 0, 0.5},
                        Case{50, 0, 1, 1, 1}, Case{0, 0, 3, 0, 0}, Case{-5, -10, 2, 2, 1}}) {
    auto [fp, fa] = growth::balancing_factors(c.P, c.A, c.balance);
    EXPECT_DOUBLE_EQ(fp, c.fp) << c.P << " " << c.A << " " << c.balance;
    EXPECT_DOUBLE_EQ(fa, c.fa) << c.P << " " << c.A << " " << c.balance;
  }
  for (auto [P, A] : {std::pair{-5.0, 10.0}, std::pair{5.0, -10.0}}) {
    try {
      growth::balancing_factors(P, A, 2);
      ADD_FAILURE();
    } catch (const Fatal& f) {
      EXPECT_EQ(f.text, " Unreconcilable differences between regional Population and Employment forecasts ");
    }
  }
}

TEST(Pass2Factoring, ProportionalRebuiltAndEmptyRules) {
  // NM, Auto, TRN and All by car group 0, 1, 2 and all households.
  std::array<float, 16> x = {1, 2, 3, 6, 4, 5, 6, 15, 0, 1, 1, 2, 5, 8, 10, 23};
  // Rule 1: the record's total agrees with the pair's integer total: every value scales by V / f.
  auto r1 = growth::factor_record(x, 46.0f, {5, 8, 10, 23});
  for (std::size_t k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(r1[k], x[k] * 2.0f) << k;

  // Rule 2: no integer flow for the pair: only the total carries V.
  std::array<float, 16> zero{};
  auto r2 = growth::factor_record(zero, 7.5f, {0, 0, 0, 0});
  for (std::size_t k = 0; k < 15; ++k) EXPECT_EQ(r2[k], 0.0f);
  EXPECT_EQ(r2[15], 7.5f);

  // Rule 3: a clone pair whose integer totals differ from the record; car group 0 has no flow as read.
  std::array<float, 16> y = x;
  y[0] = y[4] = y[8] = y[12] = 0;
  y[3] = 5;
  y[7] = 9;
  y[11] = 2;
  y[15] = 18;
  auto r3 = growth::factor_record(y, 100.0f, {10, 20, 20, 50});
  EXPECT_EQ(r3[0], 0.0f);
  EXPECT_EQ(r3[4], 0.0f);
  EXPECT_FLOAT_EQ(r3[12], 20.0f);                          // I1 / I4 x V, though its modes are 0
  EXPECT_FLOAT_EQ(r3[13], 40.0f);
  EXPECT_FLOAT_EQ(r3[1], ((2.0f / 8.0f) * 20.0f / 50.0f) * 100.0f);  // NM_1
  EXPECT_FLOAT_EQ(r3[7], (9.0f / 18.0f) * 100.0f);                   // Auto_ALL
  EXPECT_EQ(r3[15], 100.0f);
}

TEST(Pass2Factoring, BusTimesFollowAutoDelayWithinBounds) {
  struct Case {
    float t, delay, frac, expected;
  };
  for (const Case& c : {Case{10, 6, 1, 16}, Case{10, -5, 1, 8}, Case{10, 40, 1, 30}, Case{10, 6, 0.5f, 13},
                        Case{0, 6, 1, 0}, Case{-2, 6, 1, -6}}) {
    EXPECT_FLOAT_EQ(growth::adjust_bus_time(c.t, c.delay, c.frac), c.expected) << c.t << " " << c.delay;
  }
}

TEST(ClosestZones, DistanceRule) {
  EXPECT_EQ(growth::zone_distance(41.0f, -87.0f, 41.0f, 0.0f), 0.0);          // a missing coordinate
  EXPECT_EQ(growth::zone_distance(41.0f, -87.0f, 41.0000005f, -87.0f), 0.0);  // coincident points
  EXPECT_NEAR(growth::zone_distance(41.0f, -87.0f, 42.0f, -87.0f), 69.17, 0.01);
  // Nearly equal points must not give NaN from a cosine rounded past 1.
  double d = growth::zone_distance(41.881832f, -87.623177f, 41.881836f, -87.623180f);
  EXPECT_FALSE(std::isnan(d));
  EXPECT_LT(d, 0.01);
}
