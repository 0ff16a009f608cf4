#include "platform/staged_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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

}  // namespace
