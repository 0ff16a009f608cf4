// Station files: codes, sequences, groups, goals, limits and the listing,
// and the zone tools' station table read back field for field.
#include <gtest/gtest.h>

#include "common/text.h"
#include "model/inputs/station_file.h"
#include "tests/model_inputs/fixture.h"
#include "tests/support/test_files.h"
#include "zonetools/catchmap/station_table.h"

using namespace tarvo::model;
using namespace model_inputs_test;

namespace {

struct Sta {
  std::string seq = "1", name = "Station", code = "", gname = "";
  int type = 1, news = 0, group = 1, boards = 0, fare = 0;
  std::string stop1 = "", stop2 = "";
};

std::string station_line(const Sta& s) {
  zonetools::catchmap::Station st;
  st.STATSEQN = std::stoi(s.seq);
  st.STATNAME = s.name;
  st.STATCODE = s.code;
  st.STATGRPI = static_cast<std::int16_t>(s.group);
  st.STATGRPC = s.gname;
  st.STATBRDS = s.boards;
  st.STATGTF = {s.stop1, s.stop2, "", ""};
  st.STATTYPE = static_cast<std::int16_t>(s.type);
  st.STATNEWS = static_cast<std::int16_t>(s.news);
  st.STATTM[0] = 1.5f;
  st.STATTM[4] = 2.25f;
  st.STATFZ = s.fare;
  return zonetools::catchmap::station_record(st);
}

StationFileSettings settings(int ncity = 1) {
  StationFileSettings s;
  s.ncity = ncity;
  s.scenario_names = {"EXISTING", "NO-BUILD", "BUILD"};
  return s;
}

}  // namespace

TEST(StationFile, ReadsTheZoneToolsTableInSequenceOrder) {
  TempFolder tmp;
  Sta a{.seq = "20", .name = "Union", .code = "UNI", .gname = "CORE", .news = 1, .group = 3, .boards = 120,
        .fare = 2, .stop1 = "4321"};
  Sta b{.seq = "10", .name = "Market", .code = "", .news = 2, .group = 0, .boards = -50, .stop1 = "1234", .stop2 = "5678"};
  Sta c{.seq = "5", .name = "Old Yard", .code = "OLD", .news = 0, .group = 3, .boards = 40};
  write_file(tmp / "stations.asc", {"STATION HEADER", "! comment", station_line(a), station_line(b), station_line(c)});
  StationInputs out;
  Captured cap;
  read_station_files({tmp / "stations.asc"}, settings(), out, cap.sink());
  const ScenarioStations& s = out.city[0];
  ASSERT_EQ(s.NSTATION(), 3);
  EXPECT_EQ(out.READOK, 1);
  // Sorted by the sequence text: "     5", "    10", "    20".
  EXPECT_EQ(common::trim(s.stations[0].STATIONNAME), "Old Yard");
  EXPECT_EQ(s.stations[0].STATIONEXISTING_OR_NEW, 'E');
  EXPECT_EQ(s.stations[1].STATIONEXISTING_OR_NEW, '1');
  EXPECT_EQ(s.stations[2].STATIONEXISTING_OR_NEW, 'N');
  EXPECT_FLOAT_EQ(s.stations[2].STATIONWALKPEN, 1.5f);
  EXPECT_FLOAT_EQ(s.stations[2].STATIONDIFFGTFS, 2.25f);
  EXPECT_EQ(s.stations[2].STATIONFAREZONE, 2);
  EXPECT_EQ(s.stations[2].STATIONGTFSTOP[0], common::pad("4321", 25));
  // Two project sequences, then "Other" for the existing station.
  EXPECT_EQ(s.NSEQN, 3);
  EXPECT_EQ(s.stations[1].STATIONSEQSLOT, 1);
  EXPECT_EQ(s.stations[2].STATIONSEQSLOT, 2);
  EXPECT_EQ(s.stations[0].STATIONSEQSLOT, 3);
  EXPECT_EQ(s.STATIONSEQCODE[0], "1234-5678");  // built from the stop identifiers
  EXPECT_EQ(s.STATIONSEQNAME[2], "Other, Non-New Stati");
  EXPECT_EQ(common::trim(s.STATIONSEQCODE[2]), "Other");
  // Group 0 becomes group 1 with the warning; group names are kept.
  EXPECT_EQ(s.stations[1].STATIONGROUP, 1);
  EXPECT_TRUE(cap.reported(" WARNING: Station  1-    2 (Market) has no input group, station is reassigned to group 1)"));
  EXPECT_EQ(s.GROUPNAME[3], "CORE  ");
  EXPECT_EQ(s.LOIGRP, 1);
  EXPECT_EQ(s.HIIGRP, 3);
  // Goals: a negative count stays a station goal and adds nothing to its group.
  EXPECT_FLOAT_EQ(s.SURVEYSTOTAL[1], -50.0f);
  EXPECT_FLOAT_EQ(s.SURVEYSTOTAL[2], 120.0f);
  EXPECT_FLOAT_EQ(s.SURVEYGTOTAL[1], 0.0f);
  EXPECT_FLOAT_EQ(s.SURVEYGTOTAL[3], 160.0f);
  // The listing of the (last) scenario and its total boardings.
  EXPECT_TRUE(cap.reported("Station Listing for Scenario  1: EXISTING"));
  EXPECT_TRUE(cap.reported(std::string(74, ' ') + "        110"));
}

