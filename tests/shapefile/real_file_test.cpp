// A slice of a real polygon set (see tests/fixtures/shapefile/SOURCE.md).
#include <gtest/gtest.h>

#include <string>

#include "common/shapefile/point_in_polygon.h"
#include "common/shapefile/shapefile.h"
#include "common/shapefile/zone_tool_helpers.h"

namespace common::shapefile {
namespace {

// The reader counts slots and records from 1 while the expected array counts from 0, so record r
// is checked against expected[r - 1].
TEST(RealFile, BostonTractsSlice) {
  SHAPEREADER reader(shape_limits("AREATAB"));
  reader.slot(1).SHAPEFILENAME = TARVO_SOURCE_DIR "/tests/fixtures/shapefile/boston_tracts_3.shp";
  // The ending comes off before SHAPEOPEN, so the slot holds the bare stem when the files are
  // opened.
  STRIPDOTSHP(reader.slot(1).SHAPEFILENAME);
  SHAPEOPEN(reader, 1);
  const SHAPESLOT& slot = reader.slot(1);
  // Asserted rather than expected, because the loop below reads records 1 to 3 and has no meaning
  // with another count.
  ASSERT_EQ(slot.SHAPENREC, 3);
  EXPECT_EQ(slot.SHAPEDBFNFIELD, 36);
  EXPECT_EQ(slot.SHAPEDBFRECL, 894);

  struct Expected {
    int points;
    std::array<double, 4> box;
    const char* tract;
    std::int32_t pop;
    double lat;
  };
  const Expected expected[] = {
      {19, {-71.1625061, 42.35369873, -71.12380219, 42.37369919}, "0001", 3962, 42.2172},
      {17, {-71.16860199, 42.34870148, -71.14750671, 42.35839844}, "0002", 9245, 42.212},
      {18, {-71.1753006, 42.33969879, -71.16120148, 42.36009979}, "0003", 6842, 42.21},
  };
  std::string buffer;
  for (int r = 1; r <= 3; ++r) {
    const Expected& e = expected[r - 1];
    GETSHAPEREC(reader, 1, r);
    GETDBFRECORD(reader, buffer, 1, r);
    EXPECT_EQ(reader.current.SHAPERECNPARTS, 1) << r;
    EXPECT_EQ(reader.current.SHAPERECNPOINTS, e.points) << r;
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(reader.current.SHAPERECBOX[k], e.box[k], 1e-7) << r;
    // Five characters take in the blank after the four-digit tract, so "0001" followed by another
    // digit would fail.
    EXPECT_EQ(GETDBFFIELDC(reader, "POLTRACT", buffer, 1).substr(0, 5), std::string(e.tract) + " ");
    EXPECT_EQ(GETDBFFIELDC(reader, "town", buffer, 1).substr(0, 24), "Boston Allston-Brighton ");
    EXPECT_EQ(GETDBFFIELDI(reader, "POP", buffer, 1), e.pop);
    EXPECT_FLOAT_EQ(static_cast<float>(GETDBFFIELDR(reader, "LAT", buffer, 1)), static_cast<float>(e.lat));
    // The box centre of these compact tracts lies inside them.
    GENERATESAMPLEPOINTS(reader);
    // Both limits are exclusive: the count must be above 5625 (22500 / 4), and exactly 22500 fails
    // too.
    EXPECT_GT(reader.grid.SAMPNIN, 22500 / 4) << r;
    EXPECT_LT(reader.grid.SAMPNIN, 22500) << r;
  }
}

}  // namespace
}  // namespace common::shapefile
