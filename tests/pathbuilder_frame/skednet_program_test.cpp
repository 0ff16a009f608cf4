// Runs the built program on small generated projects.
#include <gtest/gtest.h>

#include <cstdlib>

#include "frame_harness.h"
#include "pathbuilder/run/runit.h"
#include "platform/process.h"
#include "tests/support/zone_data.h"

namespace {

using frame_test::read_lines;
using frame_test::TempDir;
using frame_test::write_file;

// A one-route feed whose weekday service runs on 2019-03-05 (a Tuesday).
void write_feed(const std::string& dir) {
  // Starts with a UTF-8 byte order mark and has a comma inside a quoted name. Reading fails to
  // find route_id, or splits the name, unless both are handled.
  write_file(dir + "/routes.txt", "\xEF\xBB\xBFroute_id,route_short_name,route_long_name,route_type\r\n"
                                  "R1,1,\"Main, Street\",3\r\n");
  write_file(dir + "/trips.txt", "route_id,service_id,trip_id\r\nR1,WKDY,T1\r\nR1,WKDY,T2\r\n");
  // Saturday and Sunday are 0, so the same feed has no trips on 2019-03-09, which the failure
  // cases use.
  write_file(dir + "/calendar.txt",
             "service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,end_date\r\n"
             "WKDY,1,1,1,1,1,0,0,20190101,20191231\r\n");
  write_file(dir + "/stops.txt",
             "stop_id,stop_name,stop_lat,stop_lon\r\nS1,First,34.05,-118.25\r\nS2,Second,34.06,-118.24\r\n"
             "S3,Third,34.07,-118.23\r\n");
  // T1 has no times at S2, which leaves an untimed stop between 07:40 and 07:50. Both trips leave
  // after the 07:30 start and within the 180 minutes of the control file.
  write_file(dir + "/stop_times.txt",
             "trip_id,arrival_time,departure_time,stop_id,stop_sequence\r\n"
             "T1,07:40:00,07:40:00,S1,1\r\nT1,,,S2,2\r\nT1,07:50:00,07:50:00,S3,3\r\n"
             "T2,08:10:00,08:10:00,S1,1\r\nT2,08:15:00,08:15:00,S2,2\r\nT2,08:20:00,08:20:00,S3,3\r\n");
}

using tarvo_test::zone_line;

// A complete project in its own folder. Members are initialized in declaration order, so root must
// stay first: the other two paths are built from it.
struct Project {
  TempDir root;
  // The blank in the name is needed to exercise the "?" form in which run() passes the control
  // path.
  std::string scratch = root / "my scratch";
  std::string logs = root / "Logfiles";

  Project() {
    std::filesystem::create_directories(logs);
    write_feed(root / "feed");
    // The two zones lie exactly at stops S1 and S3, so the bus route connects them and a skim
    // record can be produced.
    write_file(root / "OutputData/TZ_ZoneData.asc",
               zone_line("060370000001", 34.05, -118.25) + "\r\n" + zone_line("060370000002", 34.07, -118.23) + "\r\n");
  }
  std::string control(const std::string& extra, const std::string& day = "20190305") {
    const std::string path = scratch + "/Skednet01.ctl";
    write_file(path, "SystemName=Test\r\nGTFRootSuffix= \r\nGTFRoot=" + root / "feed/" + "\r\n  GTFCalendarDay=" +
                         day + "\r\nTAZRoot=" + root / "OutputData/TZ_" +
                         "\r\nStartHR=07\r\nStartMIN=30\r\nMaxTripMIN=180\r\nAccessTypeLow=1\r\nAccessTypeHigh=3\r\n"
                         "OutputPath=True\r\n" + extra);
    return path;
  }
  // Runs the program on a control path (blanks written as "?"); the exit code.
  int run(std::string control_path) {
    for (char& c : control_path)
      if (c == ' ') c = '?';
    ::setenv("TARVOLogfileDirectory", (logs + "/").c_str(), 1);
    ::setenv("TARVO_UI", "console", 1);
    // The child process inherits the environment, so both variables must be set before this call.
    // They are overwritten each time because every Project has its own log folder.
    return platform::run_and_wait({std::string(TARVO_PROGRAM_DIR) + "/SKEDNET", control_path, "Run", "01"});
  }
  std::vector<std::string> log_messages() {
    std::vector<std::string> out;
    for (const auto& l : read_lines(logs + "/skednet01.log")) {
      // Drops the first 22 columns of a log line. Shorter lines stay as empty strings, so the
      // order and number of lines are kept.
      std::string m = l.size() > 22 ? l.substr(22) : "";
      while (!m.empty() && m.back() == ' ') m.pop_back();
      out.push_back(m);
    }
    return out;
  }
};

bool has(const std::vector<std::string>& lines, const std::string& x) {
  return std::find(lines.begin(), lines.end(), x) != lines.end();
}

TEST(SkednetProgram, RunsFromTheControlFileToTheCompletionLine) {
  Project p;
  const int code = p.run(p.control(""));
  EXPECT_EQ(code, 0);
  const auto log = p.log_messages();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front().rfind("Skednet-v2.52 - ", 0), 0u);
  // The path has its real blank again, although the program was given "?" in its place.
  EXPECT_TRUE(has(log, "Control file=" + p.scratch + "/Skednet01.ctl"));
  EXPECT_TRUE(has(log, "Directory " + p.scratch + "/"));
  EXPECT_EQ(log.back(), "Skednet Successful");

