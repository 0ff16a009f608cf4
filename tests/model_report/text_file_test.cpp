// The run's text outputs written under a temporary name and put in place
// when the run completes: a run that fails or is killed leaves the previous
// file, and the next run removes what a killed one left.
#include <gtest/gtest.h>

#include <filesystem>

#include "model/report/text_file.h"
#include "tests/support/test_files.h"

using tarvo::model::TextFile;

namespace {

int entries(const std::string& folder) {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

}  // namespace

TEST(StagedTextFile, PutInPlaceOnlyWhenCommittedWithItsHeadFirst) {
  tarvo_test::TempDir dir("tarvo_text");
  const std::string report = dir / "run.prn";
  tarvo_test::write_file(report, "previous\n");
  // What a killed run left: removed by the next staged open, nothing else is.
  tarvo_test::write_file(dir / "run.prn.tmp-Ab12Cd", "partial");
  tarvo_test::write_file(dir / "other.prn.tmp-Ab12Cd", "not ours");
  {
    TextFile out;
    ASSERT_TRUE(out.open(report, true));
    EXPECT_FALSE(std::filesystem::exists(dir / "run.prn.tmp-Ab12Cd"));
    EXPECT_TRUE(std::filesystem::exists(dir / "other.prn.tmp-Ab12Cd"));
    out.line("body");
    ASSERT_TRUE(out.close());
    EXPECT_EQ(tarvo_test::read_file(report), "previous\n");
  }  // never committed: the previous file stays, the temporary goes
  EXPECT_EQ(tarvo_test::read_file(report), "previous\n");
  EXPECT_EQ(entries(dir.path()), 2);

  TextFile out;
  ASSERT_TRUE(out.open(report, true));
  out.line("body 1");
  out.line("body 2");
  ASSERT_TRUE(out.commit({"head"}));
  EXPECT_EQ(tarvo_test::read_file(report), "head\nbody 1\nbody 2\n");
  EXPECT_EQ(entries(dir.path()), 2);

  TextFile plain;
  ASSERT_TRUE(plain.open(report, true));
  plain.line("alone");
  ASSERT_TRUE(plain.commit());
  EXPECT_EQ(tarvo_test::read_file(report), "alone\n");
}
