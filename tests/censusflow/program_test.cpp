// CENFLOW run as the menu runs it: command line, boxes, exit status, and the
// clear stops on bad input and passed limits.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#include "project_fixture.h"

namespace {

using namespace fixture;

// What one run left behind, gathered after the process has ended. A run that did not end by a
// normal exit has exit_code -1, which also passes the tests' "not 0" check, so the failure tests
// look for the message text as well.
struct Outcome {
  int exit_code;
  std::string err;        // boxes ("Title: text") and file-operation lines
  std::string shell_log;  // the shell's log in Logfiles
};

// Runs the program in a shell of its own and waits for it. Arguments and paths are put in single
// quotes, so they may hold blanks but no single quote. TARVO_PROGRAM_DIR must be a string literal
// set by the build, because it is joined to its neighbours at compile time.
Outcome run_cenflow(const fs::path& dir, const std::vector<std::string>& args) {
  std::string cmd = "cd '" + dir.string() + "' && TARVO_UI=console TARVOLogfileDirectory='" +
                    (dir / "Logfiles").string() + "/' '" TARVO_PROGRAM_DIR "/CENFLOW'";
  for (const auto& a : args) cmd += " '" + a + "'";
  // Standard input is /dev/null, so a box that waits for a key gets end of file at once and cannot
  // hang the test.
  cmd += " >/dev/null 2>'" + (dir / "stderr.txt").string() + "' </dev/null";
  // std::system returns a wait status, not the exit code, so it has to be unpacked with the W
  // macros.
  const int status = std::system(cmd.c_str());
  // read_text gives an empty string for a file that does not exist, so a run that wrote no log
  // shows up as a failed text check in the test.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_text(dir / "stderr.txt"),
          read_text(dir / "Logfiles/cenflow.log")};
}

// A project of `zones` zones of one census tract in county 6037, a station
// file of `stations` lines and one Part 3 line into the tract.
fs::path tiny_project(const std::string& name, int zones = 1, int stations = 1,
                      const std::string& geo = "TR") {
  // make_project empties the folder of this name first, so two tests must not share a name if one
  // still needs the other's files.
  const fs::path dir = make_project(name);
  std::vector<std::string> z;
  for (int i = 0; i < zones; ++i)
    z.push_back(zone_line({6037, "101100", 1, 1.0, {0, 0, 0}, 34.0, -118.0, "1011001", "  ", 1, 1}));
  write_lines(dir / ("OutputData/" + geo + "_ZoneData.asc"), z);
  std::vector<std::string> st;
  for (int i = 0; i < stations; ++i) st.push_back(station_line(i + 1, -118.0, 34.0, "S", 1, 0));
  write_lines(dir / "OutputData/StationData.asc", st);
  // The identifier 1011001 is the same as in the zone lines above; the district table and the zone
  // data have to agree on it.
  write_lines(dir / ("Inputs/" + geo + "_District.asc"), {district_line(6037, "1011001", "")});
  write_lines(dir / "Inputs/p3.txt",
              {part3_line(false, 6037, "101100", 6037, "101100", table_of({0, 5, 0, 0, 0, 0, 0, 0}))});
  // The census tables hold a record for every zone's tract.
  write_lines(dir / "Inputs/p1.txt", {part1_line("140", "006037", "101100", {1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 0})});
  write_lines(dir / "Inputs/p2.txt", {part2_line("140", "006037", "101100", 9, 1)});
  // The control text already holds its own line ends, hence the empty end-of-line argument; the
  // default would add a CR LF after the last line.
  write_lines(dir / "Scratch/Cenflow.ctl", {menu_control_file(geo, {"p1.txt"}, {"p2.txt"}, {"p3.txt"})}, "");
  return dir;
}

// The last line that is not blank. For a text of one line rfind gives npos, and npos + 1 wraps to
// 0, so the whole text is returned. A carriage return is not trimmed.
std::string last_line(const std::string& text) {
  std::string t = text;
  while (!t.empty() && (t.back() == '\n' || t.back() == ' ')) t.pop_back();
  return t.substr(t.rfind('\n') + 1);
}

