#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include "model/summaries/g4g_balance.h"
#include "tests/model_summaries/g4g_plain.h"

using namespace tarvo::model::summaries;

namespace {

struct Leg {
  int path, access, leg;
  std::int32_t code;
};

G4GKEYRECORD make_key(std::initializer_list<Leg> legs) {
  G4GKEYRECORD k = blank_g4g_key();
  for (int p = 1; p <= 3; ++p)
    for (int a = 1; a <= 3; ++a)
      for (int l = 1; l <= 4; ++l) set_g4g_code(k, p, a, l, 0);
  for (const Leg& x : legs) set_g4g_code(k, x.path, x.access, x.leg, x.code);
  return k;
}

// A calibration with the given keys (already unique and in order) and trips.
std::unique_ptr<G4GCALIBRATION> calibration(const std::vector<G4GKEYRECORD>& keys) {
  auto g = std::make_unique<G4GCALIBRATION>();
  for (const auto& k : keys) append_g4g_key(g->keys, k);
  COLLAPSEG4G(g->keys);
  g->G4GTRIPS.resize(g->keys.NG4GKEY);
  return g;
}

StationGroupRanges ranges(int lo, int hi) {
  StationGroupRanges r;
  for (int s = 1; s <= 3; ++s) {
    r.LOIGRP(s) = r.LOJGRP(s) = static_cast<std::int16_t>(lo);
    r.HIIGRP(s) = r.HIJGRP(s) = static_cast<std::int16_t>(hi);
  }
  return r;
}

}  // namespace

TEST(G4GGroupSums, LegsAddHalfToEachEndAndAllToTheRouteGroup) {
  // Key 1: a leg within group 3 (full trips to 3) on route-count group 999,
  // a leg from 250 to 1, a leg with code 0, and groups outside the arrays.
  const G4GKEYRECORD one = make_key({{1, 1, 1, 3003999}, {1, 1, 2, 250001000}, {2, 3, 4, 251000000 + 5}});
  const G4GKEYRECORD two = make_key({{3, 3, 1, -1002003}, {3, 3, 2, 1000}});
  auto g = calibration({one, two});
  const std::int64_t k1 = find_g4g_key(g->keys, one), k2 = find_g4g_key(g->keys, two);
  g->G4GTRIPS(1, 1, 1, k1) = 10;
  g->G4GTRIPS(1, 2, 3, k1) = 6;
  g->G4GTRIPS(1, 3, 3, k1) = 100;  // key 1 has no leg here: nothing is added
  g->G4GTRIPS(1, 3, 3, k2) = 8;
  G4GCONTROL c;
  c.GROUPCALIBRATIONTYPE = 12;
  StationGroupMatrix m;
  RouteCountGroupCounts counts;
  GROUPSUMG4G(*g, c, m, ranges(1, 1), counts, 999, 1, 1, 2.0f);
  EXPECT_EQ(g->G4GTRIPGSUM(1, 3), 20);   // 0.5 x 2 x 10, twice
  EXPECT_EQ(g->G4GTRIPGSUM(1, 250), 10);
  EXPECT_EQ(g->G4GTRIPGSUM(1, 1), 10 + 8);  // key 2's second leg: 0 -> 1, half of 2 x 8
  EXPECT_EQ(g->G4GTRIPRCGSUM(1, 999), 20);
  EXPECT_EQ(g->G4GTRIPRCGSUM(1, 5), 12);  // first group 251 ignored, route group kept
  float total = 0;
  for (int i = 1; i <= 250; ++i) total += g->G4GTRIPGSUM(1, i);
  EXPECT_EQ(total, 20 + 10 + 10 + 8);
  EXPECT_EQ(g->G4GTRIPRCGSUM(2, 999), 0);  // the other row is not touched

  // A second call clears before it sums, also above the route-count groups read.
  GROUPSUMG4G(*g, c, m, ranges(1, 1), counts, 10, 1, 1, 2.0f);
  EXPECT_EQ(g->G4GTRIPRCGSUM(1, 999), 20);
  EXPECT_THROW(GROUPSUMG4G(*g, c, m, ranges(1, 1), counts, 10, 3, 1, 1.0f), std::invalid_argument);
  EXPECT_THROW(GROUPSUMG4G(*g, c, m, ranges(1, 1), counts, 1000, 1, 1, 1.0f), std::invalid_argument);
  g->G4GTRIPS.resize(1);
  EXPECT_THROW(GROUPSUMG4G(*g, c, m, ranges(1, 1), counts, 10, 1, 1, 1.0f), std::invalid_argument);
}

