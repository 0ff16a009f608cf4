/*
 * Starts real programs, mostly small shell scripts, and checks exit codes, start errors, argument
 * passing and the environment they see. Many checks are made inside the child: its script tests a
 * condition and reports the outcome as its exit code, with 0 meaning it held. Environment tests
 * change this process's own variables and unset them again at the end. A last test covers
 * extended-precision arithmetic.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/env.h"
#include "platform/process.h"
#include "platform/timing.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(Process, WaitGivesTheExitCodeAndSignals) {
  EXPECT_EQ(platform::run_and_wait({"/bin/sh", "-c", "exit 3"}), 3);
  EXPECT_EQ(platform::run_and_wait({"true"}), 0);  // found on PATH
  // The shell kills itself with SIGTERM, number 15, which is reported as 143, following the shell
  // convention.
  EXPECT_EQ(platform::run_and_wait({"/bin/sh", "-c", "kill -TERM $$"}), 128 + 15);
}

TEST(Process, StartFailureGivesTheSystemErrorCode) {
  int error = 0;
  EXPECT_EQ(platform::run_and_wait({"/no/such/program"}, &error), -1);
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(platform::Process::start({}, &error));
}

TEST(Process, PollUntilTheProgramEnds) {
  // The read meets end of file at once, and the script goes on to exit with 7.
  auto p = platform::Process::start({"/bin/sh", "-c", "read x; exit 7"});
  ASSERT_TRUE(p);
  // Standard input is /dev/null, so the program never waits on the console.
  std::optional<int> code;
  // The limit of 500 tries with 10 ms pauses gives up after roughly five seconds instead of
  // hanging.
  for (int i = 0; i < 500 && !code; ++i) {
    code = p->poll();
    if (!code) platform::sleep_ms(10);
  }
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 7);
  EXPECT_EQ(p->poll(), 7);  // stays readable
}

TEST(Process, ShellLinesWithQuotedPathsAndArgumentsStayWhole) {
  TempFolder t;
  // The name holds a quote, blanks and a command substitution, so it reaches the shell intact only
  // if properly quoted.
  const std::string odd = t / "it's a $(name).txt";
  EXPECT_EQ(platform::run_shell("echo x > " + platform::shell_quote(odd)), 0);
  EXPECT_EQ(platform::run_and_wait({"/bin/sh", "-c", "test -f \"$1\"", "sh", odd}), 0);
  // An argument vector is never re-split or interpreted.
  EXPECT_EQ(platform::run_and_wait({"/bin/sh", "-c", "test \"$#\" = 1", "sh", "a b;c"}), 0);
  platform::StartOptions in_folder;
  in_folder.working_folder = t.path;
  EXPECT_EQ(platform::run_and_wait({"pwd"}, nullptr, in_folder), 0);
}

TEST(Process, TheStartedProgramsEnvironmentCanBeChangedWithoutChangingOurs) {
  platform::set_env("TARVO_TEST_DROP", "1");
  platform::set_env("TARVO_TEST_KEEP", "old");
  platform::StartOptions o;
  o.unset_env = {"TARVO_TEST_DROP"};
  o.set_env = {{"TARVO_TEST_KEEP", "new value"}, {"TARVO_TEST_ADDED", "a=b"}};
  // The +set form tells an unset variable from an empty one. Counting the KEEP lines shows that
  // the new value replaced the old entry instead of being added beside it.
  EXPECT_EQ(platform::run_and_wait({"/bin/sh", "-c",
                                    "test -z \"${TARVO_TEST_DROP+set}\" && test \"$TARVO_TEST_KEEP\" = 'new value' && "
                                    "test \"$TARVO_TEST_ADDED\" = a=b && test \"$(env | grep -c '^TARVO_TEST_KEEP=')\" = 1"},
                                   nullptr, o),
            0);
  EXPECT_EQ(platform::get_env("TARVO_TEST_DROP"), "1");
  EXPECT_EQ(platform::get_env("TARVO_TEST_KEEP"), "old");
  platform::unset_env("TARVO_TEST_DROP");
  platform::unset_env("TARVO_TEST_KEEP");
}

TEST(Process, ProcessorCountIsPositive) { EXPECT_GE(platform::processor_count(), 1); }

TEST(Environment, SetGetUnset) {
  EXPECT_TRUE(platform::set_env("TARVO_TEST_VAR", "N "));
  EXPECT_EQ(platform::get_env("TARVO_TEST_VAR"), "N ");
  EXPECT_EQ(platform::find_env("TARVO_TEST_VAR"), "N ");
  // Children inherit it.
  EXPECT_EQ(platform::run_and_wait({"/bin/sh", "-c", "test \"$TARVO_TEST_VAR\" = 'N '"}), 0);
  EXPECT_TRUE(platform::unset_env("TARVO_TEST_VAR"));
  // An unset variable reads as empty here, so only find_env can tell it from one set to nothing.
  EXPECT_EQ(platform::get_env("TARVO_TEST_VAR"), "");
  EXPECT_FALSE(platform::find_env("TARVO_TEST_VAR"));
}

}  // namespace

#include "platform/quad.h"

namespace {

TEST(Quad, KeepsDigitsThatDoubleLoses) {
  const platform::quad one = 1;
  const platform::quad tiny = 1e-20;
  // Doubles near 1 are about 2.2e-16 apart, so adding 1e-20 would leave exactly 1 and the
  // difference would be 0.
  EXPECT_TRUE((one + tiny) - one > 0);  // lost in double precision
  EXPECT_EQ(platform::quad_text(platform::quad_log(platform::quad_exp(platform::quad(2.5))), 10), "2.5");
  EXPECT_EQ(platform::quad_text(platform::quad_pow(2, 10), 10), "1024");
}

}  // namespace
