// The run's phases on a small project: control file, counties, clipping of
// all three census parts, zones and their pieces, workers, employment,
// stations, and the loaded flow matrix with its summaries.
#include <gtest/gtest.h>

#include <cstdlib>

#include "censusflow/control/project_files.h"
#include "censusflow/run/cenflow_run.h"
#include "censusflow/run/runit.h"
#include "project_fixture.h"

namespace {

using namespace fixture;
using censusflow::CenflowRun;

const Table kL1 = table_of({0, 100, 20, 10, 30, 20, 10, 10});  // total 200
const Table kL2 = table_of({0, 50, 0, 0, 10, 0, 0, 0});        // total 60
const Table kL3 = table_of({0, 7, 0, 0, 0, 0, 0, 0});          // total 7
const Table kL5 = table_of({0, 11, 0, 0, 0, 0, 0, 0});         // total 11
const Table kL6 = table_of({0, 13, 0, 0, 0, 0, 0, 0});         // total 13

// Writes the small project: four zones (one census tract in two pieces), three
// stations, one file of each census part, a district table with a clone.
fs::path write_small_project(const std::string& name, const std::string& geo_in_control = "tr") {
  const fs::path dir = make_project(name);
  write_lines(dir / "OutputData/TR_ZoneData.asc",
              {zone_line({6037, "101100", 1, 1.0, {0.5, 0.8, 0.9}, 34.05, -118.25, "1011001", "  ", 100, 50}),
               zone_line({6037, "101100", 1, 3.0, {0.2, 0.4, 0.6}, 34.06, -118.26, "1011002", "  ", 300, 150}),
               zone_line({6037, "101200", 1, 0.5, {1, 1, 1}, 34.10, -118.30, "1012000", "  ", 500, 1000}),
               zone_line({6059, " 200100", 1, 2.0, {0, 0, 0}, 33.70, -117.80, "2001000", "  ", 800, 0}),
               zone_line({6059, "200200", 1, 2.0, {-0.2, 0.1, 0}, 33.70, -117.80, "2002000", "  ", 1, 1})});
  write_lines(dir / "OutputData/stationdata.asc",
              {station_line(11, -118.25, 34.05, "Union", 1, 0),
               station_line(12, -118.30, 34.10, "Park and Ride", 2, 1),
               station_line(13, -117.80, 33.70, "Closed", 0, 0)});
  write_lines(dir / "Inputs/TR_District.asc",
              {district_line(6037, "1012000", "   060371011"), district_line(6037, "1011001", "060371011,"),
               district_line(6037, "1011002", "")});
  write_lines(dir / "Inputs/ctpp3.txt",
              {part3_line(false, 6037, "101100", 6037, "101200", kL1),
               part3_line(false, 6037, "101200", 6059, "200100", kL2),
               part3_line(false, 6037, "101100", 6037, "999999", kL3),
               part3_line(false, 6037, " 101100", 6037, "999999", kL3),
               part3_line(false, 6037, "101200", 6111, "000100", kL5),
               part3_line(false, 6111, "000100", 6037, "101200", kL6),
               part3_line(false, 6037, "101100", 6037, "101200", kL1)});
  write_lines(dir / "Inputs/ctpp1.txt",
              {part1_line("140", "006037", "101100", {100, 10, 40, 30, 15, 5}, {6, 0, 2, 2, 1, 1}),
               part1_line("150", "006037", "101100", {9, 9, 9, 9, 9, 9}, {0, 0, 0, 0, 0, 0}),
               part1_line("140", "006111", "000100", {9, 9, 9, 9, 9, 9}, {0, 0, 0, 0, 0, 0})});
  write_lines(dir / "Inputs/ctpp2.txt",
              {part2_line("140", "006037", "101200", 1000, 40), part2_line("140", "006037", "101100", 1000, 40)});
  write_lines(dir / "Scratch/Cenflow.ctl",
              {menu_control_file(geo_in_control, {"ctpp1.txt"}, {"ctpp2.txt"}, {"ctpp3.txt"})}, "");
  return dir;
}

class SmallProject : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::setenv("TARVO_UI", "console", 1); }
  void run_phases_on(const fs::path& dir) {
    g.settings = common::program_settings("CENFLOW");
    g.TEXTMESSAGE.assign(1200, ' ');
    g.args = {dir.string() + "/"};
    run = std::make_unique<CenflowRun>(g);
    censusflow::run_phases(*run);
  }
  // Closes the run's files so that their text can be read.
  void close() { censusflow::close_run_files(*run); }
  common::SHELLGLOBALS g;
  std::unique_ptr<CenflowRun> run;
};

