// Whole runs of the program: the ends of a run that builds paths, that only
// exports, and that can build none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/process.h"
#include "tests/pathbuilder_frame/frame_harness.h"
#include "tests/support/zone_data.h"

namespace {

using frame_test::read_lines;
using frame_test::TempDir;
using frame_test::write_file;

using tarvo_test::zone_line;

// One bus route S1 -> S2 -> S3; zones at S1 and S3 (or only at S1).
struct Project {
  // Declared ahead of scratch and logs because default member initialisers run in declaration
  // order and both read root.
  TempDir root;
  std::string scratch = root / "scratch";
  std::string logs = root / "Logfiles";

  // Both flags default to the case that yields paths. Without two_zones only the zone at S1 is
  // written; without stop_times the trip keeps its stops but moves to another time of day.
  explicit Project(bool two_zones = true, bool stop_times = true) {
    std::filesystem::create_directories(logs);
    std::filesystem::create_directories(scratch);
    const std::string feed = root / "feed";
    write_file(feed + "/routes.txt", "route_id,route_short_name,route_long_name,route_type\r\nR1,1,Main,3\r\n");
    write_file(feed + "/trips.txt", "route_id,service_id,trip_id\r\nR1,WKDY,T1\r\n");
    // The service must be active on the GTFCalendarDay that run() asks for: 20190305 is a Tuesday
    // within 2019, so WKDY applies.
    write_file(feed + "/calendar.txt",
               "service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,end_date\r\n"
               "WKDY,1,1,1,1,1,0,0,20190101,20191231\r\n");
    write_file(feed + "/stops.txt",
               "stop_id,stop_name,stop_lat,stop_lon\r\nS1,First,34.05,-118.25\r\nS2,Second,34.06,-118.24\r\n"
               "S3,Third,34.07,-118.23\r\n");
    // run() starts the period at 07:30. A trip from 07:40 to 07:50 falls inside it, while one from
    // 03:40 to 03:50 is over before it begins.
    write_file(feed + "/stop_times.txt",
               std::string("trip_id,arrival_time,departure_time,stop_id,stop_sequence\r\n") +
                   // Without stop times in the period: the trip runs before it starts.
                   (stop_times ? "T1,07:40:00,07:40:00,S1,1\r\nT1,07:45:00,07:45:00,S2,2\r\nT1,07:50:00,07:50:00,S3,3\r\n"
                               : "T1,03:40:00,03:40:00,S1,1\r\nT1,03:45:00,03:45:00,S2,2\r\nT1,03:50:00,03:50:00,S3,3\r\n"));
    // The zones take the exact coordinates of S1 and S3, so each lies at its stop.
    std::string zones = zone_line("060370000001", 34.05, -118.25) + "\r\n";
    if (two_zones) zones += zone_line("060370000002", 34.07, -118.23) + "\r\n";
    write_file(root / "TZ_ZoneData.asc", zones);
  }
  // Writes the control file, runs the program to its end and returns its status. The extra text is
  // appended as it stands, so each setting in it must bring its own line end.
  int run(const std::string& extra) {
    const std::string ctl = scratch + "/Skednet01.ctl";
    // The / binds tighter than the +, so each path is joined before the text around it. TZ_ is the
    // beginning of the zone file's name, not a folder.
    write_file(ctl, "GTFRoot=" + root / "feed/" + "\r\nGTFCalendarDay=20190305\r\nTAZRoot=" + root / "TZ_" +
                        "\r\nStartHR=07\r\nStartMIN=30\r\nMaxTripMIN=120\r\nAccessTypeHigh=3\r\nCSVSkim=TRUE\r\n" +
                        extra);
    ::setenv("TARVOLogfileDirectory", (logs + "/").c_str(), 1);
    ::setenv("TARVO_UI", "console", 1);
    // The environment is set before this call so that the child process inherits it.
    return platform::run_and_wait({std::string(TARVO_PROGRAM_DIR) + "/SKEDNET", ctl, "Run", "01"});
  }
  // Cuts the first 22 characters and the trailing blanks from each log line, so messages compare
  // from their own start. A line of 22 characters or fewer stays in the result as an empty string.
  std::vector<std::string> log() {
    std::vector<std::string> out;
    for (const auto& l : read_lines(logs + "/skednet01.log")) {
      std::string m = l.size() > 22 ? l.substr(22) : "";
      while (!m.empty() && m.back() == ' ') m.pop_back();
      out.push_back(m);
    }
    return out;
  }
  std::vector<std::string> skim_lines() { return read_lines(scratch + "/skednet_skim.csv"); }
  std::vector<std::string> report() { return read_lines(scratch + "/skednet_report.prn"); }
};

// With a start position of 0, rfind can match only at the beginning of a line, so text further in
// does not count.
bool has_prefix(const std::vector<std::string>& lines, const std::string& x) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(x, 0) == 0; });
}

