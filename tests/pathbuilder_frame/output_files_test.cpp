/*
 * Turns control-file lines into finished run settings and checks the text and files made from
 * them: the parameter block, report headers, skim dictionary, staged skim files and packed skim
 * record. Nearly every test starts from settings(), which applies the lines in order, finishes the
 * paths and then derives the remaining values. Tests that write files use a temporary folder as
 * the settings directory and close the output units before they read back what was written. For
 * skims a commit follows the close, and only then do the new files replace the old ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "frame_harness.h"
#include "pathbuilder/control/control_file.h"
#include "pathbuilder/gtfs/date_time.h"
#include "pathbuilder/output/parameter_report.h"
#include "pathbuilder/output/report_files.h"
#include "pathbuilder/output/skim_set_files.h"

namespace {

using frame_test::Harness;
using frame_test::read_lines;
using frame_test::TempDir;
using pathbuilder::RUNSETTINGS;

// Handed to apply_control_line as its date-packing function. The time of day is fixed at zero, so
// a control date stands for the start of its day.
std::int64_t pack(int y, int m, int d) { return pathbuilder::gtfs::PACKTIMEQQ8(y, m, d, 0, 0, 0); }

// The default folder only shows up in text, as in /p/exp for ExportRoot=exp. Tests that open files
// must pass a real folder with its trailing slash, because names are appended directly to it.
RUNSETTINGS settings(const std::vector<std::string>& lines, const std::string& dir = "/p/") {
  RUNSETTINGS s;
  for (const auto& l : lines) pathbuilder::apply_control_line(s, l, pack);
  pathbuilder::finish_control_file(s, dir);
  pathbuilder::set_derived_values(s);
  return s;
}

// Keeps each line's text as it is before padding: the rule is 58 dashes here, but 58 dashes and 62
// blanks once written to the report.
std::vector<std::string> block_texts(const RUNSETTINGS& s) {
  std::vector<std::string> out;
  for (const auto& l : pathbuilder::parameter_block(s)) out.push_back(l.text);
  return out;
}

// Whole lines must match, so the column spacing and trailing blanks in the expected strings are
// part of each check.
bool contains(const std::vector<std::string>& v, const std::string& x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}
// Searching backwards from position 0 can match only at the start, which makes this a prefix test.
// It can rule out a line whatever value follows its label.
bool any_starts(const std::vector<std::string>& v, const std::string& x) {
  return std::any_of(v.begin(), v.end(), [&](const std::string& l) { return l.rfind(x, 0) == 0; });
}

TEST(ParameterReport, LinesOfTheBlock) {
  // The calendar day stands between the two GTFRoot lines, so it belongs to the first feed and is
  // reported for GTFFile 1. One dated feed is enough to suppress the "No GTF Calendar Day" line.
  const auto b = block_texts(settings({"GTFRoot=/f1/", "GTFCalendarDay=20190305", "GTFRoot=/f2/",
                                       "ModeUseFlag0=FALSE", "AccessTypeHigh=3", "StartHR=7", "StartMIN=30",
                                       "MaxTripMIN=180", "pathtype=time", "WaitCalcType=User-Wait-Time"}));
  EXPECT_EQ(b.front(), std::string(58, '-'));
  EXPECT_EQ(b.back(), std::string(58, '-'));
  // The month is blank-padded and the day zero-padded; the weekday fills nine characters, the
  // length of "Wednesday", hence the two blanks after "Tuesday".
  EXPECT_TRUE(contains(b, "GTF Calendar Day for GTFFile  1 (adds to user-coded day types):  3/05/2019 - Tuesday  "));
  EXPECT_FALSE(any_starts(b, "No GTF Calendar Day"));
  EXPECT_TRUE(contains(b, "  Mode 3:Bus        = True "));
  EXPECT_TRUE(contains(b, "  Mode 0:Light Rail = False"));
  EXPECT_TRUE(contains(b, "Range of AccessTypes to Process: 1 - 3"));
  EXPECT_TRUE(contains(b, "Initial Trip Start Time (24 hour)  7:30"));
  // No headway start is given in the control lines, so the trip start time of 7:30 appears here
  // too.
  EXPECT_TRUE(contains(b, "Begin time for Headway Estimate (24 hour)  7:30"));
  EXPECT_TRUE(contains(b, "Maximum Trip Time (minutes) 180"));
  // Minutes after midnight: 7 * 60 + 30 = 450, and 450 + 180 for the maximum trip time = 630.
  EXPECT_TRUE(contains(b, "Initial Range of trip times 450- 630"));
  EXPECT_TRUE(contains(b, "   No User-Specified DayTypes  "));
  EXPECT_TRUE(contains(b, "GTF directory and root (suffix) /f2/ ( )"));
  EXPECT_FALSE(any_starts(b, "Time factor for choice"));          // path type 1
  EXPECT_FALSE(any_starts(b, "Wait based on"));                   // user wait time
  EXPECT_FALSE(any_starts(b, "Import Non-Transit Link File"));    // blank roots
  EXPECT_FALSE(any_starts(b, "MaxExportRecords"));
  EXPECT_TRUE(contains(b, "Exporting Non-Transit Links With Lat/Long Estimated Times Only"));

  // Takes the opposite branches of the first block: another path type, a non-blank export root and
  // no calendar day. The two-part wait setting splits, Freq-Wait1 governing first waits and
  // Start-WaitX transfer waits.
  const auto c = block_texts(settings({"pathtype=time-cost", "WaitCalcType=Freq-Wait1/Start-WaitX",
                                       "ExportRoot=exp", "DayType=WKDY"}));
  EXPECT_TRUE(contains(c, "No GTF Calendar Day specified, run will use user-coded day types only"));
  EXPECT_TRUE(contains(c, "Fast Path Option (1=on, 0=off):   1.000"));
  EXPECT_TRUE(contains(c, "Wait Based on stop-stop frequency of service (first waits)"));
  EXPECT_TRUE(contains(c, "Wait based on Departure Time-Arrival Time (transfer waits)"));
  EXPECT_TRUE(contains(c, "Export Non-Transit Link File/p/exp"));
  // The limit is the default, since no control line sets it. It is printed here because ExportRoot
  // is filled; with a blank root the line is left out.
  EXPECT_TRUE(contains(c, "MaxExportRecords (maximum number of records for each export file)      10000"));
  EXPECT_TRUE(any_starts(c, "   DayType WKDY"));
}

TEST(ParameterReport, RecordsAreFixedWidthExceptTheNineValueLines) {
  Harness h;
  std::vector<std::string> path;
  h.io.path = [&](std::string_view l) { path.emplace_back(l); };
  const auto s = settings({});
  // Unit 13 sends the block to the path sink. The report sink stays connected to the harness, so
  // its emptiness at the end proves that no line went to both.
  pathbuilder::WRITEPARM(h.io, s, 13);
  ASSERT_FALSE(path.empty());
  for (const auto& l : path) {
    // These lines carry a 53-character label part and nine values of 16 characters, 53 + 144 =
    // 197, and so exceed the usual 120-column record.
    if (l.rfind("IVTTModeX", 0) == 0 || l.rfind("ConstModeX", 0) == 0)
      EXPECT_EQ(l.size(), 53u + 9 * 16) << l;
    else
      EXPECT_EQ(l.size(), 120u) << l;
  }
  EXPECT_TRUE(h.report.empty());
}

TEST(ReportFiles, HeadersAndRunLine) {
  const auto s = settings({"SystemName=Metro", "STOP_Project_Penalty=pen.txt"});
  const auto with = pathbuilder::report_header_lines(s, "Skednet-v2.52 - 12/16/2026", true);
  ASSERT_EQ(with.size(), 5u);
  // The 26-character banner is padded to 40.
  EXPECT_EQ(with[0].size(), 40u);
  EXPECT_EQ(with[1], "System Name: Metro");
  EXPECT_EQ(with[2], "Run Name:    Skednet Run");
  EXPECT_EQ(with[3], "Path Name:   General Path");
  EXPECT_EQ(with[4], "Project-Penalty File: pen.txt");
  // The last argument decides whether the penalty file is named: with false its line is dropped
  // although the settings still hold pen.txt.
  EXPECT_EQ(pathbuilder::report_header_lines(s, "b", false).size(), 4u);

  std::tm t{};
  // std::tm counts months from 0 and years from 1900, so 11 is December and 126 is 2026. The hour
  // is blank-padded, minutes and seconds zero-padded.
  t.tm_hour = 9, t.tm_min = 5, t.tm_sec = 7, t.tm_mon = 11, t.tm_mday = 15, t.tm_year = 126;
  EXPECT_EQ(pathbuilder::run_time_line(t), "Skednet Report - Run on:  9:05:07 -- 12/15/2026");
}

TEST(ReportFiles, NamedAfterTheOutputPrefixAndReplaced) {
  TempDir dir;
  // Both runs write to the same folder, so finding "run 1" in the third line afterwards shows that
  // the second run replaced the first one's report instead of appending to it.
  for (int run = 0; run < 2; ++run) {
    Harness h;
    auto s = settings({"OutputPath=TRUE", "TersePaths=TRUE", "RunName=run " + std::to_string(run)},
                      dir.path() + "/");
    pathbuilder::OutputUnits units;
    // The sinks must lead to the units before the files are opened, because the open functions
    // write their header lines through io.
    h.io.report = [&](std::string_view l) { units.report.line(l); };
    h.io.path = [&](std::string_view l) { units.path.line(l); };
    pathbuilder::open_report_files(h.io, s, "banner", units);
    pathbuilder::open_path_file(h.io, s, "banner", units);
    units.close_all();
  }
  const auto report = read_lines(dir / "skednet_report.prn");
  const auto path = read_lines(dir / "skednet_path.prn");
  ASSERT_GE(report.size(), 6u);
  EXPECT_EQ(report[2], "Run Name:    run 1");
  // Without a penalty file there are four header lines, at indexes 0 to 3, so the run line is at 4
  // and the parameter block begins at 5.
  EXPECT_EQ(report[4].rfind("Skednet Report - Run on: ", 0), 0u);
  EXPECT_EQ(report[5], std::string(58, '-') + std::string(62, ' '));
  EXPECT_EQ(read_lines(dir / "skednet_info.prn").size(), 4u);
  EXPECT_EQ(path.size(), 4u);  // terse: no parameter block
}

TEST(ReportFiles, UnopenableReportEndsTheRun) {
  Harness h;
  // An absolute root is used without the settings folder, and no separator is added after it:
  // "run" and "report.prn" become runreport.prn.
  auto s = settings({"OutputRoot=/nonexistent-folder/x/run"});
  pathbuilder::OutputUnits units;
  EXPECT_THROW(pathbuilder::open_report_files(h.io, s, "banner", units), pathbuilder::gtfs::RunError);
  EXPECT_TRUE(h.has_message("Unable to open print file:/nonexistent-folder/x/runreport.prn"));
  EXPECT_EQ(h.g.RUNSTATUS, 9);
}

TEST(SkimSetFiles, DictionaryText) {
  const auto text = pathbuilder::skim_dictionary_text(false);
  // The number on the second line is the record length: PROJECTFLG starts at byte 115 and is 2
  // wide, ending at 116. The fare field adds bytes 117 to 120, which makes the length 120.
  EXPECT_EQ(text.rfind("  \r\n116\r\n\"MODE\",I,1,2,0,10,0,,\"\",\"\",,\"Blank\",\r\n", 0), 0u);
  EXPECT_NE(text.find("\"ACC_TIME\",F,27,4,0,8,2,,\"\",\"\",,\"Blank\",\r\n"), std::string::npos);
  EXPECT_NE(text.find("\"MODE-01\",I,91,2,0,2,0,"), std::string::npos);
  EXPECT_NE(text.find("\"TRIP_NO-04\",I,111,4,0,10,0,"), std::string::npos);
  // The PROJECTFLG line is 46 characters long with its line end, so this also proves that nothing
  // follows it when there is no fare field.
  EXPECT_EQ(text.substr(text.size() - 46), "\"PROJECTFLG\",I,115,2,0,10,0,,\"\",\"\",,\"Blank\",\r\n");
  const auto fare = pathbuilder::skim_dictionary_text(true);
  EXPECT_EQ(fare.rfind("  \r\n120\r\n", 0), 0u);
  EXPECT_NE(fare.find("\"FARE\",F,117,4,0,8,2,,\"\",\"\",,\"Blank\",\r\n"), std::string::npos);
}

TEST(SkimSetFiles, FilesByFormatAndAccessRange) {
  struct Case {
    std::vector<std::string> lines;
    std::vector<std::string> stems;  // binary skims expected
    std::size_t csv_lines;
  };
  // For binary skims the pointer file has one line more than there are skims: 6 for five access
  // types, 4 for types 1 to 3, and 1 for the empty range 4 to 2. With CSVSkim the single line is
  // the column header.
  const std::vector<Case> cases = {
      {{}, {"WLK", "KNR", "PNR", "RNK", "RNP"}, 6},
      {{"AccessTypeLow=1", "AccessTypeHigh=3"}, {"WLK", "KNR", "PNR"}, 4},
      {{"AccessTypeLow=4", "AccessTypeHigh=2"}, {}, 1},
      {{"CSVSkim=TRUE"}, {}, 1},
  };
  for (const auto& c : cases) {
    TempDir dir;
    Harness h;
    const auto s = settings(c.lines, dir.path() + "/");
    pathbuilder::OutputUnits units;
    pathbuilder::open_skim_set_files(h.io, s, units);
    units.close_all();
    EXPECT_TRUE(units.commit_skims().empty());
    const auto csv = read_lines(dir / "skednet_skim.csv");
    EXPECT_EQ(csv.size(), c.csv_lines) << c.lines.size();
    // Going through every stem, not just the wanted ones, also catches files made outside the
    // access range or in a CSV run.
    for (const char* stem : pathbuilder::kSkimStem) {
      const bool want = std::find(c.stems.begin(), c.stems.end(), stem) != c.stems.end();
      EXPECT_EQ(std::filesystem::exists(dir / ("skednet_" + std::string(stem) + "skim.bin")), want) << stem;
      EXPECT_EQ(std::filesystem::exists(dir / ("skednet_" + std::string(stem) + "skim.dcb")), want) << stem;
    }
    if (c.csv_lines == 4) {
      EXPECT_EQ(csv[1], "    1: " + dir / "skednet_WLKskim.bin");
    }
  }
  // CSV header goes on one line, ending in the fare column.
  TempDir dir;
  Harness h;
  pathbuilder::OutputUnits units;
  pathbuilder::open_skim_set_files(h.io, settings({"CSVSkim=TRUE"}, dir.path() + "/"), units);
  units.close_all();
  EXPECT_TRUE(units.commit_skims().empty());
  const auto csv = read_lines(dir / "skednet_skim.csv");
  EXPECT_EQ(csv[0].rfind("AccessType,TAZ_i,TAZ_j,", 0), 0u);
  EXPECT_NE(csv[0].find(",DailyTrips5,FirstStation,"), std::string::npos);
}

// The skims are staged: a run that ends before its commit (an error, a kill)
// leaves the previous skims whole; a committed run replaces them, so that no
// records of an earlier, longer run remain.
TEST(SkimSetFiles, PreviousSkimsStayUntilTheNewOnesAreComplete) {
  for (const bool complete : {false, true}) {
    TempDir dir;
    // The old skim is three records of 116 bytes, 348 in all, and the new one just 4 bytes.
    // Overwriting in place would leave an old tail, which the exact comparison with "abcd" would
    // reveal.
    const std::string old_bin(116 * 3, 'x'), old_csv = "old pointer\r\n", old_dcb = "old dictionary";
    frame_test::write_file(dir / "skednet_WLKskim.bin", old_bin);
    frame_test::write_file(dir / "skednet_WLKskim.dcb", old_dcb);
    frame_test::write_file(dir / "skednet_skim.csv", old_csv);
    frame_test::write_file(dir / "skednet_RNKskim.bin", "old");
    // A temporary file a killed run left behind.
    frame_test::write_file(dir / "skednet_WLKskim.bin.tmp-a1B2c3", std::string(100, 'k'));
    {
      // The inner block destroys the units before the folder is examined. Without a commit, the
      // staged files must be gone by then.
      Harness h;
      pathbuilder::OutputUnits units;
      pathbuilder::open_skim_set_files(h.io, settings({"AccessTypeHigh=3"}, dir.path() + "/"), units);
      ASSERT_TRUE(units.skimbin[0].write("abcd", 4));
      // Until the commit the previous skims are what a reader finds.
      EXPECT_EQ(frame_test::read_file(dir / "skednet_WLKskim.bin"), old_bin);
      units.close_all();
      if (complete) {
        EXPECT_TRUE(units.commit_skims().empty());
      }
    }
    EXPECT_EQ(frame_test::read_file(dir / "skednet_WLKskim.bin"), complete ? "abcd" : old_bin) << complete;
    EXPECT_EQ(frame_test::read_file(dir / "skednet_skim.csv") == old_csv, !complete) << complete;
    EXPECT_EQ(frame_test::read_file(dir / "skednet_WLKskim.dcb") == old_dcb, !complete) << complete;
    EXPECT_EQ(frame_test::read_file(dir / "skednet_RNKskim.bin"), "old");  // out of range: left alone
    std::size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      ++files;
      // Covers both this run's staged files and the one planted above from a killed run, which has
      // to disappear whether or not the new run commits.
      EXPECT_EQ(e.path().string().find(".tmp-"), std::string::npos) << e.path();
    }
    EXPECT_EQ(files, complete ? 8u : 4u);  // 3 bin, 3 dcb, skim.csv, RNK; or the four old files
  }
}

// The dictionary counts bytes from 1 and the packed array from 0, so a field at byte n is found at
// b[n - 1].
TEST(SkimSetFiles, RecordLayout) {
  pathbuilder::SKIMRECORD r;
  r.MODE = 3;
  r.ITAZ = "060370001234";
  // Zone ids take 12 bytes each; a shorter one is filled with blanks on the right.
  r.JTAZ = "06037";
  r.ACC_TIME = 1.5f;
  r.JSTOP_NO[3] = 77;
  r.LEGMODE[0] = 3;
  // -1 sets all four bytes to 0xFF, so the field's last byte can be checked right next to
  // PROJECTFLG, which would expose a shift of one byte.
  r.TRIP_NO[3] = -1;
  r.PROJECTFLG = 1;
  r.FARE = 2.25f;
  const auto b = pathbuilder::pack_skim_record(r);
  EXPECT_EQ(b[0], 3);
  EXPECT_EQ(std::string(b.begin() + 2, b.begin() + 14), "060370001234");
  EXPECT_EQ(std::string(b.begin() + 14, b.begin() + 26), "06037       ");
  float f;
  // The bytes are copied out because offset 26 is not a multiple of a float's size. 1.5 and 2.25
  // are exact in binary, so they can be compared for equality.
  std::memcpy(&f, &b[26], 4);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(b[86], 77);    // JSTOP_NO-04 at byte 87
  EXPECT_EQ(b[90], 3);     // MODE-01 at byte 91
  EXPECT_EQ(b[113], 0xFF); // TRIP_NO-04 at byte 111..114
  EXPECT_EQ(b[114], 1);    // PROJECTFLG at byte 115
  std::memcpy(&f, &b[116], 4);
  EXPECT_EQ(f, 2.25f);
}

}  // namespace
