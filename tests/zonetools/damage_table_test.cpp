// CATCHMAP and AREATAB on damaged copies of a small project: every file of
// every shapefile they read, every kind of damage, and never the success
// line with stations or zones silently gone.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <functional>

#include "common/text.h"
#include "tests/support/damage_table.h"
#include "zone_project.h"

namespace {

namespace dt = tarvo_test::damage;
using dt::Expect;
using dt::Kind;

dt::Outcome run_tool(const std::filesystem::path& dir, const std::string& program, const std::string& log,
                     const std::string& answers = "") {
  const std::string d = dir.string() + "/";
  std::string cmd = "env TARVO_UI=console TARVO_UI_ANSWERS='" + answers + "'";
  for (const auto& [k, v] : zonetools_test::menu_env(d)) cmd += " " + k + "='" + v + "'";
  cmd += " \'" TARVO_PROGRAM_DIR "/" + program + "\' \' \'";
  return dt::run_in(dir, cmd, {std::filesystem::path("Logfiles") / log});
}

// Two stations and three census tracts near them.
void write_inputs(const std::filesystem::path& dir) {
  const std::string d = dir.string() + "/";
  for (const char* f : {"Inputs", "Logfiles", "Reports", "OutputData", "Districts"})
    std::filesystem::create_directories(dir / f);
  zonetools_test::write_stations(d + "Inputs/Stations", zonetools_test::default_stations());
  zonetools_test::TractRow a = zonetools_test::tract_at(-121.50, 38.58), b = zonetools_test::tract_at(-121.46, 38.60),
                           c = zonetools_test::tract_at(-121.44, 38.61);
  b.tract = "000200";
  c.tract = "000300";
  zonetools_test::write_tracts(d + "Inputs/Tracts", {a, b, c});
}

// First column (in a record, the deletion flag being column 1) of a dBASE field.
int dbf_column(const std::string& bytes, const std::string& field) {
  int column = 2;
  for (std::size_t at = 32; at + 32 <= bytes.size() && bytes[at] != '\x0D'; at += 32) {
    if (std::string(bytes.data() + at, std::min<std::size_t>(field.size() + 1, 11)) == field + '\0') return column;
    column += static_cast<unsigned char>(bytes[at + 16]);
  }
  return 0;
}

// A project the zone tools have run on before, the planner having put the
// three zones in districts 1 to 3 in the GIS and the district converter
// having written them to its table: a new run carries them over into the
// rebuilt district-zone shapefile.
void write_rerun(const std::filesystem::path& dir) {
  write_inputs(dir);
  dt::Outcome o = run_tool(dir, "CATCHMAP", "Catchmap.log");
  ASSERT_EQ(o.exit_code, 0) << o.anything;
  const std::filesystem::path dbf = dir / "Districts/TR_DistrictZone.dbf";
  std::string bytes = dt::read_all(dbf);
  const int column = dbf_column(bytes, "DISTRICT");
  ASSERT_GT(column, 0);
  ASSERT_EQ(dt::dbf_count(bytes), 3u);
  for (int r = 0; r < 3; ++r)
    bytes.replace(static_cast<std::size_t>(dt::dbf_header_length(bytes) + r * dt::dbf_record_length(bytes) + column - 1),
                  3, "  " + std::to_string(r + 1));
  dt::write_all(dbf, bytes);
  o = run_tool(dir, "AREATAB", "Areatab.log");
  ASSERT_EQ(o.exit_code, 0) << o.anything;
}

// A fresh folder under the temporary directory holding that project.
std::filesystem::path rerun_folder(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  write_rerun(dir);
  return dir;
}

// The files of a shapefile: points (28-byte records) or rectangles (136).
std::vector<dt::Input> shapefile_rows(const std::string& stem, int shape_bytes) {
  dt::Input shp{stem + ".shp", dt::Format::binary, shape_bytes};
  shp.header_bytes = 100;
  // The second record's y: of its point, or of its polygon's first point.
  shp.number_line = 2;
  shp.number_col = shape_bytes == 28 ? 21 : 65;
  shp.number_width = 8;
  dt::Input shx{stem + ".shx", dt::Format::binary, 8};
  shx.header_bytes = 100;
  dt::Input dbf{stem + ".dbf", dt::Format::dbf};
  return {shp, shx, dbf};
}

}  // namespace