TEST(SearchProgram, ARunWithPathsWritesSkimsAndCompletes) {
  Project p;
  ASSERT_EQ(p.run(""), 0);
  const auto log = p.log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "Skednet Successful");
  EXPECT_TRUE(has_prefix(log, "Memory allows for  3200000 transit links"));
  EXPECT_FALSE(has_prefix(log, "***WARNING: No transit paths"));
  const auto report = p.report();
  EXPECT_TRUE(has_prefix(report, "*** time at begining of centroid loop "));
  // Two zones were written, and the upper access type comes from AccessTypeHigh=3 in the control
  // file.
  EXPECT_TRUE(has_prefix(report, " ncent=      2, access types=  1- 3"));
  // Zone 1 to zone 2 by walk and by kiss-and-ride access; nothing back.
  const auto skims = p.skim_lines();
  const auto records = std::count_if(skims.begin(), skims.end(), [](const std::string& l) {
    return l.rfind(" 1,", 0) == 0 || l.rfind(" 2,", 0) == 0 || l.rfind(" 3,", 0) == 0;
  });
  // A lower bound: the test needs one record at least and does not fix how many are written.
  EXPECT_GE(records, 1);
}

// Having nothing to build is a normal end: the status stays 0 and the completion line still comes
// last.
TEST(SearchProgram, RunsWithoutPathsEndWithAWarningAndTheCompletionLine) {
  struct Case {
    bool two_zones, stop_times;
    std::string extra, warning;
  };
  // An empty warning marks the export-only case and selects the other branch of checks below.
  const std::vector<Case> cases = {
      {false, true, "", "***WARNING: No transit paths were built: fewer than two zone centroids have walk access"},
      {true, false, "", "***WARNING: No transit paths were built: no stop times"},
      {true, true, "ExportOnly=TRUE\r\n", ""},
  };
  for (const Case& k : cases) {
    // A new project for each case keeps the log and report of one run from satisfying the checks
    // of the next.
    Project p(k.two_zones, k.stop_times);
    EXPECT_EQ(p.run(k.extra), 0) << k.warning;
    const auto log = p.log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.back(), "Skednet Successful") << k.warning;
    if (!k.warning.empty()) {
      EXPECT_TRUE(has_prefix(log, k.warning)) << k.warning;
      EXPECT_TRUE(has_prefix(p.report(), k.warning)) << k.warning;
    } else {
      EXPECT_TRUE(has_prefix(log, "*** Export Only Option Was Selected, No Paths Were Built ***"));
      EXPECT_FALSE(std::filesystem::exists(p.scratch + "/skednet_trip_groups.txt"));
    }
    const auto report = p.report();
    EXPECT_TRUE(has_prefix(report, "Skednet Successful")) << k.warning;
    // This binds only the export-only case, since extra is empty in the other two.
    EXPECT_FALSE(has_prefix(log, "*** time at end of centroid loop") && k.extra != "") << k.warning;
  }
}

}  // namespace
