/*
 * Checks path translation and file operations against real files in temporary folders. Small write
 * and read helpers prepare and inspect contents, while the platform functions do the work under
 * test. Several tests build on their own earlier steps, such as copying a file, renaming the copy
 * and then deleting it by wildcard, so the order of statements matters. The locking test needs a
 * file system that tells upper and lower case apart, because it keeps two names differing only in
 * case.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/files.h"
#include "platform/paths.h"
#include "tests/support/temp_folder.h"

namespace {

// The temporary stream is closed at the end of the statement, so the text is in the file before
// the next line runs. An existing file is replaced.
void write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Paths, NativePathTurnsWindowsPiecesIntoNativeOnes) {
  // A drive letter is dropped, backslashes become slashes and doubled separators shrink to one. A
  // drive without a following separator leaves a relative path: "d:Scratch\x.ctl" gives
  // "Scratch/x.ctl". A trailing separator survives.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:\\Projects\\Demo\\Inputs\\a.ctl", "/Projects/Demo/Inputs/a.ctl"},
      {"d:Scratch\\x.ctl", "Scratch/x.ctl"},
      {"/srv/run//Logfiles\\", "/srv/run/Logfiles/"},
      {"Skims\\", "Skims/"},
      {"plain name.txt", "plain name.txt"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::native_path(c.in), c.out) << c.in;
}

TEST(Paths, QuestionMarksBecomeBlanksAndJoinKeepsOneSeparator) {
  EXPECT_EQ(platform::question_to_blank("/my?project/a?b.ctl"), "/my project/a b.ctl");
  EXPECT_EQ(platform::join_path("/a/", "b"), "/a/b");
  EXPECT_EQ(platform::join_path("/a", "/b"), "/a/b");
  EXPECT_EQ(platform::join_path("", "b"), "b");
}

TEST(Paths, InputsAreFoundCaseInsensitivelyComponentByComponent) {
  TempFolder t;
  ASSERT_TRUE(platform::make_folder(t / "Inputs/GTFS"));
  write(t / "Inputs/GTFS/Stops.TXT", "x");
  EXPECT_EQ(platform::find_input(t / "Inputs/GTFS/Stops.TXT"), t / "Inputs/GTFS/Stops.TXT");
  EXPECT_EQ(platform::find_input(t.path + "\\inputs\\gtfs\\stops.txt"), t / "Inputs/GTFS/Stops.TXT");
  // No match: the name as given, so the open fails with the planner's name.
  EXPECT_EQ(platform::find_input(t / "inputs/none.txt"), t / "inputs/none.txt");
}

TEST(Files, CopyRenameStatusAndWildcardDelete) {
  TempFolder t;
  write(t / "a.txt", "hello");
  ASSERT_TRUE(platform::copy_file(t / "a.txt", t / "b.txt"));
  EXPECT_EQ(read(t / "b.txt"), "hello");
  const auto st = platform::file_status(t / "b.txt");
  EXPECT_TRUE(st.exists);
  EXPECT_EQ(st.size, 5);
  EXPECT_GT(st.modified, 0);
  EXPECT_FALSE(platform::file_status(t / "none").exists);
  EXPECT_FALSE(platform::copy_file(t / "none", t / "c.txt"));

  ASSERT_TRUE(platform::rename_file(t / "b.txt", t / "c.log"));
  EXPECT_FALSE(platform::file_exists(t / "b.txt"));
  write(t / "d.log", "");
  ASSERT_TRUE(platform::make_folder(t / "e.log"));  // folders are never deleted
  // Only c.log and d.log count; the folder e.log matches the pattern but is skipped.
  EXPECT_EQ(platform::delete_matching(t / "*.log"), 2);
  EXPECT_TRUE(platform::file_exists(t / "a.txt"));
  EXPECT_TRUE(platform::folder_exists(t / "e.log"));
  // A folder that does not exist gives -1, unlike an existing folder without matches, which gives
  // 0.
  EXPECT_EQ(platform::delete_matching(t / "missing/*.log"), -1);
  EXPECT_TRUE(platform::delete_file(t / "a.txt"));
  EXPECT_TRUE(platform::delete_file(t / "a.txt"));  // already gone
}

TEST(Files, MakeFolderWithParentsFailsOverAFile) {
  TempFolder t;
  EXPECT_TRUE(platform::make_folder(t / "x/y/z"));
  EXPECT_TRUE(platform::make_folder(t / "x/y/z"));
  write(t / "f", "");
  // "f" is a plain file, so it cannot become the parent of "g".
  EXPECT_FALSE(platform::make_folder(t / "f/g"));
}

TEST(Files, SplitPath) {
  // The extension starts at the last dot, so "a.b.c" splits into "a.b" and ".c". The folder keeps
  // its closing separator, and a drive letter stays in the folder while the drive part is empty.
  struct Case {
    const char* in;
    const char* folder;
    const char* name;
    const char* ext;
  } cases[] = {
      {"/p/Inputs/zones.dbf", "/p/Inputs/", "zones", ".dbf"},
      {"zones", "", "zones", ""},
      {"/p/a.b.c", "/p/", "a.b", ".c"},
      {"/p/", "/p/", "", ""},
      {"C:\\p\\x.ctl", "C:\\p\\", "x", ".ctl"},
  };
  for (const auto& c : cases) {
    const auto p = platform::split_path(c.in);
    EXPECT_EQ(p.drive, "") << c.in;
    EXPECT_EQ(p.folder, c.folder) << c.in;
    EXPECT_EQ(p.name, c.name) << c.in;
    EXPECT_EQ(p.extension, c.ext) << c.in;
  }
}

TEST(Files, ReadLineDropsCarriageReturns) {
  // The third line holds only a carriage return and comes back empty without ending the loop.
  // "last" has no line end but is still delivered.
  std::istringstream in("a\r\nb\n\r\nlast");
  std::string line;
  std::vector<std::string> got;
  while (platform::read_line(in, line)) got.push_back(line);
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "", "last"}));
}

TEST(Files, AtomicOutputAppearsOnlyWhenCommitted) {
  TempFolder t;
  const std::string target = t / "table.asc";
  write(target, "previous");
  {
    // The inner block matters: leaving it destroys the object without a commit, which must discard
    // the output.
    platform::AtomicOutput out(target);
    ASSERT_TRUE(out.is_open());
    out.stream() << "half";
    EXPECT_EQ(read(target), "previous");
  }  // not committed: the previous file stays, no temporary is left
  EXPECT_EQ(read(target), "previous");
  // The pattern covers hidden names built from the target's name; a count of 0 shows that none was
  // left behind.
  EXPECT_EQ(platform::delete_matching(t / ".table.asc.*"), 0);
  {
    platform::AtomicOutput out(target);
    out.stream() << "complete";
    EXPECT_TRUE(out.commit());
  }
  EXPECT_EQ(read(target), "complete");

  platform::AtomicOutput bad(t / "no/such/folder/x.asc");
  EXPECT_FALSE(bad.is_open());
  EXPECT_FALSE(bad.commit());
}

}  // namespace

namespace {

TEST(Files, WriteTargetFollowsLinkChainsAndWritabilityHonoursTheModeBits) {
  TempFolder dir;
  namespace fs = std::filesystem;
  fs::create_directories(dir / "a/b");
  std::ofstream(dir / "a/b/real.ctl") << "x\n";
  // The link text is resolved against the folder holding the link, so it leads to a/b/real.ctl
  // whatever the current folder is.
  fs::create_symlink("b/real.ctl", dir / "a/middle.ctl");       // relative to its folder
  fs::create_symlink(dir / "a/middle.ctl", dir / "first.ctl");  // absolute
  EXPECT_EQ(platform::write_target(dir / "first.ctl"), dir / "a/b/real.ctl");
  EXPECT_EQ(platform::write_target(dir / "a/b/real.ctl"), dir / "a/b/real.ctl");
  EXPECT_EQ(platform::write_target(dir / "missing.ctl"), dir / "missing.ctl");

  EXPECT_TRUE(platform::file_writable(dir / "a/b/real.ctl"));
  EXPECT_TRUE(platform::file_writable(dir / "missing.ctl"));  // it can be created
  // Root may write despite these bits, so the false below has to come from the bits themselves to
  // hold for every user.
  fs::permissions(dir / "a/b/real.ctl", fs::perms::owner_read | fs::perms::group_read);
  EXPECT_FALSE(platform::file_writable(dir / "a/b/real.ctl"));
  EXPECT_FALSE(platform::file_writable(dir / "a"));  // a folder is not a file to rewrite
}

}  // namespace

TEST(Files, ALockedFileOfAnyCaseIsLeftAndTheOthersRemoved) {
  TempFolder t;
  write(t / "Prog.log", "old");
  write(t / "PROG.LOG", "older");
  write(t / "prog01.log", "a numbered copy");
  // The lock belongs to this open file, so a second open of PROG.LOG conflicts with it even within
  // the same process. Closing the descriptor releases it.
  const int fd = ::open((t / "PROG.LOG").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  EXPECT_EQ(platform::remove_unless_locked(t / "prog.log"), platform::ClearResult::Held);
  EXPECT_TRUE(platform::file_exists(t / "Prog.log"));  // nothing goes while one is held
  ::close(fd);
  EXPECT_EQ(platform::remove_unless_locked(t / "prog.log"), platform::ClearResult::Removed);
  EXPECT_FALSE(platform::file_exists(t / "Prog.log"));
  EXPECT_FALSE(platform::file_exists(t / "PROG.LOG"));
  EXPECT_TRUE(platform::file_exists(t / "prog01.log"));
  EXPECT_EQ(platform::remove_unless_locked(t / "prog.log"), platform::ClearResult::Absent);
  EXPECT_EQ(platform::remove_unless_locked(t / "missing/prog.log"), platform::ClearResult::Absent);

  write(t / "A.TXT", "x");
  write(t / "a.dat", "x");
  // By default case counts, so only a.dat matches and A.TXT remains. Passing true ignores case and
  // removes it.
  EXPECT_EQ(platform::delete_matching(t / "a.*"), 1);
  EXPECT_EQ(platform::delete_matching(t / "a.*", true), 1);
}