TEST(Program, WrongArgumentCountShowsTheUsageAndReadsNothing) {
  const fs::path dir = tiny_project("usage");
  // No argument and three arguments lie just outside the accepted one or two.
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"a", "b", "c"}}) {
    const Outcome o = run_cenflow(dir, args);
    EXPECT_NE(o.exit_code, 0);
    EXPECT_NE(o.err.find("Error: Incorrect program call. Proper call: CENFLOW path [scenario]. Hit OK "
                         "to return to menu."),
              std::string::npos);
    // Nothing was read: only the usage line after the message names the control file.
    const auto usage = o.err.find("Usage: CENFLOW PROJECT-FOLDER [SCENARIO]");
    ASSERT_NE(usage, std::string::npos) << o.err;
    EXPECT_EQ(o.err.substr(0, usage).find("Cenflow.ctl"), std::string::npos);
    // The banner lines, then the reason, which the log keeps as well as the box.
    EXPECT_NE(o.shell_log.find("Allocated matrix space for  20000000 CTPP records"), std::string::npos);
    EXPECT_EQ(last_line(o.shell_log),
              " Error: Incorrect program call. Proper call: CENFLOW path [scenario]. Hit OK to return to menu.");
  }
  // The run's own log in Reports is opened only after the arguments are accepted, so neither of
  // the two runs may have made it.
  EXPECT_FALSE(fs::exists(dir / "Reports/Cenflow.log"));
}

TEST(Program, MissingControlFileNamesIt) {
  const fs::path dir = tiny_project("noctl");
  // The scenario name goes in front of the file name. Scratch/Cenflow.ctl does exist here, so the
  // test also shows that there is no fall back to it. The folder is given with a closing slash,
  // which must not appear doubled in the message.
  const Outcome o = run_cenflow(dir, {dir.string() + "/", "Alt1"});
  EXPECT_NE(o.exit_code, 0);
  EXPECT_NE(o.err.find("Error: File: " + (dir / "Scratch/Alt1Cenflow.ctl").string() +
                       " does not exist. Abnormal Stop!"),
            std::string::npos);
}

TEST(Program, ControlFileFaultShowsBothBoxes) {
  const fs::path dir = tiny_project("badctl");
  // Subscript 11 is out of range for the name list. Two boxes are expected: the general one, and
  // the reader's own with the index and the object's name in capitals.
  write_lines(dir / "Scratch/Cenflow.ctl", {"&InputFiles", "  CTPP1FILE(11)='x'", "/"});
  const Outcome o = run_cenflow(dir, {dir.string()});
  EXPECT_NE(o.exit_code, 0);
  EXPECT_NE(o.err.find("Cenflow Error: Error reading filename namelist (err 9992), Contact KVO for assistance"),
            std::string::npos);
  EXPECT_NE(o.err.find("Error: Error 5012: Index 11 out of range for namelist object CTPP1FILE: "),
            std::string::npos);
}

TEST(Program, CompleteRunEndsWithTheEndLine) {
  const fs::path dir = tiny_project("whole");
  // The control file's last line without its end, as an editor leaves it.
  std::string ctl = read_text(dir / "Scratch/Cenflow.ctl");
  while (!ctl.empty() && (ctl.back() == '\n' || ctl.back() == ' ')) ctl.pop_back();
  // The stream is a temporary that closes at the end of this statement, so the file is complete on
  // disk before the program starts.
  std::ofstream(dir / "Scratch/Cenflow.ctl", std::ios::binary) << ctl;
  const Outcome o = run_cenflow(dir, {dir.string()});
  // Shows at most the last 600 characters of the output; the size test keeps the unsigned
  // subtraction from wrapping on shorter text.
  EXPECT_EQ(o.exit_code, 0) << o.err.substr(o.err.size() > 600 ? o.err.size() - 600 : 0);
  // The menu takes the run as complete from the text at column 23 of the last line.
  const std::string last = last_line(o.shell_log);
  // The seven characters from offset 22 end at offset 28, so the line needs at least 29. Without
  // this stop, substr could throw on a short line.
  ASSERT_GT(last.size(), 28u);
  EXPECT_EQ(last.substr(22, 7), "End  : ");
  const std::string log = read_text(dir / "Reports/Cenflow.log");
  EXPECT_NE(log.find("Program normal stop.\r\nStart: "), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "Reports/Clip3f01.clp"));
  EXPECT_FALSE(fs::exists(dir / "Reports/Clip3f01.clp.part"));
}