TEST(StationFile, GroupsAboveTheLimitClearReadOkAndStoreNothing) {
  TempFolder tmp;
  write_file(tmp / "s.asc", {station_line({.seq = "1", .gname = "TOP", .group = 247, .boards = 10}),
                             station_line({.seq = "2", .gname = "OVER", .group = 248, .boards = 10})});
  StationInputs out;
  Captured cap;
  read_station_files({tmp / "s.asc"}, settings(), out, cap.sink());
  EXPECT_EQ(out.READOK, 0);
  EXPECT_EQ(out.failed_file, tmp / "s.asc");
  ASSERT_EQ(cap.messages.size(), 1u);
  EXPECT_EQ(cap.messages[0], " Limit on number of station groups (  247),exceeded for City   1");
  EXPECT_EQ(out.city[0].HIIGRP, 247);
  EXPECT_EQ(out.city[0].GROUPNAME[247], "TOP   ");
  EXPECT_FLOAT_EQ(out.city[0].SURVEYGTOTAL[247], 10.0f);
}

TEST(StationFile, SequenceLimits) {
  TempFolder tmp;
  std::vector<std::string> lines;
  for (int i = 1; i <= 997; ++i) lines.push_back(station_line({.seq = std::to_string(i), .news = 1}));
  lines.push_back(station_line({.seq = "5000", .news = 0}));
  write_file(tmp / "ok.asc", lines);
  StationInputs out;
  Captured cap;
  read_station_files({tmp / "ok.asc"}, settings(), out, cap.sink());
  EXPECT_EQ(out.city[0].NSEQN, 998);  // "Other" is sequence 998
  EXPECT_EQ(out.city[0].stations.back().STATIONSEQSLOT, 998);

  lines.push_back(station_line({.seq = "998", .news = 4}));
  write_file(tmp / "over.asc", lines);
  InputEnd end{};
  EXPECT_EQ(input_error([&] { read_station_files({tmp / "over.asc"}, settings(), out, cap.sink()); }, &end),
            " Number of project station sequences exceeded.  Limit=   997");
  EXPECT_EQ(end, InputEnd::ProgramEndNoBox);
}

TEST(StationFile, ListsOnlyTheLastScenarioAndReportsMissingFiles) {
  TempFolder tmp;
  write_file(tmp / "a.asc", {station_line({.name = "Alpha", .boards = 5})});
  write_file(tmp / "B.ASC", {station_line({.name = "Beta", .boards = 7})});
  StationInputs out;
  Captured cap;
  // Found by any letter case of its name.
  read_station_files({tmp / "a.asc", tmp / "b.asc"}, settings(2), out, cap.sink());
  EXPECT_FALSE(cap.reported("Alpha"));
  EXPECT_TRUE(cap.reported("Beta"));
  EXPECT_TRUE(cap.reported("Station Listing for Scenario  2: NO-BUILD"));
  EXPECT_EQ(input_error([&] { read_station_files({tmp / "none.asc"}, settings(), out, cap.sink()); }),
            "Input station file not found: " + (tmp / "none.asc"));
  write_file(tmp / "bad.asc", {LineBuilder().at(51, "Name").at(71, "  x").num(389, 6, "0")});
  EXPECT_NE(input_error([&] { read_station_files({tmp / "bad.asc"}, settings(), out, cap.sink()); }).find(
                "Non-numeric data in input station file: "),
            std::string::npos);
}

