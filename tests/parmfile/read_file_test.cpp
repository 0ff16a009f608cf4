/*
 * Runs the control-file reader on real files in temporary folders. The tests cover the two failure
 * statuses, the lock that a successful read leaves with the caller, the reset of a set that is
 * read into twice, and the splitting of bytes into lines. The lock lives in the returned outcome,
 * so a file can be read again only after that outcome is closed or destroyed.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "parm_test_support.h"

namespace {

using parmfile::PARAMETERSET;
using parmfile::ReadStatus;
using parmfile_test::read_file;
using parmfile_test::read_lines;
using parmfile_test::TempFolder;
using parmfile_test::w;

// Another process's hold on the file; flock locks of separate opens conflict
// even inside one process.
struct OtherHolder {
  explicit OtherHolder(const std::string& file, int how) {
    fd = ::open(file.c_str(), O_RDONLY);
    // LOCK_NB makes a conflict fail at once; without it the test would hang.
    EXPECT_EQ(::flock(fd, how | LOCK_NB), 0);
  }
  // Closing the only descriptor of this open also releases its flock.
  ~OtherHolder() { ::close(fd); }
  int fd = -1;
};

TEST(ReadFile, MissingFileOrFolderIsFatalAndLeavesTheSet) {
  TempFolder dir;
  // The second path is the folder itself: it exists, yet it must be reported as missing too.
  for (const std::string& path : {(dir.path() / "none.ctl").string(), dir.path().string()}) {
    PARAMETERSET p;
    // A title set beforehand shows that a failed read returns before the set is reset to defaults.
    p.PARMRUNTITLE = w("Kept", 1000);
    const auto r = read_file(p, path + "   ");  // trailing blanks are not part of the path
    EXPECT_EQ(r.outcome.status, ReadStatus::Missing);
    EXPECT_FALSE(r.outcome.lock.held());
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].title, "CTLFileRead Error");
    EXPECT_TRUE(r.messages[0].fatal);
    EXPECT_EQ(r.messages[0].text,
              "ERROR -- TARVO Control file: " + path + " does not exist, Hit OK to exit.");
    EXPECT_EQ(p.PARMRUNTITLE, w("Kept", 1000));
  }
}

TEST(ReadFile, FileHeldByAnotherProcessIsReportedAsOpen) {
  TempFolder dir;
  const std::string file = dir.write("p.ctl", {"RunTitle=X"});
  // A shared lock would coexist with another shared one, so the LOCK_SH round passes only if the
  // reader asks for an exclusive lock.
  for (int how : {LOCK_EX, LOCK_SH}) {
    OtherHolder other(file, how);
    PARAMETERSET p;
    const auto r = read_file(p, file);
    EXPECT_EQ(r.outcome.status, ReadStatus::Locked);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].title, "CTLFileRead Error");
    EXPECT_EQ(r.messages[0].text, "ERROR -- TARVO Control file: " + file +
                                      " appears to be open in another process, Hit OK to exit.");
    // The title is still blank, so RunTitle=X was not taken from the locked file.
    EXPECT_EQ(p.PARMRUNTITLE, w("", 1000));
  }
}

TEST(ReadFile, KeepsTheFileLockedUntilTheCallerCloses) {
  TempFolder dir;
  const std::string file = dir.write("p.ctl", {"RunTitle=X"});
  PARAMETERSET p;
  auto r = read_file(p, file);
  ASSERT_TRUE(r.outcome.ok());
  ASSERT_TRUE(r.outcome.lock.held());

  const int probe = ::open(file.c_str(), O_RDONLY);
  // Opening the file is not blocked by flock; only the lock request is. Even a shared request
  // fails here, so the reader's lock is exclusive.
  EXPECT_NE(::flock(probe, LOCK_SH | LOCK_NB), 0);
  PARAMETERSET again;
  EXPECT_EQ(read_file(again, file).outcome.status, ReadStatus::Locked);

  r.outcome.lock.close();
  // The same probe succeeds once the outcome's lock is closed, while r itself is still alive.
  EXPECT_EQ(::flock(probe, LOCK_SH | LOCK_NB), 0);
  ::close(probe);
}

TEST(ReadFile, SecondFileGivesOnlyItsOwnValuesAndDefaults) {
  TempFolder dir;
  const std::string first = dir.write(
      "first.ctl",
      {"RunTitle=First", "SystemName=Metro", "GeographyType=TR", "StateCode(1)=CA", "MPOCODE=381",
       "TARVOOpMode=3 (Incremental)", "GROUPCALIBTYPE=05", "ImportTripFilename=trips",
       "ComparisonFileControl=old.ctl", "SuburbCBDFlag=1", "ProjectTripType=1", "251FGRule=1",
       "TARVOHBWGEN1=2", "TARVOHBWLINK1=500", "251PNRMaxDen=25000", "251PNRDensity11=10",
       "GTFFileDataPrefix(1)=Bus", "GTFFileDataSuffix(1)=B", "GTFCalendarDay(1)=20231004",
       "RouteIDColumnsBeg(1)=3", "TripIDColumnsEnd(1)=9"});
  const std::string second = dir.write("second.ctl", {"RunTitle=Second"});

  PARAMETERSET reused;
  // The result is a temporary, so its lock ends with this statement.
  ASSERT_TRUE(read_file(reused, first).outcome.ok());
  ASSERT_EQ(reused.PARMSYSTEMNAME, w("Metro", 1000));
  ASSERT_TRUE(read_file(reused, second).outcome.ok());

  PARAMETERSET fresh;
  // This reads the second file again, which works only because the previous read's lock went away
  // with its temporary outcome.
  ASSERT_TRUE(read_file(fresh, second).outcome.ok());
  // Equality with a fresh set catches a leftover in any compared member, including those without a
  // check of their own below.
  EXPECT_TRUE(reused == fresh);
  EXPECT_EQ(reused.PARMRUNTITLE, w("Second", 1000));
  EXPECT_EQ(reused.PARMSYSTEMNAME, w("", 1000));
  EXPECT_EQ(reused.PARMGTFCALENDARDAY[0], w("", 8));
  EXPECT_EQ(reused.PARMROUTEIDCOLUMNSBEG[0], "  1");
  EXPECT_EQ(reused.PARMTRIPIDCOLUMNSEND[0], "100");
  EXPECT_EQ(reused.PARMTARVOHBWGEN1, "    1.6400");
}

TEST(ReadFile, LineEndsByteOrderMarkAndLongLines) {
  TempFolder dir;
  const std::string long_title(1000, 't');
  const std::string file = (dir.path() / "p.ctl").string();
  {
    std::ofstream out(file, std::ios::binary);
    // If the mark were kept as part of the key, ImportTripFilename would not be recognised.
    out << "\xEF\xBB\xBFImportTripFilename=trips\r\n";  // a byte-order mark before the first key
    // Enough comment lines that the next line crosses a 64 KiB read.
    for (int i = 0; i < 65; ++i) out << "!" << std::string(1000, 'c') << "\r\n";
    out << "RunTitle=" << long_title << "\n";  // LF only
    out << "SystemName=" << std::string(1005, 's') << "\r\n";
    out << "DistrictName=D";  // no line end at all
  }
  // The block above has closed the stream, so all buffered bytes are in the file before it is
  // read.
  PARAMETERSET p;
  ASSERT_TRUE(read_file(p, file).outcome.ok());
  EXPECT_EQ(p.PARMIMPORTTRIPFILENAME, w("trips", 1000));
  // A title of the full width survives, though its line is longer than 1000.
  EXPECT_EQ(p.PARMRUNTITLE, long_title);
  // The value has 1005 characters and is cut to the member's 1000.
  EXPECT_EQ(p.PARMSYSTEMNAME, std::string(1000, 's'));
  EXPECT_EQ(p.PARMDISTRICTNAME, w("D", 1000));
}

TEST(ReadFile, EveryKindOfLineEndGivesTheSameValues) {
  // CR CR LF is what a CR LF file becomes when copied through a tool that
  // adds a CR to each LF; CR alone is an old Mac text.
  const std::string body[] = {"GeographyType=TR", "StateCode(1)=DC", "MPOCODE=0561", "TARVOHBWGEN1=2.5",
                              "RunTitle=Ends"};
  PARAMETERSET reference;
  bool first = true;
  // With "\n\r", a reader that splits only at LF would find a CR in front of each key after the
  // first.
  for (const char* end : {"\r\n", "\r\r\n", "\r", "\n", "\n\r"}) {
    // PrintToString shows the line end as escapes, so a failure names it legibly.
    SCOPED_TRACE(::testing::PrintToString(std::string(end)));
    TempFolder dir;
    const std::string file = (dir.path() / "p.ctl").string();
    {
      std::ofstream out(file, std::ios::binary);
      for (const std::string& line : body) out << line << end;
    }
    PARAMETERSET p;
    ASSERT_TRUE(read_file(p, file).outcome.ok());
    EXPECT_EQ(p.PARMGEOGRAPHYTYPE, w("TR (Tracts)", 15));
    EXPECT_EQ(p.PARMSTATECODE[0], "DC (11-District of Columbia)");
    // Element 216 is the entry that starts with 0561; the bare code in the file becomes the full
    // list text.
    EXPECT_EQ(p.PARMMPOCODE, parmfile::OPTIONALMPOCODES()[216]);
    EXPECT_EQ(p.PARMTARVOHBWGEN1, "    2.5000");
    EXPECT_EQ(p.PARMRUNTITLE, w("Ends", 1000));
    // The first round, CR LF, only supplies the reference; each later kind of line end must give
    // an equal set.
    if (!first) {
      EXPECT_TRUE(p == reference);
    }
    reference = p;
    first = false;
  }
}

TEST(ReadFile, EmptyFileGivesPresetsAndDefaults) {
  const PARAMETERSET p = read_lines({});
  EXPECT_EQ(p.PARMRUNTITLE, w("", 1000));
  EXPECT_EQ(p.PARMOPMODE, w("1 (Synthetic)", 19));
  EXPECT_EQ(p.PARMSTATECODE[2], w("Not Defined", 28));
  // Numeric defaults are right-aligned in ten characters with four decimals, unlike the
  // left-aligned -99.99 below.
  EXPECT_EQ(p.PARMXFRBALANCE, "    1.0000");
  EXPECT_EQ(p.PARMFGFACTOR, "    0.0000");
  EXPECT_EQ(p.PARMTARVOHBWLINK1, w("", 10));
  EXPECT_EQ(p.PARM251PNRSHORTIVTT[0][0], w("-99.99", 10));
  // Element 59 is the last of the sixty feed entries, so the defaults reach the end of the array.
  EXPECT_EQ(p.PARMGTFFILEDATAPREFIX[59], w("", 40));
}

}  // namespace