// A killed run leaves full-size temporary files beside the outputs; the next
// run removes them (its own output names only) and completes.
TEST(Program, LeftoverTemporaryFilesOfTheOutputsAreRemoved) {
  const fs::path dir = tiny_project("leftovers");
  // Two shapes of temporary name are covered: the output's name with ".tmp-" and six characters,
  // and a leading dot, the name, a dot and six characters.
  const std::vector<std::string> leftovers = {"Reports/Clip3f01.clp.tmp-Ab12Cd",
                                              "OutputData/.TR_Base_Zone2ZoneEXST.bin.x1Y2z3",
                                              "OutputData/.TR_ZoneSum.asc.000000"};
  // Near misses that must survive: the right suffix on a name the run does not write, an ending of
  // four characters instead of six, and an input file.
  const std::vector<std::string> others = {"Reports/Other.clp.tmp-Ab12Cd", "OutputData/.TR_Base_Zone2ZoneEXST.bin.keep",
                                           "OutputData/TR_ZoneData.asc"};
  for (const auto& n : leftovers) std::ofstream(dir / n) << std::string(5000, 'x');
  // TR_ZoneData.asc is already there from tiny_project and must not be overwritten, as the run
  // reads it.
  for (const auto& n : others)
    if (!fs::exists(dir / n)) std::ofstream(dir / n) << "someone else's";
  const Outcome o = run_cenflow(dir, {dir.string()});
  EXPECT_EQ(o.exit_code, 0) << o.err.substr(o.err.size() > 600 ? o.err.size() - 600 : 0);
  for (const auto& n : leftovers) EXPECT_FALSE(fs::exists(dir / n)) << n;
  for (const auto& n : others) EXPECT_TRUE(fs::exists(dir / n)) << n;
  // The 3 is the number of entries in leftovers; change both together.
  EXPECT_NE(read_text(dir / "Reports/Cenflow.log").find("Removed 3 temporary file(s) left by an earlier run"),
            std::string::npos);
}

// One way to spoil a good project. The name goes into the folder name and the failure text, spoil
// changes the finished project in place, and message is a part of the expected error output.
struct BadInput {
  std::string name;
  std::function<void(const fs::path&)> spoil;
  std::string message;
};