TEST(CatchmapDamage, EveryInputEveryKind) {
  dt::Program prog;
  prog.write_project = write_rerun;
  // Yes: rebuild the zone outputs, as after moved stations.
  prog.run = [](const std::filesystem::path& dir) { return run_tool(dir, "CATCHMAP", "Catchmap.log", "yes"); };
  prog.outputs = {"OutputData/StationData.ASC", "OutputData/TR_ZoneData.ASC", "Districts/TR_DistrictZone.dbf"};
  std::vector<dt::Input> stations = shapefile_rows("Inputs/Stations", 28);
  // A point that is not a number is a station without a place, as exports
  // write one: it reaches no zone, and is told.
  stations[0].expect = {{Kind::bad_number, Expect::warn}};
  stations[0].warning = {{Kind::bad_number, "station(s) without a location (coordinate 0 or none) reach no zone"}};
  stations[2].number_line = 2;  // the second station's TARVOTYPE
  stations[2].number_col = 2;
  stations[2].number_width = 4;
  std::vector<dt::Input> tracts = shapefile_rows("Inputs/Tracts", 136);
  tracts[2].number_line = 2;  // the second tract's POP2000
  tracts[2].number_col = 21;
  tracts[2].number_width = 10;
  // Another layer's table: the fields the zones and stations are made of are named as missing.
  stations[2].expect[Kind::foreign_dbf] = Expect::error;
  stations[2].warning[Kind::foreign_dbf] = "has no field TARVOTYPE";
  tracts[2].expect[Kind::foreign_dbf] = Expect::error;
  tracts[2].warning[Kind::foreign_dbf] = "has no field STATE";
  // The district converter's table of the last run, read for the planner's districts.
  dt::Input districts{"Inputs/TR_District.ASC"};
  districts.number_line = 2;  // the second zone's district
  districts.number_col = 31;
  districts.number_width = 3;
  // Without a table, or with an empty one, the districts come from the last
  // run's shapefile: the same ones. A district number that is not a number is
  // told and read as 0.
  // A zone's line given twice carries over the same district.
  districts.expect = {{Kind::missing, Expect::same},
                      {Kind::empty, Expect::same},
                      {Kind::bad_number, Expect::warn},
                      {Kind::twice, Expect::same}};
  districts.warning = {{Kind::bad_number, "is not an integer; read as 0"}};
  prog.inputs = stations;
  prog.inputs.insert(prog.inputs.end(), tracts.begin(), tracts.end());
  prog.inputs.push_back(districts);
  EXPECT_GT(dt::run_table(prog, "catchmap"), 0);
}

TEST(AreatabDamage, EveryInputEveryKind) {
  dt::Program prog;
  // The district-zone shapefile as CATCHMAP writes it: the real writer for the real reader.
  prog.write_project = [](const std::filesystem::path& dir) {
    write_inputs(dir);
    const dt::Outcome o = run_tool(dir, "CATCHMAP", "Catchmap.log");
    ASSERT_EQ(o.exit_code, 0) << o.anything;
  };
  prog.run = [](const std::filesystem::path& dir) { return run_tool(dir, "AREATAB", "Areatab.log"); };
  prog.outputs = {"Inputs/TR_District.ASC"};
  prog.inputs = shapefile_rows("Districts/TR_DistrictZone", 136);
  // The table is written from the attributes alone: no shape is read.
  prog.inputs[0].expect = {{Kind::bad_number, Expect::same}};
  prog.inputs[2].number_line = 2;
  prog.inputs[2].number_width = 3;
  // Another shapefile's table of as many records, without the zones' keys.
  prog.inputs[2].expect[Kind::foreign_dbf] = Expect::error;
  prog.inputs[2].warning[Kind::foreign_dbf] = "has no field ST-CO-TAZ or ST_CO_TAZ";
  // The column is found in the file CATCHMAP wrote, before the table runs.
  const std::filesystem::path probe = std::filesystem::temp_directory_path() / ("areatab_probe_" + std::to_string(::getpid()));
  std::filesystem::create_directories(probe);
  prog.write_project(probe);
  prog.inputs[2].number_col = dbf_column(dt::read_all(probe / "Districts/TR_DistrictZone.dbf"), "DISTRICT");
  std::filesystem::remove_all(probe);
  ASSERT_GT(prog.inputs[2].number_col, 0);
  EXPECT_GT(dt::run_table(prog, "areatab"), 0);
}

