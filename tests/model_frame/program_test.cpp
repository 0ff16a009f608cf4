// TARVO as the menu starts it: the control file and "run", the log in the
// folder named by TARVOLogfileDirectory, a non-zero exit after an error.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#include "tests/support/test_files.h"

namespace {

int run_tarvo(const tarvo_test::TempDir& dir, const std::string& args) {
  const std::string cmd = "cd '" + dir.path() + "' && TARVO_UI=console TARVOLogfileDirectory='" + dir.path() +
                          "/' '" TARVO_PROGRAM_DIR "/TARVO' " + args + " </dev/null >out.txt 2>err.txt";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string last_log_line(const tarvo_test::TempDir& dir) {
  const auto lines = tarvo_test::read_lines(dir / "TARVO.log");
  return lines.empty() ? "" : lines.back();
}

TEST(TarvoProgram, AMissingControlFileEndsWithItsMessageAndStatusOne) {
  tarvo_test::TempDir dir("tarvo_prog");
  EXPECT_EQ(run_tarvo(dir, "'" + (dir / "My?Project/TARVOCtl.ctl") + "' run"), 1);
  // The '?' the menu writes for a blank is a blank again.
  EXPECT_NE(last_log_line(dir).find("Error Opening Control File: " + (dir / "My Project/TARVOCtl.ctl")),
            std::string::npos)
      << last_log_line(dir);
  EXPECT_NE(tarvo_test::read_file(dir / "err.txt").find("Error"), std::string::npos);
}

TEST(TarvoProgram, ASwitchErrorEndsWithoutABoxAndTheReportIsNotOpened) {
  tarvo_test::TempDir dir("tarvo_prog");
  tarvo_test::write_file(dir / "TARVOCtl.ctl", "City1=Y2020 EXISTING\nOutputReport=" + (dir / "report.prn") +
                                                   "\nStationCalibration=perhaps\n");
  EXPECT_EQ(run_tarvo(dir, "'" + (dir / "TARVOCtl.ctl") + "' run"), 1);
  EXPECT_NE(last_log_line(dir).find("***Error: StationCalibration control must equal true or false instead of perhaps"),
            std::string::npos);
  EXPECT_EQ(tarvo_test::read_file(dir / "err.txt").find("Error:"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "report.prn"));
}

TEST(TarvoProgram, UnknownKeysAreWarnedOfInOneLineBeforeTheRunGoesOn) {
  tarvo_test::TempDir dir("tarvo_prog");
  tarvo_test::write_file(dir / "TARVOCtl.ctl", "City1=Y2020 EXISTING\nIVTTCoeficient=-0.03\nApplicationMode=true\n"
                                                   "Frobnicate=2\nOutputReport=" +
                                                   (dir / "no/folder/report.prn") + "\n");
  EXPECT_EQ(run_tarvo(dir, "'" + (dir / "TARVOCtl.ctl") + "' run"), 1);
  const auto lines = tarvo_test::read_lines(dir / "TARVO.log");
  int warnings = 0;
  for (const auto& l : lines)
    if (l.find("Warning: control file keys not recognised: IVTTCOEFICIENT FROBNICATE") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1);
  EXPECT_NE(last_log_line(dir).find("Unable to open output report file: " + (dir / "no/folder/report.prn")),
            std::string::npos);
}

// An output folder the run cannot write (here a file where its folder should
// be, which stops root as well) ends the run naming the output and the
// system's cause, before the run does any work.
TEST(TarvoProgram, AnOutputThatCannotBeCreatedNamesItsCause) {
  struct Case {
    std::string keys;  // output keys of the control file, {d} the test folder
    std::string said;
  };
  const std::vector<Case> cases = {
      {"OutputReport={d}/afile/report.prn", "Unable to open output report file: {d}/afile/report.prn: not a directory"},
      {"OutputReport={d}/report.prn\nOutputUtilities={d}/afile/util.csv",
       "Unable to open output utilities file: {d}/afile/util.csv: not a directory"},
      {"OutputReport={d}/report.prn\nOutputUtilities={d}/util.csv\nOutputData={d}/afile/out",
       "Unable to open output utility details file: {d}/afile/outUtilDetail.csv: not a directory"},
  };
  for (const Case& c : cases) {
    tarvo_test::TempDir dir("tarvo_prog");
    const auto with_folder = [&](std::string s) {
      for (std::size_t at; (at = s.find("{d}")) != std::string::npos;) s.replace(at, 3, dir.path());
      return s;
    };
    tarvo_test::write_file(dir / "afile", "a file, not a folder\n");
    tarvo_test::write_file(dir / "TARVOCtl.ctl", "City1=Y2020 EXISTING\n" + with_folder(c.keys) + "\n");
    EXPECT_EQ(run_tarvo(dir, "'" + (dir / "TARVOCtl.ctl") + "' run"), 1) << c.keys;
    EXPECT_NE(last_log_line(dir).find(with_folder(c.said)), std::string::npos) << last_log_line(dir);
  }
}

}  // namespace
