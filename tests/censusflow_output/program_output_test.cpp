// CENFLOW run end to end on a small project: the tables each selected
// scenario gets, the end-of-pass stops and the file-name guard.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "censusflow/output/file_name_check.h"
#include "tests/censusflow/project_fixture.h"

namespace {

using namespace fixture;

// Removes the project folders this process wrote.
class RemoveProjects : public ::testing::Environment {
 public:
  // A folder goes only if its name has the prefix and also ends in this process's id, so test
  // processes running side by side keep theirs. The size test comes before the subtraction, which
  // would wrap around for a name shorter than the suffix. The iterator's constructor and
  // remove_all report through ec instead of throwing, so a temp folder that cannot be opened
  // simply gives no entries.
  void TearDown() override {
    const std::string prefix = "cenflow_test_out_", suffix = "_" + std::to_string(::getpid());
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path(), ec)) {
      const std::string name = e.path().filename().string();
      if (name.rfind(prefix, 0) == 0 && name.size() > suffix.size() &&
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        fs::remove_all(e.path(), ec);
    }
  }
};
// The initializer runs before main, so the environment is registered before the tests start.
// GoogleTest takes ownership of the object, so it must not be deleted here. Its TearDown runs
// after the tests, which leaves a project readable while they last.
const auto* const kRemoveProjects = ::testing::AddGlobalTestEnvironment(new RemoveProjects);

struct Outcome {
  // Holds -1 when std::system fails or the shell is ended by a signal; otherwise it is the shell's
  // exit code.
  int exit_code;
  std::string err;
  std::string out;
  std::string shell_log;
};

// Runs the program through the shell and waits for it to end. The answers are a comma-separated
// list such as "ok,ok" for the message boxes, and stdin is /dev/null, so nothing can wait for a
// keyboard. Paths stand between single quotes, so a project name must not contain one. If the cd
// fails, && keeps the program from starting.
Outcome run_cenflow(const fs::path& dir, const std::string& answers = "") {
  std::string cmd = "cd '" + dir.string() + "' && TARVO_UI=console TARVO_UI_ANSWERS='" + answers +
                    "' TARVOLogfileDirectory='" + (dir / "Logfiles").string() + "/' '" TARVO_PROGRAM_DIR
                    "/CENFLOW' '" + dir.string() + "/' >'" + (dir / "stdout.txt").string() + "' 2>'" +
                    (dir / "stderr.txt").string() + "' </dev/null";
  // std::system returns a wait status, not an exit code, so it has to be unpacked with the macros
  // below.
  const int status = std::system(cmd.c_str());
  // The values follow the member order of Outcome, with stderr before stdout. Both are strings, so
  // swapping them would compile unnoticed.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_text(dir / "stderr.txt"),
          read_text(dir / "stdout.txt"), read_text(dir / "Logfiles/cenflow.log")};
}