TEST_F(SmallProject, ZonesPiecesWorkersEmploymentAndStations) {
  const fs::path dir = write_small_project("zones");
  run_phases_on(dir);
  const auto& s = run->s;
  ASSERT_EQ(s.NZONE(), 4);  // the line with negative coverage is dropped
  EXPECT_EQ(s.GEOINDEX, 1);
  EXPECT_EQ(s.control.GEOGRAPHYTYPE, "TR");
  // The tract in two pieces shares its flows by population and employment.
  EXPECT_FLOAT_EQ(s.ZONE[0].PRODSHARE, 0.25f);
  EXPECT_FLOAT_EQ(s.ZONE[1].PRODSHARE, 0.75f);
  EXPECT_FLOAT_EQ(s.ZONE[0].PRODBASETOTAL, 400.0f);
  EXPECT_FLOAT_EQ(s.ZONE[1].ATTRSHARE, 0.75f);
  // No employment: the attraction share follows the land area.
  EXPECT_FLOAT_EQ(s.ZONE[3].ATTRSHARE, 1.0f);
  EXPECT_FLOAT_EQ(s.ZONE[3].ATTRBASETOTAL, 2.0f);
  EXPECT_EQ(s.ZONE[3].CTPPZONE, "200100 ");  // left-justified

  // Workers: each count truncated on its own; the other summary level is dropped.
  EXPECT_EQ(s.ZONE[0].WORKERS, (std::array<std::int32_t, 4>{2, 9, 11, 23}));
  EXPECT_EQ(s.ZONE[1].WORKERS, (std::array<std::int32_t, 4>{7, 28, 34, 70}));
  EXPECT_EQ(s.ZONE[2].WORKERS, (std::array<std::int32_t, 4>{0, 0, 0, 0}));
  // Employees and density.
  EXPECT_EQ(s.ZONE[2].EMPLOYEES, 960);
  EXPECT_FLOAT_EQ(s.ZONE[2].ZONEEMPDEN, 1920.0f);
  EXPECT_EQ(s.ZONE[0].EMPLOYEES, 240);
  EXPECT_EQ(s.ZONE[1].EMPLOYEES, 720);

  // Clone flags.
  EXPECT_TRUE(s.ZONE[2].CLONEFLAG);
  EXPECT_FALSE(s.ZONE[0].CLONEFLAG);  // a clone value ending in a comma is none

  // Nearest stations: any, park-and-ride, and both without new stations.
  ASSERT_EQ(s.NSTATION(), 3);
  EXPECT_EQ(s.ZONE[0].NEARSTATION, (std::array<std::int32_t, 4>{1, 2, 1, 0}));
  EXPECT_FLOAT_EQ(s.ZONE[0].NEARESTDISTANCE[0], 0.0f);
  EXPECT_FLOAT_EQ(s.ZONE[0].NEARESTDISTANCE[3], 1000000.0f);
  EXPECT_EQ(s.ZONE[2].NEARSTATION[0], 2);
  EXPECT_EQ(s.ZONE[3].NEARSTATION[0], 1);  // the closed station at its centroid is not used
}

