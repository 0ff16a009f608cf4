// ZONEMATCH end to end on small layers: agency zones that coincide with a
// census zone, overlap one partly and miss one entirely.
#include <gtest/gtest.h>

#include <cstring>

#include "common/shapefile/zone_tool_helpers.h"
#include "tests/common/shell_harness.h"
#include "zone_layers.h"
#include "zonetools/zonematch/skim_table_file.h"
#include "zonetools/zonematch/zonematch_run.h"

namespace {

using namespace zonematch_test;
using shapefile_test::TestField;

const Rect kM1{-120.0, 35.0, -119.9, 35.1};
const Rect kM2{-119.9, 35.0, -119.8, 35.1};
const Rect kFar{-118.0, 36.0, -117.9, 36.1};

class ZonematchRun : public ::testing::Test {
 protected:
  tarvo_test::ShellRun shell;
  std::string dir = shell.folder.path + "/";

  void write_mpo(const std::vector<std::string>& taz = {"11", "12"}, const std::string& pop2 = "500") {
    write_layer(dir + "mpo", {kM1, kM2},
                {{"TAZ", 'N', 6}, {"POP00", 'N', 9}, {"EMP00", 'N', 9}, {"POP20", 'N', 9}, {"EMP20", 'N', 9}},
                {{taz[0], "1000", "200", "1100", "220"}, {taz[1], pop2, "100", "600", "120"}});
  }
  // Census zone 1 is agency zone 1; zone 2 covers the east 60 % of agency zone 2.
  void write_census(const std::vector<Rect>& rects = {kM1, {-119.86, 35.0, -119.8, 35.1}, kFar}) {
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 0; i < rects.size(); ++i) rows.push_back({"06001000" + std::to_string(i + 1) + "00 "});
    write_layer(dir + "census", rects, {{"ST-CO-TAZ", 'C', 12}}, rows);
  }
  void write_skim(const std::string& text) { std::ofstream(dir + "skim.csv", std::ios::binary) << text; }

  int run() {
    ScopedEnv env({{"TARVOMPOZoneFile", dir + "mpo.SHP"},
                   {"TARVODistrictZone", dir + "census"},
                   {"TARVOReportDirectory", dir},
                   {"TARVOOutFactorFilename", dir + "TR_Growth.asc"},
                   {"TARVOEquivFile", dir + "equiv.csv"},
                   {"TARVOEquiv2File", dir + "equiv2.csv"},
                   {"TARVOAutoSkimFile", dir + "skim.csv"},
                   {"TARVOAutoSkim2File", dir + "skim"},
                   {"TARVOGeographyType", "TR"},
                   {"YRTAZ", "taz"},
                   {"YR00POP", "POP00"},
                   {"YRFRPOP1", "POP20"},
                   {"YRFRPOP2", "NOPE"},
                   {"YRFRPOP3", "NOPE"},
                   {"YRFRPOP4", ""},
                   {"YR00EMPLOY", "EMP00"},
                   {"YRFREMPLOY1", "EMP20"},
                   {"YRFREMPLOY2", "NOPE"},
                   {"YRFREMPLOY3", "NOPE"},
                   {"YRFREMPLOY4", "NOPE"}});
    return shell.run("ZONEMATCH", {" "}, zonetools::zonematch::RUNIT);
  }
  std::string last_message() { return tarvo_test::from_column_23(shell.log("Zonematch.log").back()); }
  bool any_output() {
    for (const char* f : {"TR_Growth.ASC", "TR_Growth.DCT", "equiv.csv", "equiv2.csv", "skim.bin", "skim.dcb"})
      if (file_exists(dir + f)) return true;
    return false;
  }
};

std::vector<zonetools::zonematch::SkimRecord> skim_records(const std::string& path) {
  const std::string bytes = file_text(path);
  std::vector<zonetools::zonematch::SkimRecord> out;
  for (std::size_t at = 0; at + 16 <= bytes.size(); at += 16)
    out.push_back(zonetools::zonematch::unpack_skim_record(reinterpret_cast<const unsigned char*>(bytes.data() + at)));
  return out;
}

