// Step 4: the forecast-year dialog offers the agency zone shapefile's field
// names and writes the year-definition file.
#include <filesystem>

#include "common/text.h"
#include "menu_fixture.h"
#include "zonetools/shared/polygon_shapefile_writer.h"

namespace {

using namespace menu_test;
namespace fs = std::filesystem;

// An agency zone shapefile with a quoted first field name and 205 fields in all.
void write_zones(const std::string& base) {
  std::vector<zonetools::DbfFieldSpec> fields{{"\"TAZ\"", 'N', 5, 0}};
  for (int i = 1; i <= 204; ++i) fields.push_back({"F" + std::to_string(i), 'C', 1, 0});
  std::tm date{};
  // std::tm counts years from 1900, so 124 is 2024.
  date.tm_year = 124;
  zonetools::PolygonShapefileWriter w(base, fields, date);
  ASSERT_EQ(w.open_failure(), zonetools::PolygonShapefileWriter::Part::None);
  common::shapefile::ShapeRecord square;
  // Type 5 is a polygon. Its ring runs clockwise, as a shapefile's outer ring does, and repeats
  // the first point to close, which makes 5 points for 4 corners. The part index counts from 1.
  square.SHAPERECTYPE = 5;
  square.SHAPERECBOX = {-121.0, 38.0, -120.9, 38.1};
  square.SHAPERECPARTINDEX = {1};
  square.SHAPERECPOINTS = {{-121.0, 38.0}, {-121.0, 38.1}, {-120.9, 38.1}, {-120.9, 38.0}, {-121.0, 38.0}};
  square.SHAPERECNPARTS = 1;
  square.SHAPERECNPOINTS = 5;
  // The record is one blank for the deletion mark, 5 characters for the zone number and one for
  // each of the 204 text fields, 210 in all.
  w.write(square, " " + std::string("    1") + std::string(204, ' '));
  ASSERT_EQ(w.commit(), zonetools::PolygonShapefileWriter::Part::None);
}

struct Years : ::testing::Test {
  std::unique_ptr<Menu> t;
  std::string P;
  // Each test brings its own script and box answers, so the menu is made here and not with the
  // fixture. Code 381 is padded to four digits in the shapefile's name, MPO0381TAZPopEmp.
  void start(const std::string& input, const std::string& answers, const std::string& geography = "A2") {
    t = std::make_unique<Menu>(input, answers);
    P = t->dir.path + "/proj/";
    fs::create_directories(P + "Inputs");
    write_file(P + "run.ctl", "GeographyType=" + geography + "\nStateCode(1)=CA\nMPOCode=381\n");
    t->window->set_text(1006, P + "run.ctl");
  }
  std::string year_file() const { return P + "Inputs/TARVOYearDef.ctl"; }
};

TEST_F(Years, FieldNamesOfferedAndTheFileWrittenInKeyOrder) {
  // The zone field chosen from the list, a 20-year field typed by hand.
  start("select 1099 0\nset 1112 Typed\nset 1013 2045\nclick 1\n", "");
  write_zones(P + "Inputs/MPO0381TAZPopEmp");
  // An earlier file with keys out of order: its zone field "OLD" is not in the shapefile, and its
  // year 2000 and rider value 25 must not survive.
  write_file(year_file(), "YRTAZ=OLD\nYRFRCLONE1=Z1\nYRFRPOP4=F3\nYRRIDERS2=25\nYR00YEAR=2000\n");
  tarvomenu::run_step_button(t->m, tarvomenu::Step::DefineYears);
  // Of the 205 fields the first 200 are offered. "TAZ" takes index 0, so field F199 is the last.
  ASSERT_EQ(t->m.FIELDNAME.size(), 200u);
  EXPECT_EQ(t->m.FIELDNAME[0], "TAZ");  // the quotes of the stored name taken off
  EXPECT_EQ(t->m.FIELDNAME[199], "F199");
  EXPECT_NE(t->boxes().find("Notice!: Your TARVO application appears to use parameters from an earlier version"),
            std::string::npos);
  std::string expected = "* note year00=ctpp year whatever it may be e.g., 2000 or 2008\r\n";
  // Keys not listed here are expected with nothing after the equals sign. Z1 is carried over from
  // the earlier file, and 2045 is what the script typed.
  const std::map<std::string, std::string> values = {
      {"YRTAZ", "TAZ"}, {"YRFRCLONE1", "Z1"}, {"YR00YEAR", "2015"}, {"YRFRYEAR4", "2045"}, {"YRRIDERS2", "0"},
      {"YRSKIPSMOOTH", "F"}};
  // The order comes from DLGFIELDNAME, not from the file that was read.
  for (const char* key : tarvomenu::DLGFIELDNAME) {
    const auto it = values.find(key);
    expected += std::string(key) + "=" + (it == values.end() ? "" : it->second) + "\r\n";
  }
  EXPECT_EQ(read_file(year_file()), expected);  // YRFRPOP4 and YRFREMPLOY4 blank: "Typed" is no field
}

TEST_F(Years, AMissingShapefileOrANoToCreatingTheFileWritesNothing) {
  // "ok" answers the box about the shapefile in the first run, "no" the question about creating
  // the file in the second.
  start("", "ok,no");
  tarvomenu::run_step_button(t->m, tarvomenu::Step::DefineYears);
  EXPECT_EQ(t->boxes(), "Error: MPO TAZ File  " + P + "Inputs/MPO0381TAZPopEmp Not Found, Hit OK to return to main menu\n");
  write_zones(P + "Inputs/mpo0381tazpopemp");  // found in any case
  tarvomenu::run_step_button(t->m, tarvomenu::Step::DefineYears);
  EXPECT_NE(t->boxes().find("Question: Year Definition File  " + P + "Inputs/TARVOYearDef.ctl Not Found, OK to create?"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(year_file()));
}

TEST_F(Years, AYearThatCannotBePartOfAFileNameIsRefused) {
  start("set 1011 20/../30\nclick 1\n", "", "TR");
  write_zones(P + "Inputs/MPO0381TAZPopEmp");
  write_file(year_file(), "YRFRYEAR1=2019\n");
  tarvomenu::run_step_button(t->m, tarvomenu::Step::DefineYears);
  EXPECT_NE(t->boxes().find("Error: Year \"20/../30\" holds \"..\""), std::string::npos);
  // The refusal comes before anything is written, so the earlier file is left as it was.
  EXPECT_EQ(read_file(year_file()), "YRFRYEAR1=2019\n");
}

}  // namespace
