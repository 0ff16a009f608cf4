/*
 * Runs the batch shell inside the test process, with scripted console input, and checks what a
 * program's run leaves behind: exit code, log lines, list entries, control states and console
 * text. Each run hands a lambda to the shell as the program's work; the lambda looks at the live
 * state, and the checks after it read the log and captured output. Covered are message numbering,
 * start arguments, log locking between instances, and the ways a run can end. The last test starts
 * a real separate process instead.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <csignal>
#include <sys/file.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/shell.h"
#include "common/text.h"
#include "platform/console_backend.h"
#include "platform/env.h"
#include "platform/process.h"
#include "resources/batch_window.h"
#include "tests/common/shell_harness.h"

namespace {

using common::SHELLGLOBALS;
using tarvo_test::ShellRun;
using tarvo_test::from_column_23;
using tarvo_test::lines_of;
using tarvo_test::text_of;

TEST(Shell, MessagesAreNumberedListedAndLoggedInTheFixedLayout) {
  ShellRun r;
  int list_lines = -1;
  std::string line7;
  const int code = r.run("TARVO", {"C:\\p\\model.ctl", "run"}, [&](SHELLGLOBALS& g) {
    // These bits are flush-to-zero (0x8000) and denormals-are-zero (0x0040) of the SSE control
    // register.
    EXPECT_EQ(_mm_getcsr() & 0x8040u, 0x8040u);  // denormals flushed in the model
    common::WRITEMESSAGE(g, "Start");
    for (int i = 2; i <= 6; ++i) common::WRITEMESSAGE(g, "Step " + std::to_string(i));
    common::WRITEMESSAGE(g, "Reading zones");
    // A message starting with '+' replaces the last list line and reuses its number. The list
    // therefore holds 7 lines after 8 messages, while the log gets both.
    common::WRITEMESSAGE(g, "+ 50% done");
    list_lines = g.dialog->list_count(resources::kBatchMessageList);
    line7 = g.dialog->list_item(resources::kBatchMessageList, 6);
    common::WRITEMESSAGE(g, std::string(119, 'x') + "y");  // 120 characters
    // The number takes 8 of the 120 characters, which leaves 112 for the text, so the rest of it,
    // with the closing y, is cut.
    EXPECT_EQ(g.TEXTMESSAGE, "     8. " + std::string(112, 'x'));
    common::WRITEMESSAGE(g, "    ");
    g.RUNSTATUS = 0;
    common::WRITEMESSAGE(g, "TARVO successfully completed");
    common::end_program(common::kExitNormal);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(list_lines, 7);
  EXPECT_EQ(line7, "     7. + 50% done");

  const auto log = r.log("TARVO.log");  // the model writes no "Started"
  // Ten numbers are used, and the '+' message adds one more line under number 7.
  ASSERT_EQ(log.size(), 11u);
  // Each line is 14 characters of prefix and count, then the message padded to 120.
  for (const auto& l : log) EXPECT_EQ(l.size(), 134u);
  EXPECT_EQ(log[0], common::pad(" nmessage    1     1. Start", 134));
  EXPECT_EQ(common::rtrim(log[6]), " nmessage    7     7. Reading zones");
  EXPECT_EQ(common::rtrim(log[7]), " nmessage    7     7. + 50% done");
  EXPECT_EQ(common::rtrim(log[9]), " nmessage    9     9.");
  EXPECT_EQ(from_column_23(log[10]), "TARVO successfully completed");
  // The console shows each list line as it is added or replaced.
  EXPECT_NE(r.out().find("     7. Reading zones\n     7. + 50% done\n     8. xxx"), std::string::npos);
}

TEST(Shell, CountsTooWideForTheirFieldsShowAsAsterisks) {
  SHELLGLOBALS g;
  g.log.file = std::tmpfile();
  // The next message is number 100000. It is too wide for the 5-column count of the log but still
  // fits the 6 columns of the message itself. Number 1000000 below fits neither, hence 5 + 6 = 11
  // asterisks.
  g.MESSAGECOUNT = 99999;
  common::WRITEMESSAGE(g, "a");
  g.MESSAGECOUNT = 999999;
  common::WRITEMESSAGE(g, "b");
  const std::string text = text_of(g.log.file);
  EXPECT_EQ(text.substr(0, 24), " nmessage*****100000. a ");
  // The first line is 14 + 1200 characters and a newline, so the second begins at 1215.
  EXPECT_EQ(text.substr(1215, 24), " nmessage" + std::string(11, '*') + ". b ");
  g.log.close();
}

// Three spellings start the run: "RUN", "Run" and "run", with trailing blanks ignored. Any other
// text, or none, leaves the window waiting, and the end of the input then closes it as a cancel.
TEST(Shell, ArgumentTwoStartsTheModelOnlyWhenItIsTheRunWord) {
  struct Case {
    std::vector<std::string> args;
    bool runs;
  } cases[] = {
      {{"m.ctl", "RUN"}, true}, {{"m.ctl", "Run"}, true},  {{"m.ctl", "run"}, true},
      {{"m.ctl", "run  "}, true}, {{"m.ctl", "rUn"}, false}, {{"m.ctl", "RUNX"}, false},
      {{"m.ctl"}, false},       {{}, false},
  };
  for (const auto& c : cases) {
    // A new object for each case gives it an empty log folder and unread input.
    ShellRun r;  // no input: a modal window closes at end of input
    bool ran = false;
    const int code = r.run("TARVO", c.args, [&](SHELLGLOBALS& g) {
      ran = true;
      g.RUNSTATUS = 0;
    });
    const std::string what = c.args.size() > 1 ? c.args[1] : "(none)";
    EXPECT_EQ(ran, c.runs) << what;
    EXPECT_EQ(code, c.runs ? common::kExitNormal : common::kExitCancelled) << what;
  }
  // The other programs run whatever argument 2 says.
  ShellRun r;
  bool ran = false;
  EXPECT_EQ(r.run("CENFLOW", {"/p/", "whatever"}, [&](SHELLGLOBALS& g) {
    ran = true;
    g.RUNSTATUS = 0;
  }), 0);
  EXPECT_TRUE(ran);
}

// An argument needs at least two characters to be taken as the parameter file. The '?' is still
// there in both the global and the window's field; turning it into a blank is left to the program.
TEST(Shell, AOneCharacterFirstArgumentIsIgnored) {
  for (const std::string arg : {" ", "x", "ab", "my?run.ctl"}) {
    ShellRun r;
    std::string parm, field;
    r.run("YEARSCALE", {arg}, [&](SHELLGLOBALS& g) {
      parm = g.PARMFILENAME;
      field = g.dialog->text(resources::kBatchFileField);
      g.RUNSTATUS = 0;
    });
    const std::string expect = arg.size() >= 2 ? arg : "";
    EXPECT_EQ(parm, expect) << arg;
    EXPECT_EQ(field, expect) << arg;
    EXPECT_EQ(r.log("yearscale.log").at(0), "Started");
  }
}

TEST(Shell, InterruptActsAsCancel) {
  ShellRun r;
  bool after = false;
  const int code = r.run("ZONEMATCH", {" "}, [&](SHELLGLOBALS& g) {
    EXPECT_EQ(_mm_getcsr() & 0x8040u, 0u);  // only the model and the path builder flush
    // The signal does not end the run at once: the next message is still written to the log, and
    // the run ends inside that call, before the line after it.
    std::raise(SIGINT);
    common::WRITEMESSAGE(g, "Matching zones");
    after = true;
  });
  EXPECT_EQ(code, common::kExitCancelled);
  EXPECT_FALSE(after);
  EXPECT_EQ(from_column_23(r.log("Zonematch.log").back()), "Matching zones");
}

// The single input line answers the first request for a file. The second finds the input at its
// end, which counts as a cancel. Neither touches PARMFILENAME, which keeps the name from the
// command line.
TEST(Shell, TheParameterFileButtonFillsTheFileField) {
  ShellRun r("file /p/other run.ctl\n");
  std::vector<std::string> fields;
  std::string parm;
  r.run("CENFLOW", {"/p/first.ctl"}, [&](SHELLGLOBALS& g) {
    common::OPENPARM(g);
    fields.push_back(g.dialog->text(resources::kBatchFileField));
    common::OPENPARM(g);  // cancelled: the field is emptied
    fields.push_back(g.dialog->text(resources::kBatchFileField));
    parm = g.PARMFILENAME;
    g.RUNSTATUS = 0;
  });
  EXPECT_EQ(fields, (std::vector<std::string>{"/p/other run.ctl", ""}));
  EXPECT_EQ(parm, "/p/first.ctl");
}

TEST(Shell, WindowTitleAndControlStatesFollowTheProgram) {
  struct Seen {
    std::string title;
    bool field_visible, button_visible, button_enabled, ok_visible;
  };
  auto look = [](const common::ProgramSettings& s) {
    ShellRun r;
    Seen seen{};
    // The states are copied out while the run is going on, because the lambda is where the dialog
    // can be reached.
    r.run(s, {" "}, [&](SHELLGLOBALS& g) {
      seen = {g.dialog->title(), g.dialog->visible(resources::kBatchFileField),
              g.dialog->visible(resources::kBatchParmButton), g.dialog->enabled(resources::kBatchParmButton),
              g.dialog->visible(resources::kBatchOk)};
      g.RUNSTATUS = 0;
    });
    return seen;
  };
  const Seen tool = look(common::program_settings("AREATAB"));
  EXPECT_EQ(tool.title, "Areatab Shape File to ASC Format");
  EXPECT_FALSE(tool.field_visible);
  EXPECT_FALSE(tool.button_visible);
  const Seen cen = look(common::program_settings("CENFLOW"));
  EXPECT_TRUE(cen.field_visible);
  EXPECT_TRUE(cen.button_visible);
  EXPECT_FALSE(cen.button_enabled);
  EXPECT_FALSE(cen.ok_visible);
  common::ProgramSettings long_title = common::program_settings("CENFLOW");
  long_title.title = std::string(45, 'T');
  // The window title is cut at 40 characters.
  EXPECT_EQ(look(long_title).title, std::string(40, 'T'));
}

TEST(Shell, ASecondInstanceReportsAndLeavesTheFirstLogUntouched) {
  ShellRun r("", "cancel");
  const std::string path = r.folder / "cenflow.log";
  // Opened here directly, as another instance would hold it. A flock lock belongs to the open
  // file, not to the process, so the shell's own open of the same path in this process meets the
  // lock.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0666);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "first run\n", 10), 10);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);  // the first instance holds it
  bool ran = false;
  EXPECT_EQ(r.run("CENFLOW", {"/p/"}, [&](SHELLGLOBALS&) { ran = true; }), common::kExitLocked);
  ::close(fd);
  EXPECT_FALSE(ran);
  // The old text must survive, so a log may be emptied only after its lock has been won.
  EXPECT_EQ(r.log("cenflow.log"), std::vector<std::string>{"first run"});
  EXPECT_NE(r.err().find("Error: ERROR: Another instance of Cenflow is running, Hit OK to exit.\n"),
            std::string::npos);
}

TEST(Shell, AMissingLogFolderIsNotReportedAsAnotherInstance) {
  ShellRun r;
  // Replaces the folder set up by ShellRun with one that does not exist. The exit code is the same
  // as for a locked log, so only the error text tells the two apart.
  platform::set_env("TARVOLogfileDirectory", r.folder / "no/such/");
  EXPECT_EQ(r.run("AREATAB", {" "}, [](SHELLGLOBALS&) {}), common::kExitLocked);
  EXPECT_EQ(r.err().find("Another instance"), std::string::npos);
  EXPECT_NE(r.err().find("Cannot open the log file"), std::string::npos);
}

// The third argument becomes part of the log's name, and the lock is on the log, so parts 01 and
// 02 do not collide.
TEST(Shell, PathBuilderPartsWithDifferentNumbersRunSideBySide) {
  ShellRun r;
  int other_part = -1, same_part = -1;
  const int code = r.run("SKEDNET", {"/p/Scratch/pk.ctl", "Run", "01"}, [&](SHELLGLOBALS& g) {
    common::WRITEMESSAGE(g, "Part one running");
    // Runs nested inside the first one, which still holds the lock on skednet01.log. The next call
    // asks for that same log and is refused.
    other_part = r.run("SKEDNET", {"/p/b.ctl", "Run", "02"}, [](SHELLGLOBALS& h) {
      h.RUNSTATUS = 0;
      common::WRITEMESSAGE(h, "Skednet Successful");
    });
    same_part = r.run("SKEDNET", {"/p/c.ctl", "Run", "01"}, [](SHELLGLOBALS&) {});
    g.RUNSTATUS = 0;
    common::WRITEMESSAGE(g, "Skednet Successful");
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(other_part, 0);
  EXPECT_EQ(same_part, common::kExitLocked);
  const auto log = r.log("skednet01.log");
  // Both lines come from the outer run: this program writes no "Started", and the refused instance
  // adds nothing.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(from_column_23(log[1]), "Skednet Successful");
  EXPECT_NE(r.err().find("Another instance of Skednet"), std::string::npos);
}

TEST(Shell, CancelEndsARunInsideTheMessageCall) {
  // Control 2 is Cancel. The click is read during the message call, which logs its message and
  // then ends the run without returning to the lambda.
  ShellRun r("click 2\n");
  bool after = false;
  const int code = r.run("LOSMERGE", {"/p/"}, [&](SHELLGLOBALS& g) {
    common::WRITEMESSAGE(g, "Merging");
    after = true;
    common::WRITEMESSAGE(g, "never");
  });
  EXPECT_EQ(code, common::kExitCancelled);
  EXPECT_FALSE(after);
  const auto log = r.log("losmerge.log");
  ASSERT_EQ(log.size(), 2u);  // "Started" and the one message
  EXPECT_EQ(from_column_23(log[1]), "Merging");
}

TEST(Shell, ARunThatStopsAtCheckpointsSeesCancelAndFailsThePart) {
  ShellRun r("click 2\n");
  const int code = r.run("SKEDNET", {"/p/a.ctl", "Run", "03"}, [&](SHELLGLOBALS& g) {
    // With this set, a cancel no longer ends the run inside the message call. The run goes on and
    // must ask cancelled() itself, so it can finish its own work before returning.
    g.RUNSTARTED = 1;
    common::WRITEMESSAGE(g, "Searching paths");
    if (common::cancelled(g)) {
      common::WRITEMESSAGE(g, "Cancelled");
      return;
    }
    g.RUNSTATUS = 0;
  });
  // The lambda returns without setting RUNSTATUS to 0, so the shell reports a failure rather than
  // a cancel.
  EXPECT_EQ(code, common::kExitFatal);
  EXPECT_EQ(from_column_23(r.log("skednet03.log").back()), "Cancelled");
  EXPECT_NE(r.err().find("Error: Errors encountered during program execution see message box for details, "
                         "Hit OK to continue.\n"),
            std::string::npos);
}

TEST(Shell, AFailedModelRunKeepsItsWindowUntilCancel) {
  ShellRun r;  // the window waits for input; its end closes it
  bool after = false;
  const int code = r.run("TARVO", {"/p/m.ctl", "run"}, [&](SHELLGLOBALS& g) {
    common::WRITEMESSAGE(g, "Reading stations");
    // Does not return: it logs the text and shows it in a box, and the exit code stays fatal even
    // though the window is later closed by the end of the input.
    common::fatal_error(g, "Station file not found");
    after = true;
  });
  EXPECT_EQ(code, common::kExitFatal);
  EXPECT_FALSE(after);
  const auto log = r.log("TARVO.log");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(from_column_23(log.back()), "Station file not found");
  EXPECT_NE(r.err().find("Error: Station file not found\n"), std::string::npos);
}

TEST(Shell, SelfEndingProgramsEndWhenTheRunReturns) {
  // Four ways to finish: success with RUNSTATUS 0, a fatal error, a plain return that never set
  // RUNSTATUS and so counts as a failure, and an exception, which the shell catches and logs as an
  // internal error.
  struct Case {
    std::function<void(SHELLGLOBALS&)> runit;
    int code;
    const char* last;
  } cases[] = {
      {[](SHELLGLOBALS& g) { g.RUNSTATUS = 0; common::WRITEMESSAGE(g, "Walkfield Successful"); }, 0,
       "Walkfield Successful"},
      {[](SHELLGLOBALS& g) { common::fatal_error(g, "Bad zone file"); }, common::kExitFatal, "Bad zone file"},
      {[](SHELLGLOBALS& g) { common::WRITEMESSAGE(g, "Half done"); }, common::kExitFatal, "Half done"},
      {[](SHELLGLOBALS&) { throw std::runtime_error("boom"); }, common::kExitFatal,
       "Internal error: boom, please contact KVO"},
  };
  for (const auto& c : cases) {
    ShellRun r;
    EXPECT_EQ(r.run("WALKFIELD", {" "}, c.runit), c.code) << c.last;
    EXPECT_EQ(from_column_23(r.log("Walkfield.log").back()), c.last);
  }
}

// The demonstration program belongs to the tests: the suite has no settings
// for it and it stays out of the folder of the suite's programs.
TEST(Shell, TheDemonstrationProgramIsNoProgramOfTheSuite) {
  EXPECT_THROW(common::program_settings("TARVODEMO"), std::invalid_argument);
  EXPECT_NE(std::filesystem::path(TARVO_DEMO_PROGRAM).parent_path(), std::filesystem::path(TARVO_PROGRAM_DIR));
}

TEST(Shell, TheDemonstrationProgramRunsEndToEnd) {
  TempFolder t;
  // The child process inherits the variable, so its log lands in the temporary folder.
  platform::set_env("TARVOLogfileDirectory", t.path + "/");
  const int code = platform::run_and_wait({std::string(TARVO_DEMO_PROGRAM), "C:\\my?run.ctl"});
  platform::unset_env("TARVOLogfileDirectory");
  EXPECT_EQ(code, 0);
  const auto log = lines_of(t / "tarvodemo.log");
  // "Started", five numbered messages, the '+' line and the completion line make 8.
  ASSERT_EQ(log.size(), 8u);
  EXPECT_EQ(log[0], "Started");
  EXPECT_EQ(from_column_23(log[2]), "Control file: C:\\my run.ctl");
  // Begins at 1 because "Started" is written without prefix or padding. The others are 14 + 1200
  // characters.
  for (std::size_t i = 1; i < log.size(); ++i) EXPECT_EQ(log[i].size(), 1214u);
  // The '+' line keeps number 5, that of "Working on step 3", and its text begins at index 22,
  // after the count and the message number.
  EXPECT_EQ(log[6].substr(0, 14), " nmessage    5");
  EXPECT_EQ(log[6][22], '+');
  EXPECT_EQ(from_column_23(log.back()), "Tarvodemo Successful");

  // Without the variable the log goes to the current folder.
  TempFolder here;
  // The child starts in the second temporary folder, so the log does not land in the folder the
  // tests run from.
  const int code2 = platform::run_and_wait({std::string(TARVO_DEMO_PROGRAM)}, nullptr,
                                           {false, here.path});
  EXPECT_EQ(code2, 0);
  EXPECT_EQ(lines_of(here / "tarvodemo.log").size(), 8u);
}

}  // namespace
