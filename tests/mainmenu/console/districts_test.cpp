// Step 8, the district editing: the GIS edits a working copy of the
// district-zone shapefile, which replaces the shapefile only when the
// planner agrees and the copy reads whole; the scripts of the other
// platform's GIS branches and what those branches prepare.
#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include "common/shapefile/shapefile.h"
#include "mainmenu/menu/districts.h"
#include "mainmenu/menu/results.h"
#include "menu_fixture.h"
#include "platform/env.h"
#include "zonetools/catchmap/zone_outputs.h"
#include "zonetools/shared/polygon_shapefile_writer.h"

namespace {

using namespace menu_test;
namespace fs = std::filesystem;
namespace sf = common::shapefile;

std::string golden(const std::string& name) { return read_file(std::string(TARVO_SOURCE_DIR) + "/tests/mainmenu/data/" + name); }

// A district-zone shapefile of three square zones in the given districts.
void write_district_zones(const std::string& base, const std::vector<int>& districts) {
  std::tm date{};
  date.tm_year = 124, date.tm_mon = 0, date.tm_mday = 1;
  zonetools::PolygonShapefileWriter w(base, zonetools::catchmap::district_zone_fields(), date);
  double x = -74.0;
  int zone = 0;
  for (int d : districts) {
    zonetools::catchmap::ZoneValues v;
    v.key = "3400100010" + std::to_string(10 + ++zone);
    const zonetools::catchmap::DistrictRow row{"Place " + std::to_string(d), static_cast<std::int16_t>(d), ""};
    std::string rec = zonetools::catchmap::district_zone_dbf_record(v, &row);
    rec.resize(static_cast<std::size_t>(w.dbf_record_length()), ' ');
    w.write(square(x), rec);
    x += 0.02;
  }
  ASSERT_EQ(w.commit(), zonetools::PolygonShapefileWriter::Part::None);
}

std::string shapefile_bytes(const std::string& base) {
  std::string all;
  for (const char* ext : {".shp", ".shx", ".dbf", ".prj"})
    all += std::string(ext) + ":" + (fs::exists(base + ext) ? read_file(base + ext) : std::string("-")) + "\n";
  return all;
}

void make_program(const std::string& path, const std::string& body) {
  write_file(path, "#!/bin/sh\n" + body);
  ::chmod(path.c_str(), 0755);
}

TEST(DistrictScripts, FollowTheirLinesWithTheFoldersAsTheyStand) {
  // A project folder with a blank stays inside the raw-string quotes.
  const tarvomenu::DistrictScriptInputs in{"C:\\TARVO Menu", "C:\\Work\\Run 1\\"};
  EXPECT_EQ(tarvomenu::district_map_script(tarvomenu::kGisArcMap, in), golden("district_makemxd.py.golden"));
  EXPECT_EQ(tarvomenu::district_map_script(tarvomenu::kGisArcGisPro, in),
            golden("district_makeDistrictaprx.py.golden"));
}

// The step through the menu with a stand-in QGIS that has no display, so
// the menu starts the Python beside it on the script. The stand-in notes
// what it was given and, as the planner's edits, puts another shapefile
// over the working copy (or a damaged one).
struct DistrictEditing : ::testing::Test {
  std::unique_ptr<Menu> t;
  std::string P, zones, work, display, wayland;

  void SetUp() override {
    display = platform::get_env("DISPLAY"), wayland = platform::get_env("WAYLAND_DISPLAY");
    platform::unset_env("DISPLAY");
    platform::unset_env("WAYLAND_DISPLAY");
  }
  void TearDown() override {
    if (!display.empty()) platform::set_env("DISPLAY", display);
    if (!wayland.empty()) platform::set_env("WAYLAND_DISPLAY", wayland);
  }

