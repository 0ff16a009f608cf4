// The run's outputs put in place, killed between any two renames: no report
// is ever left beside tables it did not write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/run/run.h"
#include "platform/staged_file.h"

namespace {

// The renames of this test program: after kill_after of them the process
// ends at once, as a killed run would.
int kill_after = -1;
int renames = 0;

}  // namespace

extern "C" int rename(const char* from, const char* to) {
  if (kill_after >= 0 && renames++ == kill_after) _exit(42);
  return ::renameat(AT_FDCWD, from, AT_FDCWD, to);
}

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return "(none)";
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

TEST(CommitOrder, AKilledCommitLeavesNoReportBesideTablesItDidNotWrite) {
  const fs::path dir = fs::temp_directory_path() / ("tarvo_commit_" + std::to_string(::getpid()));
  const std::vector<std::string> tables = {"runHBWEXST.asc", "runHBWBLD-.asc", "runTOTBLD-.asc"};
  const std::string report = (dir / "run.prn").string();
  int killed = 0;
  for (int k = 0; k <= static_cast<int>(tables.size()) + 1; ++k) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const std::string& t : tables) write(dir / t, "old " + t);
    write(report, "old report");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      platform::StagingSet staged;
      // The report is staged first, as the run opens it first, and taken
      // over again whole at the end, as the run's head of inputs left out is.
      platform::write_staged_text(staged, report, "draft report");
      for (const std::string& t : tables) platform::write_staged_text(staged, (dir / t).string(), "new " + t);
      auto whole = std::make_unique<platform::StagedFile>();
      if (!whole->open(report)) _exit(3);
      std::fputs("new report", whole->get());
      if (!whole->close()) _exit(3);
      staged.adopt(std::move(whole));
      kill_after = k;
      _exit(tarvo::model::commit_outputs(staged, report).empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    ASSERT_TRUE(code == 42 || code == 0) << "after " << k << " renames: " << code;
    killed += code == 42;
    int fresh = 0;
    for (const std::string& t : tables) fresh += read(dir / t) == "new " + t;
    const std::string left = read(report);
    // Old tables with the old report, or no report, or the new report over
    // all the new tables.
    if (fresh > 0) {
      EXPECT_NE(left, "old report") << "killed after " << k << " renames";
    }
    if (left == "new report") {
      EXPECT_EQ(fresh, static_cast<int>(tables.size())) << "killed after " << k << " renames";
    }
    if (code == 0) {
      EXPECT_EQ(left, "new report");
    }
  }
  EXPECT_EQ(killed, static_cast<int>(tables.size()) + 1) << "the renames were not the test's own";
  fs::remove_all(dir);
}

}  // namespace
