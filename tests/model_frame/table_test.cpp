// Table positions: index() and step() give the cells operator() gives, and
// reaching past the table ends the run with the same fault, named.
#include <gtest/gtest.h>

#include <string>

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

// The message of the fault an index past its axis raises; "" when none.
template <class F>
std::string fault_of(F&& f) {
  try {
    f();
  } catch (const TableIndexError& e) {
    return e.what();
  }
  return "";
}

// A fault is thrown, so the run ends with its message naming the table,
// whichever thread made it. Every build refuses an index that reaches past
// the table's cells, by index or by step; debug builds any index past its
// axis.
TEST(ModelTable, AnIndexPastTheCellsEndsTheRunNamingTheTableAlikeByIndexOrByStep) {
  Cube t = cube();
  Cube named("MODELCUBE", axis<int>(0, 2), axis<Purpose>(kPurposeSlots), axis<District>(5), axis<int>(3, 7));
  const std::size_t i = t.index(0, Purpose::HBW, District{1}, 3);
  EXPECT_EQ(fault_of([&] { named.index(2, Purpose::All, District{6}, 3); }),
            "table MODELCUBE: index 6 of dimension 3 outside 1..5");
  EXPECT_EQ(fault_of([&] { named(0, Purpose::HBW, District{1}, 2); }),
            "table MODELCUBE: index 2 of dimension 4 outside 3..7");
  EXPECT_EQ(fault_of([&] { named(3, Purpose::HBW, District{1}, 3); }),
            "table MODELCUBE: index 3 of dimension 1 outside 0..2");
  EXPECT_EQ(fault_of([&] { named.step(i, 2, 1, 6); }), "table MODELCUBE: index 6 of dimension 3 outside 1..5");
  EXPECT_EQ(fault_of([&] { t.step(i, 3, 3, 8); }), "table (unnamed): index 8 of dimension 4 outside 3..7");
  EXPECT_EQ(fault_of([&] { t.step(i, 0, 0, -1); }), "table (unnamed): index -1 of dimension 1 outside 0..2");
#ifndef NDEBUG
  // Inside the cells, but past its axis: the next purpose's first district.
  EXPECT_EQ(fault_of([&] { named(0, Purpose::HBW, District{6}, 3); }),
            "table MODELCUBE: index 6 of dimension 3 outside 1..5");
#endif
  // The settings' fixed tables alike, in every build.
  Fixed<double, Purpose, 1, 3> ratios;
  EXPECT_EQ(fault_of([&] { ratios(Purpose::All); }), "table of settings: index 4 of dimension 1 outside 1..3");
  const Cube other("OTHER", axis<int>(0, 2), axis<Purpose>(kPurposeSlots), axis<District>(4), axis<int>(3, 7));
  expect_same_shape(t, cube());
  EXPECT_EQ(fault_of([&] { expect_same_shape(named, cube(), other); }),
            "tables MODELCUBE and OTHER of one family differ in shape");
}

}  // namespace
}  // namespace tarvo::model
