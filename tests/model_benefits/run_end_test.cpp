// The run's last steps with the shell's message list and log: section 18,
// the completion line (or the incomplete line while steps are still to
// come), and the analysis's early ends, after which the run still completes.
#include <gtest/gtest.h>

#include <filesystem>

#include "model/run/run.h"
#include "tests/model_benefits/benefit_fixture.h"
#include "tests/model_frame/frame_fixture.h"
#include "tests/support/scripted_ui.h"

using namespace benefit_test;
namespace fs = std::filesystem;

namespace {

struct ShellRun : BenefitRun {
  frame_test::FrameRun frame;
  ShellRun() : BenefitRun({1, 2}) { mc.shell = &frame.g; }
  std::string last_log_line() const {
    std::fflush(frame.g.log.file);
    const auto lines = tarvo_test::read_lines(frame.g.log.path);
    return lines.empty() ? "" : lines.back();
  }
};

}  // namespace

TEST(RunEnd, TheLastLineSaysWhetherTheRunCompleted) {
  ShellRun run;
  EXPECT_FALSE(end_of_run(run.mc, "mode choice of the zone pairs"));
  EXPECT_EQ(common::rtrim(run.last_log_line().substr(22)), "TARVO run incomplete: mode choice of the zone pairs");
  EXPECT_TRUE(end_of_run(run.mc, ""));
  // The menu reads the message from column 23 of the log's last line (blank-padded).
  EXPECT_EQ(common::rtrim(run.last_log_line().substr(22)), "TARVO successfully completed");
}

TEST(RunEnd, AMissingEquivalenceFileLeavesARunThatStillCompletes) {
  tarvo_test::ScriptedUi ui("", "");
  ShellRun run;
  run.write_pair(1, {walk(1, 2, 1, 5, 0.5f)}, {walk(1, 2, 1, 5, 0.5f)});
  ASSERT_TRUE(run.mc.files.staged.commit_all().empty());  // an earlier run's files, the equivalence file lost
  fs::remove(run.stem() + "Quorix.eqv");
  user_benefit_section(run.mc);
  EXPECT_TRUE(end_of_run(run.mc, ""));
  const std::string report = run.report();
  EXPECT_NE(report.find("SECTION    1: TRANSPORTATION SYSTEM USER BENEFITS\n"), std::string::npos);
  EXPECT_NE(report.find("USER BENEFIT ERROR--Zone equivalence file (argument 3) does not exist:" + run.stem() +
                        "Quorix.eqv\n"),
            std::string::npos);
  EXPECT_EQ(ui.boxes(),
            "Info: Unable to open user benefit equivalency file.  User benefit information will not be reported\n");
  const auto messages = run.frame.messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].rfind("USER BENEFIT ERROR--Zone equivalence file (argument 3) does not exist:", 0), 0u);
  EXPECT_EQ(messages[1], "TARVO successfully completed");
}

TEST(RunEnd, TripFilesThatDisagreeLeaveARunThatStillCompletes) {
  tarvo_test::ScriptedUi ui("", "");
  ShellRun run;
  run.write_pair(1, {walk(1, 2, 1, 5, 0.5f)}, {walk(2, 2, 1, 5, 0.5f)});
  user_benefit_section(run.mc);  // returns: the rest of the report is whole
  EXPECT_TRUE(end_of_run(run.mc, ""));
  EXPECT_NE(run.frame.g.RUNSTATUS, 9);
  const std::string line = "USER BENEFIT ERROR--Production zone mismatch.    1    2";
  const auto messages = run.frame.messages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0], line);
  EXPECT_EQ(messages[2], "TARVO successfully completed");
  EXPECT_NE(run.report().find(" " + line + "\nUSER BENEFIT ERROR--The no-build and build trip files disagree."),
            std::string::npos);
  EXPECT_EQ(ui.boxes(),
            "Info: The no-build and build user benefit trip files disagree (see the results report). User benefit "
            "information will not be reported\n");
}
