// The benefit-class zone map: class breakpoints, the class table, the dBASE
// table's bytes, the set replaced together, and the map opened by GDAL.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "model/benefits/user_benefits.h"
#include "model/benefits/zone_map.h"
#include "tests/model_benefits/benefit_fixture.h"

using namespace benefit_test;
using namespace tarvo::model::benefits;
namespace fs = std::filesystem;

// Each case sends the zones' changes through benefit_classes and then asks class_of about the same
// changes, so the breakpoints and the classes drawn from them are checked together. UBBREAK runs
// from breakpoint 1, the lowest, to breakpoint 3.
TEST(BenefitClasses, BreakpointsTakeFortySeventyAndNinetyPercentOfThePositiveBenefit) {
  struct Case {
    const char* what;
    std::vector<double> change;  // person-minutes; the benefit is the negative
    std::array<double, 3> breaks;
    std::vector<int> classes;  // of each zone
  };
  // In the first case the benefits 40, 30, 20 and 10 add up to 100, so the shares summed from the
  // top are 40, 70, 90 and 100 %. Reaching 70 or 90 % exactly is enough: 30 sets breakpoints 3 and
  // 2, 20 sets breakpoint 1. A benefit equal to a breakpoint takes the upper class, so 30 is class
  // 3 and 20 is class 1. The loss of 25 lies between 20 and 30, hence -1.
  const std::vector<Case> cases = {
      // 40 % exactly at the top bucket does not set breakpoint 3: the next one down does.
      {"shares at the thresholds", {-40, -30, -20, -10, 25, 0}, {20, 30, 30}, {3, 3, 1, 0, -1, 0}},
      // Breakpoints are whole percentages taken in single precision: 10 % is a
      // hair above 10, so the zone of benefit 10 stays in class 0.
      {"one zone above 40 %", {-100, -10, -5}, {static_cast<double>(0.1f) * 100, 100, 100}, {3, 0, 0}},
      {"no positive benefit", {0, 12, 0.5}, {0, 0, 0}, {3, -3, -3}},
      {"no zones", {}, {0, 0, 0}, {}},
  };
  // In the second case 100 of 115 is 87 %, which passes both 40 and 70 %, so breakpoints 3 and 2
  // coincide at 100. Only the zone of 10 lifts the share past 90 %, to 95.7 %.
  for (const Case& c : cases) {
    const BenefitClasses b = benefit_classes(c.change);
    for (std::size_t k = 0; k < 3; ++k)
      EXPECT_DOUBLE_EQ(b.UBBREAK[k], c.breaks[k]) << c.what << " breakpoint " << k + 1;
    for (std::size_t k = 0; k < c.classes.size(); ++k)
      EXPECT_EQ(b.class_of(c.change[k]), c.classes[k]) << c.what << " zone " << k + 1;
  }
  // A zone without change: class 1 when only breakpoint 1 is 0.
  BenefitClasses b;
  // Zero reaches breakpoint 1 but not 5. With three zero breakpoints, as in the case without
  // positive benefit, the same zone is class 3.
  b.UBBREAK = {0, 5, 9};
  EXPECT_EQ(b.class_of(0.0), 1);
}

TEST(BenefitClasses, ClassTableLinesUpTheDefinitionsOfBothEnds) {
  tarvo_test::TempDir dir("tarvo_benefits");
  BenefitClasses p, a;
  // The two ends get different breakpoints, so swapped columns would show in the table:
  // productions stand on the left, attractions on the right.
  p.UBBREAK = {25, 75, 150};
  a.UBBREAK = {12, 32, 60};
  tarvo::model::TextFile out;
  ASSERT_TRUE(out.open(dir / "t.prn"));
  write_class_table(out, p, a);
  out.close();
  const auto lines = tarvo_test::read_lines(dir / "t.prn");
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[1], "Definition of User Benefit Classes Included in Zone Map Shape File ");
  const std::vector<std::string> want = {
      "   -3    -3: <    -150.00 minutes                 -3: <     -60.00 minutes",
      "   -2    -2:     -150.00 to      -75.00 minutes   -2:      -60.00 to      -32.00 minutes",
      "   -1    -1:      -75.00 to      -25.00 minutes   -1:      -32.00 to      -12.00 minutes",
      "    0     0:      -25.00 to       25.00 minutes    0:      -12.00 to       12.00 minutes",
      "    1     1:       25.00 to       75.00 minutes    1:       12.00 to       32.00 minutes",
      "    2     2:       75.00 to      150.00 minutes    2:       32.00 to       60.00 minutes",
      "    3     3: >     150.00 minutes                  3: >      60.00 minutes",
  };
  // Trailing blanks are trimmed for the text comparison, so the length check has to catch lost
  // padding. The text of a negative class starts one column earlier: 9 + 40 + 1 + 40 = 90
  // characters against 10 + 40 + 1 + 40 = 91.
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(common::rtrim(lines[4 + i]), want[i]);
    EXPECT_EQ(lines[4 + i].size(), i < 3 ? 90u : 91u);  // the texts keep their 40 characters
  }
}