// Two zones of one tract with a flow between them (or none), and the
// extract items given.
fs::path project(const std::string& name, const std::string& extract, bool flows = true,
                 const std::string& label_b = "Build", const std::string& special_csv = "") {
  // The "out_" part belongs to the prefix RemoveProjects looks for; a folder named otherwise would
  // stay behind. Each call in these tests uses its own name, so no two projects share a folder.
  const fs::path dir = make_project("out_" + name);
  // The tables name a zone by a 12-character key, the county in five digits and then the zone id:
  // 6037 and "1011001" give "060371011001".
  write_lines(dir / "OutputData/TR_ZoneData.asc",
              {zone_line({6037, "101100", 1, 1.0, {1, 1, 1}, 34.0, -118.0, "1011001", "  ", 1, 1}),
               zone_line({6037, "101200", 1, 2.0, {1, 1, 1}, 34.2, -118.2, "1012001", "  ", 1, 1})});
  // The station lies exactly on the first zone. Note the argument order: station_line takes -118.0
  // before 34.0, zone_line the other way round.
  write_lines(dir / "OutputData/StationData.asc", {station_line(1, -118.0, 34.0, "S", 1, 0)});
  write_lines(dir / "Inputs/TR_District.asc", {district_line(6037, "1011001", "")});
  // Without flows the census table holds only a line of a county outside the area.
  std::vector<std::string> p3 = {part3_line(false, 6111, "000100", 6111, "000200", table_of({0, 5, 0, 0, 0, 0, 0, 0}))};
  // The 50 and the 10 of this table add up to the 60 that the first record must show as its total.
  if (flows)
    p3.push_back(part3_line(false, 6037, "101100", 6037, "101200", table_of({0, 50, 0, 0, 10, 0, 0, 0})));
  write_lines(dir / "Inputs/p3.txt", p3);
  write_part12(dir, {{"006037", "101100"}, {"006037", "101200"}});
  std::string ctl = menu_control_file("TR", {"p1.txt"}, {"p2.txt"}, {"p3.txt"});
  const std::string items = "ExtractBuild=0\nExtractCurrent=1\nExtractNoBuild=0";
  // The template text must match exactly. If it is not found, replace gets npos and throws
  // std::out_of_range, so a changed template fails the test instead of silently running with the
  // old scenario selection.
  ctl.replace(ctl.find(items), items.size(), extract);
  // 20 is the length of "ScenarioLabelb=Build". The label goes in as given, so one that needs
  // quotes in the control file must bring them along.
  ctl.replace(ctl.find("ScenarioLabelb=Build"), 20, "ScenarioLabelb=" + label_b);
  // Without a table the control file keeps SpecialMktsType=None. Otherwise that text, again 20
  // characters, gives way to three settings: the type, the input file and the stem of the output
  // files.
  if (!special_csv.empty()) {
    write_lines(dir / "Inputs/sm.csv", {special_csv}, "");
    ctl.replace(ctl.find("SpecialMktsType=None"), 20,
                "SpecialMktsType=Special\n  SpecialMktsFilename='" + (dir / "Inputs/sm.csv").string() +
                    "'\n  SpecialMktsOutFilename='" + (dir / "OutputData/SM").string() + "'");
  }
  write_lines(dir / "Scratch/Cenflow.ctl", {ctl}, "");
  return dir;
}

// Trailing line ends and blanks go first, or the last line would come out empty. Text without a
// line break is returned whole, because npos + 1 wraps to 0, and empty text stays empty.
std::string last_line(const std::string& text) {
  std::string t = text;
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r' || t.back() == ' ')) t.pop_back();
  return t.substr(t.rfind('\n') + 1);
}

// The order matters: index k is the table the log calls "file k + 1 of 3", so index 1 is the one
// ExtractCurrent selects.
const char* const kStems[3] = {"TR_Build_Zone2ZoneBLD-", "TR_Base_Zone2ZoneEXST", "TR_NoBuild_Zone2ZoneNOBL"};

