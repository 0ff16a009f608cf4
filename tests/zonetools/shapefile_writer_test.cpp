// The district-zone shapefile writer: byte layout, reading back through the
// suite's reader, GDAL's view of it, and a discarded run that keeps the last set.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "common/shapefile/shapefile.h"
#include "zone_project.h"
#include "zonetools/catchmap/zone_outputs.h"
#include "zonetools/shared/polygon_shapefile_writer.h"

namespace sf = common::shapefile;
using zonetools::PolygonShapefileWriter;

namespace {

// A square ring of 5 points and, for the second zone, a second ring.
sf::ShapeRecord zone(double x, double y, bool two_parts) {
  sf::ShapeRecord r;
  r.SHAPERECTYPE = 5;
  r.SHAPERECBOX = {x, y, x + 1, y + 1};
  // The part index is 1-based and must be stored before the ring's points are added: the first
  // ring gives 0 + 1 = 1, the second 5 + 1 = 6. The corners run clockwise and the first is
  // repeated to close the ring.
  auto ring = [&](double a, double b, double s) {
    r.SHAPERECPARTINDEX.push_back(static_cast<std::int32_t>(r.SHAPERECPOINTS.size()) + 1);
    for (auto [px, py] : {std::pair{a, b}, {a, b + s}, {a + s, b + s}, {a + s, b}, {a, b}})
      r.SHAPERECPOINTS.push_back({px, py});
  };
  ring(x, y, 1.0);
  // The inner ring spans 0.25 to 0.75 of the square, so the box set above still covers the whole
  // record.
  if (two_parts) ring(x + 0.25, y + 0.25, 0.5);
  r.SHAPERECNPARTS = static_cast<std::int32_t>(r.SHAPERECPARTINDEX.size());
  r.SHAPERECNPOINTS = static_cast<std::int32_t>(r.SHAPERECPOINTS.size());
  return r;
}

std::string attributes(const std::string& key, int district) {
  zonetools::catchmap::ZoneValues z;
  z.key = key;
  zonetools::catchmap::DistrictRow row{"Name", static_cast<std::int16_t>(district), ""};
  return zonetools::catchmap::district_zone_dbf_record(z, &row);
}

// Shapefile headers and index entries keep lengths and offsets as big-endian counts of 16-bit
// words. The casts to unsigned char stop bytes of 0x80 and up from being sign-extended into the
// higher ones.
std::int32_t be32(const std::string& b, std::size_t at) {
  return static_cast<std::int32_t>((static_cast<unsigned char>(b[at]) << 24) | (static_cast<unsigned char>(b[at + 1]) << 16) |
                                   (static_cast<unsigned char>(b[at + 2]) << 8) | static_cast<unsigned char>(b[at + 3]));
}

std::tm run_date() {
  std::tm t{};
  t.tm_year = 124;
  t.tm_mon = 2;
  t.tm_mday = 5;
  return t;
}

// Nothing counts as written until commit returns None. A failed ASSERT here leaves only this
// helper, so the calling test goes on and its own checks fail next. Together the zones span -122
// to -119 and 37.5 to 40, with the two-part zone as record 2.
void write_three(const std::string& base) {
  PolygonShapefileWriter w(base, zonetools::catchmap::district_zone_fields(), run_date());
  ASSERT_EQ(w.open_failure(), PolygonShapefileWriter::Part::None);
  w.write(zone(-121.0, 38.0, false), attributes("06067000100", 1));
  w.write(zone(-120.0, 39.0, true), attributes("06067000200", 2));
  w.write(zone(-122.0, 37.5, false), attributes("06067000300", 3));
  ASSERT_EQ(w.commit(), PolygonShapefileWriter::Part::None);
}

}  // namespace

