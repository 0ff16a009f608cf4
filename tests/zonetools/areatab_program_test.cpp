// AREATAB as the menu runs it: the district-zone shapefile's attributes into
// the District table, written whole or not at all.
#include <gtest/gtest.h>

#include <filesystem>

#include "zone_project.h"

using namespace zonetools_test;
using shapefile_test::TestField;
using shapefile_test::TestShape;

namespace {

// Builds n squares 0.01 degrees on a side, each starting where the one before ends in x, so
// neighbours share an edge. Shape type 5 is the shapefile polygon, whose outer ring runs clockwise
// and closes on its first point: here up, right, down and back.
std::vector<TestShape> squares(std::size_t n) {
  std::vector<TestShape> s;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = -121.5 + 0.01 * static_cast<double>(i), y = 38.5;
    s.push_back({5, {{{x, y}, {x, y + 0.01}, {x + 0.01, y + 0.01}, {x + 0.01, y}, {x, y}}}});
  }
  return s;
}

// Makes one square per attribute row, so the .shp and .dbf agree on the number of records. An
// empty row list gives a set without records.
void write_district_zones(const std::string& stem, const std::vector<TestField>& fields,
                          const std::vector<std::vector<std::string>>& rows) {
  shapefile_test::write_shp(stem, 5, squares(rows.size()));
  shapefile_test::write_dbf(stem, fields, rows);
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(AreatabProgram, WritesOneRecordPerZoneWhateverTheKeyFieldIsCalled) {
  ZoneProject p;
  // The older key name, a district too wide for its column, and a record
  // without district, name, clone or cost.
  write_district_zones(p.district_shape(),
                       {{"ST_CO_TAZ", 'C', 12, 0},
                        {"YCOORD2", 'F', 20, 6},
                        {"XCOORD2", 'F', 20, 6},
                        {"DISTRICT", 'N', 5, 0},
                        {"DIST_NAME", 'C', 18, 0},
                        {"MOPARKCOST", 'F', 10, 2},
                        {"CLONE_TAZ", 'C', 12, 0}},
                       {{"06067000100", "38.505", "-121.495", "3", "North", "150.5", "06067000900"},
                        {"06067000200", "38.505", "-121.485", "1000", "", "", ""},
                        {"", "", "", "", "", "", ""}});
  p.env["TARVODistrictZone"] = p.district_shape();  // without ".shp"
  p.env["TARVODistrictFile"] = p.path("Inputs/TR_District.ASC");
  ASSERT_EQ(p.run("AREATAB"), 0) << p.boxes();
  EXPECT_EQ(p.last_message("Areatab.log"), "Areatab Successful");
  const std::string log = read_file(p.path("Logfiles/Areatab.log"));
  EXPECT_TRUE(has(log, "starting areatab"));
  EXPECT_TRUE(has(log, "TARVOScatchDir="));
  EXPECT_TRUE(has(log, "TARVODistrictFile=" + p.path("Inputs/TR_District.ASC")));

  const auto table = read_lines(p.path("Inputs/TR_District.ASC"));
  ASSERT_EQ(table.size(), 3u);
  // The 95 columns are name 18, zone key 12, district 3, Y 20, X 20, cost 10 and clone key 12,
  // with no separators. The input above has its fields in another order, so a value's column here
  // does not follow from its place in the .dbf.
  for (const auto& line : table) EXPECT_EQ(line.size(), 95u);
  // 38.505001 and -121.495003 are the single-precision neighbours of 38.505 and -121.495 at six
  // decimals, so exact doubles would not match this line.
  EXPECT_EQ(table[0], "North             06067000100   3           38.505001         -121.495003    150.5006067000900 ");
  // District 1000 needs four digits and the column has three, so it is filled with asterisks
  // instead of pushing the later fields to the right.
  EXPECT_EQ(table[1].substr(18, 15), "06067000200 ***");
  // A record with no values still gets its line: blank numbers come out as 0 with their usual
  // decimals, blank texts as spaces.
  EXPECT_EQ(table[2].substr(18), std::string(12, ' ') + "  0" + std::string(12, ' ') + "0.000000" +
                                     std::string(12, ' ') + "0.000000      0.00" + std::string(12, ' '));
  const auto dct = read_lines(p.path("Inputs/TR_District.DCT"));
  ASSERT_EQ(dct.size(), 9u);
  EXPECT_EQ(dct[1], "95");
  // The dictionary counts columns from 1: the clone key starts at 84 and is 12 wide, so it ends at
  // 95, the record length on the second line.
  EXPECT_EQ(dct[8], "\"CloneTAZ\",C,84,12,0,12,0,,\"\",\"\",,\"Blank\",");
}

TEST(AreatabProgram, MoreThanAHundredNamedZonesWarnsAfterWritingTheTable) {
  ZoneProject p;
  const std::vector<TestField> fields = {{"ST-CO-TAZ", 'C', 12, 0}, {"DISTRICT", 'N', 3, 0}, {"DIST_NAME", 'C', 18, 0}};
  for (int named : {100, 101}) {
    std::vector<std::vector<std::string>> rows;
    // Only the district numbers 0 to 6 occur, so the limit cannot be on distinct numbers.
    for (int i = 0; i < named; ++i) rows.push_back({"Z" + std::to_string(i), std::to_string(i % 7), "D" + std::to_string(i)});
    // One zone without a name brings the first round to 101 records, yet it must not warn: blank
    // names do not count towards the limit.
    rows.push_back({"ZX", "1", ""});
    write_district_zones(p.district_shape(), fields, rows);
    const int rc = p.run("AREATAB");
    EXPECT_EQ(read_lines(p.path("Inputs/TR_District.ASC")).size(), rows.size()) << named;
    const bool warned = has(p.boxes(), "Warning: Number of districts with non-blank district names=  101 (Limit=100)");
    EXPECT_EQ(warned, named > 100) << p.boxes();
    // The warning changes the exit code to 1 and withholds the success line, although every row is
    // already in the table.
    EXPECT_EQ(rc, named > 100 ? 1 : 0);
    EXPECT_EQ(p.last_message("Areatab.log") == "Areatab Successful", named <= 100);
  }
}

TEST(AreatabProgram, AMissingOrBrokenShapefileLeavesTheLastTable) {
  ZoneProject p;
  write_district_zones(p.district_shape(), {{"ST-CO-TAZ", 'C', 12, 0}}, {{"06067000100"}});
  ASSERT_EQ(p.run("AREATAB"), 0) << p.boxes();
  const std::string good = read_file(p.path("Inputs/TR_District.ASC"));

  std::filesystem::remove(p.district_shape() + ".dbf");
  EXPECT_EQ(p.run("AREATAB"), 1);
  EXPECT_TRUE(has(p.boxes(), "Error: Error opening: " + p.district_shape())) << p.boxes();
  EXPECT_EQ(read_file(p.path("Inputs/TR_District.ASC")), good);

  std::filesystem::remove(p.district_shape() + ".shp");
  EXPECT_EQ(p.run("AREATAB"), 1);
  // With both files gone the box speaks of the .shp, not of the .dbf that was removed first.
  EXPECT_TRUE(has(p.boxes(), "Error:  Cannot open input shapefile :" + p.district_shape() + ".shp")) << p.boxes();
  EXPECT_NE(p.last_message("Areatab.log"), "Areatab Successful");
  EXPECT_EQ(read_file(p.path("Inputs/TR_District.ASC")), good);
  // A name starting with a dot would be a temporary left behind by a failed run.
  for (const auto& e : std::filesystem::directory_iterator(p.path("Inputs")))
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();

  // A set without records gives an empty table.
  write_district_zones(p.district_shape(), {{"ST-CO-TAZ", 'C', 12, 0}}, {});
  EXPECT_EQ(p.run("AREATAB"), 0) << p.boxes();
  EXPECT_EQ(read_file(p.path("Inputs/TR_District.ASC")), "");
  EXPECT_EQ(p.last_message("Areatab.log"), "Areatab Successful");
}
