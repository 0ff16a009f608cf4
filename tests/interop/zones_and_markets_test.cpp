// The zone tools and the census extraction at their program boundaries:
// CATCHMAP's zone data and station table read by CENFLOW, ZONEMATCH's auto
// equivalence read by LOSMERGE, and CENFLOW's special-market table read by
// YEARSCALE. Each test follows one value from the writer's file into what
// the reader makes of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/zonepair/zone2zone_record.h"
#include "interop_harness.h"
#include "tests/censusflow/project_fixture.h"
#include "tests/growth/fixture.h"
#include "tests/skimmerge/project_fixture.h"
#include "tests/zonetools/zone_project.h"
#include "tests/zonetools_zonematch/zone_layers.h"

namespace interop_test {
namespace {

namespace zp = common::zonepair;
constexpr std::size_t kRecord = zp::kBinaryRecordLength;
std::size_t float_at(int i) { return 40 + 4 * static_cast<std::size_t>(i); }

// The distance rule of the suite: great circle on a sphere of 3963 miles.
double ll2d(double lat1, double lon1, double lat2, double lon2) {
  const double r = 3.14159 / 180.0;
  const double c = std::sin(lat1 * r) * std::sin(lat2 * r) + std::cos(lat1 * r) * std::cos(lat2 * r) * std::cos((lon2 - lon1) * r);
  return 3963.0 * std::acos(std::min(1.0, c));
}

// CATCHMAP makes the zone data of two tracts and the station table of two
// stations; CENFLOW reads both: each zone-pair record carries the distance
// from the production zone's centre to its nearest station in use and the
// zone's land area, as CATCHMAP wrote them.
TEST(ZoneDataIntoCensusFlows, TheNearestStationDistanceAndTheAreaComeFromTheZoneTools) {
  zonetools_test::ZoneProject z;
  zonetools_test::TractRow t1 = zonetools_test::tract_at(-121.50, 38.58);
  zonetools_test::TractRow t2 = zonetools_test::tract_at(-121.46, 38.60);
  t2.tract = "000200";
  zonetools_test::write_tracts(z.path("Inputs/Tracts"), {t1, t2});
  ASSERT_EQ(z.run("CATCHMAP"), 0) << z.boxes();
  ASSERT_EQ(z.last_message("Catchmap.log"), "Catchmap Successful");
  const auto zones = zonetools_test::read_lines(z.path("OutputData/TR_ZoneData.ASC"));
  ASSERT_EQ(zones.size(), 2u);
  ASSERT_EQ(zones[0].substr(92, 11), "06067000100");
  // The zone's centre and area, columns 53-92 and 19-28 of the zone data.
  const double lat = std::stod(zones[0].substr(52, 20)), lon = std::stod(zones[0].substr(72, 20));
  const float area = std::stof(zones[0].substr(18, 10));
  // Tract 000100 is a 0.01-degree square at (-121.50, 38.58); the station
  // Downtown (in use, type 1) stands at its south-west corner.
  EXPECT_NEAR(lat, 38.585, 0.0001);
  EXPECT_NEAR(lon, -121.495, 0.0001);
  const double to_station = ll2d(lat, lon, 38.58, -121.50);
  EXPECT_NEAR(to_station, 0.4389, 0.001);  // 0.3458 mile north, 0.2703 east

  // CENFLOW in the same project: census Part 3 holds a flow 000100 -> 000200.
  const fs::path dir = z.path("");
  using fixture::part3_line;
  using fixture::table_of;
  fixture::write_lines(dir / "Inputs/p3.txt",
                       {part3_line(false, 6067, "000100", 6067, "000200", table_of({0, 50, 0, 0, 10, 0, 0, 0}))});
  fixture::write_part12(dir, {{"006067", "000100"}, {"006067", "000200"}});
  fixture::write_lines(dir / "Inputs/TR_District.asc", {fixture::district_line(6067, "000100 ", "")});
  std::string ctl = fixture::menu_control_file("TR", {"p1.txt"}, {"p2.txt"}, {"p3.txt"});
  fixture::write_lines(dir / "Scratch/Cenflow.ctl", {ctl}, "");
  fs::create_directories(dir / "Reports");
  ASSERT_EQ(run_program("CENFLOW", {dir.string()}, z.path("Logfiles"), dir.string()), 0)
      << log_text(z.path("Logfiles/cenflow.log"));
  ASSERT_EQ(last_message(z.path("Logfiles/cenflow.log")).substr(0, 6), "End  :");
  const std::string bin = read_file(z.path("OutputData/TR_Base_Zone2ZoneEXST.bin"));
  ASSERT_GE(bin.size(), kRecord);
  bool found = false;
  for (std::size_t at = 0; at + kRecord <= bin.size(); at += kRecord) {
    const std::string r = bin.substr(at, kRecord);
    if (r.substr(8, 12) != "06067000100 " || r.substr(24, 12) != "06067000200 ") continue;
    found = true;
    EXPECT_NEAR(le_float(r, float_at(0)), to_station, 0.002);  // nearest station in use
    EXPECT_NEAR(le_float(r, float_at(4)), area, 0.0001);        // production zone's land area
    EXPECT_NEAR(le_float(r, float_at(zp::fi::JTW_All_ALL)), 60.0f, 0.001f);
  }
  EXPECT_TRUE(found) << "no record 000100 -> 000200";
}

// ZONEMATCH matches three census zones to the planning agency's zones 11
// and 12 and writes the equivalence; LOSMERGE reads it with the agency's
// auto skim: zone 1 (agency 11) -> zone 2 (agency 12) gets the agency's
// 11 -> 12 distance 5 and time 10, zone 2 -> zone 1 its 12 -> 11: 6 and 12.
TEST(AutoEquivalenceIntoTheSkimMerge, TheAgencyZonesAutoSkimReachesTheCensusZonePairs) {
  skimmerge_test::Project p;
  // Zone keys of the zone geography end in a blank.
  const std::array<std::string, 3> kZones = {"48001000010 ", "48001000020 ", "48001000030 "};
  {
    std::string bytes;
    for (zp::ZONE2ZONERECORD r : p.records()) {
      zp::set_text(r.P_ZONE, kZones[static_cast<std::size_t>(r.P_DISTRICT - 1)]);
      zp::set_text(r.A_ZONE, kZones[static_cast<std::size_t>(r.A_DISTRICT - 1)]);
      std::array<unsigned char, zp::kBinaryRecordLength> b{};
      zp::pack_binary(r, b);
      bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    write_file(p.table_path(), bytes);
    write_file(p.out("TZ_LBL_Zone2ZoneEXST.asc"), "See binary zone2zone file\r\n" + p.table_path() + "\r\n");
    write_file(p.out("TZ_CensusBlocksinTAZ.asc"), kZones[0] + "        10\r\n");
  }
  for (const char* set : {"PK_TR_", "PK_FG_", "PK_BS_"}) p.write_native_set(set, {{{}, {}, {}}});
  write_file(p.P + "Inputs/TARVO_PATH_AUTO_SKIM.CSV", "11,12,5.0,10.0\r\n12,11,6,12\r\n11,11,1,2\r\n12,12,1,3\r\n");
  const zonematch_test::Rect m1{-120.0, 35.0, -119.9, 35.1}, m2{-119.9, 35.0, -119.8, 35.1};
  const std::string zm = p.P + "zonematch/";
  fs::create_directories(zm);
  zonematch_test::write_layer(zm + "mpo", {m1, m2},
                              {{"TAZ", 'N', 6}, {"POP00", 'N', 9}, {"EMP00", 'N', 9}, {"POP20", 'N', 9}, {"EMP20", 'N', 9}},
                              {{"11", "1000", "200", "1100", "220"}, {"12", "500", "100", "600", "120"}});
  zonematch_test::write_layer(zm + "census", {m1, m2, {-119.86, 35.0, -119.8, 35.1}}, {{"ST-CO-TAZ", 'C', 12}},
                              {{kZones[0]}, {kZones[1]}, {kZones[2]}});
  const std::string equiv = p.out("TZ_TARVO_PATH_Auto_Equiv.csv");
  {
    zonematch_test::ScopedEnv env({{"TARVOMPOZoneFile", zm + "mpo.SHP"},
                                   {"TARVODistrictZone", zm + "census"},
                                   {"TARVOReportDirectory", zm},
                                   {"TARVOOutFactorFilename", zm + "TZ_Growth.asc"},
                                   {"TARVOEquivFile", equiv},
                                   {"TARVOEquiv2File", zm + "equiv2.csv"},
                                   {"TARVOAutoSkimFile", p.P + "Inputs/TARVO_PATH_AUTO_SKIM.CSV"},
                                   {"TARVOAutoSkim2File", zm + "skim"},
                                   {"TARVOGeographyType", "TZ"},
                                   {"YRTAZ", "taz"},
                                   {"YR00POP", "POP00"},
                                   {"YRFRPOP1", "POP20"},
                                   {"YRFRPOP2", "POP20"},
                                   {"YRFRPOP3", "POP20"},
                                   {"YRFRPOP4", "POP20"},
                                   {"YR00EMPLOY", "EMP00"},
                                   {"YRFREMPLOY1", "EMP20"},
                                   {"YRFREMPLOY2", "EMP20"},
                                   {"YRFREMPLOY3", "EMP20"},
                                   {"YRFREMPLOY4", "EMP20"}});
    ASSERT_EQ(run_program("ZONEMATCH", {" "}, p.P + "Logfiles"), 0) << log_text(p.P + "Logfiles/Zonematch.log");
  }
  ASSERT_EQ(last_message(p.P + "Logfiles/Zonematch.log"), "Zonematch Successful");
  const auto lines = read_lines(equiv);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "\"" + kZones[0] + "\",11        ");
  EXPECT_EQ(lines[1], "\"" + kZones[1] + "\",12        ");
  EXPECT_EQ(lines[2], "\"" + kZones[2] + "\",12        ");

  ASSERT_EQ(run_program("LOSMERGE", p.args(), p.P + "Logfiles"), 0) << log_text(p.P + "Logfiles/losmerge.log");
  ASSERT_EQ(last_message(p.P + "Logfiles/losmerge.log"), "Losmerge Successful");
  const std::string table = read_file(p.table_path());
  ASSERT_EQ(table.size(), 9 * kRecord);
  struct Pair {
    int p, a;
    float dist, time;
  };
  for (const Pair& x : {Pair{0, 1, 5, 10}, Pair{1, 0, 6, 12}, Pair{0, 2, 5, 10}, Pair{1, 2, 1, 3}, Pair{0, 0, 1, 2}}) {
    const std::string r = table.substr(static_cast<std::size_t>(3 * x.p + x.a) * kRecord, kRecord);
    SCOPED_TRACE(r.substr(8, 12) + " -> " + r.substr(24, 12));
    EXPECT_EQ(r.substr(8, 12), kZones[static_cast<std::size_t>(x.p)]);
    EXPECT_EQ(r.substr(24, 12), kZones[static_cast<std::size_t>(x.a)]);
    EXPECT_FLOAT_EQ(le_float(r, float_at(zp::fi::SKIM_AUTO_DIST)), x.dist);
    EXPECT_FLOAT_EQ(le_float(r, float_at(zp::fi::SKIM_AUTO_TIME)), x.time);
  }
}

// CENFLOW sums the planner's special-market lines of the pair
// "$101200" -> 1011001 into one 316-byte record (2.5 + 1.5 = 4 current-year
// zero-car transit trips to work, 1 + 2 = 3 in the last field); YEARSCALE,
// run for the special markets alone, reads it and writes the run year's
// values into its special-market table.
TEST(SpecialMarketsIntoTheGrowth, TheSummedTripsOfASpecialPairReachTheGrowthTables) {
  using namespace fixture;
  const fs::path dir = make_project("interop_special");
  struct Cleanup {
    fs::path d;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(d, ec);
    }
  } cleanup{dir};
  write_lines(dir / "OutputData/TR_ZoneData.asc",
              {zone_line({6037, "101100", 1, 1.0, {1, 1, 1}, 34.0, -118.0, "1011001", "  ", 1, 1}),
               zone_line({6037, "101200", 1, 2.0, {1, 1, 1}, 34.2, -118.2, "1012001", "  ", 1, 1}),
               zone_line({6037, "101300", 1, 1.0, {1, 1, 1}, 35.0, -119.0, "$101200", "  ", 1, 1})});
  write_lines(dir / "OutputData/StationData.asc", {station_line(1, -118.0, 34.0, "S", 1, 0)});
  write_lines(dir / "Inputs/TR_District.asc", {district_line(6037, "1011001", "")});
  write_lines(dir / "Inputs/p3.txt",
              {part3_line(false, 6037, "101100", 6037, "101200", table_of({0, 50, 0, 0, 10, 0, 0, 0}))});
  write_part12(dir, {{"006037", "101100"}, {"006037", "101200"}, {"006037", "101300"}});
  write_lines(dir / "Inputs/sm.csv",
              {"PRODZONE,ATTRZONE,CURR-0CAR-HBW-TRN,x,20YR-2CAR-NHB-TOT", "$101200,060371011001,2.5,,1",
               "06037$101200,060371011001,1.5,,2", "060371012001,060371011001,9,,9"});
  // The special-market table comes with the first scenario, the build one.
  std::string ctl = menu_control_file("TR", {"p1.txt"}, {"p2.txt"}, {"p3.txt"});
  const std::string items = "ExtractBuild=0\nExtractCurrent=1\nExtractNoBuild=0";
  ctl.replace(ctl.find(items), items.size(), "ExtractBuild=1\nExtractCurrent=0\nExtractNoBuild=0");
  ctl.replace(ctl.find("SpecialMktsType=None"), 20,
              "SpecialMktsType=Special\n  SpecialMktsFilename='" + (dir / "Inputs/sm.csv").string() +
                  "'\n  SpecialMktsOutFilename='" + (dir / "OutputData/TARVO_Imported_Trip_Tables").string() + "'");
  write_lines(dir / "Scratch/Cenflow.ctl", {ctl}, "");
  const std::string logs = (dir / "Logfiles").string();
  ASSERT_EQ(run_program("CENFLOW", {dir.string() + "/"}, logs, dir.string()), 0) << log_text(logs + "/cenflow.log");
  const std::string sm = read_file((dir / "OutputData/TARVO_Imported_Trip_Tables.bin").string());
  ASSERT_EQ(sm.size(), 316u);
  EXPECT_EQ(sm.substr(0, 24), "06037$101200060371011001");
  EXPECT_FLOAT_EQ(le_float(sm, 28), 4.0f);                // CURR0CHWTRN, byte 29
  EXPECT_FLOAT_EQ(le_float(sm, 28 + 4 * 71), 3.0f);       // 20YR2CNHTOT, byte 313