TEST(Program, BadInputAndLimitsEndWithTheirMessage) {
  const std::vector<BadInput> cases = {
      {"geography", [](const fs::path& d) {
         write_lines(d / "Scratch/Cenflow.ctl", {menu_control_file("XX", {}, {}, {"p3.txt"})}, "");
       }, "Error: Error! GeographyType not TR, BG, TZ, AC, or A2. Program abnormal stop."},
      {"part3files", [](const fs::path& d) {
         std::vector<std::string> eleven(11, "p3.txt");
         write_lines(d / "Scratch/Cenflow.ctl", {menu_control_file("TR", {}, {}, eleven)}, "");
       }, "Error: Error! Too many CTPP Part 3 files (11), Limit=10. Program abnormal stop."},
      {"filenumber", [](const fs::path& d) {
         write_lines(d / "OutputData/TR_ZoneData.asc",
                     {zone_line({6037, "101100", 11, 1, {0, 0, 0}, 34, -118, "1011001", "  ", 1, 1})});
       }, "CTPP Part 3 file number 11 is outside 1 to 10. Program abnormal stop."},
      {"zonerecords", [](const fs::path& d) {
         // 9001 records are one more than the limit.
         std::vector<std::string> z(9001, zone_line({6037, "101100", 1, 1, {0, 0, 0}, 34, -118, "1011001", "  ", 1, 1}));
         write_lines(d / "OutputData/TR_ZoneData.asc", z);
       }, "Error: Too many CTPP zones in region-wide (Limit= 9000)"},
      {"pieces", [](const fs::path& d) {
         // One census tract in 1001 zones, each with its own identifier.
         std::vector<std::string> z;
         // 1001 is one over the limit for pieces and far below the 9000 zones, so the other limit
         // cannot stop the run first. Counting from 1000000 keeps each identifier at seven digits,
         // the width of its field.
         for (int i = 0; i < 1001; ++i)
           z.push_back(zone_line({6037, "101100", 1, 1, {0, 0, 0}, 34, -118, std::to_string(1000000 + i), "  ", 1, 1}));
         write_lines(d / "OutputData/TR_ZoneData.asc", z);
       }, "Error: Too many splits of an individual Zone. Limit=  1000"},
      {"stations", [](const fs::path& d) {
         std::vector<std::string> st(10001, station_line(1, -118, 34, "S", 1, 0));
         write_lines(d / "OutputData/StationData.asc", st);
       }, "(Limit=10000). Program abnormal stop."},
      {"stationheader", [](const fs::path& d) {
         // "SIDNO" and its five blanks fill columns 1-10 exactly, the field of the station number.
         write_lines(d / "OutputData/StationData.asc", {"SIDNO     XCOORD2   YCOORD2"});
       }, "line 1, columns 1-10 (\"SIDNO\") do not hold a number. Abnormal Stop!"},
      // A census line shorter than its layout would read as blanks and lose its flows.
      {"part3cut", [](const fs::path& d) {
         const std::string l = part3_line(false, 6037, "101100", 6037, "101100", table_of({0, 5, 0, 0, 0, 0, 0, 0}));
         // The second line has no line end. Its 900 characters still cover the flow table in
         // columns 100 to 387 but stop before the fields from column 919 on.
         std::ofstream(d / "Inputs/p3.txt", std::ios::binary) << l << "\r\n" << l.substr(0, 900);
       }, "p3.txt: line 2 is 900 characters long; its layout needs 1913. Abnormal Stop!"},
      {"part3short", [](const fs::path& d) {
         const std::string l = part3_line(false, 6037, "101100", 6037, "101100", table_of({0, 5, 0, 0, 0, 0, 0, 0}));
         // Here the short line has a proper end and stands between two full ones, so a check of
         // the last line alone would miss it.
         write_lines(d / "Inputs/p3.txt", {l, l.substr(0, 1500), l});
       }, "p3.txt: line 2 is 1500 characters long; its layout needs 1913. Abnormal Stop!"},
      {"part1short", [](const fs::path& d) {
         const std::string l = part1_line("140", "006037", "101100", {1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 0});
         // The cut falls inside the first worked-at-home field, columns 4194 to 4202.
         write_lines(d / "Inputs/p1.txt", {l, l.substr(0, 4200)});
       }, "p1.txt: line 2 is 4200 characters long; its layout needs 4697. Abnormal Stop!"},
      {"part2short", [](const fs::path& d) {
         // 500 characters keep the count at column 441 and lose the one at 594.
         write_lines(d / "Inputs/p2.txt", {part2_line("140", "006037", "101100", 9, 1).substr(0, 500)});
       }, "p2.txt: line 1 is 500 characters long; its layout needs 602. Abnormal Stop!"},
      // A blank label would name the scenario's tables as another scenario's.
      {"blanklabel", [](const fs::path& d) {
         // The extra line comes after ScenarioLabelx=Base in the same group, so the case relies on
         // the later value winning.
         write_lines(d / "Scratch/Cenflow.ctl",
                     {menu_control_file("TR", {"p1.txt"}, {"p2.txt"}, {"p3.txt"}, "  ScenarioLabelx=' '\n")}, "");
       }, "Scenario label ScenarioLabelx is blank: every scenario written needs a label. Abnormal Stop!"},
      // Cut after the first group: the second one's start lies outside every group read.
      {"controlcut", [](const fs::path& d) {
         const std::string t = menu_control_file("TR", {"p1.txt"}, {"p2.txt"}, {"p3.txt"});
         std::ofstream(d / "Scratch/Cenflow.ctl", std::ios::binary) << t.substr(0, t.find("&Parms") + 4);
       }, "Cenflow.ctl: line 8 has no line end and lies outside the groups read: the file is cut short. Abnormal Stop!"},
      // A full disk under the flow trace: the run must not end as if it were written.
      {"tracefull", [](const fs::path& d) {
         // On Linux /dev/full opens normally and fails each write with "no space left", so the
         // fault shows only when data is written out.
         fs::create_symlink("/dev/full", d / "Scratch/CenflowTemp.dat");
       }, "CenflowTemp.dat. Abnormal Stop!"},
      {"clipmissing", [](const fs::path& d) {
         // The folder is fresh, so there are no clip files from an earlier run for the jump start
         // to read.
         write_lines(d / "Scratch/Cenflow.ctl",
                     {menu_control_file("TR", {"p1.txt"}, {"p2.txt"}, {"p3.txt"}, "  JumpStartFlag=T\n")}, "");
       }, "Clip1f01.clp does not exist. Abnormal Stop!"},
  };
  for (const BadInput& c : cases) {
    const fs::path dir = tiny_project("bad_" + c.name);
    c.spoil(dir);
    const Outcome o = run_cenflow(dir, {dir.string()});
    EXPECT_NE(o.exit_code, 0) << c.name;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << c.name << ":\n" << o.err.substr(o.err.size() > 600 ? o.err.size() - 600 : 0);
    // The menu would take such a line for a complete run, so a failed run must not end with it at
    // any column.
    EXPECT_EQ(last_line(o.shell_log).find("End  :"), std::string::npos) << c.name;
  }
}

}  // namespace
