/*
 * Checks the crossing-number point test and the sample grid on shapes small enough to work out by
 * hand. record_of builds records in memory, so no shapefile has to be written, and the constant
 * records are shared by the tests. The point test comes first, on edges, vertices, holes and
 * multi-part records. The grid is then checked by its counts, cell by cell against the point test,
 * and for what is left in it when it is filled again.
 */
#include "common/shapefile/point_in_polygon.h"

#include <gtest/gtest.h>

#include <vector>

#include "shape_fixtures.h"

namespace common::shapefile {
namespace {

// A record as the reader leaves it, from rings of points.
ShapeRecord record_of(const std::vector<shapefile_test::Ring>& rings) {
  ShapeRecord r;
  r.SHAPERECTYPE = 5;
  bool first = true;
  for (const auto& ring : rings) {
    // Part starts count from 1 although the point vector counts from 0: two rings of five points
    // give starts 1 and 6.
    r.SHAPERECPARTINDEX.push_back(static_cast<std::int32_t>(r.SHAPERECPOINTS.size()) + 1);
    for (auto [x, y] : ring) {
      r.SHAPERECPOINTS.push_back({x, y});
      // The first point replaces whatever the box held, so a default box cannot stretch the
      // minimum and maximum.
      if (first) r.SHAPERECBOX = {x, y, x, y}, first = false;
      r.SHAPERECBOX = {std::min(r.SHAPERECBOX[0], x), std::min(r.SHAPERECBOX[1], y),
                       std::max(r.SHAPERECBOX[2], x), std::max(r.SHAPERECBOX[3], y)};
    }
  }
  r.SHAPERECNPARTS = static_cast<std::int32_t>(r.SHAPERECPARTINDEX.size());
  r.SHAPERECNPOINTS = static_cast<std::int32_t>(r.SHAPERECPOINTS.size());
  return r;
}

const ShapeRecord kSquareWithHole = record_of(shapefile_test::square_with_hole().parts);
const ShapeRecord kTwoSquares = record_of({{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}},
                                           {{5, 5}, {5, 6}, {6, 6}, {6, 5}, {5, 5}}});
const ShapeRecord kDiamond = record_of({{{5, 0}, {10, 5}, {5, 10}, {0, 5}, {5, 0}}});
const ShapeRecord kPeak = record_of({{{0, 0}, {5, 5}, {10, 0}, {0, 0}}});
const ShapeRecord kNotched = record_of({{{0, 0}, {0, 10}, {4, 10}, {5, 5}, {6, 10}, {10, 10}, {10, 0}, {0, 0}}});
const ShapeRecord kTwoPoints = record_of({{{0, 0}, {10, 10}}});

TEST(PointInPoly, CrossingRuleCases) {
  struct Case {
    const char* what;
    const ShapeRecord* record;
    double x, y;
    int inside;
  };
  // The results fit a ray running right from the point, where an edge counts at its lower end but
  // not at its upper end. From (0, 5) the ray meets x = 4, 6 and 10: three crossings, so inside.
  // From (2, 2.5) a false edge joining (0, 0) to (5, 5) would add a crossing at x = 2.5 and turn
  // the 0 into 1.
  const Case cases[] = {
      {"inside the ring", &kSquareWithHole, 5, 2, 1},
      {"in the hole", &kSquareWithHole, 5, 5, 0},
      {"right of the box", &kSquareWithHole, 15, 5, 0},
      {"left of the box", &kSquareWithHole, -1, 5, 0},
      {"on the left edge (counts the right edge only)", &kSquareWithHole, 0, 5, 1},
      {"on the right edge (not counted for it)", &kSquareWithHole, 10, 5, 0},
      {"on the bottom edge", &kSquareWithHole, 5, 0, 1},
      {"on the top edge", &kSquareWithHole, 5, 10, 0},
      {"on the lower left vertex", &kSquareWithHole, 0, 0, 1},
      {"on the hole's edge", &kSquareWithHole, 4, 5, 0},
      {"second part of a multi-part record", &kTwoSquares, 5.5, 5.5, 1},
      {"between the parts (no edge joins two rings)", &kTwoSquares, 2, 2.5, 0},
      {"ray through a vertex with edges either side", &kDiamond, 2, 5, 1},
      {"ray through a vertex with both edges below", &kPeak, -1, 5, 0},
      {"ray through a vertex with both edges above", &kNotched, 2, 5, 1},
      {"inside the notch", &kNotched, 5, 8, 0},
      {"two points contain nothing", &kTwoPoints, 5, 5, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(POINTINPOLY(*c.record, c.x, c.y), c.inside) << c.what;
}

TEST(SampleGrid, CountsForTheGridSizes) {
  // Cell centres that fall in the 4..6 hole: 2, 13 and 30 per side.
  struct Case {
    int n;
    int inside;
  };
  // With 10 cells a side the centres run from 0.5 to 9.5; 4.5 and 5.5 fall in the hole, so 100 - 2
  // * 2 = 96.
  for (const Case& c : {Case{10, 96}, Case{67, 4489 - 169}, Case{150, 22500 - 900}}) {
    SampleGrid grid;
    GENERATESAMPLEPOINTS(kSquareWithHole, c.n, grid);
    EXPECT_EQ(grid.SAMPNIN, c.inside) << c.n;
  }

  // Centres on the hypotenuse are on an edge, not inside.
  SampleGrid grid;
  GENERATESAMPLEPOINTS(record_of({{{0, 0}, {0, 10}, {10, 0}, {0, 0}}}), 10, grid);
  // Centre (i, k) lies below x + y = 10 when i + k <= 10, which gives 9 + 8 + ... + 1 = 45 cells.
  EXPECT_EQ(grid.SAMPNIN, 45);
  EXPECT_EQ(grid.x(1, 1), 0.5);
  EXPECT_EQ(grid.y(1, 1), 0.5);
  EXPECT_EQ(grid.x(10, 3), 9.5);
  EXPECT_EQ(grid.y(10, 3), 2.5);
  EXPECT_TRUE(grid.in(9, 1));
  EXPECT_FALSE(grid.in(1, 10));
}

TEST(SampleGrid, MatchesThePointTestCellByCell) {
  SampleGrid grid;
  // Cell 34 of 67 is centred at 33.5 * 10 / 67 = 5, the height of the notch's tip, so rows close
  // to that vertex are compared too.
  GENERATESAMPLEPOINTS(kNotched, 67, grid);
  int inside = 0;
  for (int i = 1; i <= 67; ++i)
    for (int k = 1; k <= 67; ++k) {
      ASSERT_EQ(grid.in(i, k), POINTINPOLY(kNotched, grid.x(i, k), grid.y(i, k)) == 1) << i << "," << k;
      inside += grid.in(i, k);
    }
  EXPECT_EQ(grid.SAMPNIN, inside);
}

TEST(SampleGrid, DegenerateRecordsLeaveTheGridClear) {
  ShapeRecord point;
  point.SHAPERECTYPE = 1;
  point.SHAPERECBOX = {3, 4, 3, 4};
  for (const ShapeRecord* r : std::vector<const ShapeRecord*>{&kTwoPoints, &point}) {
    SampleGrid grid;
    // The grid is filled from a good record first, so flags or a count left over from it would
    // show after the second call.
    GENERATESAMPLEPOINTS(kSquareWithHole, 10, grid);
    ASSERT_EQ(grid.SAMPNIN, 96);
    GENERATESAMPLEPOINTS(*r, 10, grid);
    EXPECT_EQ(grid.SAMPNIN, 0);  // not the previous record's count
    for (std::uint8_t f : grid.SAMPIN) EXPECT_EQ(f, 0);
    if (r == &point) {
      for (double v : grid.SAMPCOORD) EXPECT_EQ(v, 0.0);
    }
  }
}

TEST(SampleGrid, ReaderUsesItsDeliverableGridSize) {
  SHAPEREADER reader(shape_limits("WALKFIELD"));
  // The record is put in place directly, without opening a slot: the overloads that take a reader
  // work on its current record, and the grid size comes from its limits.
  reader.current = kSquareWithHole;
  GENERATESAMPLEPOINTS(reader);
  EXPECT_EQ(reader.grid.N, 10);
  EXPECT_EQ(reader.grid.SAMPNIN, 96);
  EXPECT_EQ(POINTINPOLY(reader, 5, 5), 0);
}

}  // namespace
}  // namespace common::shapefile
