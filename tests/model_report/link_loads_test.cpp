/*
 * Checks the link loads section of the results report through two small, hand-filled runs. Each
 * test opens the report file, enters routes, trip groups and stop records, sizes the load tables,
 * sets a few cells and calls the writer. It then closes the report and reads it back as lines to
 * compare with exact text. The order matters: the sizes have to cover the records and groups that
 * the load cells index, and the file is closed before it is read. Comparisons include the column
 * spacing, so a change of field width shows up as a missing line.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "model/inputs/zone_table_lists.h"
#include "model/loads/load_tables.h"
#include "model/model_common.h"
#include "model/report/link_loads.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

using namespace tarvo::model;

namespace {

// The stop id is derived from the number, so stop 5 carries "STOP5". The expected rows show that
// id for stops that have no entry of their own in the GTFS stop list.
TripGroupStop stop_record(std::int32_t group, std::int32_t seq, std::int32_t stop) {
  TripGroupStop r;
  r.TGRPSTOPSGRPNO = group;
  r.TGRPSTOPSSEQNO = seq;
  r.TGRPSTOPSSTOPNO = stop;
  r.TGRPSTOPSSTOPID = "STOP" + std::to_string(stop);
  return r;
}

}  // namespace

// Runs five stop records of two trip groups through the writer and checks each part of the
// section: route index, one table per unbroken run of a group's records, route summary, stop
// summary and the message about the stop number over the limit.
TEST(LinkLoads, GroupTablesLeaveLoadsSummariesAndStopLimit) {
  TempFolder dir;
  MODELCOMMON mc;
  mc.control.NCITY = 3;
  ASSERT_TRUE(mc.files.RESULTSREPORT.open(dir / "report.txt"));
  enter_route(mc.inputs.routes, "R1", "Red Line");
  PeriodSchedule& sch = mc.inputs.trip_groups.at(1, 1);
  sch.groups = {TripGroup{"T1", "R1", 1}, TripGroup{"T2", "R1", 1}};
  // Group 1's records are interleaved with group 2's; one record names a
  // stop beyond the limit.
  sch.stops = {stop_record(1, 1, 5), stop_record(1, 2, 6), stop_record(2, 1, 7), stop_record(1, 3, 90000),
               stop_record(1, 3, 8)};
  // The count covers the record with stop 90000 too, and the report line "number of
  // tripgroupstops" is expected to show the same 5.
  sch.NTRIPGROUPSTOPS = 5;
  LoadTableSizes z;
  z.scenario_slots = 3;
  z.districts = 3;
  z.zones = 1;
  z.stations = 1;
  z.routes = 1;
  z.route_groups = 1;
  // The record and group sizes match the schedule above, because the cells set below are addressed
  // by position in those lists.
  z.stop_records = 5;
  z.trip_groups = 2;
  size_load_tables(mc, z);
  LoadTables& t = mc.loads;
  const Scenario S = Scenario::Existing;
  const Period P = Period::Peak;
  t.TGRPSTOPSTHRUSTART(S, 1, P) = 2;
  t.TGRPSTOPSONS(S, 1, P) = 3;
  // Ons and offs are indexed by the position of the stop record, not by stop number or sequence.
  // Record 2 is group 1's stop 6, record 3 is group 2's stop 7 and record 5 is group 1's stop 8.
  t.TGRPSTOPSONS(S, 2, P) = 1.5;
  t.TGRPSTOPSOFFS(S, 2, P) = 4;
  t.TGRPSTOPSONS(S, 3, P) = 10;
  t.TGRPSTOPSOFFS(S, 5, P) = 2.5;
  // The through loads are indexed by trip group: this value is expected at the foot of both tables
  // of group 1.
  t.TGRPSTOPSTHRUEND(S, 1, P) = 0.25;

  // Taken after the tables are sized, so that only messages added by the writer itself are
  // counted.
  const std::size_t before = mc.messages.size();
  EXPECT_EQ(write_link_loads_section(mc), 1);
  EXPECT_EQ(mc.messages.size(), before + 1);
  ASSERT_TRUE(mc.files.RESULTSREPORT.close());
  const auto lines = tarvo_test::read_lines(dir / "report.txt");
  // Compares whole lines, so leading blanks and column widths are part of each check.
  const auto find = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l); };

  ASSERT_NE(find("***** Peak ROUTE INDEX FOR Existing SCENARIO ************"), lines.end());
  EXPECT_NE(find("R1                        T1                            1.00001"), lines.end());
  EXPECT_NE(find("R1                        T2                            1.00002"), lines.end());
  EXPECT_NE(find("number of tripgroupstops:    1    1    5"), lines.end());
  // Three tables: group 1, group 2, group 1 again.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "GTFS Trip Group Ridership Report for Trip Group     1"), 2);
  // The third table exists because group 1's records resume after group 2's. Tables follow the
  // order of the records, and a group that is split up gets a new header each time.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "GTFS Trip Group Ridership Report for Trip Group     2"), 1);
  EXPECT_NE(find("Table     1.00003"), lines.end());
  EXPECT_NE(find("Route No:    1--R1                       --Red Line"), lines.end());
  // Leave-load from the load carried in: 2 + 3, then 5 + 1.5 - 4.
  const std::string pad(57, ' ');
  // Pads the id to 25 and the name to 40 characters. The blanks before the sequence and stop
  // number are fixed, so the columns only line up for one-digit values.
  const auto row = [](int seq, int stop, std::string id, std::string f) {
    id.resize(25, ' ');
    std::string name = "blank stop";
    name.resize(40, ' ');
    return std::string(6, ' ') + std::to_string(seq) + "  " + std::string(7, ' ') + std::to_string(stop) + " " + id +
           " " + name + f;
  };
  EXPECT_NE(find(row(1, 5, "STOP5", "       3.00       0.00       5.00       3.00")), lines.end());
  // The last column runs on as the sum of the ons: 3.00 at the first stop, then 3 + 1.5 = 4.50.
  EXPECT_NE(find(row(2, 6, "STOP6", "       1.50       4.00       2.50       4.50")), lines.end());
  const auto thru_end = std::string(" *** Thru trips to next trip, this block") + std::string(66, ' ') + "       0.25";
  // One line for each of group 1's two tables. Group 2 has no through load, so its table does not
  // add to the count.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), thru_end), 2);
  // The record over the limit must leave no trace in any table or summary of the report.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("90000") != std::string::npos; }),
            0);
  // Route summary: every route, riders as boardings.
  const auto route = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("      1  R1", 0) == 0; });
  ASSERT_NE(route, lines.end());
  // Both groups run on R1, so its riders are the ons of records 1, 2 and 3: 3 + 1.5 + 10 = 14.5.
  // Offs are not added. The first 60 characters hold the route number and names.
  EXPECT_EQ(route->substr(60), "       14.50        0.00        0.00");
  // Stop summary: stops with riders only, their ons and offs in the direction the loads run.
  EXPECT_NE(find("Scenario Stop No  Stop_id                   Stop_name                 P-A Ons    P-A Offs    "
                 "(Ons+Offs)/2"),
            lines.end());
  // Stop 8 has 2.5 offs and no ons, so offs alone are enough to list a stop.
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.rfind("Existing       8  ", 0) == 0; }),
            lines.end());
  // No stop record names stop 9, so it gets no line.
  EXPECT_EQ(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.rfind("Existing       9  ", 0) == 0; }),
            lines.end());
  ASSERT_FALSE(mc.messages.empty());
  EXPECT_NE(mc.messages.back().find("beyond 80000"), std::string::npos) << mc.messages.back();
}

// The trip-group file numbers the path builder's routes of one feed; the
// route table sorts every route of the run. A group is placed by its route
// identifier: its header names that route and its riders go to that row.
// Stops are named from the GTFS stop list.
TEST(LinkLoads, AGroupsRouteIsTheRouteOfItsIdentifierAndStopsHaveTheirNames) {
  TempFolder dir;
  MODELCOMMON mc;
  mc.control.NCITY = 3;
  ASSERT_TRUE(mc.files.RESULTSREPORT.open(dir / "report.txt"));
  enter_route(mc.inputs.routes, "BLUE", "Blue Line");
  enter_route(mc.inputs.routes, "101", "Crosstown 101");  // sorts first
  PeriodSchedule& sch = mc.inputs.trip_groups.at(1, 1);
  sch.groups = {TripGroup{"T1", "BLUE", 1}};  // the path builder's route 1
  sch.stops = {stop_record(1, 1, 5), stop_record(1, 2, 6)};
  sch.NTRIPGROUPSTOPS = 2;
  // Stop n is looked up at index n - 1. Stop 5 finds its entry at index 4, while index 5, for stop
  // 6, stays blank.
  sch.gtfs_stops.resize(6);
  sch.gtfs_stops[4].GTFSSTOPID = "S5";
  sch.gtfs_stops[4].GTFSSTOPNAME = "Main Street";
  LoadTableSizes z;
  z.scenario_slots = 3;
  z.districts = 3;
  z.zones = 1;
  z.stations = 1;
  z.routes = 2;
  z.route_groups = 1;
  z.stop_records = 2;
  z.trip_groups = 1;
  size_load_tables(mc, z);
  // Seven riders board at record 1 and leave at record 2. The route summary counts boardings, so
  // BLUE is expected to show 7.00 and not 14.00.
  mc.loads.TGRPSTOPSONS(Scenario::Existing, 1, Period::Peak) = 7;
  mc.loads.TGRPSTOPSOFFS(Scenario::Existing, 2, Period::Peak) = 7;
  write_link_loads_section(mc);
  ASSERT_TRUE(mc.files.RESULTSREPORT.close());
  const auto lines = tarvo_test::read_lines(dir / "report.txt");
  const auto starting = [&](const std::string& head) {
    return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; });
  };
  EXPECT_NE(starting("Route No:    2--BLUE                     --Blue Line"), lines.end());
  // Each prefix holds the row number and the identifier together, so this checks the sorted order
  // as well as the riders' row: 101 is row 1 and BLUE is row 2, although the group says route 1.
  const auto blue = starting("      2  BLUE"), crosstown = starting("      1  101");
  ASSERT_NE(blue, lines.end());
  ASSERT_NE(crosstown, lines.end());
  EXPECT_EQ(blue->substr(60), "        7.00        0.00        0.00");
  EXPECT_EQ(crosstown->substr(60), "        0.00        0.00        0.00");
  std::string name = "Main Street";
  name.resize(40, ' ');
  // The id and name come from the GTFS list here: "S5" replaces the record's own "STOP5".
  EXPECT_NE(starting("      1         5 S5                        " + name + "       7.00"), lines.end());
  EXPECT_NE(starting("Existing       5  S5                        Main Street               "), lines.end());
  // A stop without a name.
  std::string blank = "blank stop";
  blank.resize(40, ' ');
  EXPECT_NE(starting("      2         6 STOP6                     " + blank), lines.end());
}
