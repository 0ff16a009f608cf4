// ZONEMATCH on damaged copies of a small project: both layers' three files
// and the agency's auto skim, every kind of damage, and never the success
// line with zones or pairs silently gone.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#include "tests/support/damage_table.h"
#include "zone_layers.h"

namespace {

namespace dt = tarvo_test::damage;
using dt::Expect;
using dt::Kind;
using zonematch_test::Rect;

// Three agency zones side by side, each one census zone.
const std::vector<Rect> kZones = {
    {-120.0, 35.0, -119.9, 35.1}, {-119.9, 35.0, -119.8, 35.1}, {-119.8, 35.0, -119.7, 35.1}};

void write_project(const std::filesystem::path& dir) {
  const std::string d = dir.string() + "/";
  zonematch_test::write_layer(d + "mpo", kZones,
                              {{"TAZ", 'N', 6}, {"POP00", 'N', 9}, {"EMP00", 'N', 9}, {"POP20", 'N', 9}, {"EMP20", 'N', 9}},
                              {{"11", "1000", "200", "1100", "220"},
                               {"12", "500", "100", "600", "120"},
                               {"13", "700", "300", "800", "330"}});
  zonematch_test::write_layer(d + "census", kZones, {{"ST-CO-TAZ", 'C', 12}},
                              {{"060010001000"}, {"060010002000"}, {"060010003000"}});
  // The agency's skim: every pair of its three zones.
  std::string skim;
  for (int p = 11; p <= 13; ++p)
    for (int a = 11; a <= 13; ++a)
      skim += std::to_string(p) + "," + std::to_string(a) + "," + std::to_string(1 + std::abs(p - a) * 2) + ".50," +
              std::to_string(3 + std::abs(p - a) * 4) + ".25\r\n";
  dt::write_all(dir / "skim.csv", skim);
}

dt::Outcome run(const std::filesystem::path& dir) {
  const std::string d = dir.string() + "/";
  std::string env = "TARVO_UI=console TARVOLogfileDirectory='" + d + "' TARVOMPOZoneFile='" + d +
                    "mpo.shp' TARVODistrictZone='" + d + "census' TARVOReportDirectory='" + d +
                    "' TARVOOutFactorFilename='" + d + "TR_Growth.asc' TARVOEquivFile='" + d +
                    "equiv.csv' TARVOEquiv2File='" + d + "equiv2.csv' TARVOAutoSkimFile='" + d +
                    "skim.csv' TARVOAutoSkim2File='" + d +
                    "autoskim' TARVOGeographyType=TR YRTAZ=TAZ YR00POP=POP00 YRFRPOP1=POP20 YRFRPOP2=POP20 "
                    "YRFRPOP3=POP20 YRFRPOP4=POP20 YR00EMPLOY=EMP00 YRFREMPLOY1=EMP20 YRFREMPLOY2=EMP20 "
                    "YRFREMPLOY3=EMP20 YRFREMPLOY4=EMP20";
  return dt::run_in(dir, env + " \'" TARVO_PROGRAM_DIR "/ZONEMATCH\' \' \'", {"Zonematch.log"});
}

}  // namespace

