// CENFLOW on damaged copies of a small project: the control file, the zone,
// district and station tables and the census Part 1, 2 and 3 tables, every
// kind of damage, and never the end line with records silently gone.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>

#include "shape_fixtures.h"
#include "tests/censusflow/project_fixture.h"
#include "common/text.h"
#include "tests/support/damage_table.h"

namespace {

namespace dt = tarvo_test::damage;
using dt::Expect;
using dt::Kind;
using namespace fixture;

// Two zones of two tracts, a station near each, flows both ways; the
// station and district-zone shapefiles the zone tools wrote the station and
// zone tables from.
void write_project(const fs::path& dir) {
  for (const char* sub : {"Inputs", "Logfiles", "OutputData", "Scratch", "Reports", "Districts"})
    fs::create_directories(dir / sub);
  // A polygon per zone line.
  auto square = [](double x, double y) {
    return shapefile_test::TestShape{5, {{{x, y}, {x, y + 0.1}, {x + 0.1, y + 0.1}, {x + 0.1, y}, {x, y}}}};
  };
  shapefile_test::write_shp((dir / "Districts/TR_DistrictZone").string(), 5,
                            {square(-118.05, 33.95), square(-118.25, 34.15)});
  shapefile_test::write_dbf((dir / "Districts/TR_DistrictZone").string(), {{"ST-CO-TAZ", 'C', 12, 0}},
                            {{"060371011001"}, {"060371012001"}});
  // The third point is no station (TARVOTYPE 0).
  shapefile_test::write_shp((dir / "Inputs/Stations").string(), 1,
                            {{1, {{{-118.0, 34.0}}}}, {1, {{{-118.2, 34.2}}}}, {1, {{{-118.1, 34.1}}}}});
  shapefile_test::write_dbf((dir / "Inputs/Stations").string(), {{"TARVOTYPE", 'N', 4, 0}}, {{"1"}, {"1"}, {"0"}});
  write_lines(dir / "OutputData/TR_ZoneData.asc",
              {zone_line({6037, "101100", 1, 1.0, {1, 1, 1}, 34.0, -118.0, "1011001", "  ", 100, 50}),
               zone_line({6037, "101200", 1, 2.0, {1, 1, 1}, 34.2, -118.2, "1012001", "  ", 200, 80})});
  write_lines(dir / "OutputData/StationData.asc",
              {station_line(1, -118.0, 34.0, "North", 1, 0), station_line(2, -118.2, 34.2, "South", 1, 0)});
  // Whole records, as the district converter writes them.
  write_lines(dir / "Inputs/TR_District.asc", {common::pad(district_line(6037, "1011001", ""), 95),
                                               common::pad(district_line(6037, "1012001", ""), 95)});
  write_lines(dir / "Inputs/p3.txt",
              {part3_line(false, 6037, "101100", 6037, "101100", table_of({0, 15, 0, 0, 3, 0, 0, 0})),
               part3_line(false, 6037, "101100", 6037, "101200", table_of({0, 50, 0, 0, 10, 0, 0, 0})),
               part3_line(false, 6037, "101200", 6037, "101100", table_of({0, 30, 0, 0, 5, 0, 0, 0})),
               part3_line(false, 6037, "101200", 6037, "101200", table_of({0, 20, 0, 0, 2, 0, 0, 0}))});
  // A tract of a county outside the study area ends the census tables: the
  // clipping drops it.
  write_lines(dir / "Inputs/p1.txt",
              {part1_line("140", "006037", "101100", {80, 10, 30, 20, 15, 5}, {4, 0, 2, 1, 1, 0}),
               part1_line("140", "006037", "101200", {60, 5, 25, 20, 5, 5}, {2, 0, 1, 1, 0, 0}),
               part1_line("140", "006059", "001100", {70, 5, 25, 20, 15, 5}, {3, 0, 1, 1, 1, 0})});
  write_lines(dir / "Inputs/p2.txt", {part2_line("140", "006037", "101100", 90, 4),
                                      part2_line("140", "006037", "101200", 70, 2),
                                      part2_line("140", "006059", "001100", 60, 3)});
  write_lines(dir / "Scratch/Cenflow.ctl", {menu_control_file("TR", {"p1.txt"}, {"p2.txt"}, {"p3.txt"})}, "");
}

std::string command(const fs::path& dir) {
  return "TARVO_UI=console TARVOLogfileDirectory='" + (dir / "Logfiles").string() + "/' TARVOStationFile='" +
         (dir / "Inputs/Stations.shp").string() + "' TARVODistrictZone='" +
         (dir / "Districts/TR_DistrictZone.shp").string() + "' '" TARVO_PROGRAM_DIR "/CENFLOW' '" + dir.string() + "/'";
}

dt::Outcome run(const fs::path& dir) {
  // The shell's log and the run's own log both reach the planner.
  return dt::run_in(dir, command(dir), {"Reports/Cenflow.log", "Logfiles/cenflow.log"});
}

// The run with every file it writes held to `blocks` of 512 bytes, as a full
// disk holds them (it needs no privileges); its boxes and messages go
// through a pipe, which the limit does not hold, into the outcome's log.
dt::Outcome run_on_a_full_disk(const fs::path& dir, std::uintmax_t blocks) {
  const std::string line = "cd '" + dir.string() + "' && (trap '' XFSZ; ulimit -f " + std::to_string(blocks) + "; " +
                           command(dir) + " </dev/null; echo $? >status.txt) 2>&1 | cat >said.txt";
  dt::Outcome o;
  if (std::system(line.c_str()) != 0) return o;
  o.exit_code = std::stoi("0" + common::trim(dt::read_all(dir / "status.txt")));
  o.log = dt::read_all(dir / "said.txt");
  o.anything = o.log;
  return o;
}

}  // namespace

