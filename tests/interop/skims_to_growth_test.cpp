// The path builder's skims through the skim merge into the growth program:
// SKEDNET writes a binary skim set and a comma-separated one, LOSMERGE
// merges both into the zone-to-zone table and writes the stop and trip
// lists, YEARSCALE grows the table and carries the lists. One wait time and
// one stop are followed through every file.
//
// The feed: one bus route north over S1, S2, S3 (1/32 degree apart), trip
// T1 at 07:40 from S1, 07:52 at S3. Zone 1 lies 1/512 degree south of S1,
// zone 2 1/512 degree north of S3. At 69.16734 miles a degree and 3 mph,
// 1/512 degree is a walk of 2.70185 minutes, so the first wait of zone 1 ->
// zone 2 from the period start at 07:30 (450) is
//   460 - (450 + 2.70185) = 7.29815 minutes,
// the bus time 472 - 460 = 12 minutes, one boarding.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "common/fortran_format.h"
#include "common/listings/skim_counts.h"
#include "common/zonepair/zone2zone_record.h"
#include "interop_harness.h"
#include "tests/growth/fixture.h"
#include "tests/skimmerge/project_fixture.h"
#include "tests/support/zone_data.h"

namespace interop_test {
namespace {

namespace zp = common::zonepair;
using skimmerge_test::kZones;

constexpr double kStep = 1.0 / 512.0;
constexpr float kTol = 0.001f;

// Byte positions of the binary zone-to-zone record (from 0).
constexpr std::size_t kRecord = zp::kBinaryRecordLength;
std::size_t float_at(int i) { return 40 + 4 * static_cast<std::size_t>(i); }
std::size_t integer_at(int k) { return 40 + 4 * zp::kFloatCount + 4 * static_cast<std::size_t>(k); }

std::string fmt9(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.9f", v);
  return b;
}

// The record of pair p -> a (production-major order of the three zones).
std::string table_record(const std::string& table, int p, int a) {
  const std::size_t at = static_cast<std::size_t>(3 * p + a) * kRecord;
  return at + kRecord <= table.size() ? table.substr(at, kRecord) : std::string();
}

struct Chain {
  skimmerge_test::Project p;  // zone table, census blocks, auto equivalence and skim
  std::string logs = p.P + "Logfiles";

  Chain() {
    fs::create_directories(p.P + "Skims");
    p.write_table();
    // The table's dictionary, as the census extraction writes it beside the table.
    std::string d;
    for (const std::string& l : zp::dictionary_lines(zp::TableForm::Binary)) d += l + "\r\n";
    write_file(p.out("TZ_LBL_Zone2ZoneEXST.dcb"), d);
    p.write_blocks();
    p.write_auto();
    const std::string feed = p.P + "Inputs/feed/";
    const std::string l = fmt9(-118.25);
    write_file(feed + "routes.txt", "route_id,route_short_name,route_long_name,route_type\r\nR1,1,Main,3\r\n");
    write_file(feed + "trips.txt", "route_id,service_id,trip_id\r\nR1,WKDY,T1\r\nR1,WKDY,T2\r\n");
    write_file(feed + "calendar.txt",
               "service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,end_date\r\n"
               "WKDY,1,1,1,1,1,0,0,20190101,20191231\r\n");
    write_file(feed + "stops.txt", "stop_id,stop_name,stop_lat,stop_lon\r\nS1,First,34.0," + l +
                                       "\r\nS2,Second,34.03125," + l + "\r\nS3,Third,34.0625," + l + "\r\n");
    write_file(feed + "stop_times.txt",
               "trip_id,arrival_time,departure_time,stop_id,stop_sequence\r\n"
               "T1,07:40:00,07:40:00,S1,1\r\nT1,07:45:00,07:45:00,S2,2\r\nT1,07:52:00,07:52:00,S3,3\r\n"
               "T2,08:00:00,08:00:00,S1,1\r\nT2,08:05:00,08:05:00,S2,2\r\nT2,08:12:00,08:12:00,S3,3\r\n");
    // Zone 3 lies 2 miles off the route: no transit from or to it.
    write_file(p.P + "OutputData/TZ_ZoneData.asc",
               tarvo_test::zone_line(kZones[0], 34.0 - kStep, -118.25, 9) + "\r\n" +
                   tarvo_test::zone_line(kZones[1], 34.0625 + kStep, -118.25, 9) + "\r\n" +
                   tarvo_test::zone_line(kZones[2], 34.0, -118.25 + 0.0625, 9) + "\r\n");
  }