TEST(CenflowOutput, AllScenariosWriteTheirTablesInOrder) {
  const fs::path dir = project("all", "ExtractBuild=1\nExtractCurrent=1\nExtractNoBuild=1");
  const Outcome o = run_cenflow(dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  const std::string end = last_line(o.shell_log);
  // The next check reads characters 22 to 27, so the line needs at least 28; substr would throw on
  // a line shorter than 22.
  ASSERT_GE(end.size(), 28u) << end;
  EXPECT_EQ(end.substr(22, 6), "End  :");
  std::string first_bin;
  std::size_t last_message = 0;
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(kStems[k]);
    const fs::path stem = dir / "OutputData" / kStems[k];
    const std::string bin = read_text(stem.string() + ".bin");
    // Records are 1756 bytes with nothing between them. An empty file would pass the remainder
    // test, which is why the size check follows.
    EXPECT_EQ(bin.size() % 1756, 0u);
    EXPECT_GE(bin.size(), 1756u);
    if (k == 0) first_bin = bin;
    EXPECT_EQ(bin, first_bin);  // the scenario tables differ only in name
    const std::vector<std::string> dcb = read_lines(stem.string() + ".dcb");
    // Must hold before entries 1 and 38 are read. Entry 1 is the record length, the same 1756 as
    // above.
    ASSERT_EQ(dcb.size(), 445u);
    EXPECT_EQ(dcb[1], "1756");
    EXPECT_EQ(dcb[38], "\"JTW_All_ALL\",F,165,4,0,8,2,,\"\",\"\",,\"Blank\"");
    EXPECT_EQ(read_text(stem.string() + ".asc"), "See binary zone2zone file\r\n" + stem.string() + ".bin\r\n");
    EXPECT_FALSE(fs::exists(stem.string() + ".dct"));
    const std::string msg = "Creating " + stem.string() + ".bin(file " + std::to_string(k + 1) + " of 3)...";
    const std::size_t at = o.shell_log.find(msg);
    ASSERT_NE(at, std::string::npos);
    // Each message must stand behind the one before it, which proves the order of the tables. As
    // last_message starts at 0, the first message may not open the log either.
    EXPECT_GT(at, last_message);
    last_message = at;
  }
  // The flow pair 1>2: 50 drove alone + 10 by bus.
  float total;
  // The dictionary counts bytes from 1, so JTW_All_ALL at byte 165 is offset 164 here. Copying the
  // bytes avoids reading a float from an address that may not be aligned for it.
  std::memcpy(&total, &first_bin[164], 4);
  EXPECT_EQ(std::string(first_bin, 8, 12), "060371011001");
  EXPECT_EQ(std::string(first_bin, 24, 12), "060371012001");
  EXPECT_NEAR(total, 60.0f, 1e-3);
  // The zone summary table and the report's adjustment block, once.
  EXPECT_EQ(read_lines(dir / "OutputData/TR_ZoneSum.asc").size(), 2u);
  // Two leading lines and 28 fields.
  EXPECT_EQ(read_lines(dir / "OutputData/TR_ZoneSum.dct").size(), 30u);
  const std::string rpt = read_text(dir / "Reports/Cenflow.rpt");
  const std::size_t block = rpt.find("COMPARISON AND ADJUSTMENT OF CTPP");
  EXPECT_NE(block, std::string::npos);
  // Searching on from one past the first hit shows that three scenario tables still give a single
  // block.
  EXPECT_EQ(rpt.find("COMPARISON AND ADJUSTMENT OF CTPP", block + 1), std::string::npos);
  EXPECT_NE(read_text(dir / "Reports/Cenflow.log").find("Zone Data with computed fields"), std::string::npos);
  for (const auto& e : fs::recursive_directory_iterator(dir))
    EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
}