TEST(CenflowDamage, EveryInputEveryKind) {
  dt::Program prog;
  prog.write_project = write_project;
  prog.run = run;
  prog.outputs = {"OutputData/TR_Base_Zone2ZoneEXST.bin", "OutputData/TR_ZoneSum.asc"};

  dt::Input control{"Scratch/Cenflow.ctl"};
  control.number_line = 11;  // "  ScaleFac=1.0"
  control.number_col = 12;
  control.number_width = 3;
  // Its last line without its end, as an editor leaves it, is whole.
  control.expect = {{Kind::unended, Expect::same}};

  dt::Input zones{"OutputData/TR_ZoneData.asc"};
  zones.number_line = 2;
  zones.number_col = 1;
  zones.number_width = 6;
  dt::Input stations{"OutputData/StationData.asc"};
  stations.number_line = 2;
  stations.number_col = 1;
  stations.number_width = 10;
  dt::Input districts{"Inputs/TR_District.asc"};
  districts.number_line = 2;
  districts.number_col = 19;
  districts.number_width = 5;
  dt::Input part1{"Inputs/p1.txt"};
  part1.number_line = 2;
  part1.number_col = 4104;
  part1.number_width = 9;
  dt::Input part2{"Inputs/p2.txt"};
  part2.number_line = 2;
  part2.number_col = 441;
  part2.number_width = 9;
  dt::Input part3{"Inputs/p3.txt"};
  part3.number_line = 2;
  part3.number_col = 100;
  part3.number_width = 9;
  // Counts of workers: none negative, none beyond any county's.
  part1.out_of_range = "-999";
  part2.out_of_range = "999999999";
  part3.out_of_range = "1e40";
  // A zone cut off the census Part 1 or Part 2 tables is told, and the run goes on.
  part1.expect = {{Kind::cut_boundary, Expect::warn}};
  part1.warning = {{Kind::cut_boundary, "have no record in the CTPP Part 1 file(s)"}};
  part2.expect = {{Kind::cut_boundary, Expect::warn}};
  part2.warning = {{Kind::cut_boundary, "have no record in the CTPP Part 2 file(s)"}};
  // A zone or flow given twice, two records on one line, a count run on past
  // its field: never read as something else without a word. A zone of the
  // zone table has one line; the census tables' and district table's rules
  // take repeats (flows add up, the last line counts, a clone on any line
  // counts), and they are told.
  for (dt::Input* in : {&zones, &districts, &part1, &part2, &part3})
    for (Kind k : {Kind::twice, Kind::joined, Kind::run_on}) in->expect.emplace(k, Expect::error);
  zones.warning.emplace(Kind::twice, "lines 1 and 2 both give zone 60371011001");
  for (dt::Input* in : {&districts, &part1, &part2, &part3}) in->expect[Kind::twice] = Expect::warn;
  districts.warning.emplace(Kind::twice, "lines 1 and 2 both give zone 60371011001); a clone on any of them counts");
  part1.warning.emplace(Kind::twice, "lines 2 and 3 both give the census zone 006037 101200); the last line read counts");
  part2.warning.emplace(Kind::twice, "lines 2 and 3 both give the census zone 006037 101200); the last line read counts");
  part3.warning.emplace(Kind::twice, "lines 2 and 3 both give the flow from 6037 101100  to   6037 101200); their flows add up");
  for (dt::Input* in : {&zones, &districts, &part1, &part2, &part3})
    for (Kind k : {Kind::joined, Kind::run_on}) in->warning.emplace(k, "a number run on past its field, or two records on one line");
  // The district number is the last field the district table's lines hold
  // here: a digit run on past it shifts the zone key, whose zone then has no
  // district line, and is told.
  districts.expect[Kind::run_on] = Expect::warn;
  districts.warning[Kind::run_on] = "1 of 2 zones of the zone table have no line in the district table";
  prog.inputs = {control, zones, stations, districts, part1, part2, part3};
  EXPECT_GT(dt::run_table(prog, "cenflow"), 0);
}