namespace {

// Three zones, the first two in district 1 and the third in district 2. Only the first pair holds
// trips, with a transit share of 0.25 in the no-build list and 0.5 in the build list. The expected
// figures of the table test follow from these trips.
struct MapRun : BenefitRun {
  MapRun() : BenefitRun({1, 1, 2}) {
    write_pair(1, {walk(1, 1, 1, 50, 0.25f), walk(1, 3, 1, 12, 0.25f), walk(3, 2, 1, 5, 0.25f)},
               {walk(1, 1, 1, 50, 0.5f), walk(1, 3, 1, 12, 0.5f), walk(3, 2, 1, 5, 0.5f)});
    write_pair(2, {}, {});
    write_pair(3, {}, {});
    // Only the name is set here, without an extension. Each test writes the shapes itself or
    // leaves them out.
    mc.control.INPUTDISTRICTSHAPEFILENAME(Scenario::NoBuild) = dir / "dz";
  }
  std::string map(const std::string& ext) const { return stem() + "ZONEMAP" + ext; }
};

// Reads a low-byte-first number: bytes 1 and 2 give 1 + 2 x 256 = 513. The casts to unsigned char
// keep a byte above 127, such as 187, from turning negative where char is signed.
std::uint16_t u16(const std::string& s, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
}

}  // namespace

