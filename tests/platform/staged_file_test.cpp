#include "platform/staged_file.h"

#include <cerrno>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files.h"
#include "tests/support/temp_folder.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::size_t files_in(const std::string& folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

TEST(StagedFile, TakesItsNameOnlyWhenCommitted) {
  TempFolder dir;
  const std::string target = dir / "table.txt";
  std::ofstream(target) << "previous\r\n";
  {
    platform::StagedFile f;
    ASSERT_TRUE(f.open(target));
    ASSERT_TRUE(f.write_line("new"));
    EXPECT_EQ(slurp(target), "previous\r\n");  // still the old file while writing
    ASSERT_TRUE(f.commit());
  }
  EXPECT_EQ(slurp(target), "new\r\n");
  EXPECT_EQ(files_in(dir.path), 1u);
}

TEST(StagedFile, AbandonedFileLeavesThePreviousOneAndNoTemporary) {
  TempFolder dir;
  const std::string target = dir / "table.txt";
  std::ofstream(target) << "previous\r\n";
  {
    platform::StagedFile f;
    ASSERT_TRUE(f.open(target));
    f.write_line("half");
  }
  EXPECT_EQ(slurp(target), "previous\r\n");
  EXPECT_EQ(files_in(dir.path), 1u);
}

TEST(StagedFile, ADurableCommitTakesTheGivenPermissionBits) {
  TempFolder dir;
  const std::string target = dir / "parameters.ctl";
  platform::StagedFile f;
  ASSERT_TRUE(f.open(target));
  ASSERT_TRUE(f.write_line("RunTitle=x"));
  ASSERT_TRUE(f.set_mode(0640));
  ASSERT_TRUE(f.commit_durably());
  EXPECT_EQ(slurp(target), "RunTitle=x\r\n");
  EXPECT_EQ(std::filesystem::status(target).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
  EXPECT_EQ(files_in(dir.path), 1u);
}

TEST(StagedFile, MissingFolderFailsToOpen) {
  TempFolder dir;
  platform::StagedFile f;
  EXPECT_FALSE(f.open(dir / "no-such-folder/table.txt"));
  EXPECT_FALSE(f.commit());
}

// A run's outputs: all put in place together, or none.
TEST(StagingSet, CommitsEveryFileTogetherAndReadsStagedDataMeanwhile) {
  TempFolder dir;
  const std::string a = dir / "a.bin", b = dir / "b.dct";
  std::ofstream(a) << "old a";
  platform::StagingSet set;
  platform::StagedFile* fa = set.open(a);
  ASSERT_NE(fa, nullptr);
  std::fputs("new a", fa->get());
  ASSERT_TRUE(fa->close());
  ASSERT_TRUE(platform::write_staged_text(set, b, "new b"));
  // Until the end the old files stand; the run reads its own data by the staged name.
  EXPECT_EQ(slurp(a), "old a");
  EXPECT_FALSE(std::filesystem::exists(b));
  EXPECT_EQ(slurp(set.read_path(a)), "new a");
  EXPECT_EQ(set.read_path(dir / "c.txt"), dir / "c.txt");
  // Staging a name again starts it afresh.
  ASSERT_TRUE(platform::write_staged_text(set, b, "newer b"));
  EXPECT_EQ(set.size(), 2u);
  EXPECT_TRUE(set.commit_all().empty());
  EXPECT_EQ(slurp(a), "new a");
  EXPECT_EQ(slurp(b), "newer b");
  EXPECT_EQ(files_in(dir.path), 2u);
}

TEST(StagingSet, AFailedRunPutsNothingInPlaceAndRemovesItsTemporaries) {
  TempFolder dir;
  const std::string a = dir / "a.bin", b = dir / "b.bin", stale = dir / "a.prj";
  std::ofstream(a) << "old a";
  std::ofstream(stale) << "old projection";
  {
    platform::StagingSet set;
    ASSERT_TRUE(platform::write_staged_text(set, a, "new a"));
    ASSERT_NE(set.open(b), nullptr);  // still being written when the run ends
    set.remove_on_commit(stale);
  }
  EXPECT_EQ(slurp(a), "old a");
  EXPECT_EQ(slurp(stale), "old projection");
  EXPECT_EQ(files_in(dir.path), 2u);
}

TEST(StagingSet, OneFileCommittedEarlyForAnOutsideReaderAndKilledRunsLeftoversRemoved) {
  TempFolder dir;
  const std::string a = dir / "base.bin", b = dir / "b.bin";
  // What a killed run left: both staging schemes' temporary names.
  std::ofstream(a + ".tmp-Ab12Cd") << "killed";
  std::ofstream(dir / ".base.bin.Zx98Yw") << "killed";
  std::ofstream(dir / "base.bin.tmp-notours") << "planner's";
  platform::StagingSet set;
  ASSERT_TRUE(platform::write_staged_text(set, a, "complete"));
  ASSERT_TRUE(platform::write_staged_text(set, b, "later"));
  EXPECT_EQ(files_in(dir.path), 3u);  // the two staged files and the planner's file
  ASSERT_TRUE(set.commit(a));
  EXPECT_EQ(slurp(a), "complete");
  EXPECT_EQ(set.read_path(a), a);
  // The run fails after that: the rest is not put in place.
  set.discard_all();
  EXPECT_EQ(slurp(a), "complete");
  EXPECT_FALSE(std::filesystem::exists(b));
  EXPECT_EQ(files_in(dir.path), 2u);
}

TEST(StagingSet, ANameAFolderHasTakenIsReportedAndNothingGoesInPlace) {
  TempFolder dir;
  std::filesystem::create_directory(dir / "taken");
  platform::StagingSet set;
  ASSERT_TRUE(platform::write_staged_text(set, dir / "b.bin", "b"));
  ASSERT_TRUE(platform::write_staged_text(set, dir / "taken", "x"));
  EXPECT_EQ(set.commit_all(), std::vector<std::string>{dir / "taken"});
  EXPECT_FALSE(std::filesystem::exists(dir / "b.bin"));
  EXPECT_EQ(files_in(dir.path), 1u);
}

// Written in the background: the bytes reach the file in the order written,
// whether by lines or straight through the stream, across many of the
// writer's pieces; nothing is in place before the commit.
TEST(StagedFileInTheBackground, KeepsTheOrderOfTheBytesAndCommitsThemWhole) {
  TempFolder dir;
  const std::string a = dir / "a.skr", b = dir / "b.asc";
  std::ofstream(b) << "previous\r\n";
  std::string want_a, want_b;
  {
    platform::StagingSet set;
    platform::StagedFile* fa = set.open(a, true);
    platform::StagedFile* fb = set.open(b, true);
    ASSERT_NE(fa, nullptr);
    ASSERT_NE(fb, nullptr);
    for (int i = 0; i < 200000; ++i) {
      const std::string line = "record " + std::to_string(i);
      ASSERT_TRUE(fb->write_line(line));
      want_b += line + "\r\n";
      const std::string bytes(static_cast<std::size_t>(i % 97), static_cast<char>('A' + i % 26));
      ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), fa->get()), bytes.size());
      want_a += bytes;
    }
    ASSERT_TRUE(fa->close());
    EXPECT_EQ(slurp(set.read_path(a)), want_a);  // read back while staged, as the summaries do
    EXPECT_EQ(slurp(b), "previous\r\n");
    EXPECT_TRUE(set.commit_all().empty());
  }
  EXPECT_EQ(slurp(a), want_a);
  EXPECT_EQ(slurp(b), want_b);
  EXPECT_EQ(files_in(dir.path), 2u);
}