TEST_F(ZonematchRun, AllocatesSharesWritesFactorsEquivalenceAndSkim) {
  write_mpo();
  write_census();
  write_skim("Orig,Dest,Dist,Time\n11,12,5.0,10.0\r\n12,11,6,12\n11,11,9,9\n12,13,1,1\n5,5,1,1\n");
  ASSERT_EQ(run(), 0) << shell.err();
  EXPECT_EQ(last_message(), "Zonematch Successful");

  // Fields: population base, forecasts 1-4, employment base, forecasts 1-4. The
  // missing names give 0; the blank 20-year population gives the share sum.
  const std::string s = 
      "06001000100     1000.00000    1100.00000       0.00000       0.00000       1.00000     200.00000"
      "     220.00000       0.00000       0.00000       0.00000\r\n"
      "06001000200      298.50699     358.20901       0.00000       0.00000       0.59700      59.70100"
      "      71.64200       0.00000       0.00000       0.00000\r\n";
  EXPECT_EQ(file_text(dir + "TR_Growth.ASC"), s);
  EXPECT_NE(file_text(dir + "TR_Growth.DCT").find("\"SumLUProductionBase\",R,13,14,0,14,5,,\"\",\"\",,\"Sum\","),
            std::string::npos);
  // Centre agency zones, left-aligned in 10 columns; the unmatched zone has no line.
  EXPECT_EQ(file_text(dir + "equiv.csv"), "\"06001000100 \",11        \r\n\"06001000200 \",12        \r\n");
  EXPECT_EQ(file_text(dir + "equiv2.csv"),
            "06001000100 ,        11,   1.00000\r\n06001000200 ,        12,   0.59701\r\n");

  const std::string report = file_text(dir + "Zonematch.prn");
  EXPECT_NE(report.find("      1. 06001000300 \n"), std::string::npos);
  EXPECT_NE(report.find("Num target=      3      2      1"), std::string::npos);
  // Two of three zones with data: a warning, and the run goes on.
  EXPECT_NE(shell.err().find("Warning: ***WARNING      1 of      3 CTPP Zones have no matching MPO Zone. Open " +
                             dir + "Zonematch.prn"),
            std::string::npos);
  // The header line costs four conversion messages and nothing else.
  EXPECT_EQ(shell.out().find("*** Error Reading input auto skims"), shell.out().find("*** Error Reading"));

  // 12 x 12 records; given pairs, derived intrazonals, zeros elsewhere.
  const auto recs = skim_records(dir + "skim.bin");
  ASSERT_EQ(recs.size(), 144u);
  auto at = [&](int p, int a) { return recs[(p - 1) * 12 + (a - 1)]; };
  // Box centres as the table keeps them: 32-bit corners, halved.
  const float lat = (35.0f + 35.1f) / 2.0f;
  const float x = static_cast<float>(
      common::shapefile::LL2D(lat, (-120.0f + -119.9f) / 2.0f, lat, (-119.9f + -119.8f) / 2.0f));
  EXPECT_NEAR(x, 5.65, 0.05);
  EXPECT_EQ(at(11, 12).P_MPO, 11);
  EXPECT_EQ(at(11, 12).A_MPO, 12);
  EXPECT_FLOAT_EQ(at(11, 12).X_Y_DIST, x);
  EXPECT_FLOAT_EQ(at(11, 12).SKIMDIST, 5.0f);
  EXPECT_FLOAT_EQ(at(11, 12).SKIMTIME, 10.0f);
  EXPECT_FLOAT_EQ(at(11, 11).X_Y_DIST, 0.01f);  // the planner's 9, 9 replaced
  EXPECT_FLOAT_EQ(at(11, 11).SKIMDIST, 5.0f * 0.01f / x);
  EXPECT_FLOAT_EQ(at(11, 11).SKIMTIME, 10.0f * 0.01f / x);
  EXPECT_FLOAT_EQ(at(12, 12).SKIMDIST, 6.0f * 0.01f / x);
  EXPECT_EQ(at(5, 5).P_MPO, 5);  // no agency zone 5: pre-filled zeros
  EXPECT_EQ(at(5, 5).SKIMDIST, 0.0f);
  EXPECT_EQ(at(3, 7).A_MPO, 7);
  EXPECT_EQ(at(3, 7).SKIMTIME, 0.0f);
  EXPECT_EQ(file_text(dir + "skim.dcb").substr(0, 7), " \r\n16\r\n");
}

// A pair given again overwrites the earlier line's record, as the skim's
// rules say; the repeats are counted in the log with the first pair and its
// lines, and a pair given twice counts once towards the full table.
TEST_F(ZonematchRun, APairGivenAgainKeepsTheLaterLineAndIsCounted) {
  write_mpo();
  write_census();
  write_skim("11,12,5,10\n11,12,7,14\n11,11,1,1\n11,12,8,16\n");
  EXPECT_NE(run(), 0);  // 12 -> 11 is missing: two lines of 11 -> 12 do not make up for it
  EXPECT_NE(shell.err().find("holds 1 pairs of different MPO zones where the MPO layer's 2 zones need 2"),
            std::string::npos)
      << shell.err();
  write_skim("11,12,5,10\n11,12,7,14\n12,11,6,12\n11,11,1,1\n11,12,8,16\n");
  ASSERT_EQ(run(), 0) << shell.err();
  EXPECT_EQ(last_message(), "Zonematch Successful");
  const auto recs = skim_records(dir + "skim.bin");
  ASSERT_EQ(recs.size(), 144u);
  EXPECT_FLOAT_EQ(recs[10 * 12 + 11].SKIMDIST, 8.0f);
  EXPECT_FLOAT_EQ(recs[10 * 12 + 11].SKIMTIME, 16.0f);
  const std::string log = file_text(dir + "Zonematch.log");
  EXPECT_NE(log.find("*** Warning--- 2 lines of the auto skim give a zone pair again (first: File " + dir +
                     "skim.csv lines 1 and 2 both give the pair of MPO zones 11 and 12): the later line's values "
                     "are kept"),
            std::string::npos)
      << log;
}