  // Default outputs land in the control file's folder, named skednet_...
  const auto report = read_lines(p.scratch + "/skednet_report.prn");
  ASSERT_GT(report.size(), 5u);
  EXPECT_EQ(report[1], "System Name: Test");
  // The 18-character title is padded with 102 blanks to the 120 columns of a report line.
  EXPECT_TRUE(has(report, "Skednet Parameters" + std::string(102, ' ')));
  EXPECT_TRUE(has(report, "Begin Fare Structure Processing"));
  EXPECT_TRUE(has(report, "Skednet Successful"));
  EXPECT_EQ(read_lines(p.scratch + "/skednet_skim.csv").size(), 4u);  // binary skims: the file names them
  EXPECT_GT(std::filesystem::file_size(p.scratch + "/skednet_WLKskim.bin"), 0u);  // zone 1 to zone 2 by bus
  EXPECT_TRUE(std::filesystem::exists(p.scratch + "/skednet_info.prn"));
  EXPECT_TRUE(std::filesystem::exists(p.scratch + "/skednet_path.prn"));
}

TEST(SkednetProgram, FailuresEndTheRunWithTheirMessages) {
  struct Case {
    std::string extra, day;
    std::string other_control;  // a path under the scratch folder run instead of the written control file
    std::vector<std::string> expected;
    bool report_written;
  };
  // The cases are ordered by how far the run gets: a missing control file, a folder in its place,
  // a misspelt key, a Saturday without service and a missing fare file. Only the last two fail
  // after the report has been opened.
  const std::vector<Case> cases = {
      {"", "", "none.ctl", {"Control file cannot be opened: "}, false},
      {"", "", ".", {"Control file cannot be opened: "}, false},
      {"Walk Speeed=3\r\n", "20190305", "",
       {"***Error: unrecognized control: Walk Speeed=3", "ss1>WALKSPEEED<"}, false},
      {"", "20190309", "",
       {"***Error: No trips in this GTFS data set for the \"Schedule Day\" coded in the parameter file."}, true},
      {"TARVO_Fare_Structure=fares.ctl\r\n", "20190305", "",
       {"Unable to open TARVO_Fare_Structure file:"}, true},
  };
  // A new Project for each case keeps the log and report of one failure from satisfying the checks
  // of the next.
  for (const auto& c : cases) {
    Project p;
    std::filesystem::create_directories(p.scratch);
    // control() is called only when no other path is given, so in the first two cases no control
    // file is written at all.
    std::string ctl = c.other_control.empty() ? p.control(c.extra, c.day) : p.scratch + "/" + c.other_control;
    EXPECT_NE(p.run(ctl), 0) << c.extra;
    const auto log = p.log_messages();
    for (const auto& m : c.expected) {
      // Only the start is compared, because some messages end in a path that differs from run to
      // run.
      const bool found = std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(m, 0) == 0; });
      EXPECT_TRUE(found) << m;
    }
    EXPECT_FALSE(has(log, "Skednet Successful"));
    EXPECT_EQ(std::filesystem::exists(p.scratch + "/skednet_report.prn"), c.report_written) << c.extra;
  }
}

// A control file written by hand may end without its last line end: read
// like any other line unless the cut provably took its value.
TEST(SkednetProgram, HandWrittenControlFileWithoutItsLastLineEnd) {
  struct Case {
    std::string last;
    std::string fault;  // "" when the run succeeds
  };
  // The first ending is a complete setting and runs. The other two stop before or right after the
  // "=", so the value is provably absent and the run is refused.
  for (const Case& c : {Case{"NTimeSamples=1", ""}, Case{"NTimeSamples", "no \"=\" after its key"},
                        Case{"PathName=", "no value after its \"=\""}}) {
    Project p;
    const std::string ctl = p.control(c.last);
    const int code = p.run(ctl);
    const auto log = p.log_messages();
    if (c.fault.empty()) {
      EXPECT_EQ(code, 0) << c.last;
      EXPECT_EQ(log.back(), "Skednet Successful");
    } else {
      EXPECT_NE(code, 0) << c.last;
      EXPECT_TRUE(has(log, "***Error: control file cut short: its last line has no line end and " + c.fault));
      EXPECT_TRUE(has(log, "in File " + ctl + " line 12: " + c.last)) << c.last;
    }
  }
}

}  // namespace

namespace {

// Cancel pressed while the control file is read: the run ends at the
// checkpoint after the roots are resolved, before any output file exists.
TEST(SkednetRun, CancelDuringTheControlFileStopsBeforeTheReport) {
  // Runs inside the test process, not as a child, so that the cancel flag can be set between two
  // steps of the run.
  TempDir dir;
  write_file(dir / "Skednet01.ctl", "OutputRoot=" + dir / "out_" + "\n");
  common::SHELLGLOBALS g;
  g.PARMFILENAME = dir / "Skednet01.ctl";
  pathbuilder::RunState r(g);
  pathbuilder::start_run(r);
  EXPECT_EQ(g.RUNSTARTED, 1);
  // Set before the file is read, yet the settings are still filled in: the flag takes effect only
  // at the checkpoint, which is why OUTPUTPREFIX can be checked after the throw.
  g.CANCELFLAG = 1;
  EXPECT_THROW(pathbuilder::read_control_file(r), common::ProgramEnd);
  EXPECT_EQ(r.settings.OUTPUTPREFIX, dir / "out_");
  EXPECT_FALSE(std::filesystem::exists(dir / "out_report.prn"));
}

}  // namespace