TEST_F(SmallProject, FlowMatrixAndSummaries) {
  const fs::path dir = write_small_project("flows");
  run_phases_on(dir);
  auto& s = run->s;
  // Pairs (1,3), (2,3) from the split tract, (3,4); the repeated line adds to its cells.
  EXPECT_EQ(s.matrix.NCELLS, 3);
  const std::int32_t c13 = s.matrix.MATRIXLOC(1, 3), c23 = s.matrix.MATRIXLOC(2, 3);
  ASSERT_GT(c13, 0);
  ASSERT_GT(c23, 0);
  EXPECT_EQ(s.matrix.MATRIXLOC(3, 1), 0);
  EXPECT_FLOAT_EQ(s.matrix.MATRIX(c13, 16), 2 * 200 * 0.25f);
  EXPECT_FLOAT_EQ(s.matrix.MATRIX(c23, 16), 2 * 200 * 0.75f);
  // Transit (bus 30 + rail 20) of all classes in column 12; worked at home in 4.
  EXPECT_FLOAT_EQ(s.matrix.MATRIX(c13, 12), 2 * 50 * 0.25f);
  EXPECT_FLOAT_EQ(s.matrix.MATRIX(c13, 4), 2 * 10 * 0.25f);
  // The no-vehicle class (half of each means) of the auto and other private
  // means (100 + 20 + 10 + 10) in column 5.
  EXPECT_FLOAT_EQ(s.matrix.MATRIX(c13, 5), 2 * 140 * 0.5f * 0.25f);
  // The pieces' columns add up to the census flow.
  EXPECT_FLOAT_EQ(s.matrix.MATRIX(c13, 16) + s.matrix.MATRIX(c23, 16), 400.0f);

  EXPECT_FLOAT_EQ(s.ZONE[0].PRAWFLOW, (200 + 7 + 7 + 200) * 0.25f);
  EXPECT_FLOAT_EQ(s.ZONE[2].ARAWFLOW, 400.0f);
  // The missing workplace: dropped flow, counted by county, listed once.
  EXPECT_FLOAT_EQ(s.sums.DROPPEDFLOW[1], 14.0f);
  EXPECT_FLOAT_EQ(s.sums.DROPPEDFLOW[0], 0.0f);
  EXPECT_FLOAT_EQ(s.sums.NBADZONEFIPS[0], 14.0f);
  ASSERT_EQ(s.MISSZ.size(), 1u);
  EXPECT_EQ(s.MISSZ[0], "  6037 999999 ");
  // The clipping's out-of-region and outside-home totals.
  EXPECT_FLOAT_EQ(s.sums.TRIPSOUTOFAREA, 11.0f);
  EXPECT_FLOAT_EQ(s.sums.TRIPSOUTSIDEHOME, 13.0f);
  EXPECT_FLOAT_EQ(s.sums.MISSJTRIP(1, 1, 0), 11.0f);
  EXPECT_FLOAT_EQ(s.sums.MISSJTRIP(1, 1, 1), 11.0f);  // Los Angeles is first in the list
  // Station-to-station flows by the attraction zone's density (1920: below 50000).
  EXPECT_FLOAT_EQ(s.sums.EMPDENSITY[1][0], 2 * (200 * 0.8f * 0.25f + 200 * 0.4f * 0.75f));
  EXPECT_FLOAT_EQ(s.sums.EMPDENSITY[0][0], s.sums.EMPDENSITY[1][0]);
  EXPECT_FLOAT_EQ(s.sums.EMPDENSITY[2][0], 0.0f);
  // Market 1 holds every placed pair, market 2 the station-to-station ones.
  EXPECT_FLOAT_EQ(s.sums.TABLE(1, 1, 1, 3, 0), 400.0f + 60.0f);
  EXPECT_FLOAT_EQ(s.sums.TABLE(2, 1, 1, 3, 0), 400.0f + 60.0f);
  EXPECT_FLOAT_EQ(s.ZONE[0].PCOVERAGEFLOW[0], 2 * 200 * 0.8f * 1.0f * 0.25f);

  close();
  // The clipped Part 3 file: five kept lines in the clipped layout.
  const auto clip = read_lines(dir / "Reports/Clip3f01.clp");
  ASSERT_EQ(clip.size(), 5u);
  EXPECT_EQ(clip[0].substr(0, 32), "  6037 TR101100   6037 TR101200 ");
  EXPECT_EQ(clip[0].size(), 416u);
  EXPECT_EQ(clip[0].substr(32, 12), "      200.00");
  EXPECT_EQ(clip[3].substr(0, 16), "  6037 TR101100 ");  // leading blank of the zone removed
  // Clipped Part 1 and 2 files keep only the study area at the run's summary level.
  const auto clip1 = read_lines(dir / "Reports/Clip1f01.clp");
  ASSERT_EQ(clip1.size(), 1u);
  EXPECT_EQ(clip1[0].size(), 135u);
  EXPECT_EQ(clip1[0].substr(0, 36), "006037 101100         100         6 ");
  const auto clip2 = read_lines(dir / "Reports/Clip2f01.clp");
  ASSERT_EQ(clip2.size(), 2u);
  EXPECT_EQ(clip2[0], "006037 101200        1000        40");

  // The log lists the missing zone with its county's name.
  const std::string log = read_text(dir / "Reports/Cenflow.log");
  EXPECT_NE(log.find("List of missing zones\r\n     1   6037 999999  - Los Angeles, CA"), std::string::npos);
  EXPECT_NE(log.find("Writing unit #21: " + (dir / "Reports/Cenflow.rpt").string()), std::string::npos);
  EXPECT_NE(log.find("     FIPS( 1, 1)=      6037\r\n     FIPS( 1, 2)=      6059"), std::string::npos);
  EXPECT_NE(log.find(" zone nu=         2\r\n workers          7        28        34        70"),
            std::string::npos);
  const std::string report = read_text(dir / "Reports/Cenflow.rpt");
  EXPECT_NE(report.find("\r\nTest run, small area\r\n"), std::string::npos);
  EXPECT_NE(report.find("    JumpStartFlag=     F\r\n"), std::string::npos);
  EXPECT_NE(report.find("Number of zone buffers read =     5\r\nNumber of zone buffers =     4"),
            std::string::npos);
  EXPECT_NE(report.find("List of zones that are to be replaced by clones during growth factoring\r\n"
                        "       60371012000\r\n"),
            std::string::npos);
}

