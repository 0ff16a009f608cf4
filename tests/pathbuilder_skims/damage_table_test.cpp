// SKEDNET on damaged copies of a small project: the control file, the zone
// and census-block files and every file of the feed, every kind of damage,
// and never the success line with trips, stops or zones silently gone.
#include <gtest/gtest.h>

#include <chrono>

#include "common/control_line.h"
#include "shape_fixtures.h"
#include "skims_harness.h"
#include "tests/support/damage_table.h"

namespace skims_test {
namespace {

namespace dt = tarvo_test::damage;
using dt::Expect;
using dt::Kind;

constexpr double kLon = -118.25;
const std::string kZ1 = "060370000001", kZ2 = "060370000002", kZ3 = "060370000003";

// The district-zone shapefile the zone file was written with: a polygon per
// zone line.
void write_district_zones(const fs::path& dir, const std::string& zone_type) {
  auto square = [](double x, double y) {
    return shapefile_test::TestShape{5, {{{x, y}, {x, y + 0.01}, {x + 0.01, y + 0.01}, {x + 0.01, y}, {x, y}}}};
  };
  const std::string stem = (dir / "Districts/TZ_DistrictZone").string();
  shapefile_test::write_shp(stem, 5, {square(kLon, 33.99), square(kLon, 34.07), square(kLon + 0.01, 33.99)});
  shapefile_test::write_dbf(stem, {{"ST-CO-TAZ", 'C', 12, 0}, {"ZoneType", 'C', 2, 0}},
                            {{kZ1, zone_type}, {kZ2, zone_type}, {kZ3, zone_type}});
}

// One bus route north over three stops, run by three trips; a zone beside
// each end and one beside the first stop.
void write_project(const fs::path& dir) {
  const std::string d = dir.string() + "/";
  const std::string l = fmt9(kLon);
  for (const char* f : {"feed", "Logfiles", "Skims", "Scratch", "OutputData", "Districts"})
    fs::create_directories(dir / f);
  write_district_zones(dir, "  ");
  write_file(d + "feed/routes.txt", "route_id,route_short_name,route_long_name,route_type\r\nR1,1,Main,3\r\nR2,2,Cross,3\r\n");
  write_file(d + "feed/trips.txt", "route_id,service_id,trip_id\r\nR1,WKDY,T1\r\nR1,WKDY,T2\r\nR2,WKDY,T3\r\n");
  write_file(d + "feed/calendar.txt", weekday_calendar());
  write_file(d + "feed/stops.txt", "stop_id,stop_name,stop_lat,stop_lon\r\nS1,First,34.0," + l + "\r\nS2,Second,34.03125," +
                                       l + "\r\nS3,Third,34.0625," + l + "\r\n");
  write_file(d + "feed/stop_times.txt",
             "trip_id,arrival_time,departure_time,stop_id,stop_sequence\r\n"
             "T1,07:40:00,07:40:00,S1,1\r\nT1,07:45:00,07:45:00,S2,2\r\nT1,07:52:00,07:52:00,S3,3\r\n"
             "T2,08:00:00,08:00:00,S1,1\r\nT2,08:05:00,08:05:00,S2,2\r\nT2,08:12:00,08:12:00,S3,3\r\n"
             "T3,08:10:00,08:10:00,S1,1\r\nT3,08:20:00,08:20:00,S3,2\r\n");
  write_file(d + "OutputData/TZ_ZoneData.asc",
             zone_line(kZ1, 34.0 - kStep, kLon) + "\r\n" + zone_line(kZ2, 34.0625 + kStep, kLon) + "\r\n" +
                 zone_line(kZ3, 34.0, kLon + 2 * kStep) + "\r\n");
  write_file(d + "OutputData/TZ_CensusBlocksinTAZ.asc",
             kZ1 + "        12\r\n" + kZ2 + "       240\r\n" + kZ3 + "         3\r\n");
  // Names relative to the project, so that each copy reads its own files.
  // Opened and closed as the menu writes it.
  write_file(d + "Scratch/Skednet01.ctl",
             std::string(common::kMenuControlHeading) +
                 "\r\nSystemName=Skims\r\nGTFRootSuffix= \r\nGTFRoot=feed/\r\nGTFCalendarDay=20190305\r\n"
                 "TAZRoot=OutputData/TZ_\r\nOutputRoot=Skims/PK_TR_EXST_\r\nStartHR=07\r\nStartMIN=30\r\n"
                 "MaxTripMIN=180\r\nAccessTypeLow=1\r\nAccessTypeHigh=1\r\n" +
                 std::string(common::kMenuControlEnd) + "\r\n");
}

// As the menu runs it: the zone file and the district-zone shapefile named
// by the environment the menu sets.
dt::Outcome run_with(const fs::path& dir, const std::string& zone_data_file) {
  const std::string d = dir.string() + "/";
  return dt::run_in(dir, "TARVO_UI=console TARVOLogfileDirectory='" + d + "Logfiles/' TARVOZoneDataFile='" + d +
                             zone_data_file + "' TARVODistrictZone='" + d + "Districts/TZ_DistrictZone.shp' '" +
                             TARVO_PROGRAM_DIR + "/SKEDNET' Scratch/Skednet01.ctl Run 01",
                    {"Logfiles/skednet01.log"});
}

dt::Outcome run(const fs::path& dir) { return run_with(dir, "OutputData/TZ_ZoneData.asc"); }

}  // namespace

TEST(SkednetDamage, EveryInputEveryKind) {
  dt::Program prog;
  prog.write_project = write_project;
  prog.run = run;
  prog.outputs = {"Skims/PK_TR_EXST_WLKskim.bin", "Skims/PK_TR_EXST_skimcount.txt", "Skims/PK_TR_EXST_SKIMstops.txt",
                  "Skims/PK_TR_EXST_SKIMtrips.txt"};
  dt::Input control{"Scratch/Skednet01.ctl"};
  dt::Input zones{"OutputData/TZ_ZoneData.asc"};
  dt::Input blocks{"OutputData/TZ_CensusBlocksinTAZ.asc"};
  blocks.number_line = 2;
  blocks.number_col = 13;
  blocks.number_width = 10;
  dt::Input routes{"feed/routes.txt"};
  dt::Input trips{"feed/trips.txt"};
  dt::Input calendar{"feed/calendar.txt"};
  dt::Input stops{"feed/stops.txt"};
  dt::Input stop_times{"feed/stop_times.txt"};
  // A control file cut at a line end has lost the menu's end line; a zone
  // file cut there holds fewer zones than the district-zone shapefile.
  // The census-block file is optional and skipped when absent, but every
  // zone system has zones with blocks: an empty one is an error. Zones
  // without blocks get no line in it, so one cut at a line end, or a count
  // that cannot be read (passed over), leaves zones without blocks: told,
  // and the run goes on.
  blocks.not_checked = {Kind::missing};
  blocks.expect = {{Kind::cut_boundary, Expect::warn}, {Kind::bad_number, Expect::warn}};
  blocks.warning = {{Kind::cut_boundary, "2 of 3 zones of the zone data file (first " + kZ2 + ") have no block count"},
                    {Kind::bad_number, "1 of 3 zones of the zone data file (first " + kZ2 + ") have no block count"}};
  // NUL bytes in a feed file are read as blanks and told, the first one's
  // line named; where the blank breaks an id (the service id of trips.txt
  // and calendar.txt here) the run then stops at that id.
  for (dt::Input* in : {&routes, &stops, &stop_times}) {
    in->expect[Kind::nul] = Expect::warn;
    in->warning[Kind::nul] = "NUL byte(s) read as blanks";
  }
  // A file cut at a line end leaves the trips past the cut without stop
  // times, after the file's last trip in the order of trips.txt (the
  // table's rule for a cut file holds).
  // The planner's files, and the menu's control file ended by its end line,
  // are whole without their last line end.
  for (dt::Input* in : {&control, &routes, &trips, &calendar, &stops, &stop_times}) in->expect[Kind::unended] = Expect::same;
  prog.inputs = {control, zones, blocks, routes, trips, calendar, stops, stop_times};
  EXPECT_GT(dt::run_table(prog, "skednet"), 0);
}

// Projects that hold fewer zone lines than the district-zone shapefile
// without damage: the shapefile's attributes edited after the zone file was
// written, and a zone file that is not the one the menu names (a test run's
// own, say). Neither is refused.
TEST(SkednetDamage, ZoneFilesNotHeldToTheShapefile) {
  const fs::path dir = fs::temp_directory_path() / ("skednet_zone_guard_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  write_project(dir);
  fs::last_write_time(dir / "OutputData/TZ_ZoneData.asc",
                      fs::file_time_type::clock::now() - std::chrono::hours(1));
  write_district_zones(dir, "CB");
  dt::Outcome o = run(dir);
  EXPECT_EQ(o.exit_code, 0) << o.anything;
  fs::copy_file(dir / "OutputData/TZ_ZoneData.asc", dir / "OutputData/TZ_Menu_ZoneData.asc");
  write_file(dir.string() + "/OutputData/TZ_ZoneData.asc", zone_line(kZ1, 34.0 - kStep, kLon) + "\r\n");
  o = run_with(dir, "OutputData/TZ_Menu_ZoneData.asc");
  EXPECT_EQ(o.exit_code, 0) << o.anything;
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace skims_test