  // YEARSCALE for the special markets alone, on the extraction's table.
  growth_test::Project g;
  const std::vector<growth_test::ZoneRow> zones = {
      {"060371011001", 100, 100, 150, 100, 100, 120, 1, 34.0f, -118.0f, ""},
      {"060371012001", 100, 100, 150, 100, 100, 120, 1, 34.2f, -118.2f, ""},
      {"06037$101200", 100, 100, 150, 100, 100, 120, 2, 35.0f, -119.0f, ""}};
  g.write_factors(zones);
  g.write_districts(zones);
  const std::string out = (dir / "OutputData/").string();
  const std::string grow = g.path("growS.ctl");
  write_file(grow, "SPECIALMKTSONLY=TRUE\r\nGeographyType=TR\r\nFactorFilename=" + g.path("factors.asc") +
                       "\r\nInputZone2ZoneFilename=" + out + "TR_Build_Zone2ZoneBLD-.asc" +
                       "\r\nOutputZone2ZoneFilename=" + out + "TR_Build_Zone2ZoneY2048BLD-.asc" +
                       "\r\nHomeDistrictFilename=" + g.path("districts.asc") +
                       "\r\nWorkDistrictFilename=" + g.path("districts.asc") +
                       "\r\nBalance=Attractions\r\nPrintfile=" + g.path("grow.prn") +
                       "\r\nRunYearOption= 4\r\nSpecialMktsInFilename=" + out + "TARVO_Imported_Trip_Tables" +
                       "\r\nSpecialMktsOutFilename=" + out + "TARVO_Imported_Trip_TablesY" + "\r\n");
  ASSERT_EQ(run_program("YEARSCALE", {grow}, logs), 0) << log_text(logs + "/yearscale.log");
  ASSERT_EQ(last_message(logs + "/yearscale.log"), "Yearscale Successful");
  // The grown table: 100-byte records, zones, flag, then the 18 values of
  // the run year (purpose, car group, transit before total). The 20-year
  // trips are given in the planner's file, so they are taken as they stand:
  // the last value is the 20-year two-car non-home-based total, 1 + 2 = 3.
  const std::string grown = read_file(out + "TARVO_Imported_Trip_TablesY.bin");
  ASSERT_EQ(grown.size(), 100u);
  EXPECT_EQ(grown.substr(0, 24), "06037$101200060371011001");
  EXPECT_EQ(le_int(grown, 24), 1);
  EXPECT_FLOAT_EQ(le_float(grown, 28 + 4 * 17), 3.0f);
}

}  // namespace
}  // namespace interop_test