TEST_F(ZonematchRun, TooFewMatchedZonesEndsWithTheErrorAndLeavesNoOutputs) {
  write_mpo();
  write_census({kFar, kFar, kM1});  // one of three
  write_skim("11,12,5,10\n");
  EXPECT_NE(run(), 0);
  EXPECT_NE(last_message(), "Zonematch Successful");
  EXPECT_NE(shell.err().find("Error: ***ERROR      2 of      3 CTPP Zones have no matching MPO Zone."),
            std::string::npos);
  // The report the box points to is complete.
  const std::string report = file_text(dir + "Zonematch.prn");
  EXPECT_NE(report.find("      2. 06001000200 \n"), std::string::npos);
  EXPECT_FALSE(any_output());
}

// The agency layer's dBASE header one byte long or short would shift every
// field (zone numbers read a digit off): the run ends naming the file.
TEST_F(ZonematchRun, DbaseHeaderLengthOffByOneEndsTheRun) {
  for (int delta : {1, -1}) {
    write_mpo();
    write_census();
    write_skim("11,12,5,10\n");
    std::vector<char> dbf = shapefile_test::read_bytes(dir + "mpo.dbf");
    dbf.at(8) = static_cast<char>(dbf.at(8) + delta);  // header length 193, low byte
    shapefile_test::write_bytes(dir + "mpo.dbf", dbf);
    EXPECT_NE(run(), 0) << delta;
    EXPECT_NE(last_message(), "Zonematch Successful") << delta;
    EXPECT_NE(shell.err().find("Error: Corrupt dBASE "), std::string::npos) << shell.err();
    EXPECT_NE(shell.err().find(dir + "mpo.dbf"), std::string::npos) << shell.err();
    EXPECT_FALSE(any_output()) << delta;
  }
}

struct InputErrorCase {
  std::vector<std::string> taz;
  bool skim;
  std::string box;
  std::string name;
  std::string skim_text = "11,12,5,10\n";
  std::string pop2 = "500";  // the second agency zone's base-year population
};

class ZonematchInputError : public ZonematchRun, public ::testing::WithParamInterface<InputErrorCase> {};

TEST_P(ZonematchInputError, EndsTheRunWithItsBoxAndLeavesNoOutputs) {
  const InputErrorCase& c = GetParam();
  write_mpo(c.taz, c.pop2);
  write_census();
  if (c.skim) write_skim(c.skim_text);
  EXPECT_NE(run(), 0);
  EXPECT_NE(last_message(), "Zonematch Successful");
  EXPECT_NE(shell.err().find(c.box), std::string::npos) << shell.err();
  EXPECT_FALSE(any_output());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZonematchInputError,
    ::testing::Values(
        InputErrorCase{{"11", "12"}, false, "Error:  input autoskim file not found: ", "MissingSkim"},
        InputErrorCase{{"0", "12"}, true,
                       "Error: Error:     1 MPO zones have no zone number. Please correct the MPO layer and try again",
                       "ZoneWithoutNumber"},
        InputErrorCase{{"0", "20001"}, true,
                       "Error: Eror:     1 MPO zones have no zone number.     1 MPO zones have a zone number higher "
                       "than 20000. Please correct the MPO layer and try again",
                       "ZoneNumbersTooHigh"},
        // A skim with nothing to read would leave every pair at its fill values.
        InputErrorCase{{"11", "12"}, true, "Error:  input autoskim file has no readable record", "EmptySkim", ""},
        InputErrorCase{{"11", "12"}, true, "Error:  input autoskim file has no readable record", "UnreadableSkim",
                       "orig,dest,dist,time\nx,y,1,2\n\n,,,\n"},
        InputErrorCase{{"11", "12"}, true, "Error:  input autoskim file has no readable record", "NoLayerZones",
                       "31,32,5,10\n"},
        // A count below 0 would be handed out to the census zones as growth.
        InputErrorCase{{"11", "12"}, true,
                       ".dbf: field POP00 holds -500, not a population or employment of 0 or more",
                       "NegativePopulation", "11,12,5,10\n", "-500"}),
    [](const ::testing::TestParamInfo<InputErrorCase>& info) { return info.param.name; });

}  // namespace