// A disk that fills up part way, under a writer thread: a later write fails,
// close() reports it, and the run that then ends puts nothing in place.
TEST(StagedFileInTheBackground, AFailedWriteIsReportedAndNothingGoesInPlace) {
  TempFolder dir;
  const std::string a = dir / "a.skr", b = dir / "b.asc";
  std::ofstream(b) << "previous\r\n";
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  small.rlim_cur = 1 << 20;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  bool later_write_failed = false, closed = true;
  int error = 0;
  {
    platform::StagingSet set;
    ASSERT_TRUE(platform::write_staged_text(set, a, "complete"));
    platform::StagedFile* fb = set.open(b, true);
    ASSERT_NE(fb, nullptr);
    const std::string line(100, 'x');
    for (int i = 0; i < 200000 && !later_write_failed; ++i) later_write_failed = !fb->write_line(line);
    closed = fb->close();
    error = fb->error();
  }
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_TRUE(later_write_failed);
  EXPECT_FALSE(closed);
  // The cause is kept for the message that names the file.
  EXPECT_EQ(error, EFBIG);
  EXPECT_EQ(platform::with_cause("output not valid :" + b, error), "output not valid :" + b + ": file too large");
  EXPECT_FALSE(std::filesystem::exists(a));
  EXPECT_EQ(slurp(b), "previous\r\n");
  EXPECT_EQ(files_in(dir.path), 1u);
}

// A file that cannot be created keeps the cause, for its message; so does
// the stream-written output.
TEST(StagedFile, AFileThatCannotBeCreatedKeepsItsCause) {
  TempFolder dir;
  const std::string plain = dir / "plain.txt";
  std::ofstream(plain) << "a file, not a folder\r\n";
  platform::StagedFile f;
  EXPECT_FALSE(f.open(plain + "/grown.bin"));
  EXPECT_EQ(f.error(), ENOTDIR);
  platform::AtomicOutput out(plain + "/list.txt");
  EXPECT_FALSE(out.is_open());
  EXPECT_EQ(out.error(), ENOTDIR);
  EXPECT_EQ(platform::error_cause(ENOTDIR), "not a directory");
  EXPECT_EQ(platform::with_cause("message", 0), "message");
}

// A run that ends while pieces still wait: the thread is stopped, what waits
// is dropped and the temporary file removed.
TEST(StagedFileInTheBackground, AnAbandonedFileLeavesNoTemporary) {
  TempFolder dir;
  const std::string target = dir / "a.skr";
  {
    platform::StagedFile f;
    ASSERT_TRUE(f.open(target, true));
    const std::string line(1000, 'y');
    for (int i = 0; i < 10000; ++i) ASSERT_TRUE(f.write_line(line));
  }
  EXPECT_EQ(files_in(dir.path), 0u);
}

}  // namespace