TEST(PolygonShapefileWriter, LayoutAndReadBack) {
  shapefile_test::TempFolder dir;
  const std::string base = dir.path("zones");
  write_three(base);

  const std::string shx = zonetools_test::read_file(base + ".shx");
  const std::string shp = zonetools_test::read_file(base + ".shp");
  const std::string dbf = zonetools_test::read_file(base + ".dbf");
  // A 100-byte header and three 8-byte entries make 124 bytes, or 62 words.
  ASSERT_EQ(shx.size(), 124u);
  EXPECT_EQ(be32(shx, 24), 62);
  // One part of 5 points: 64 words of content; two parts of 10 points: 124.
  EXPECT_EQ(be32(shx, 100), 50);
  // Content is 44 fixed bytes, 4 per part and 16 per point: 44 + 4 + 80 = 128 bytes, or 64 words.
  EXPECT_EQ(be32(shx, 104), 64);
  // Record 2 starts after the 50-word file header, record 1's own 4-word header and its 64 words
  // of content, at word 118.
  EXPECT_EQ(be32(shx, 108), 50 + 4 + 64);
  // The same sum in words for two parts and 10 points: 22 + 4 + 80 = 106.
  EXPECT_EQ(be32(shx, 112), 22 + 4 + 80);
  EXPECT_EQ(static_cast<std::size_t>(be32(shp, 24)) * 2, shp.size());
  // The header of 353 bytes, three records of 119 and the end mark 0x1A add up to 711.
  ASSERT_EQ(dbf.size(), 711u);
  EXPECT_EQ(static_cast<unsigned char>(dbf[1]), 124);
  // The month is stored from 1, so tm_mon 2 becomes 3, while the year stays a count from 1900.
  EXPECT_EQ(dbf[2], 3);
  EXPECT_EQ(dbf[3], 5);
  EXPECT_EQ(dbf[4], 3);
  // dBASE lengths are little-endian, unlike the shapefile ones. 353 is 32 bytes, ten field
  // descriptors of 32 and a terminator byte.
  EXPECT_EQ(static_cast<unsigned char>(dbf[8]) + 256 * static_cast<unsigned char>(dbf[9]), 353);
  EXPECT_EQ(static_cast<unsigned char>(dbf[10]), 119);
  EXPECT_EQ(dbf.back(), '\x1A');

  sf::SHAPEREADER reader(sf::shape_limits("CATCHMAP"));
  // The slot needs its file name, without extension, before SHAPEOPEN. Slots and record numbers
  // count from 1.
  reader.slot(1).SHAPEFILENAME = base;
  sf::SHAPEOPEN(reader, 1);
  ASSERT_EQ(reader.slot(1).SHAPENREC, 3);
  sf::GETSHAPEREC(reader, 1, 2);
  EXPECT_EQ(reader.current.SHAPERECNPARTS, 2);
  EXPECT_EQ(reader.current.SHAPERECPARTINDEX, (std::vector<std::int32_t>{1, 6}));
  // The vector itself counts from 0, so [6] is the second point of the second ring: x = -120 +
  // 0.25 = -119.75.
  EXPECT_DOUBLE_EQ(reader.current.SHAPERECPOINTS[6].x, -119.75);
  std::string rec;
  sf::GETDBFRECORD(reader, rec, 1, 3);
  EXPECT_EQ(sf::GETDBFFIELDC(reader, "ST-CO-TAZ", rec, 1), "06067000300 ");
  EXPECT_EQ(sf::GETDBFFIELDI(reader, "DISTRICT", rec, 1), 3);
}

TEST(PolygonShapefileWriter, DiscardKeepsTheEarlierSet) {
  shapefile_test::TempFolder dir;
  const std::string base = dir.path("zones");
  write_three(base);
  const std::string before = zonetools_test::read_file(base + ".dbf");
  {
    PolygonShapefileWriter w(base, zonetools::catchmap::district_zone_fields(), run_date());
    // This zone is written but never committed; one record in place of three would leave a .shx of
    // 108 bytes instead of 124.
    w.write(zone(0.5, 0.5, false), attributes("99999999999", 9));
  }  // destroyed without commit, as when a run ends early
  EXPECT_EQ(zonetools_test::read_file(base + ".dbf"), before);
  EXPECT_EQ(zonetools_test::read_file(base + ".shx").size(), 124u);
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path(""))) ++files;
  // Exactly the .shp, .shx and .dbf remain, so the discarded writer must leave no working files in
  // the folder.
  EXPECT_EQ(files, 3);
}

TEST(PolygonShapefileWriter, OpensInGdal) {
  if (std::system("command -v ogrinfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "ogrinfo is not installed";
  shapefile_test::TempFolder dir;
  const std::string base = dir.path("zones");
  write_three(base);
  // Standard error is merged into the output; otherwise the search for ERROR at the end would miss
  // GDAL's messages.
  const std::string cmd = "ogrinfo -ro -so -al '" + base + ".shp' 2>&1";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  // If popen fails, out stays empty and these searches fail, so a run that never happened can't
  // pass.
  EXPECT_NE(out.find("Geometry: Polygon"), std::string::npos) << out;
  EXPECT_NE(out.find("Feature Count: 3"), std::string::npos) << out;
  EXPECT_NE(out.find("Extent: (-122.000000, 37.500000) - (-119.000000, 40.000000)"), std::string::npos) << out;
  for (const char* field : {"ST-CO-TAZ: String (12.0)", "YCOORD2: Real (20.6)", "CLONE_TAZ: String (12.0)",
                            "DISTRICT: Integer (3.0)", "DIST_NAME: String (18.0)", "DEST_ZONE: Integer (3.0)"})
    EXPECT_NE(out.find(field), std::string::npos) << field << "\n" << out;
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
}
