// WALKFIELD end to end: whole and split blocks, a duplicate key after
// normalisation, a block outside the zones, and the no-blocks error.
#include <gtest/gtest.h>

#include "tests/common/shell_harness.h"
#include "zone_layers.h"
#include "zonetools/walkfield/walkfield_run.h"

namespace {

using namespace zonematch_test;

class WalkfieldRun : public ::testing::Test {
 protected:
  tarvo_test::ShellRun shell;
  std::string dir = shell.folder.path + "/";

  void write_zones() {
    // The third zone's key differs only in its last character, which "TR" blanks.
    write_layer(dir + "zones",
                {{-100.0, 40.0, -99.9, 40.1}, {-99.9, 40.0, -99.8, 40.1}, {-99.8, 40.0, -99.7, 40.1}},
                {{"ST_CO_TAZ", 'C', 12}}, {{"06001000100 "}, {"06001000200 "}, {"060010001009"}});
  }
  void write_blocks() {
    write_layer(dir + "blocks",
                {{-99.99, 40.01, -99.95, 40.05},   // in zone 1
                 {-99.92, 40.01, -99.88, 40.05},   // half in zone 1, half in zone 2
                 {-99.85, 40.01, -99.83, 40.05},   // in zone 2
                 {-99.75, 40.01, -99.73, 40.05},   // in zone 3
                 {-90.0, 30.0, -89.9, 30.1}},      // far from every zone
                {{"ID", 'N', 4}}, {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}});
  }
  int run(const std::string& block_file) {
    ScopedEnv env({{"TARVODistrictZone", dir + "zones.shp"},
                   {"TARVOBlockFile1", block_file},
                   {"TARVOBlockFile2", ""},
                   {"TARVOBlockFile3", ""},
                   {"TARVOBlockinZoneFile", dir + "TR_CensusBlocksinTAZ.asc"},
                   {"TARVOReportDirectory", dir},
                   {"TARVOGeographyType", "TR"}});
    return shell.run("WALKFIELD", {" "}, zonetools::walkfield::RUNIT);
  }
  std::string last_message() { return tarvo_test::from_column_23(shell.log("Walkfield.log").back()); }
};

TEST_F(WalkfieldRun, CountsSharesOfBlocksPerZone) {
  write_zones();
  write_blocks();
  ASSERT_EQ(run(dir + "blocks"), 0) << shell.err();
  EXPECT_EQ(last_message(), "Walkfield Successful");
  // Zone 1: 1 + 0.5, merged with zone 3's 1 = 2.5, rounded half up; zone 2: 1.5.
  EXPECT_EQ(file_text(dir + "TR_CensusBlocksinTAZ.ASC"), "06001000100          3\r\n06001000200          2\r\n");
  EXPECT_EQ(file_text(dir + "TR_CensusBlocksinTAZ.DCT"),
            " \r\n22\r\n\"STCOTAZ\",C,1,12,0,12,0,,\"\",\"\",,,\r\n\"NUMCENBLOCKS\",I,13,10,0,10,0,,\"\",\"\",,,\r\n");
  EXPECT_NE(shell.out().find("Number of stored blocks:          4"), std::string::npos);
}

// A block a GIS marked deleted is not counted, and the log says so; blocks
// in projected metres end the run naming the file.
TEST_F(WalkfieldRun, DeletedBlocksAreSkippedAndProjectedBlocksRefused) {
  write_zones();
  write_blocks();
  std::vector<char> dbf = shapefile_test::read_bytes(dir + "blocks.dbf");
  dbf.at(65) = '*';  // record 1: after the 32-byte header, one descriptor and the terminator
  shapefile_test::write_bytes(dir + "blocks.dbf", dbf);
  ASSERT_EQ(run(dir + "blocks"), 0) << shell.err();
  // Zone 1: 0.5 + zone 3's 1 = 1.5; zone 2: 1.5; both rounded half up.
  EXPECT_EQ(file_text(dir + "TR_CensusBlocksinTAZ.ASC"), "06001000100          2\r\n06001000200          2\r\n");
  bool logged = false;
  for (const auto& line : shell.log("Walkfield.log"))
    logged = logged || line.find("Skipped 1 record(s) marked deleted in " + dir + "blocks.dbf") != std::string::npos;
  EXPECT_TRUE(logged);

  const std::string before = file_text(dir + "TR_CensusBlocksinTAZ.ASC");
  write_layer(dir + "metres", {{630000.0, 4200000.0, 630100.0, 4200100.0}}, {{"ID", 'N', 4}}, {{"1"}});
  EXPECT_NE(run(dir + "metres"), 0);
  EXPECT_NE(shell.err().find(dir + "metres.shp holds coordinates that are not longitude/latitude degrees"),
            std::string::npos)
      << shell.err();
  EXPECT_EQ(file_text(dir + "TR_CensusBlocksinTAZ.ASC"), before);
}

TEST_F(WalkfieldRun, NoBlocksIsAnErrorAndLeavesNoTable) {
  write_zones();
  EXPECT_NE(run(""), 0);
  EXPECT_NE(last_message(), "Walkfield Successful");
  EXPECT_NE(shell.err().find("Error: ERROR** No blocks were found in the modeling area"), std::string::npos);
  EXPECT_FALSE(file_exists(dir + "TR_CensusBlocksinTAZ.ASC"));
  EXPECT_FALSE(file_exists(dir + "TR_CensusBlocksinTAZ.DCT"));
}

}  // namespace