TEST(G4GGroupSums, FirstPassBuildsTheRawTargets) {
  StationGroupMatrix m(20);
  StationGroupRanges r = ranges(3, 6);
  ScenarioGroupTotals counts, uncounted;
  for (int i = 3; i <= 6; ++i) {
    for (int j = 3; j <= 6; ++j) m(2, 1, i, j) = static_cast<float>(i + j);
    counts(2, i) = static_cast<float>(100 * i);
  }
  TOTALG2G(m, r, counts, uncounted, 2, 1.0f);
  RouteCountGroupCounts rc;
  for (int k = 1; k <= 999; ++k) rc(k) = static_cast<float>(k);
  for (int type : {10, 11, 12}) {
    auto g = calibration({});
    g->G4GTRIPTARGET(1, 2) = 5;
    g->G4GTRIPRCTARGET(7, 1) = -1;
    g->G4GTRIPRCTARGET(7, 2) = -2;
    G4GCONTROL c;
    c.GROUPCALIBRATIONTYPE = static_cast<std::int16_t>(type);
    GROUPSUMG4G(*g, c, m, r, rc, 4, 1, 2, 1.0f);
    EXPECT_EQ(g->G4GTRIPTARGET(1, 2), 0);
    EXPECT_EQ(g->G4GTRIPTARGET(2, 1), 0);  // below the scenario's first group
    for (int i = 3; i <= 6; ++i) EXPECT_EQ(g->G4GTRIPTARGET(i, 1), type == 11 ? 0 : 100 * i) << type;
    EXPECT_EQ(g->G4GTRIPRCTARGET(3, 1), type == 10 ? 0 : 3);
    EXPECT_EQ(g->G4GTRIPRCTARGET(7, 1), -1);  // above NRCGRP: left as it was
    EXPECT_EQ(g->G4GTRIPRCTARGET(7, 2), -2);
  }
}

TEST(G4GBalance, DampingBandAndLimits) {
  // One key, one leg within group 1 on route group 1; modelled 100 and a
  // second cell 0; target 200 for the group.
  struct Case {
    int iterations;
    float limit, want;
  };
  for (const Case& x : {Case{0, 5, 100}, Case{1, 5, 200}, Case{1, -1, 200}, Case{1, 0.5f, 100}, Case{1, 1, 100},
                        Case{7, 5, 200}, Case{1, 1.5f, 150}}) {
    auto g = calibration({make_key({{2, 1, 1, 1001001}})});
    g->G4GTRIPS(1, 2, 1, 1) = 100;
    g->G4GTRIPTARGET(1, 2) = 200;
    g->G4GTRIPRCTARGET(1, 2) = 1e6f;  // type 10 never balances to route groups
    G4GCONTROL c{10, x.iterations, x.limit};
    BALANCEG4G(*g, c, ranges(1, 1), 1, 1);
    EXPECT_FLOAT_EQ(g->G4GTRIPS(2, 2, 1, 1), x.want) << x.iterations << " " << x.limit;
    EXPECT_EQ(g->G4GTRIPS(2, 1, 1, 1), 0);  // no modelled trips: stays 0
    EXPECT_EQ(g->G4GTRIPS(1, 2, 1, 1), 100);
    EXPECT_FLOAT_EQ(g->G4GTRIPGSUM(2, 1), x.want);
    EXPECT_FLOAT_EQ(g->G4GTRIPRCGSUM(2, 1), x.want);
  }
  // Type 11 never balances to station groups; a group outside HIIGRP or NRCGRP takes no part.
  for (int type : {11, 12}) {
    auto g = calibration({make_key({{1, 1, 1, 2002002}})});
    g->G4GTRIPS(1, 1, 1, 1) = 10;
    g->G4GTRIPTARGET(2, 2) = 1000;
    g->G4GTRIPRCTARGET(2, 2) = 30;
    G4GCONTROL c{static_cast<std::int16_t>(type), 1, -1};
    BALANCEG4G(*g, c, ranges(1, 1), 2, 1);
    EXPECT_EQ(g->G4GTRIPS(2, 1, 1, 1), 30) << type;
    BALANCEG4G(*g, c, ranges(1, 2), 1, 1);
    EXPECT_EQ(g->G4GTRIPS(2, 1, 1, 1), type == 11 ? 10 : 1000) << type;
  }
}