TEST_F(SmallProject, JumpStartReadsTheEarlierClipFiles) {
  const fs::path dir = write_small_project("jump", "TR");
  run_phases_on(dir);
  close();
  const auto before = fs::last_write_time(dir / "Reports/Clip3f01.clp");
  // The station table was written in lower case: found all the same.
  EXPECT_FALSE(fs::exists(dir / "OutputData/StationData.asc"));
  // The raw census files are gone; a jump-started run does not need them.
  fs::remove(dir / "Inputs/ctpp1.txt");
  fs::remove(dir / "Inputs/ctpp2.txt");
  fs::remove(dir / "Inputs/ctpp3.txt");
  write_lines(dir / "Scratch/Cenflow.ctl",
              {menu_control_file("TR", {"ctpp1.txt"}, {"ctpp2.txt"}, {"ctpp3.txt"}, "  JumpStartFlag=.TRUE.\n")},
              "");
  run_phases_on(dir);
  EXPECT_EQ(run->s.matrix.NCELLS, 3);
  EXPECT_EQ(run->s.ZONE[2].EMPLOYEES, 960);
  EXPECT_EQ(run->stopwatch.NSPLIT, 1);  // "Read CTPP3" alone
  close();
  EXPECT_EQ(fs::last_write_time(dir / "Reports/Clip3f01.clp"), before);
}

