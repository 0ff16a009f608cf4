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

}  // namespace