TEST(G4GBalance, RouteCountGroup999TakesPartOnlyWithinTheGroupsRead) {
  for (int nrcgrp : {999, 998}) {
    auto g = calibration({make_key({{1, 2, 1, 999}, {1, 2, 2, 0}})});
    g->G4GTRIPS(1, 1, 2, 1) = 10;
    g->G4GTRIPRCTARGET(999, 2) = 40;
    G4GCONTROL c{11, 1, -1};
    BALANCEG4G(*g, c, ranges(1, 1), nrcgrp, 1);
    EXPECT_EQ(g->G4GTRIPS(2, 1, 2, 1), nrcgrp == 999 ? 40 : 10);
    EXPECT_EQ(g->G4GTRIPRCGSUM(2, 999), nrcgrp == 999 ? 40 : 10);
  }
}

TEST(G4GBalance, SameBitsAsThePlainMethod) {
  std::mt19937 rng(7);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int type : {10, 11, 12})
    for (float limit : {5.0f, 0.5f, -1.0f, 30.0f}) {
      // The default 7 iterations once; two elsewhere, where the second has
      // the damping at full strength.
      const int iterations = type == 12 && limit == 5.0f ? 7 : 2;
      std::vector<G4GKEYRECORD> keys;
      for (int k = 0; k < 300; ++k) {
        G4GKEYRECORD key = make_key({});
        for (int p = 1; p <= 3; ++p)
          for (int a = 1; a <= 3; ++a) {
            const int legs = pick(4);
            for (int l = 1; l <= legs; ++l) {
              // Mostly groups 1..12 and route groups 1..20, now and then
              // groups beyond the scenario, the arrays or below 0.
              int g1 = 1 + pick(12), g2 = 1 + pick(12), r = 1 + pick(20);
              if (pick(20) == 0) g1 = 240 + pick(30);
              if (pick(30) == 0) r = 990 + pick(9);
              std::int32_t code = make_g4g_code(type, g1, g2, r);
              if (pick(50) == 0) code = -code;
              set_g4g_code(key, p, a, l, code);
            }
          }
        keys.push_back(key);
      }
      auto fast = calibration(keys);
      for (std::int64_t k = 1; k <= fast->keys.NG4GKEY; ++k)
        for (int p = 1; p <= 3; ++p)
          for (int a = 1; a <= 3; ++a)
            fast->G4GTRIPS(1, p, a, k) = pick(5) == 0    ? 0.0f
                                         : pick(40) == 0  ? -static_cast<float>(pick(50)) / 7.0f
                                         : pick(100) == 0 ? -0.0f
                                                          : static_cast<float>(1 + pick(1000)) / 13.0f;
      for (int i = 1; i <= 250; ++i) fast->G4GTRIPTARGET(i, 2) = pick(6) == 0 ? 0.0f : static_cast<float>(pick(3000));
      for (int i = 1; i <= 999; ++i) fast->G4GTRIPRCTARGET(i, 2) = static_cast<float>(pick(3000));
      auto plain = std::make_unique<G4GCALIBRATION>(*fast);
      const G4GCONTROL c{static_cast<std::int16_t>(type), iterations, limit};
      const StationGroupRanges r = ranges(2, 10);
      BALANCEG4G(*fast, c, r, 15, 1);
      plain_g4g::balance(*plain, c, r, 15, 1);
      EXPECT_TRUE(plain_g4g::same_bits(*fast, *plain)) << type << " " << limit << " " << iterations;
      // Something moved, so the comparison is not of untouched copies.
      bool moved = false;
      for (std::int64_t k = 1; k <= fast->keys.NG4GKEY && !moved; ++k)
        moved = fast->G4GTRIPS(2, 1, 1, k) != fast->G4GTRIPS(1, 1, 1, k) ||
                fast->G4GTRIPS(2, 3, 2, k) != fast->G4GTRIPS(1, 3, 2, k);
      EXPECT_TRUE(moved || (limit > 0 && limit <= 1)) << type << " " << limit;
    }
}