  // One SKEDNET part into the skim set SET ("PK_TR_"); true when it completed.
  bool skednet(const std::string& set, const std::string& part, const std::string& extra) {
    const std::string ctl = p.P + "Scratch/Skednet" + part + ".ctl";
    write_file(ctl, "SystemName=Skims\r\nGTFRootSuffix= \r\nGTFRoot=" + p.P + "Inputs/feed/\r\nGTFCalendarDay=20190305\r\n" +
                        "TAZRoot=" + p.P + "OutputData/TZ_\r\nOutputRoot=" + p.skims(set, "") +
                        "\r\nStartHR=07\r\nStartMIN=30\r\nMaxTripMIN=180\r\nAccessTypeLow=1\r\nAccessTypeHigh=3\r\n" +
                        extra);
    const int code = run_program("SKEDNET", {ctl, "Run", part}, logs);
    return code == 0 && last_message(logs + "/skednet" + part + ".log") == "Skednet Successful";
  }
  bool losmerge() {
    const int code = run_program("LOSMERGE", p.args(), logs);
    return code == 0 && last_message(logs + "/losmerge.log") == "Losmerge Successful";
  }
};

TEST(SkimsIntoTheZoneTable, BinaryAndCommaSeparatedSkimsReachTheirColumnsAndTheListsTheGrownTable) {
  Chain c;
  ASSERT_TRUE(c.skednet("PK_TR_", "01", "")) << log_text(c.logs + "/skednet01.log");
  ASSERT_TRUE(c.skednet("PK_FG_", "03", "CSVSkim=TRUE\r\n")) << log_text(c.logs + "/skednet03.log");
  // The path builder's own records and lines, before the merge reads them.
  const std::string native = read_file(c.p.skims("PK_TR_", "WLKskim.bin"));
  ASSERT_EQ(native.size(), 116u);
  EXPECT_EQ(native.substr(2, 24), kZones[0] + kZones[1]);
  EXPECT_NEAR(le_float(native, 38), 7.29815f, kTol);  // WAIT_1, column 39
  const std::int32_t s1 = le_int(native, 58);         // ISTOP_NO-01, column 59
  const std::int32_t t1 = le_int(native, 98);         // TRIP_NO-01, column 99
  const auto csv = read_lines(c.p.skims("PK_FG_", "skim.csv"));
  ASSERT_GE(csv.size(), 2u);
  EXPECT_EQ(csv[1].rfind(" 1," + kZones[0] + "," + kZones[1] + ",2.70,0.,2.70,7.30,0.,12.00,", 0), 0u) << csv[1];

  // The peak bus set holds no paths: a header only.
  write_file(c.p.skims("PK_BS_", "skim.csv"), csv[0] + "\r\n");
  ASSERT_TRUE(c.losmerge()) << log_text(c.logs + "/losmerge.log");
  const std::string table = read_file(c.p.table_path());
  ASSERT_EQ(table.size(), 9 * kRecord);
  const std::string r12 = table_record(table, 0, 1);
  ASSERT_EQ(r12.substr(8, 12), kZones[0]);
  ASSERT_EQ(r12.substr(24, 12), kZones[1]);
  // Peak walk skim of the transit set: access, first wait, bus time, boardings.
  EXPECT_NEAR(le_float(r12, float_at(zp::fi::skim(0, 0, 0, 1))), 2.70185f, kTol);
  EXPECT_NEAR(le_float(r12, float_at(zp::fi::skim(0, 0, 0, 4))), 7.29815f, kTol);
  EXPECT_NEAR(le_float(r12, float_at(zp::fi::skim(0, 0, 0, 7))), 12.0f, kTol);
  EXPECT_NEAR(le_float(r12, float_at(zp::fi::skim(0, 0, 0, 8))), 1.0f, kTol);
  // The comma-separated set, with its two decimals: 7.30 and the bus time.
  EXPECT_NEAR(le_float(r12, float_at(zp::fi::skim(1, 0, 0, 4))), 7.30f, kTol);
  EXPECT_NEAR(le_float(r12, float_at(zp::fi::skim(1, 0, 0, 7))), 12.0f, kTol);
  // The first ride's stop and trip numbers, as the path builder numbered them.
  EXPECT_EQ(le_int(r12, integer_at(0)), s1);
  EXPECT_EQ(le_int(r12, integer_at(144)), t1);
  // Zone 1 -> zone 3 has no transit path: no skim.
  EXPECT_EQ(le_float(table_record(table, 0, 2), float_at(zp::fi::skim(0, 0, 0, 4))), 0.0f);

  // The stop list names the boarding stop at the number the record holds.
  const auto stops = read_lines(c.p.out("TZ_LBL_Zone2ZoneEXSTSTOPList.txt"));
  ASSERT_GE(stops.size(), static_cast<std::size_t>(s1));
  const std::string& s1_line = stops[static_cast<std::size_t>(s1 - 1)];
  EXPECT_EQ(std::stol(s1_line.substr(0, 10)), s1);
  EXPECT_EQ(rtrim(s1_line.substr(70, 25)), "S1");
  const auto trips = read_lines(c.p.out("TZ_LBL_Zone2ZoneEXSTTRIPList.txt"));
  ASSERT_GE(trips.size(), static_cast<std::size_t>(t1));

  // YEARSCALE grows the merged table: skims, numbers and lists go through.
  growth_test::Project g;
  const std::vector<growth_test::ZoneRow> zones = {{kZones[0], 100, 100, 150, 100, 100, 120, 1, 34.0f, -118.25f, ""},
                                                   {kZones[1], 100, 100, 150, 100, 100, 120, 1, 34.06f, -118.25f, ""},
                                                   {kZones[2], 100, 100, 150, 100, 100, 120, 2, 34.0f, -118.19f, ""}};
  g.write_factors(zones);
  g.write_districts(zones);
  const std::string ctl = g.path("grow.ctl");
  write_file(ctl, "GeographyType=TZ\r\nFactorFilename=" + g.path("factors.asc") +
                      "\r\nInputZone2ZoneFilename=" + c.p.out("TZ_LBL_Zone2ZoneEXST.asc") +
                      "\r\nOutputZone2ZoneFilename=" + c.p.out("TZ_LBL_Zone2ZoneY2030EXST.asc") +
                      "\r\nHomeDistrictFilename=" + g.path("districts.asc") +
                      "\r\nWorkDistrictFilename=" + g.path("districts.asc") +
                      "\r\nBalance=Attractions\r\nPrintfile=" + g.path("grow.prn") + "\r\nRunYearOption= 4\r\n");
  ASSERT_EQ(run_program("YEARSCALE", {ctl}, c.logs), 0) << log_text(c.logs + "/yearscale.log");
  ASSERT_EQ(last_message(c.logs + "/yearscale.log"), "Yearscale Successful");
  const std::string grown = read_file(c.p.out("TZ_LBL_Zone2ZoneY2030EXST.bin"));
  ASSERT_EQ(grown.size(), 9 * kRecord);
  const std::string g12 = table_record(grown, 0, 1);
  EXPECT_EQ(g12.substr(8, 12), kZones[0]);
  EXPECT_NEAR(le_float(g12, float_at(zp::fi::skim(0, 0, 0, 4))), 7.29815f, kTol);
  EXPECT_NEAR(le_float(g12, float_at(zp::fi::skim(1, 0, 0, 4))), 7.30f, kTol);
  EXPECT_EQ(le_int(g12, integer_at(0)), s1);
  // The lists go over line by line, without trailing blanks.
  for (const char* list : {"STOPList.txt", "TRIPList.txt"}) {
    const auto in = read_lines(c.p.out(std::string("TZ_LBL_Zone2ZoneEXST") + list));
    const auto out = read_lines(c.p.out(std::string("TZ_LBL_Zone2ZoneY2030EXST") + list));
    ASSERT_EQ(out.size(), in.size()) << list;
    for (std::size_t k = 0; k < in.size(); ++k) EXPECT_EQ(out[k], rtrim(in[k])) << list << " line " << k + 1;
  }
  const auto grown_stops = read_lines(c.p.out("TZ_LBL_Zone2ZoneY2030EXSTSTOPList.txt"));
  EXPECT_EQ(rtrim(grown_stops[static_cast<std::size_t>(s1 - 1)].substr(70, 25)), "S1");
}

// Every route type a feed can carry reaches the merge's trip list in its
// two columns: an extended type with a basic one as that type, one without
// as 8 ("Other"). Written as it was read, 1501 would not fit and the merge
// would have lost the trip's route, mode, times and miles.
TEST(SkimsIntoTheZoneTable, EveryRouteTypeReachesTheTripListInItsField) {
  for (const auto& [type, mode] : std::vector<std::pair<std::string, std::string>>{{"1501", " 3"}, {"1100", " 8"}}) {
    Chain c;
    write_file(c.p.P + "Inputs/feed/routes.txt",
               "route_id,route_short_name,route_long_name,route_type\r\nR1,1,Main," + type + "\r\n");
    ASSERT_TRUE(c.skednet("PK_TR_", "01", "")) << log_text(c.logs + "/skednet01.log");
    const auto listed = read_lines(c.p.skims("PK_TR_", "SKIMtrips.txt"));
    ASSERT_GE(listed.size(), 2u);
    EXPECT_EQ(listed[1].substr(218, 2), mode) << type;
    EXPECT_EQ(read_lines(c.p.skims("PK_TR_", "SKIMroutes.txt")).at(1).substr(171, 2), mode) << type;
    // The peak sets of the other path types hold no paths.
    for (const char* set : {"PK_FG_", "PK_BS_"}) write_file(c.p.skims(set, "skim.csv"), skimmerge_test::kCsvHeader);
    ASSERT_TRUE(c.losmerge()) << log_text(c.logs + "/losmerge.log");
    EXPECT_EQ(log_text(c.logs + "/losmerge.log").find("are not in its"), std::string::npos) << type;
    const auto trips = read_lines(c.p.out("TZ_LBL_Zone2ZoneEXSTTRIPList.txt"));
    ASSERT_GE(trips.size(), 1u);
    EXPECT_EQ(trips[0].substr(130, 2), mode) << type;  // the peak transit set's route type
    EXPECT_EQ(rtrim(trips[0].substr(562, 25)), "R1") << type;
  }
}

// The path builder writes beside each skim set how many records it holds,
// and the merge holds the files to it: a file cut exactly at a record or
// line end, which would read as a network with fewer paths, stops the run
// naming the file.
TEST(SkimsIntoTheZoneTable, ASkimFileCutAtARecordOrLineEndStopsTheMerge) {
  namespace counts = common::listings::skim_counts;
  Chain c;
  ASSERT_TRUE(c.skednet("PK_TR_", "01", "")) << log_text(c.logs + "/skednet01.log");
  ASSERT_TRUE(c.skednet("PK_FG_", "03", "CSVSkim=TRUE\r\n")) << log_text(c.logs + "/skednet03.log");
  const auto csv = read_lines(c.p.skims("PK_FG_", "skim.csv"));
  write_file(c.p.skims("PK_BS_", "skim.csv"), csv.at(0) + "\r\n");
  const auto counts_of = [&](const std::string& set) {
    std::ifstream in(c.p.skims(set, std::string(counts::kSuffix)), std::ios::binary);
    return counts::read(in);
  };
  const counts::Counts native = counts_of("PK_TR_"), text = counts_of("PK_FG_");
  ASSERT_EQ(native.fault + text.fault, "");
  for (const char* a : {"WLK", "KNR", "PNR"})
    EXPECT_EQ(native.find(std::string(a) + "skim.bin"),
              static_cast<std::int64_t>(read_file(c.p.skims("PK_TR_", std::string(a) + "skim.bin")).size() / 116))
        << a;
  EXPECT_EQ(native.find("WLKskim.bin"), 1);
  EXPECT_EQ(text.find("skim.csv"), static_cast<std::int64_t>(csv.size()) - 1);

  const std::string walk = c.p.skims("PK_TR_", "WLKskim.bin"), lines = c.p.skims("PK_FG_", "skim.csv");
  const std::string walk_bytes = read_file(walk), csv_bytes = read_file(lines);
  const std::vector<std::pair<std::string, std::string>> cuts = {
      {walk, walk_bytes.substr(0, walk_bytes.size() - 116)},
      {lines, csv_bytes.substr(0, csv_bytes.rfind('\n', csv_bytes.size() - 2) + 1)}};
  for (const auto& [file, cut] : cuts) {
    write_file(file, cut);
    EXPECT_FALSE(c.losmerge()) << file;
    const std::string log = log_text(c.logs + "/losmerge.log");
    EXPECT_NE(log.find("where the path builder wrote"), std::string::npos) << log;
    EXPECT_NE(log.find(fs::path(file).filename().string()), std::string::npos) << log;
    write_file(file, file == walk ? walk_bytes : csv_bytes);
  }
  EXPECT_TRUE(c.losmerge()) << log_text(c.logs + "/losmerge.log");
}

}  // namespace
}  // namespace interop_test