TEST(ZonematchDamage, EveryInputEveryKind) {
  dt::Program prog;
  prog.write_project = write_project;
  prog.run = run;
  prog.outputs = {"TR_Growth.ASC", "equiv.csv", "equiv2.csv", "autoskim.bin"};

  std::vector<dt::Input> inputs;
  for (const std::string layer : {"mpo", "census"}) {
    // A rectangle is 136 bytes with its record header; the index 8 per record.
    dt::Input shp{layer + ".shp", dt::Format::binary, 136};
    shp.header_bytes = 100;
    shp.number_line = 2;  // the second rectangle's first y
    shp.number_col = 65;
    shp.number_width = 8;
    dt::Input shx{layer + ".shx", dt::Format::binary, 8};
    shx.header_bytes = 100;
    dt::Input dbf{layer + ".dbf", dt::Format::dbf};
    if (layer == "mpo") {
      dbf.number_line = 2;  // record 2, its TAZ
      dbf.number_col = 2;
      dbf.number_width = 6;
    }
    // Another layer's table: the fields read are named as missing.
    dbf.expect[Kind::foreign_dbf] = Expect::error;
    dbf.warning[Kind::foreign_dbf] = layer == "mpo" ? "has no field TAZ" : "has no field ST-CO-TAZ or ST_CO_TAZ";
    inputs.insert(inputs.end(), {shp, shx, dbf});
  }
  dt::Input skim{"skim.csv"};
  skim.number_line = 2;
  skim.number_col = 7;  // "11,12,3.50,..." : the distance
  skim.number_width = 4;
  skim.out_of_range = "-1";  // miles of a drive
  // A value that is not a number is told and read as 0, as the reader's rules say.
  // A pair given again: the later line's values are kept, as the skim's
  // rules say, and the lines are counted.
  skim.expect = {{Kind::bad_number, Expect::warn}, {Kind::twice, Expect::warn}};
  skim.warning = {{Kind::bad_number, "*** Error Reading input auto skims"},
                  {Kind::twice, "lines 5 and 6 both give the pair of MPO zones 12 and 12): the later line's values are kept"}};
  inputs.push_back(skim);
  prog.inputs = inputs;
  EXPECT_GT(dt::run_table(prog, "zonematch"), 0);
}

namespace {

void write_walkfield_project(const std::filesystem::path& dir) {
  const std::string d = dir.string() + "/";
  zonematch_test::write_layer(d + "zones", kZones, {{"ST_CO_TAZ", 'C', 12}},
                              {{"06001000100 "}, {"06001000200 "}, {"06001000300 "}});
  // Two blocks in each zone, one across the first boundary.
  zonematch_test::write_layer(d + "blocks",
                              {{-119.99, 35.01, -119.95, 35.05}, {-119.92, 35.01, -119.88, 35.05},
                               {-119.85, 35.01, -119.83, 35.05}, {-119.79, 35.01, -119.76, 35.05},
                               {-119.75, 35.01, -119.73, 35.05}},
                              {{"ID", 'N', 4}}, {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}});
}

dt::Outcome run_walkfield(const std::filesystem::path& dir) {
  const std::string d = dir.string() + "/";
  const std::string env = "TARVO_UI=console TARVOLogfileDirectory='" + d + "' TARVODistrictZone='" + d +
                          "zones.shp' TARVOBlockFile1='" + d + "blocks' TARVOBlockFile2='' TARVOBlockFile3='' "
                          "TARVOBlockinZoneFile='" + d + "TR_CensusBlocksinTAZ.asc' TARVOReportDirectory='" + d +
                          "' TARVOGeographyType=TR";
  return dt::run_in(dir, env + " \'" TARVO_PROGRAM_DIR "/WALKFIELD\' \' \'", {"Walkfield.log"});
}

}  // namespace

TEST(WalkfieldDamage, EveryInputEveryKind) {
  dt::Program prog;
  prog.write_project = write_walkfield_project;
  prog.run = run_walkfield;
  prog.outputs = {"TR_CensusBlocksinTAZ.ASC"};
  for (const std::string layer : {"zones", "blocks"}) {
    dt::Input shp{layer + ".shp", dt::Format::binary, 136};
    shp.header_bytes = 100;
    shp.number_line = 2;  // the second rectangle's first y
    shp.number_col = 65;
    shp.number_width = 8;
    dt::Input shx{layer + ".shx", dt::Format::binary, 8};
    shx.header_bytes = 100;
    dt::Input dbf{layer + ".dbf", dt::Format::dbf};
    // The zones' table must hold their keys; nothing is read from the blocks'.
    dbf.expect[Kind::foreign_dbf] = layer == "zones" ? Expect::error : Expect::same;
    if (layer == "zones") dbf.warning[Kind::foreign_dbf] = "has no field ST-CO-TAZ or ST_CO_TAZ";
    prog.inputs.insert(prog.inputs.end(), {shp, shx, dbf});
  }
  EXPECT_GT(dt::run_table(prog, "walkfield"), 0);
}