// A station or district table older than the shapefile it was written from
// is out of step, not damaged: the planner has edited the shapefile since.
// The run goes on and says so.
TEST(CenflowDamage, TablesOlderThanTheirShapefilesAreOnlyOutOfStep) {
  const fs::path dir = fs::temp_directory_path() / ("cenflow_out_of_step_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  write_project(dir);
  write_lines(dir / "Inputs/TR_District.asc", {district_line(6037, "1011001", "")});
  const auto an_hour_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(dir / "Inputs/TR_District.asc", an_hour_ago);
  fs::last_write_time(dir / "OutputData/StationData.asc", an_hour_ago);
  // A station added, and the zones' districts edited, since.
  shapefile_test::write_dbf((dir / "Inputs/Stations").string(), {{"TARVOTYPE", 'N', 4, 0}}, {{"1"}, {"1"}, {"1"}});
  shapefile_test::write_dbf((dir / "Districts/TR_DistrictZone").string(), {{"ST-CO-TAZ", 'C', 12, 0}},
                            {{"060371011001"}, {"060371012001"}});
  const dt::Outcome o = run(dir);
  EXPECT_EQ(o.exit_code, 0) << o.anything;
  EXPECT_TRUE(dt::contains(o.log, "holds 2 stations where the station shapefile")) << o.log;
  EXPECT_TRUE(dt::contains(o.log, "run the station-buffer tool again")) << o.log;
  EXPECT_TRUE(dt::contains(o.log, "1 of 2 zones of the zone table have no line in the district table")) << o.log;
  // Both are also the first thing the report says after its header.
  const std::string report = dt::read_all(dir / "Reports/Cenflow.rpt");
  const std::size_t body = report.find("GeographyType=");
  ASSERT_NE(body, std::string::npos) << report;
  const std::string head = report.substr(0, body);
  EXPECT_TRUE(dt::contains(head, "Warnings (2), also in the log:")) << report;
  EXPECT_TRUE(dt::contains(head, "run the station-buffer tool again")) << report;
  EXPECT_TRUE(dt::contains(head, "have no line in the district table")) << report;
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

// A census time outside what it can be is named in the census file, never
// first met as an unreadable value of the clipped copy written from it.
TEST(CenflowDamage, CensusTimesOutsideTheirRangeAreNamedInTheCensusFile) {
  struct Case {
    int col, width;
    std::string text, said;
  };
  // The second line's mean and aggregate time of drove-alone workers.
  const std::vector<Case> cases = {
      {1683, 11, "1e40", "columns 1683-1693 (\"1e40\") hold no aggregate travel time"},
      {955, 9, "-5", "columns 955-963 (\"-5\") hold no mean travel time"},
      {1683, 11, "99999999999", "columns 1683-1693 (\"99999999999\") divided by the mean travel time of columns "
                                "955-963 give more workers than a census counts"},
  };
  for (const Case& c : cases) {
    const fs::path dir = fs::temp_directory_path() / ("cenflow_times_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    write_project(dir);
    // Times the rebalancing divides: a mean of 1 minute and its aggregate.
    std::string p3 = dt::read_all(dir / "Inputs/p3.txt");
    const std::size_t at = p3.find('\n') + 1;
    p3.replace(at + 954, 9, "       10");
    p3.replace(at + 1682, 11, "         50");
    p3.replace(at + static_cast<std::size_t>(c.col) - 1, static_cast<std::size_t>(c.width),
               std::string(static_cast<std::size_t>(c.width) - c.text.size(), ' ') + c.text);
    dt::write_all(dir / "Inputs/p3.txt", p3);
    const dt::Outcome o = run(dir);
    EXPECT_NE(o.exit_code, 0) << c.text;
    EXPECT_TRUE(dt::contains(o.log, "p3.txt: line 2, " + c.said)) << c.text << "\n" << dt::last_lines(o.log, 4);
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
  }
}

// A line shorter than the fields read from it, in the middle of a table,
// would read its missing fields as blanks: the run ends naming the line.
TEST(CenflowDamage, LinesShorterThanTheirFieldsAreRefused) {
  struct Case {
    std::string file;
    std::size_t keep;  // characters kept of the first line
    std::string said;
  };
  const std::vector<Case> cases = {
      {"OutputData/TR_ZoneData.asc", 118, "TR_ZoneData.asc: line 1 is 118 characters long; its layout needs 130"},
      {"Inputs/TR_District.asc", 26, "TR_District.asc: line 1 is 26 characters long; its layout needs 30"},
  };
  for (const Case& c : cases) {
    const fs::path dir = fs::temp_directory_path() / ("cenflow_short_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    write_project(dir);
    std::string bytes = dt::read_all(dir / c.file);
    bytes.erase(c.keep, bytes.find('\r') - c.keep);
    dt::write_all(dir / c.file, bytes);
    const dt::Outcome o = run(dir);
    EXPECT_NE(o.exit_code, 0) << c.file;
    EXPECT_TRUE(dt::contains(o.log, c.said)) << c.file << "\n" << dt::last_lines(o.log, 4);
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
  }
}

// A disk that fills up while CENFLOW writes, wherever the writes stop (the
// clipped census copies, the report, the zone-to-zone table and its
// dictionary): the run ends naming the file and the cause, never with its
// end line, and the tables of the last good run stay as they were. A
// file-size limit stands in for the full disk (it needs no privileges):
// writes past it fail as they would on a full disk.
TEST(CenflowDamage, AFullDiskEndsNamingTheFileAndTheCause) {
  const fs::path dir = fs::temp_directory_path() / ("cenflow_full_disk_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  write_project(dir);
  // Twenty zones with flows between all of them, so that the zone-to-zone
  // table is the largest output and a limit falls inside its records.
  std::vector<shapefile_test::TestShape> squares;
  std::vector<std::vector<std::string>> keys;
  std::vector<std::string> zones, districts, p1, p2, p3;
  auto tract = [](int i) { return "10" + std::to_string(11 + i) + "00"; };
  for (int i = 0; i < 20; ++i) {
    const double x = -118.3 + 0.02 * i, y = 34.0 + 0.01 * i;
    squares.push_back({5, {{{x, y}, {x, y + 0.01}, {x + 0.01, y + 0.01}, {x + 0.01, y}, {x, y}}}});
    keys.push_back({"06037" + tract(i) + "1"});
    zones.push_back(zone_line({6037, tract(i), 1, 1.0, {1, 1, 1}, y, x, tract(i) + "1", "  ", 100, 50}));
    districts.push_back(common::pad(district_line(6037, tract(i) + "1", ""), 95));
    p1.push_back(part1_line("140", "006037", tract(i), {80, 10, 30, 20, 15, 5}, {4, 0, 2, 1, 1, 0}));
    p2.push_back(part2_line("140", "006037", tract(i), 90, 4));
    for (int j = 0; j < 20; ++j)
      p3.push_back(part3_line(false, 6037, tract(i), 6037, tract(j), table_of({0, 15, 0, 0, 3, 0, 0, 0})));
  }
  shapefile_test::write_shp((dir / "Districts/TR_DistrictZone").string(), 5, squares);
  shapefile_test::write_dbf((dir / "Districts/TR_DistrictZone").string(), {{"ST-CO-TAZ", 'C', 12, 0}}, keys);
  write_lines(dir / "OutputData/TR_ZoneData.asc", zones);
  write_lines(dir / "Inputs/TR_District.asc", districts);
  write_lines(dir / "Inputs/p1.txt", p1);
  write_lines(dir / "Inputs/p2.txt", p2);
  write_lines(dir / "Inputs/p3.txt", p3);
  ASSERT_EQ(run(dir).exit_code, 0) << dt::last_lines(run(dir).anything, 6);
  const std::vector<std::string> tables = {"OutputData/TR_Base_Zone2ZoneEXST.bin", "OutputData/TR_Base_Zone2ZoneEXST.dcb",
                                           "OutputData/TR_Base_Zone2ZoneEXST.asc", "OutputData/TR_ZoneSum.asc"};
  std::vector<std::string> before;
  for (const std::string& t : tables) before.push_back(dt::read_all(dir / t));
  std::uintmax_t largest = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) largest = std::max(largest, e.file_size());
  int failed = 0;
  bool table_failed = false;
  // Limits in blocks of 512 bytes, the shell's unit, doubling until the
  // largest file fits.
  for (std::uintmax_t blocks = 1; blocks * 512 < largest * 2; blocks *= 2) {
    SCOPED_TRACE(std::to_string(blocks) + " blocks");
    const dt::Outcome o = run_on_a_full_disk(dir, blocks);
    if (o.exit_code == 0) continue;
    ++failed;
    EXPECT_TRUE(dt::contains(o.anything, ": file too large")) << dt::last_lines(o.anything, 6);
    EXPECT_TRUE(dt::contains(o.anything, "Abnormal Stop!")) << dt::last_lines(o.anything, 6);
    EXPECT_FALSE(dt::contains(dt::read_all(dir / "Logfiles/cenflow.log"), "End  :")) << dt::last_lines(o.log, 4);
    table_failed = table_failed || dt::contains(o.anything, "Zone2ZoneEXST.bin. Abnormal Stop!: file too large");
    for (std::size_t i = 0; i < tables.size(); ++i) EXPECT_TRUE(dt::read_all(dir / tables[i]) == before[i]) << tables[i];
  }
  EXPECT_GT(failed, 0);
  EXPECT_TRUE(table_failed) << "no limit stopped the writes inside the zone-to-zone table";
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}