// Each geography type reads its own census layout and summary level.
TEST_F(SmallProject, EveryGeographyTypeClipsAndLoadsItsLayout) {
  struct Geo {
    std::string code, sumlevel, zone;
    bool block_group_layout, tz;
    std::string clip_zone;  // columns 10-16 of the clipped Part 3 record
  };
  const std::vector<Geo> geos = {{"TR", "140", "101100", false, false, "101100 "},
                                 {"AC", "140", "101100", false, false, "101100 "},
                                 {"A2", "140", "101100", false, false, "101100 "},
                                 {"BG", "150", "1011001", true, false, "1011001"},
                                 {"TZ", "940", "000123", true, true, "000123 "}};
  for (const Geo& geo : geos) {
    const fs::path dir = make_project("geo" + geo.code);
    const std::string other = geo.zone.substr(0, geo.zone.size() - 1) + "9";
    write_lines(dir / ("OutputData/" + geo.code + "_ZoneData.asc"),
                {zone_line({6037, geo.zone, 1, 1.0, {0, 0, 0}, 34.0, -118.0, "A", "  ", 10, 10}),
                 zone_line({6037, other, 1, 1.0, {0, 0, 0}, 34.1, -118.1, "B", "  ", 10, 10})});
    write_lines(dir / "OutputData/StationData.asc", {station_line(1, -118.0, 34.0, "S", 1, 0)});
    write_lines(dir / ("Inputs/" + geo.code + "_District.asc"),
                {district_line(6037, "A", ""), district_line(6037, "B", "")});
    write_lines(dir / "Inputs/p3.txt",
                {part3_line(geo.block_group_layout, 6037, geo.zone, 6037, other, kL2)});
    write_lines(dir / "Inputs/p1.txt",
                {part1_line(geo.sumlevel, "006037", geo.zone, {50, 5, 20, 10, 10, 5}, {}, geo.tz),
                 part1_line("999", "006037", geo.zone, {7, 7, 7, 7, 7, 7}, {}, geo.tz)});
    write_lines(dir / "Inputs/p2.txt", {part2_line(geo.sumlevel, "006037", geo.zone, 300, 0, geo.tz)});
    write_lines(dir / "Scratch/Cenflow.ctl",
                {menu_control_file(geo.code, {"p1.txt"}, {"p2.txt"}, {"p3.txt"})}, "");
    run_phases_on(dir);
    const auto& s = run->s;
    EXPECT_EQ(s.matrix.NCELLS, 1) << geo.code;
    EXPECT_TRUE(s.MISSZ.empty()) << geo.code;
    EXPECT_EQ(s.ZONE[0].WORKERS[3], 50) << geo.code;
    EXPECT_EQ(s.ZONE[0].EMPLOYEES, 300) << geo.code;
    close();
    const auto clip = read_lines(dir / "Reports/Clip3f01.clp");
    ASSERT_EQ(clip.size(), 1u) << geo.code;
    EXPECT_EQ(clip[0].substr(7, 9), geo.code + geo.clip_zone) << geo.code;
  }
}

TEST_F(SmallProject, CompleteRunEndsWithTheEndLineLast) {
  const fs::path dir = write_small_project("finish");
  const fs::path shell_log = dir / "Logfiles/cenflow.log";
  g.log.path = shell_log.string();
  g.log.file = std::fopen(g.log.path.c_str(), "w");
  run_phases_on(dir);
  censusflow::finish_run(*run);
  g.log.close();
  EXPECT_EQ(g.RUNSTATUS, 0);
  const auto shell = read_lines(shell_log);
  ASSERT_GE(shell.size(), 3u);
  EXPECT_EQ(shell[shell.size() - 1].substr(22, 7), "End  : ");
  EXPECT_EQ(shell[shell.size() - 2].substr(22, 7), "Start: ");
  EXPECT_NE(shell[shell.size() - 3].find("Program normal stop."), std::string::npos);
  const auto log = read_lines(dir / "Reports/Cenflow.log");
  ASSERT_GE(log.size(), 4u);
  // The report's closing is the log's last line.
  EXPECT_EQ(log[log.size() - 1].substr(0, 18), "Closing unit #21: ");
  EXPECT_EQ(log[log.size() - 2], "");
  EXPECT_EQ(log[log.size() - 3].substr(0, 7), "End  : ");
  const std::string text = read_text(dir / "Reports/Cenflow.log");
  EXPECT_NE(text.find("       TIMER STATISTICS (sec)\r\n Clip CTPP3"), std::string::npos);
  EXPECT_NE(text.find(" timer resolution = 1 /       10000"), std::string::npos);
  const auto report = read_lines(dir / "Reports/Cenflow.rpt");
  EXPECT_EQ(report[report.size() - 2].substr(0, 7), "End  : ");
  EXPECT_EQ(report[1], censusflow::program_banner());
  EXPECT_EQ(report[1], "Cenflow-v2.52 - 12/12/2022              ");
}

}  // namespace
