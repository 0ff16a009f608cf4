// Table positions: index() and step() give the cells operator() gives, and
// reaching past an axis ends the run with the same fault.
#include <gtest/gtest.h>

#include "model/types.h"

namespace tarvo::model {
namespace {

// Axes of uneven sizes, one starting at 0 and one above 1.
using Cube = Table<float, int, Purpose, District, int>;
Cube cube() { return Cube(axis<int>(0, 2), axis<Purpose>(kPurposeSlots), axis<District>(5), axis<int>(3, 7)); }

TEST(ModelTable, PositionsAndStepsReachTheCellsTheIndicesName) {
  Cube t = cube();
  const auto pos = [&](int a, int p, int d, int e) {
    return static_cast<std::size_t>(&t(a, Purpose{static_cast<std::int16_t>(p)}, District{static_cast<std::int16_t>(d)}, e) -
                                    t.data());
  };
  std::size_t seen = 0;
  for (int a = 0; a <= 2; ++a)
    for (int p = 1; p <= 4; ++p)
      for (int d = 1; d <= 5; ++d)
        for (int e = 3; e <= 7; ++e) {
          const std::size_t i = t.index(a, Purpose{static_cast<std::int16_t>(p)}, District{static_cast<std::int16_t>(d)}, e);
          ASSERT_EQ(i, pos(a, p, d, e));
          ASSERT_EQ(i, seen++);  // last index fastest, no gaps
          EXPECT_EQ(t.step(i, 0, a, 2 - a), pos(2 - a, p, d, e));
          EXPECT_EQ(t.step(i, 1, p, 4), pos(a, 4, d, e));
          EXPECT_EQ(t.step(i, 2, d, 1), pos(a, p, 1, e));
          EXPECT_EQ(t.step(i, 3, e, 7), pos(a, p, d, 7));
        }
  EXPECT_EQ(seen, t.size());
  t.at(t.index(1, Purpose::NHB, District{4}, 6)) = 2.5f;
  EXPECT_EQ(t(1, Purpose::NHB, District{4}, 6), 2.5f);

  Cube same = cube();
  Cube other(axis<int>(0, 2), axis<Purpose>(kPurposeSlots), axis<District>(5), axis<int>(2, 6));  // shifted axis
  EXPECT_TRUE(t.same_shape(same));
  EXPECT_FALSE(t.same_shape(other));
}

#ifndef NDEBUG
TEST(ModelTableDeathTest, AnIndexPastItsAxisEndsTheRunAlikeByIndexOrByStep) {
  Cube t = cube();
  const std::size_t i = t.index(0, Purpose::HBW, District{1}, 3);
  EXPECT_DEATH(t.index(0, Purpose::HBW, District{6}, 3), "table index 6 of dimension 3 outside 1..5");
  EXPECT_DEATH(t.step(i, 2, 1, 6), "table index 6 of dimension 3 outside 1..5");
  EXPECT_DEATH(t(0, Purpose::HBW, District{1}, 2), "table index 2 of dimension 4 outside 3..7");
  EXPECT_DEATH(t.step(i, 3, 3, 2), "table index 2 of dimension 4 outside 3..7");
  EXPECT_DEATH(t.step(i, 0, 0, -1), "table index -1 of dimension 1 outside 0..2");
  const Cube other(axis<int>(0, 2), axis<Purpose>(kPurposeSlots), axis<District>(4), axis<int>(3, 7));
  expect_same_shape(t, cube());
  EXPECT_DEATH(expect_same_shape(t, cube(), other), "tables of one family differ in shape");
}
#endif

}  // namespace
}  // namespace tarvo::model
