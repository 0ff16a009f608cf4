// The exports inside a whole SKEDNET run: the phases are reached in their
// place, with the roots of the control file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "export_harness.h"
#include "platform/process.h"
#include "tests/support/zone_data.h"

namespace export_test {
namespace {

using tarvo_test::zone_line;

// The run is judged by the files it leaves behind: the inputs are written under one temporary
// root, the program runs as a separate process, and the checks read its output back from disk.
TEST(SkednetExports, RunWritesTheGtfsAndAccessLinkExports) {
  TempDir root;
  fs::create_directories(root / "feed");
  fs::create_directories(root / "Logfiles");
  fs::create_directories(root / "OutputData");
  fs::create_directories(root / "links");
  // The long name is quoted CSV with doubled quotes, so it reads as Main "A". The export has to
  // double the quotes again, which the routes.txt check below compares character by character.
  write_file(root / "feed/routes.txt", "route_id,route_short_name,route_long_name,route_type\r\nR1,1,\"Main \"\"A\"\"\",3\r\n");
  write_file(root / "feed/trips.txt", "route_id,service_id,trip_id\r\nR1,WKDY,T1\r\n");
  write_file(root / "feed/calendar.txt",
             "service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,end_date\r\n"
             "WKDY,1,1,1,1,1,0,0,20190101,20191231\r\n");
  write_file(root / "feed/stops.txt",
             "stop_id,stop_name,stop_lat,stop_lon\r\nS1,First,34.05,-118.25\r\nS2,Second,34.06,-118.24\r\n");
  write_file(root / "feed/stop_times.txt",
             "trip_id,arrival_time,departure_time,stop_id,stop_sequence\r\n"
             "T1,07:40:00,07:40:00,S1,1\r\nT1,07:50:00,07:50:00,S2,2\r\n");
  // The two zones have the same coordinates as stops S1 and S2, so both have a stop at no distance
  // and the walk link export has links to write.
  write_file(root / "OutputData/TZ_ZoneData.asc",
             zone_line("060370000001", 34.05, -118.25) + "\r\n" + zone_line("060370000002", 34.06, -118.24) + "\r\n");
  // An old export of another numbering stays; one of this export's names goes.
  write_file(root / "links/lk_0009WLK.txt", "old");
  write_file(root / "links/lk_0009WLK.txt.keep", "old");
  const std::string control = root / "Skednet01.ctl";
  // The period runs from 7:30 for 180 minutes, to 10:30, so the 7:40 trip falls inside it.
  // 20190305 is a Tuesday within the calendar's dates, so WKDY is in service. No GTFExportRoot is
  // given, which sends the feed to outputgtf/ beside the control file.
  write_file(control, "SystemName=Test\r\nGTFRootSuffix= \r\nGTFRoot=" + root / "feed/" +
                          "\r\nGTFCalendarDay=20190305\r\nTAZRoot=" + root / "OutputData/TZ_" +
                          "\r\nStartHR=07\r\nStartMIN=30\r\nMaxTripMIN=180\r\nGTFExport=True\r\n"
                          "GTFExportTimeZone=America/Los_Angeles\r\n"
                          "ExportAccessLinks=True\r\nImportAccessLinks=True\r\nExportRoot=" +
                          root / "links/lk_" + "\r\nImportRoot=" + root / "links/tm_" + "\r\n");
  ::setenv("TARVOLogfileDirectory", (root / "Logfiles/").c_str(), 1);
  ::setenv("TARVO_UI", "console", 1);
  // The environment must be set before this call, because the child takes its copy when it starts.
  platform::run_and_wait({std::string(TARVO_PROGRAM_DIR) + "/SKEDNET", control, "Run", "01"});

  const auto agency = read_lines(root / "outputgtf/agency.txt");
  ASSERT_EQ(agency.size(), 2u);
  EXPECT_EQ(agency[1], "\"Test\",http://www.example.com,America/Los_Angeles");
  EXPECT_EQ(read_lines(root / "outputgtf/routes.txt")[1], "\"R1\",\"1\",\"Main \"\"A\"\"\",3");
  // The header and the two calls of T1.
  EXPECT_EQ(read_lines(root / "outputgtf/stop_times.txt").size(), 3u);
  EXPECT_GE(read_lines(root / "links/lk_0001WLK.txt").size(), 3u);
  EXPECT_EQ(read_lines(root / "links/lk_0001WLKGPX.txt").back(), "</gpx>");
  EXPECT_FALSE(fs::exists(root / "links/lk_0009WLK.txt"));
  // The clean-up has to match the whole file name: a match on the beginning alone would delete
  // this file too.
  EXPECT_TRUE(fs::exists(root / "links/lk_0009WLK.txt.keep"));
  // Nothing here writes an import file, so the test looks for the attempt in the report. The
  // comparison is anchored at the line start and lets more text follow the path.
  bool import_reported = false;
  std::ifstream report(root / "skednet_report.prn");
  for (std::string l; std::getline(report, l);)
    import_reported |= l.rfind("Attempting to open import file: " + root / "links/tm_0001WLKTIM.txt", 0) == 0;
  EXPECT_TRUE(import_reported);
}

}  // namespace
}  // namespace export_test
