#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "model/summaries/group_district_sums.h"

using namespace tarvo::model::summaries;

namespace {

// The sums as first written: every total cell tests every detail cell for a
// match and adds the matching ones in loop order.
void literal_sums(GroupDistrictArray& X, GroupDistrictTotals& XT, int H, int N) {
  for (int p = 1; p <= 4; ++p)
    for (int q = 1; q <= 4; ++q)
      for (int a = 1; a <= 4; ++a)
        for (int o = 1; o <= 4; ++o)
          for (int g = 1; g <= H + 1; ++g) {
            if (!(p == 4 || q == 4 || a == 4 || o == 4 || g == H + 1)) continue;
            for (int sp = 1; sp <= 3; ++sp)
              for (int sq = 1; sq <= 3; ++sq)
                for (int sa = 1; sa <= 3; ++sa)
                  for (int so = 1; so <= 3; ++so)
                    for (int sg = 1; sg <= H; ++sg) {
                      if ((p == 4 || sp == p) && (q == 4 || sq == q) && (a == 4 || sa == a) && (o == 4 || so == o) &&
                          (g == H + 1 || sg == g)) {
                        for (int d = 1; d <= N; ++d) X(p, q, a, o, g, d) += X(sp, sq, sa, so, sg, d);
                        XT(p, q, a, o, g) += XT(sp, sq, sa, so, sg);
                      }
                    }
          }
}

// Detail cells with values whose 32-bit sums depend on the order of addition.
void fill(GroupDistrictArray& X, GroupDistrictTotals& XT, int H, int N) {
  unsigned seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<float>((seed >> 8) % 100000) / 7.0f;
  };
  for (int p = 1; p <= 3; ++p)
    for (int q = 1; q <= 3; ++q)
      for (int a = 1; a <= 3; ++a)
        for (int o = 1; o <= 3; ++o)
          for (int g = 1; g <= H; ++g) {
            for (int d = 1; d <= N; ++d) X(p, q, a, o, g, d) = next();
            XT(p, q, a, o, g) = next();
          }
  // Path class 5 keeps what is stored there.
  X(2, 5, 1, 1, 1, 1) = 77;
  XT(4, 5, 4, 4, 1) = 78;
}

bool same(const GroupDistrictArray& x, const GroupDistrictArray& y, const GroupDistrictTotals& xt,
          const GroupDistrictTotals& yt) {
  for (int p = 1; p <= 4; ++p)
    for (int q = 1; q <= 5; ++q)
      for (int a = 1; a <= 4; ++a)
        for (int o = 1; o <= 4; ++o)
          for (int g = 1; g <= kStationGroups; ++g) {
            if (std::memcmp(x.districts(p, q, a, o, g), y.districts(p, q, a, o, g), kGroupDistricts * sizeof(float)))
              return false;
            const float u = xt(p, q, a, o, g), v = yt(p, q, a, o, g);
            if (std::memcmp(&u, &v, sizeof u)) return false;
          }
  return true;
}

}  // namespace

TEST(GroupDistrictSums, TotalsMatchTheLiteralSumsBitForBit) {
  for (auto [H, N] : {std::pair{6, 5}, {1, 99}, {0, 3}, {4, 0}}) {
    auto X = std::make_unique<GroupDistrictArray>(), Y = std::make_unique<GroupDistrictArray>();
    auto XT = std::make_unique<GroupDistrictTotals>(), YT = std::make_unique<GroupDistrictTotals>();
    fill(*X, *XT, H, N);
    fill(*Y, *YT, H, N);
    SUMG2G(*X, *XT, static_cast<std::int16_t>(H), static_cast<std::int16_t>(N));
    literal_sums(*Y, *YT, H, N);
    EXPECT_TRUE(same(*X, *Y, *XT, *YT)) << H << " " << N;
    EXPECT_EQ((*X)(2, 5, 1, 1, 1, 1), 77);
    EXPECT_EQ((*XT)(4, 5, 4, 4, 1), 78);
    if (N == 0 && H > 0) {
      // No districts: the district array keeps its totals at 0, the companion is summed.
      EXPECT_EQ((*X)(4, 4, 4, 4, H + 1, 1), 0);
      EXPECT_GT((*XT)(4, 4, 4, 4, H + 1), 0);
    }
    if (H == 0) {
      EXPECT_EQ((*XT)(4, 4, 4, 4, 1), 0);
    }
  }
}

TEST(GroupDistrictSums, TotalsCoverOnlyTheirOwnSlice) {
  auto X = std::make_unique<GroupDistrictArray>();
  auto XT = std::make_unique<GroupDistrictTotals>();
  const int H = 3;
  // Purpose 2 path classes 1..3 and one cell of purpose 1.
  X->operator()(2, 1, 1, 1, 1, 7) = 1;
  X->operator()(2, 2, 3, 2, 2, 7) = 2;
  X->operator()(2, 3, 2, 3, 3, 7) = 4;
  X->operator()(1, 1, 1, 1, 1, 7) = 8;
  SUMG2G_DA(*X, *XT, H, 7);
  EXPECT_EQ((*X)(2, 4, 4, 4, H + 1, 7), 7);   // purpose 2, every path: never purpose 1
  EXPECT_EQ((*X)(4, 4, 4, 4, H + 1, 7), 15);  // every detail cell of the district
  EXPECT_EQ((*X)(4, 1, 1, 1, 1, 7), 9);
  EXPECT_EQ((*X)(2, 2, 3, 2, 4, 7), 2);       // all-groups slot of a single cell
  EXPECT_EQ((*X)(2, 4, 4, 4, 2, 7), 2);
  EXPECT_EQ((*X)(4, 4, 4, 4, H + 1, 6), 0);
  // Out-of-range counts are refused rather than written past the arrays.
  EXPECT_THROW(SUMG2G_DP(*X, *XT, 250, 10), std::invalid_argument);
  EXPECT_THROW(SUMG2G_DP2(*X, *XT, 10, 100), std::invalid_argument);
  EXPECT_THROW(SUMG2G_DA2(*X, *XT, -1, 10), std::invalid_argument);
}

TEST(GroupDistrictSums, LargestArraysStayInside) {
  auto X = std::make_unique<GroupDistrictArray>();
  auto XT = std::make_unique<GroupDistrictTotals>();
  (*X)(3, 3, 3, 3, 249, 99) = 5;
  (*X)(1, 1, 1, 1, 1, 99) = 2;
  (*XT)(3, 3, 3, 3, 249) = 5;
  SUMG2G(*X, *XT, 249, 99);
  EXPECT_EQ((*X)(4, 4, 4, 4, 250, 99), 7);
  EXPECT_EQ((*X)(3, 4, 3, 3, 250, 99), 5);
  EXPECT_EQ((*XT)(4, 4, 4, 4, 250), 5);
}
