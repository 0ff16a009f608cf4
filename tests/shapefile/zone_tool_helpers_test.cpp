#include "common/shapefile/zone_tool_helpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace common::shapefile {
namespace {

TEST(ZoneToolDistance, GreatCircleMiles) {
  EXPECT_NEAR(LL2D8(40, -75, 41, -75), 69.09, 0.01);
  EXPECT_NEAR(LL2D(40.0f, -75.0f, 41.0f, -75.0f), 69.09, 0.01);
  EXPECT_NEAR(LL2D8(40, -75, 40, -74), 52.93, 0.01);
  EXPECT_EQ(LL2D8(40, -75, 40, -75), 0.0);
  EXPECT_EQ(LL2D8(40, -75, 40.0000005, -75), 0.0);  // within the same-point tolerance
  EXPECT_EQ(LL2D8(0, -75, 41, -75), 0.0);            // a coordinate 0 marks a missing place
  EXPECT_EQ(LL2D8(40, -75, 41, 0), 0.0);
  EXPECT_EQ(LL2D(40.0f, -75.0f, 40.0f, -75.0f), 0.0);
}

TEST(ZoneToolDistance, NearlyEqualPointsNeverGiveNaN) {
  // Near the pole, the cosine of these points rounds to just above 1.
  for (double lat : {87.4, 87.58})
    for (double lon : {-122.25, -75.5}) {
      const double miles = LL2D8(lat, lon, lat, lon + 1e-5);
      EXPECT_TRUE(std::isfinite(miles)) << lat << " " << lon;
      EXPECT_GE(miles, 0.0);
      EXPECT_LT(miles, 0.001);
    }
}

TEST(ZoneToolText, Rfmt8) {
  const std::pair<double, const char*> cases[] = {
      {3.14159265, "3.141593"}, {0.0, "0.000000"},      {123.4, "123.4000"},
      {5000.5, "5000.500"},     {12345.678, "12345.68"}, {100000.0, "100000.0"},
      {-5.5, "-5.50000"},       {-12345.6, "-12345.6"},  {123456789.0, "********"},
      // Rounding moves the value into the next band instead of overflowing.
      {9.9999999, " 10.0000"},  {999.99999, "1000.000"}, {99999.999, "100000.0"},
      {-9.999999, "-10.0000"},
      // Too long for one decimal, but the whole number fits.
      {1234567.0, " 1234567"},  {12345678.0, "12345678"}, {-1234567.4, "-1234567"},
  };
  for (auto [x, text] : cases) EXPECT_EQ(RFMT8(x), text) << x;
}

TEST(ZoneToolText, StripEndings) {
  const std::pair<const char*, const char*> shp[] = {
      {"a.shp", "a"},         {".shp", ""},           {"abc", "abc"},
      {"ZONES.SHP", "ZONES"}, {"Zones.Shp   ", "Zones"}, {"zones.shpx", "zones.shpx"},
      {"zones.asc", "zones.asc"}};
  for (auto [in, out] : shp) {
    std::string name = in;
    STRIPDOTSHP(name);
    EXPECT_EQ(name, out) << in;
  }
  std::string name = "trips.ASC";
  STRIPDOTASC(name);
  EXPECT_EQ(name, "trips");
}

}  // namespace
}  // namespace common::shapefile