// A stop given for two stations (a station line copied twice) would load its
// boardings onto one of them and count the copy's goal again.
TEST(StationFile, AStopOfTwoStationsIsRefused) {
  TempFolder tmp;
  const Sta a{.seq = "20", .name = "Union", .boards = 120, .stop1 = "1234"};
  const Sta b{.seq = "10", .name = "Market", .boards = 50, .stop1 = "77", .stop2 = "5678"};
  write_file(tmp / "twice.asc", {"STATION HEADER", station_line(a), station_line(b), station_line(a)});
  StationInputs out;
  Captured cap;
  EXPECT_EQ(input_error([&] { read_station_files({tmp / "twice.asc"}, settings(), out, cap.sink()); }),
            "Station file GTFS stop 1: 1234 is given twice, lines 2 and 4: " + (tmp / "twice.asc"));
  // Blank stop fields are no keys: many stations have one stop only.
  write_file(tmp / "once.asc", {"STATION HEADER", station_line(a), station_line(b), station_line({.seq = "30"})});
  read_station_files({tmp / "once.asc"}, settings(), out, cap.sink());
  EXPECT_EQ(out.city[0].NSTATION(), 3);
}

TEST(StationFile, StationsPastTheLimitAreRefused) {
  TempFolder tmp;
  std::vector<std::string> lines(kMaxStationLines + 2, station_line({.seq = "0", .news = 0}));
  write_file(tmp / "many.asc", lines);
  StationInputs out;
  Captured cap;
  read_station_files({tmp / "many.asc"}, settings(), out, cap.sink());
  EXPECT_EQ(out.city[0].NSTATION(), kMaxStationLines);
  EXPECT_EQ(out.READOK, 0);
  EXPECT_EQ(cap.messages, (std::vector<std::string>{" Limit on number of stations (39998),exceeded for City   1"}));
  EXPECT_EQ(cap.boxes, cap.messages);
}

// A calibration run (application type 1 or more) reads its stations as comma
// fields. The zone tools' fixed-column table given to it has no commas: read
// as fields, every station lost its stops, name and group while the run went
// on, so it is refused, naming the line.
TEST(StationFile, CalibrationRunsReadCommaFieldsAndRefuseTheFixedTable) {
  TempFolder tmp;
  common::SHELLGLOBALS g;
  csvfields::FieldSink fields{g, {}};
  StationFileSettings s = settings();
  s.application_type = 4;
  s.fields = &fields;
  write_file(tmp / "calib.csv",
             {"Station sequence,stop 1,stop 2,stop 3,stop 4,name,code,group,new/existing",
              "1,BL01&A,,,,Midtown,BL01,2,E,1854,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,BLU-N,1",
              "2,GR01&P,,,,Oak Park 2,GR01,3,N,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,GOLD,1"});
  StationInputs out;
  Captured cap;
  read_station_files({tmp / "calib.csv"}, s, out, cap.sink());
  ASSERT_EQ(out.city[0].NSTATION(), 2);
  const StationRecord& first = out.city[0].stations[0];
  EXPECT_EQ(common::trim(first.STATIONGTFSTOP[0]), "BL01&A");
  EXPECT_EQ(common::trim(first.STATIONNAME), "Midtown");
  EXPECT_EQ(first.STATIONGROUP, 2);
  EXPECT_FLOAT_EQ(first.STATIONBOARDINGS, 1854.0f);
  EXPECT_EQ(common::trim(out.city[0].GROUPNAME[3]), "GOLD");
  EXPECT_FALSE(cap.reported("has no valid input group"));

  // As a spreadsheet saves it: a byte-order mark, the header's fields and the
  // text fields quoted, the last line without its line end (shorter than the
  // header: comma fields differ in length). The header is no station.
  std::string head = "\xEF\xBB\xBF\"Station sequence\"";
  for (int n = 2; n <= 31; ++n) head += ",\"field " + std::to_string(n) + "\"";
  tarvo_test::write_file(tmp / "quoted.csv",
                         head + "\r\n\"1\",\"BL01&A\",,,,\"Midtown\",\"BL01\",2,\"E\",1854,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"
                                "\"BLU-N\",1");
  StationInputs quoted;
  read_station_files({tmp / "quoted.csv"}, s, quoted, cap.sink());
  ASSERT_EQ(quoted.city[0].NSTATION(), 1);
  EXPECT_EQ(common::trim(quoted.city[0].stations[0].STATIONNAME), "Midtown");
  EXPECT_EQ(quoted.city[0].stations[0].STATIONGROUP, 2);
  EXPECT_EQ(quoted.READOK, 1);

  write_file(tmp / "fixed.asc", {"STATION HEADER", station_line({.name = "Midtown", .stop1 = "BL01&A"})});
  EXPECT_EQ(input_error([&] { read_station_files({tmp / "fixed.asc"}, s, out, cap.sink()); }),
            "Input station file line 2 has no comma fields, as a calibration run reads them: " + (tmp / "fixed.asc"));
}
