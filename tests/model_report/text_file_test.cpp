// The run's text outputs written under a temporary name and put in place
// when the run completes: a run that fails or is killed leaves the previous
// file, and the next run removes what a killed one left.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "model/report/text_file.h"
#include "tests/support/test_files.h"

using tarvo::model::TextFile;

namespace {

int entries(const std::string& folder) {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

}  // namespace

TEST(StagedTextFile, PutInPlaceOnlyWithTheRunsOtherOutputsWithItsHeadFirst) {
  tarvo_test::TempDir dir("tarvo_text");
  const std::string report = dir / "run.prn";
  tarvo_test::write_file(report, "previous\n");
  // What a killed run left: removed by the next staged open, nothing else is.
  tarvo_test::write_file(dir / "run.prn.tmp-Ab12Cd", "partial");
  tarvo_test::write_file(dir / "other.prn.tmp-Ab12Cd", "not ours");
  {
    platform::StagingSet set;
    TextFile out;
    ASSERT_TRUE(out.open(report, &set));
    EXPECT_FALSE(std::filesystem::exists(dir / "run.prn.tmp-Ab12Cd"));
    EXPECT_TRUE(std::filesystem::exists(dir / "other.prn.tmp-Ab12Cd"));
    out.line("body");
    ASSERT_TRUE(out.finish({"head"}));
    EXPECT_EQ(tarvo_test::read_file(report), "previous\n");
  }  // never committed: the previous file stays, the temporaries go
  EXPECT_EQ(tarvo_test::read_file(report), "previous\n");
  EXPECT_EQ(entries(dir.path()), 2);

  platform::StagingSet set;
  TextFile out, other;
  ASSERT_TRUE(out.open(report, &set));
  ASSERT_TRUE(other.open(dir / "util.prn", &set));
  out.line("body 1");
  out.line("body 2");
  other.line("alone");
  ASSERT_TRUE(out.finish({"head"}));
  ASSERT_TRUE(other.finish());
  EXPECT_EQ(set.size(), 2u);
  EXPECT_TRUE(set.commit_all().empty());
  EXPECT_EQ(tarvo_test::read_file(report), "head\nbody 1\nbody 2\n");
  EXPECT_EQ(tarvo_test::read_file(dir / "util.prn"), "alone\n");
  EXPECT_EQ(entries(dir.path()), 3);
}

// A part written before its length was known takes the lines that replace
// it, fewer or more, when the file is finished, behind the head.
TEST(StagedTextFile, APartGivesWayToItsLinesWhenFinished) {
  tarvo_test::TempDir dir("tarvo_text");
  for (const std::vector<std::string>& lines :
       {std::vector<std::string>{"one"}, std::vector<std::string>{"one", "two", "three", "four"}}) {
    platform::StagingSet set;
    TextFile out;
    ASSERT_TRUE(out.open(dir / "run.prn", &set));
    out.line("before");
    const long at = out.position();
    out.line("a");
    out.line("b");
    const long length = out.position() - at;
    out.line("after");
    out.replace_when_finished(at, length, lines);
    ASSERT_TRUE(out.finish({"head"}));
    ASSERT_TRUE(set.commit_all().empty());
    std::string want = "head\nbefore\n";
    for (const std::string& l : lines) want += l + "\n";
    EXPECT_EQ(tarvo_test::read_file(dir / "run.prn"), want + "after\n");
  }
}

// A write that fails keeps its cause for the message that names the file: a
// full disk (/dev/full refuses every write), a folder that is a file.
TEST(StagedTextFile, AFailedWriteOrCreateKeepsItsCause) {
  TextFile full;
  ASSERT_TRUE(full.open("/dev/full"));
  full.line(std::string(1 << 17, 'x'));
  EXPECT_FALSE(full.close());
  EXPECT_EQ(full.error(), ENOSPC);

  tarvo_test::TempDir dir("tarvo_text");
  tarvo_test::write_file(dir / "afile", "a file, not a folder\n");
  platform::StagingSet set;
  TextFile under;
  EXPECT_FALSE(under.open(dir / "afile/run.prn", &set));
  EXPECT_EQ(under.error(), ENOTDIR);
  EXPECT_EQ(set.error_of(dir / "afile/run.prn"), ENOTDIR);
}