  void start(const std::string& answers, const std::string& edit) {
    t.reset();  // one scripted user interface at a time
    t = std::make_unique<Menu>("", answers);
    P = *t / "proj/";
    zones = P + "Districts/TR_CorridorZone";
    work = P + "Districts/CorridorZone";
    fs::create_directories(*t / "TARVOCOMPONENTS");
    make_program(*t / "TARVOCOMPONENTS/AREATAB", "echo ran > \"${TARVOScratchDirectory}areatab\"\n");
    fs::create_directories(P + "Districts");
    fs::create_directories(P + "Inputs");
    fs::create_directories(*t / "bin");
    make_program(*t / "bin/qgis", "exit 0\n");
    make_program(*t / "bin/python3", "grep -e '^DISTRICT_ZONE_FILE' -e '^WORKING_FILE' \"$1\" > '" + P +
                                         "seen'\nLC_ALL=C ls '" + P + "Districts' >> '" + P + "seen'\n" + edit);
    write_file(P + "run.ctl", "GeographyType=TR\nStateCode(1)=CA\nDistrictName=Corridor\n");
    write_district_zones(zones, {12, 7, 12});
    write_file(zones + ".prj", "GEOGCS[\"GCS_WGS_1984\"]");
    write_district_zones(P + "edited", {3, 3, 4});
    write_file(P + "Inputs/TARVOStations.shp", "x");
    t->window->set_text(1006, P + "run.ctl");
    t->window->set_text(1007, *t / "bin/qgis");
    tarvomenu::run_step_button(t->m, tarvomenu::Step::DefineDistricts);
  }
};

const std::string kEdit = "for e in shp shx dbf; do cp \"$(dirname \"$0\")/../proj/edited.$e\" "
                          "\"$(dirname \"$0\")/../proj/Districts/CorridorZone.$e\"; done\n";
const std::string kConfirm = "Question: OK to run the Define Districts step?\n";
const std::string kCopyBack =
    "Question: About to copy working district file back to permanent ESRI shape file, OK? (\"No\" means that changes "
    "will be lost)\n";

TEST_F(DistrictEditing, QgisEditsTheWorkingCopyWhichReplacesTheShapefileOnYes) {
  start("yes,yes", kEdit);
  EXPECT_EQ(t->boxes(), kConfirm + kCopyBack);
  // QGIS was given the working copy, beside the shapefile, with its projection.
  EXPECT_EQ(read_file(P + "seen"), "DISTRICT_ZONE_FILE = \"" + zones + ".shp\"\nWORKING_FILE = \"" + work +
                                       ".shp\"\nCorridorZone.dbf\nCorridorZone.prj\nCorridorZone.shp\n"
                                       "CorridorZone.shx\nTR_CorridorZone.dbf\nTR_CorridorZone.prj\n"
                                       "TR_CorridorZone.shp\nTR_CorridorZone.shx\n");
  for (const char* ext : {".shp", ".shx", ".dbf"}) EXPECT_EQ(read_file(zones + ext), read_file(P + "edited" + ext)) << ext;
  EXPECT_EQ(read_file(zones + ".prj"), "GEOGCS[\"GCS_WGS_1984\"]");
  for (const char* ext : {".shp", ".shx", ".dbf", ".prj"}) EXPECT_FALSE(fs::exists(work + ext)) << ext;
  EXPECT_TRUE(fs::exists(P + "Scratch/areatab"));
}

TEST_F(DistrictEditing, NoOrADamagedCopyLeavesTheShapefileAndRunsNoAreatab) {
  struct Case {
    const char* answers;
    std::string edit;
    std::string boxes;
  } cases[] = {
      {"yes,no", kEdit, kConfirm + kCopyBack},
      // QGIS left the working copy cut short.
      {"yes,yes", "truncate -s 120 \"$(dirname \"$0\")/../proj/Districts/CorridorZone.shp\"\n",
       kConfirm + kCopyBack + "Error: The edited district zone file "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    start(c.answers, c.edit);
    write_district_zones(P + "original", {12, 7, 12});
    write_file(P + "original.prj", "GEOGCS[\"GCS_WGS_1984\"]");
    EXPECT_EQ(shapefile_bytes(zones), shapefile_bytes(P + "original"));
    EXPECT_EQ(t->boxes().substr(0, c.boxes.size()), c.boxes);
    for (const char* ext : {".shp", ".shx", ".dbf", ".prj"}) EXPECT_FALSE(fs::exists(work + ext)) << ext;
    EXPECT_FALSE(fs::exists(P + "Scratch/areatab"));
  }
}

// What the ArcMap and ArcGIS Pro branches leave for their GIS: the template
// and makemxd.py, or makeDistrictaprx.py and the station projection file
// for a district-zone shapefile without one.
TEST(DistrictGisPreparation, TemplateScriptsAndProjectionFile) {
  Menu t;
  tarvomenu::TARVOMENUGLOBALS& m = t.m;
  const std::string P = t / "proj/";
  fs::create_directories(P);
  m.PROJECTFOLDER = P;
  tarvomenu::resolve_project_folders(m, true);
  m.DISTRICTZONESTEM = P + "Districts/TR_CorridorZone";
  m.DISTRICTMAPSTEM = P + "Districts/CorridorZone";
  m.STATIONFILENAME3 = P + "Inputs/TARVOStations";
  write_file(P + "Inputs/TARVOStations.prj", "station projection");
  const std::string in_project = tarvomenu::district_map_script(tarvomenu::kGisArcMap, {t.dir.path, P});

  // Without the template: the box, and no script.
  EXPECT_FALSE(tarvomenu::districts::prepare_gis_scripts(m, tarvomenu::kGisArcMap));
  EXPECT_EQ(t.boxes(), "Error: Could not copy the map template " + t / "DataTemplates/DistrictTemplate.mxd" +
                           " to " + P + "DistrictTemplate.mxd, Hit OK to return to main menu\n");
  EXPECT_FALSE(fs::exists(P + "Scratch/makemxd.py"));

  fs::create_directories(t / "DataTemplates");
  const std::string mxd("DOC\0\x01\xff\r\ntemplate", 16);
  write_file(t / "DataTemplates/DistrictTemplate.mxd", mxd);
  ASSERT_TRUE(tarvomenu::districts::prepare_gis_scripts(m, tarvomenu::kGisArcMap));
  EXPECT_EQ(read_file(P + "DistrictTemplate.mxd"), mxd);
  EXPECT_EQ(read_file(P + "Scratch/makemxd.py"), in_project);
  EXPECT_NE(in_project.find("mxd = arcpy.mapping.MapDocument(r\"" + P + "DistrictTemplate.mxd\")\r\n"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(P + "Districts/TR_CorridorZone.prj"));  // not in the ArcMap branch

  ASSERT_TRUE(tarvomenu::districts::prepare_gis_scripts(m, tarvomenu::kGisArcGisPro));
  EXPECT_EQ(read_file(P + "Scratch/makeDistrictaprx.py"),
            tarvomenu::district_map_script(tarvomenu::kGisArcGisPro, {t.dir.path, P}));
  EXPECT_EQ(read_file(P + "Districts/TR_CorridorZone.prj"), "station projection");
  // A projection file of its own is kept.
  write_file(P + "Districts/TR_CorridorZone.prj", "district projection");
  ASSERT_TRUE(tarvomenu::districts::prepare_gis_scripts(m, tarvomenu::kGisArcGisPro));
  EXPECT_EQ(read_file(P + "Districts/TR_CorridorZone.prj"), "district projection");
}

}  // namespace
