// How the built programs tell a planner at a terminal how to start them:
// --help, arguments or settings they cannot use, and a window that waits.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.h"
#include "tests/interop/interop_harness.h"

namespace {

using namespace interop_test;

struct Started {
  int code;
  std::string out, err;
};

// Runs the program with the console interface, the log folder and standard
// input closed, its standard output and error caught in files.
Started start(const TempDir& t, const std::string& program, const std::vector<std::string>& args) {
  fs::create_directories(t / "logs");
  std::string line = platform::shell_quote(std::string(TARVO_PROGRAM_DIR) + "/" + program);
  for (const auto& a : args) line += " " + platform::shell_quote(a);
  line += " </dev/null >" + platform::shell_quote(t / "out") + " 2>" + platform::shell_quote(t / "err");
  platform::StartOptions o;
  o.working_folder = t.path();
  o.set_env = {{"TARVO_UI", "console"}, {"TARVOLogfileDirectory", t / "logs/"}};
  // The zone tools' inputs are named by the menu; here none is.
  o.unset_env = {"TARVOStationFile", "TARVOZoneFile", "TARVOZoneFile1", "TARVODistrictZone", "TARVOMPOZoneFile"};
  const int code = platform::run_shell(line, nullptr, o);
  return {code, read_file(t / "out"), read_file(t / "err")};
}

const std::vector<std::string> kPrograms = {"TARVOMENU", "PARMPAD",   "CENFLOW",  "SKEDNET",
                                            "LOSMERGE",  "YEARSCALE", "CATCHMAP", "ZONEMATCH",
                                            "WALKFIELD", "AREATAB",   "TARVO"};

TEST(Usage, HelpPrintsTheUsageLineAndEndsWithoutTouchingAFile) {
  for (const auto& program : kPrograms) {
    SCOPED_TRACE(program);
    TempDir t;
    // CENFLOW once took --help for its project folder.
    const Started s = start(t, program, {"--help"});
    EXPECT_EQ(s.code, 0);
    EXPECT_EQ(s.out.rfind("Usage: " + program + " ", 0), 0u) << s.out;
    EXPECT_NE(s.out.find("Environment: "), std::string::npos);
    EXPECT_NE(s.out.find("TARVO_UI "), std::string::npos);
    if (program != "TARVOMENU") EXPECT_NE(s.out.find("TARVOLogfileDirectory"), std::string::npos);
    EXPECT_EQ(s.out.find('\n'), s.out.size() - 1) << "one line";
    EXPECT_TRUE(fs::is_empty(t / "logs")) << "no log";
  }
}

// The program's own message stands first; the usage line follows it and
// names what to give.
TEST(Usage, ArgumentsOrSettingsAProgramCannotUseAreFollowedByTheUsageLine) {
  struct Case {
    std::string program;
    std::vector<std::string> args;
    std::string message;  // the program's own, before the usage line
    std::string names;    // what the usage line must name
  };
  const std::vector<Case> cases = {
      {"LOSMERGE", {"a", "b"}, "LOSMERGE needs 8 arguments, received 2", "SCENARIO-LABEL"},
      {"YEARSCALE", {"/no/such.ctl"}, "input control file not found :/no/such.ctl", "CONTROL-FILE"},
      {"CENFLOW", {"/no/such/"}, "Cenflow.ctl does not exist. Abnormal Stop!", "PROJECT-FOLDER"},
      {"CATCHMAP", {" "}, "Error opening: .shp", "TARVOStationFile"},
      {"ZONEMATCH", {" "}, "Error opening: .shp", "TARVOMPOZoneFile"},
      {"WALKFIELD", {" "}, "Error opening: .shp", "TARVOZoneFile"},
      {"AREATAB", {" "}, "Cannot open input shapefile :.shp", "TARVODistrictZone"},
      {"TARVO", {"/no/such.ctl", "run"}, "Error Opening Control File: /no/such.ctl", "CONTROL-FILE RUN"},
      {"SKEDNET", {"/no/such.ctl", "Run", "01"}, "Errors encountered during program execution", "[PART]"},
      {"PARMPAD", {"/no/such.ctl"}, "/no/such.ctl does not exist", "PARAMETER-FILE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    TempDir t;
    const Started s = start(t, c.program, c.args);
    EXPECT_NE(s.code, 0);
    const auto said = s.err.find(c.message);
    const auto usage = s.err.find("Usage: " + c.program + " ");
    ASSERT_NE(said, std::string::npos) << s.err;
    ASSERT_NE(usage, std::string::npos) << s.err;
    EXPECT_LT(said, usage);
    EXPECT_NE(s.err.find(c.names, usage), std::string::npos) << s.err;
  }
}

// Without RUN the model and the path builder wait for Cancel; the console
// says so, and how to start the run, instead of ending silently.
TEST(Usage, AWindowWaitingForItsRunWordSaysSoOnTheConsole) {
  for (const std::string program : {"TARVO", "SKEDNET"}) {
    SCOPED_TRACE(program);
    TempDir t;
    const Started s = start(t, program, {t / "model.ctl"});
    EXPECT_EQ(s.code, 2);  // the end of input closed the window as Cancel
    EXPECT_NE(s.err.find(program + ": the run starts only with RUN as the second argument"), std::string::npos)
        << s.err;
    EXPECT_NE(s.err.find("Usage: " + program + " CONTROL-FILE RUN"), std::string::npos);
  }
  // With RUN nothing of the kind is said.
  TempDir t;
  const Started s = start(t, "TARVO", {t / "model.ctl", "run"});
  EXPECT_EQ(s.err.find("the run starts only with RUN"), std::string::npos) << s.err;
}

}  // namespace