// A district table older than the district-zone shapefile was not written
// from it (the zones were rebuilt, or edited in the GIS, since): fewer lines
// than the shapefile has zones is no damage, and what it holds is carried over.
TEST(CatchmapDamage, ADistrictTableOlderThanItsShapefileIsCarriedOverAsItIs) {
  const std::filesystem::path dir = rerun_folder("catchmap_older_table_");
  const std::filesystem::path table = dir / "Inputs/TR_District.ASC";
  const std::string bytes = dt::read_all(table);
  dt::write_all(table, bytes.substr(0, bytes.find('\n') + 1));
  std::filesystem::last_write_time(table, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  const dt::Outcome o = run_tool(dir, "CATCHMAP", "Catchmap.log", "yes");
  EXPECT_EQ(o.exit_code, 0) << o.anything;
  const std::string dbf = dt::read_all(dir / "Districts/TR_DistrictZone.dbf");
  const int column = dbf_column(dbf, "DISTRICT");
  std::vector<std::string> districts;
  for (std::uint32_t r = 0; r < dt::dbf_count(dbf); ++r)
    districts.push_back(dbf.substr(static_cast<std::size_t>(dt::dbf_header_length(dbf)) +
                                       r * static_cast<std::size_t>(dt::dbf_record_length(dbf)) +
                                       static_cast<std::size_t>(column - 1),
                                   3));
  EXPECT_EQ(districts, (std::vector<std::string>{"  1", " 99", " 99"}));
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
}

// A district table older than its shapefile is not held to the shapefile's
// count, but a line cut inside its fields is still damage: a district number
// or clone text cut off would be carried over as another.
TEST(CatchmapDamage, ADistrictTableLineCutInsideItsFieldsIsRefusedHoweverOld) {
  struct Case {
    const char* what;
    std::function<std::string(const std::string&)> spoil;
    std::string said;
  };
  const std::vector<Case> cases = {
      {"last line cut in its clone text", [](const std::string& b) { return b.substr(0, b.size() - 2 - 5); },
       "line 3: the last line has no line end and stops at column 90 of 95: the table is cut short"},
      {"a line ending inside its district number",
       [](const std::string& b) {
         std::string s = b;
         const std::size_t second = s.find('\n') + 1;
         return s.erase(second + 32, s.find('\r', second) - (second + 32));
       },
       "line 2: line cut short: 32 characters where its fields need 33"},
  };
  for (const Case& c : cases) {
    const std::filesystem::path dir = rerun_folder("catchmap_cut_table_");
    const std::filesystem::path table = dir / "Inputs/TR_District.ASC";
    dt::write_all(table, c.spoil(dt::read_all(table)));
    std::filesystem::last_write_time(table, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    const dt::Outcome o = run_tool(dir, "CATCHMAP", "Catchmap.log", "yes");
    EXPECT_NE(o.exit_code, 0) << c.what;
    EXPECT_TRUE(dt::contains(o.log, "TR_District.asc " + c.said)) << c.what << "\n" << dt::last_lines(o.log, 4);
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
  }
}

// A zone the district table gives twice with different districts has no one
// district to carry over: refused, naming the table, both lines and the zone.
TEST(CatchmapDamage, AZoneInTwoDistrictsIsRefused) {
  const std::filesystem::path dir = rerun_folder("catchmap_two_districts_");
  const std::filesystem::path table = dir / "Inputs/TR_District.ASC";
  std::string bytes = dt::read_all(table);
  std::string again = bytes.substr(0, bytes.find('\n') + 1);
  const std::string key = again.substr(18, 12);
  again.replace(30, 3, " 77");
  dt::write_all(table, bytes + again);
  const dt::Outcome o = run_tool(dir, "CATCHMAP", "Catchmap.log", "yes");
  EXPECT_NE(o.exit_code, 0) << o.anything;
  EXPECT_TRUE(dt::contains(o.log, "TR_District.asc lines 1 and 4 both give zone " + common::trim(key) +
                                      " with different districts, clone zones or names"))
      << dt::last_lines(o.log, 4);
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
}