TEST(ZoneMap, TheTableHasOneRecordPerZoneBesideCopiesOfTheShapes) {
  MapRun run;
  write_squares(run.dir / "dz", 3);
  const std::string prj =
      "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
      "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
  tarvo_test::write_file(run.dir / "dz.prj", prj);
  QMVQUORIX(run.mc);
  // The map waits with the run's other outputs for the run's end.
  EXPECT_FALSE(fs::exists(run.map(".shp")));
  ASSERT_TRUE(run.mc.files.staged.commit_all().empty());
  const std::string report = run.report();

  EXPECT_EQ(slurp(run.map(".shp")), slurp(run.dir / "dz.shp"));
  EXPECT_EQ(slurp(run.map(".shx")), slurp(run.dir / "dz.shx"));
  EXPECT_EQ(slurp(run.map(".prj")), prj);
  const std::string dbf = slurp(run.map(".dbf"));
  // The header is 32 bytes, 15 field descriptors of 32 and one closing byte, 513 in all. A record
  // is the deletion flag, 12 + 3 + 5 for zone, district and label, then for each trip end four
  // numbers of 10, a class of 3 and a text of 40: 21 + 2 x 83 = 187.
  ASSERT_EQ(dbf.size(), 513u + 3 * 187u);  // no end-of-file byte
  EXPECT_EQ(dbf.substr(0, 4), std::string("\x03\x7e\x0c\x11", 4));  // dBASE III, 12/17/2026
  // The explicit length keeps the zero bytes, at which a plain literal would end.
  EXPECT_EQ(dbf.substr(4, 4), std::string("\x03\0\0\0", 4));
  EXPECT_EQ(u16(dbf, 8), 513);
  EXPECT_EQ(u16(dbf, 10), 187);
  EXPECT_EQ(dbf.substr(32, 12), std::string("ST-CO-TAZ\0\0C", 12));
  // Descriptors count from 0 after the first 32 bytes. Within one, the name takes 11 bytes, the
  // type follows at 11, the width is at 16 and the decimals are at 17.
  EXPECT_EQ(dbf.substr(32 + 3 * 32, 12), std::string("NOB_TRAN_P\0F", 12));
  EXPECT_EQ(dbf[32 + 3 * 32 + 16], 10);
  EXPECT_EQ(dbf[32 + 3 * 32 + 17], 2);
  EXPECT_EQ(dbf.substr(32 + 14 * 32, 12), std::string("UBCLASS2_A\0C", 12));
  EXPECT_EQ(dbf[512], '\r');
  // Zone 1 produces 62 no-build and 124 build trip ends' halves: 15.5 and
  // 31 transit trips; the largest benefit, above 40 % of all, is class 3.
  const std::string r1 = dbf.substr(513, 187);
  // 50 + 12 trips at 0.25 and 0.5 give 15.5 and 31.
  EXPECT_EQ(r1.substr(0, 61), " 06001000001   1Dst1      15.50     31.00     15.50   1005.55");
  EXPECT_EQ(r1.substr(61, 3), "  3");
  EXPECT_EQ(common::rtrim(r1.substr(64, 40)), "3: >    1005.55 minutes");
  // Zone 2 attracts what zone 3 produces; zone 3 is district 2.
  const std::string r3 = dbf.substr(513 + 2 * 187, 187);
  EXPECT_EQ(r3.substr(0, 21), " 06001000003   2Dst2 ");
  // Zone 3 attracts 12 trips, which gain the same 16.22 minutes each as zone 1's 62. Zone 1
  // attracts 50 of the 67 trips, 74.6 %, and sets breakpoints 3 and 2. Zone 3 brings the share to
  // 92.5 % and sets breakpoint 1, hence class 1.
  EXPECT_EQ(r3.substr(104, 43), "      3.00      6.00      3.00    194.62  1");

  EXPECT_NE(report.find("Definition of Output User Benefit ESRI Shapefile\n \nZonal Total production-end and "
                        "attractions-end User Benefits are mapped in the ESRI shape file named:\n " +
                        run.map(".shp") + "\n"),
            std::string::npos);
  EXPECT_NE(report.find("  15.  UBCLASS2_A  - User Benefit classification (descriptive name) (Attraction Trip Ends)\n"
                        " \nDefinition of User Benefit Classes Included in Zone Map Shape File \n"),
            std::string::npos);

  // The map as a GIS sees it.
  if (std::system("command -v ogrinfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
  const std::string cmd = "ogrinfo -ro -al -so '" + run.map(".shp") + "' > '" + (run.dir / "ogr.txt") + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << slurp(run.dir / "ogr.txt");
  const std::string info = slurp(run.dir / "ogr.txt");
  // Error output goes into the same file, so a complaint fails the test even when ogrinfo ends
  // with status 0.
  EXPECT_EQ(info.find("ERROR"), std::string::npos) << info;
  EXPECT_EQ(info.find("Warning"), std::string::npos) << info;
  for (const char* want : {"Feature Count: 3", "ST-CO-TAZ: String (12.0)", "DISTRICT: Integer (3.0)",
                           "USERBEN_P: Real (10.2)", "UBCLASS_A: Integer (3.0)", "UBCLASS2_A: String (40.0)"})
    EXPECT_NE(info.find(want), std::string::npos) << want << "\n" << info;
}

TEST(ZoneMap, AMapThatCannotBeMadeLeavesNoNewPieceAndTheRunGoesOn) {
  struct Case {
    const char* what;
    int shapes;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"shapes and zones differ", 2,
       "USER BENEFIT ERROR--Zone map not written: the district-zone shapefile @dz.shp holds 2 shapes and the "
       "no-build district file 3 zones"},
      {"no shapefile", 0,
       "USER BENEFIT ERROR--Zone map not written: the district-zone shapefile cannot be used: "},
  };
  for (const Case& c : cases) {
    MapRun run;
    if (c.shapes > 0) write_squares(run.dir / "dz", c.shapes);
    // An earlier run's map stays whole when the new set is refused.
    for (const char* ext : {".shp", ".shx", ".dbf"}) tarvo_test::write_file(run.map(ext), "earlier");
    QMVQUORIX(run.mc);
    // A refused map is no commit failure: the other outputs must still go into place.
    ASSERT_TRUE(run.mc.files.staged.commit_all().empty());
    const std::string report = run.report();
    std::string line = c.line;
    // The run's folder is known only once the run exists, so @ holds its place in the expected
    // line.
    if (const auto at = line.find('@'); at != std::string::npos) line.replace(at, 1, run.dir.path() + "/");
    EXPECT_NE(report.find("\n" + line), std::string::npos) << c.what << "\n" << report.substr(report.size() - 400);
    EXPECT_EQ(report.find("Definition of User Benefit Classes"), std::string::npos) << c.what;
    // This must stop the test when there is no message, because back() on an empty list is
    // undefined.
    ASSERT_FALSE(run.mc.messages.empty());
    EXPECT_EQ(run.mc.messages.back().rfind("USER BENEFIT ERROR--Zone map not written", 0), 0u) << c.what;
    for (const char* ext : {".shp", ".shx", ".dbf"}) EXPECT_EQ(slurp(run.map(ext)), "earlier") << c.what << ext;
    for (const auto& e : fs::directory_iterator(run.dir.path()))
      EXPECT_EQ(e.path().filename().string().find("ZONEMAP.shp.tmp-"), std::string::npos) << c.what << e.path();
  }
}

TEST(ZoneMap, ASecondRunReplacesTheSetAndDropsAProjectionTheShapesNoLongerHave) {
  MapRun run;
  write_squares(run.dir / "dz", 3);
  // The squares come without a .prj, so this file could only describe shapes that are being
  // replaced.
  tarvo_test::write_file(run.map(".prj"), "stale");
  QMVQUORIX(run.mc);
  EXPECT_TRUE(fs::exists(run.map(".prj")));  // until the new map is put in place
  ASSERT_TRUE(run.mc.files.staged.commit_all().empty());
  EXPECT_FALSE(fs::exists(run.map(".prj")));
  EXPECT_EQ(fs::file_size(run.map(".dbf")), 513u + 3 * 187u);

  // Without a district-zone shapefile for the no-build scenario nothing is touched.
  MapRun none;
  // A name of blanks counts as no name: the run writes neither a map nor its section of the
  // report.
  none.mc.control.INPUTDISTRICTSHAPEFILENAME(Scenario::NoBuild) = "   ";
  QMVQUORIX(none.mc);
  const std::string report = none.report();
  EXPECT_EQ(report.find("ESRI"), std::string::npos);
  EXPECT_FALSE(fs::exists(none.map(".dbf")));
}