// A station in use without a location (0 coordinates, as the station table
// writes a station the GIS left unplaced) is skipped in the nearest-station
// search, and the run log says how many were.
TEST(CenflowOutput, StationWithoutALocationIsSkippedAndCounted) {
  const fs::path dir = project("unlocated", "ExtractBuild=0\nExtractCurrent=1\nExtractNoBuild=0");
  // Replaces the station table project() wrote. The unplaced station comes first, so the search
  // has to pass over it to reach the usable one.
  write_lines(dir / "OutputData/StationData.asc",
              {station_line(7, 0.0, 0.0, "Unplaced", 2, 0), station_line(1, -118.0, 34.0, "S", 1, 0)});
  const Outcome o = run_cenflow(dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  const std::string log = read_text(dir / "Reports/Cenflow.log");
  EXPECT_NE(log.find("Warning: 1 station(s) in use without a location (a coordinate of 0) skipped in the "
                     "nearest-station search"),
            std::string::npos)
      << log;
}

TEST(CenflowOutput, OnlySelectedScenariosGetFiles) {
  const fs::path dir = project("exst", "ExtractBuild=0\nExtractCurrent=1\nExtractNoBuild=0");
  const Outcome o = run_cenflow(dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  // The number is the scenario's fixed place among the three, not a count of files written: the
  // current table is file 2 even when it is the only one.
  EXPECT_NE(o.shell_log.find("(file 2 of 3)..."), std::string::npos);
  EXPECT_EQ(o.shell_log.find("(file 1 of 3)..."), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "OutputData/TR_Base_Zone2ZoneEXST.bin"));
  for (int k : {0, 2})
    for (const char* ext : {".bin", ".dcb", ".asc"})
      EXPECT_FALSE(fs::exists(dir / "OutputData" / (std::string(kStems[k]) + ext)));
  // The factors are reported in this, the first, pass.
  EXPECT_NE(read_text(dir / "Reports/Cenflow.rpt").find("CTPP Target Trips"), std::string::npos);

  // With no scenario selected the run still succeeds and the zone summary is written, since it
  // does not depend on the selection.
  const fs::path none = project("none", "ExtractBuild=0\nExtractCurrent=0\nExtractNoBuild=0");
  ASSERT_EQ(run_cenflow(none).exit_code, 0);
  EXPECT_TRUE(fs::exists(none / "OutputData/TR_ZoneSum.asc"));
  for (const char* stem : kStems) EXPECT_FALSE(fs::exists(none / "OutputData" / (std::string(stem) + ".bin")));
}

TEST(CenflowOutput, NoCensusFlowsStopsAfterTheFirstTableWithoutLeavingIt) {
  const fs::path dir = project("noflows", "ExtractBuild=1\nExtractCurrent=1\nExtractNoBuild=1", false);
  const Outcome o = run_cenflow(dir);
  EXPECT_NE(o.exit_code, 0);
  EXPECT_NE(o.err.find("Error: No CTPP flows or special market trips. Check the geography settings.  Hit "
                       "OK to return to menu"),
            std::string::npos);
  // A run that stops on an error must not close its log with the "End  :" line of a completed run.
  EXPECT_EQ(last_line(o.shell_log).find("End  :"), std::string::npos);
  for (const char* stem : kStems)
    for (const char* ext : {".bin", ".dcb", ".asc"})
      EXPECT_FALSE(fs::exists(dir / "OutputData" / (std::string(stem) + ext))) << stem << ext;
  // Only the first table was started.
  EXPECT_NE(o.shell_log.find("(file 1 of 3)"), std::string::npos);
  EXPECT_EQ(o.shell_log.find("(file 2 of 3)"), std::string::npos);
}

TEST(CenflowOutput, LabelThatWouldLeaveTheFolderStopsBeforeAnyTable) {
  // The single quotes belong to the control file's syntax; the message below shows the label
  // without them.
  const fs::path dir = project("label", "ExtractBuild=1\nExtractCurrent=0\nExtractNoBuild=0", true, "'../x'");
  const Outcome o = run_cenflow(dir);
  EXPECT_NE(o.exit_code, 0);
  EXPECT_NE(o.err.find("Scenario label ScenarioLabelb \"../x\" cannot be part of a file name"), std::string::npos)
      << o.err;
  EXPECT_TRUE(fs::is_empty(dir / "Inputs") == false);
  EXPECT_FALSE(fs::exists(dir / "x_Zone2ZoneBLD-.bin"));
  for (const auto& e : fs::directory_iterator(dir / "OutputData"))
    EXPECT_EQ(e.path().string().find("Zone2Zone"), std::string::npos) << e.path();
}

// Counts the records from zone p to zone a, whose keys stand at offsets 8 and 24. Both arguments
// must be full 12-character keys, as a shorter one never compares equal. An incomplete record at
// the end is ignored, and empty data gives 0.
std::size_t pairs_in(const std::string& bin, const std::string& p, const std::string& a) {
  std::size_t n = 0;
  for (std::size_t at = 0; at + 1756 <= bin.size(); at += 1756)
    if (bin.compare(at + 8, 12, p) == 0 && bin.compare(at + 24, 12, a) == 0) ++n;
  return n;
}

TEST(CenflowOutput, SpecialMarketTableMarksPairsAndCounts) {
  // A quoted lower-case header, a line with missing fields, a "$" key the
  // study-area county completes, a key of no zone and a pair named twice.
  const std::string csv =
      "\"prodzone\", AttrZone,CURR-0CAR-HBW-TRN\r\n"
      "060371012001,060371011001,2.5\r\n"
      "$101200\r\n"
      "$101200,060371011001,1.5\r\n"
      "060379999999,060371011001,7\r\n"
      "060371011001,060371011001\r\n";
  const fs::path dir = project("special", "ExtractBuild=0\nExtractCurrent=1\nExtractNoBuild=0", true, "Build", csv);
  // The zone part "$101200" needs a zone of that name.
  std::vector<std::string> z = read_lines(dir / "OutputData/TR_ZoneData.asc");
  // Adds a third zone with the key "06037$101200", which no census flow touches, so its record can
  // come only from the special market lines.
  z.push_back(zone_line({6037, "101300", 1, 1.0, {1, 1, 1}, 35.0, -119.0, "$101200", "  ", 1, 1}));
  write_lines(dir / "OutputData/TR_ZoneData.asc", z);
  const Outcome o = run_cenflow(dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  const std::string rpt = read_text(dir / "Reports/Cenflow.rpt");
  EXPECT_NE(rpt.find("Number of Special Market Records Read:                       5\r\n"
                     "Number of Special Market Records Assigned to Zones:          3\r\n"),
            std::string::npos)
      << rpt.substr(rpt.find("Number of Special") == std::string::npos ? 0 : rpt.find("Number of Special"), 200);
  const std::string log = read_text(dir / "Reports/Cenflow.log");
  EXPECT_NE(log.find("Special market lines whose zone keys match no zone: 2"), std::string::npos);
  EXPECT_NE(log.find("first of them: line 3: $101200,"), std::string::npos);
  // Marked pairs without census flows get their records.
  const std::string bin = read_text(dir / "OutputData/TR_Base_Zone2ZoneEXST.bin");
  EXPECT_EQ(pairs_in(bin, "060371012001", "060371011001"), 1u);
  EXPECT_EQ(pairs_in(bin, "06037$101200", "060371011001"), 1u);
  EXPECT_EQ(pairs_in(bin, "060371011001", "060371011001"), 1u);
  // Direction counts: "$101200" was named only as a production zone, so no record leads to it from
  // another zone.
  EXPECT_EQ(pairs_in(bin, "060371012001", "06037$101200"), 0u);
}

TEST(CenflowOutput, SpecialMarketOutputOfTheBuildTable) {
  // Only pairs with a "$" zone part get records, with the sums of their lines.
  const std::string csv =
      "PRODZONE,ATTRZONE,CURR-0CAR-HBW-TRN,x,20YR-2CAR-NHB-TOT\r\n"
      "$101200,060371011001,2.5,,1\r\n"
      "06037$101200,060371011001,1.5,,2\r\n"
      "060371012001,060371011001,9,,9\r\n";
  const fs::path dir = project("smout", "ExtractBuild=1\nExtractCurrent=0\nExtractNoBuild=0", true, "Build", csv);
  std::vector<std::string> z = read_lines(dir / "OutputData/TR_ZoneData.asc");
  z.push_back(zone_line({6037, "101300", 1, 1.0, {1, 1, 1}, 35.0, -119.0, "$101200", "  ", 1, 1}));
  write_lines(dir / "OutputData/TR_ZoneData.asc", z);
  const Outcome o = run_cenflow(dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  const std::vector<std::string> dcb = read_lines(dir / "OutputData/SM.dcb");
  // Two leading lines, two zone keys, the flag and 72 values make 77. The values take 4 bytes each
  // from byte 29, so the last starts at 29 + 71 x 4 = 313 and ends at 316, the record length.
  ASSERT_EQ(dcb.size(), 77u);
  EXPECT_EQ(dcb[1], "316");
  EXPECT_EQ(dcb[4], "\"SPECIALFLAG\",I,25,4,0,8,2,,\"\",\"\",,\"Blank\",");
  EXPECT_EQ(dcb[5], "\"CURR0CHWTRN\",F,29,4,0,8,2,,\"\",\"\",,\"Blank\",");
  EXPECT_EQ(dcb[76], "\"20YR2CNHTOT\",F,313,4,0,8,2,,\"\",\"\",,\"Blank\",");
  const std::vector<std::string> status = read_lines(dir / "OutputData/SMfieldstatus.txt");
  // One line for each of the 72 value fields, giving its number and the input column it was found
  // in, or 0 if the input lacks it. The first is in column 3 and the last in column 5; the unknown
  // "x" in column 4 appears nowhere.
  ASSERT_EQ(status.size(), 72u);
  EXPECT_EQ(status[0], " 1  3");
  EXPECT_EQ(status[1], " 2  0");
  EXPECT_EQ(status[71], "72  5");
  const std::string bin = read_text(dir / "OutputData/SM.bin");
  // Stops the test here if the size differs, because the copies below read up to the last of the
  // 316 bytes.
  ASSERT_EQ(bin.size(), 316u) << "one pair with a $ zone part";
  EXPECT_EQ(bin.substr(0, 24), "06037$101200060371011001");
  std::int32_t flag;
  float curr0, last;
  std::memcpy(&flag, &bin[24], 4);
  std::memcpy(&curr0, &bin[28], 4);
  std::memcpy(&last, &bin[312], 4);
  EXPECT_EQ(flag, 1);
  // The first two lines name the same pair, once without and once with the county code, so they
  // are summed: 2.5 + 1.5 = 4 here and 1 + 2 = 3 in the last field. The 9s of the third line
  // belong to a pair without a "$" and must not show up.
  EXPECT_FLOAT_EQ(curr0, 4.0f);
  EXPECT_FLOAT_EQ(last, 3.0f);
}

TEST(CenflowOutput, SpecialMarketTableWithoutAKeyColumnStops) {
  const fs::path dir = project("smmissing", "ExtractBuild=0\nExtractCurrent=1\nExtractNoBuild=0", true, "Build",
                               "PRODZONE,CURR-0CAR-HBW-TRN\r\n060371011001,1\r\n");
  const Outcome o = run_cenflow(dir);
  EXPECT_NE(o.exit_code, 0);
  EXPECT_NE(o.err.find("Error: Missing fields in special markets file, see report file for details"),
            std::string::npos);
  // The blanks after the field name are part of the expected text.
  EXPECT_NE(read_text(dir / "Reports/Cenflow.rpt").find(" Special Market File has missing field: ATTRZONE         "),
            std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "OutputData/TR_Base_Zone2ZoneEXST.bin"));
}

TEST(CenflowOutput, NoCensusFlowsButSpecialMarketsGoesOnWithANote) {
  const std::string csv = "PRODZONE,ATTRZONE\r\n060371012001,060371011001\r\n";
  const fs::path dir = project("smonly", "ExtractBuild=1\nExtractCurrent=1\nExtractNoBuild=1", false, "Build", csv);
  // Two answers, for the error box and for the warning that processing will continue.
  const Outcome o = run_cenflow(dir, "ok,ok");
  ASSERT_EQ(o.exit_code, 0) << o.err;
  EXPECT_NE(o.err.find("Error: No CTPP Flows found-Only Special Market Trips are Processed. Cancel and check "
                       "geography if unexpected"),
            std::string::npos);
  EXPECT_NE(o.err.find("Warning: Processing will continue."), std::string::npos);
  // The note comes once, after the last table was started.
  const std::size_t note = o.shell_log.find("No CTPP Flows found-Only Special Market Trips");
  ASSERT_NE(note, std::string::npos);
  EXPECT_GT(note, o.shell_log.find("(file 3 of 3)"));
  EXPECT_EQ(o.shell_log.find("No CTPP Flows found", note + 1), std::string::npos);
  for (const char* stem : kStems)
    EXPECT_EQ(pairs_in(read_text(dir / "OutputData" / (std::string(stem) + ".bin")), "060371012001",
                       "060371011001"),
              1u);

  // The notice comes also when the no-build table is not extracted.
  const fs::path exst = project("smonly2", "ExtractBuild=0\nExtractCurrent=1\nExtractNoBuild=0", false, "Build", csv);
  const Outcome e = run_cenflow(exst, "ok,ok");
  ASSERT_EQ(e.exit_code, 0) << e.err;
  EXPECT_NE(e.err.find("Error: No CTPP Flows found-Only Special Market Trips"), std::string::npos);

  // Cancel in the box ends the program; the last table is not left behind.
  const Outcome c = run_cenflow(dir, "cancel");
  EXPECT_NE(c.exit_code, 0);
  // Only the last line is examined, since that is where a completed run writes its "End  :".
  EXPECT_EQ(last_line(c.shell_log).find("End  :"), std::string::npos);
}

// file_name_part_problem returns an empty string for an acceptable part and a description
// otherwise. An empty part and a single dot inside a name pass; "..", path separators, wildcards,
// quotes and white space do not.
TEST(FileNameCheck, RejectsWhatWouldLeaveTheFolderOrBreakTheName) {
  for (const char* ok : {"", "Base", "Alt-2_b", "v1.5"}) EXPECT_EQ(censusflow::file_name_part_problem(ok), "") << ok;
  for (const char* bad : {"..", "a/b", "a\\b", "c:", "a*", "a?", "<", ">", "a|b", "a\"b", "a'b", "a b", "a\tb"})
    EXPECT_NE(censusflow::file_name_part_problem(bad), "") << bad;
}

}  // namespace
