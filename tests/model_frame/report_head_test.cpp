// Page, table and section heads of the results report and the table of
// contents.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/text.h"
#include "frame_fixture.h"
#include "model/report/district_tables.h"
#include "model/report/headers.h"
#include "model/run/startup.h"
#include "platform/staged_file.h"

namespace {

using namespace tarvo::model;

struct HeadOut {
  tarvo_test::TempDir dir{"tarvo_head"};
  TextFile out;
  ReportHead head;
  HeadOut() {
    out.open(dir / "report.prn");
    head.VERSIONTEXT = "TARVO-v2.52 - 12/12/2022";
    head.STARTDATE[0] = 3, head.STARTDATE[1] = 7, head.STARTDATE[2] = 2021;
    head.STARTCLOCK[0] = 9, head.STARTCLOCK[1] = 5, head.STARTCLOCK[2] = 2;
    head.RUNTITLE = "  Sample run  ";
    head.SYSTEMNAME = "Metro";
  }
  std::vector<std::string> lines() {
    out.close();
    return tarvo_test::read_lines(dir / "report.prn");
  }
};

TEST(ReportHeads, TableHeaderNumbersAndPageHeader) {
  HeadOut h;
  TABLEHEADER(h.out, h.head, 1, -1, -1);
  TABLEHEADER(h.out, h.head, 0, 0, 1);
  TABLEHEADER(h.out, h.head, 2, -5, 1);  // a negative step of any size resets to 1
  const auto l = h.lines();
  ASSERT_EQ(l.size(), 8u + 6u + 6u);
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], std::string(133, '-'));
  EXPECT_EQ(l[2], "Program TARVO - KVO Corvane Software" + std::string(83, ' ') + "Page     1");
  EXPECT_EQ(l[2].size(), 129u);
  EXPECT_EQ(l[3], "Version: TARVO-v2.52 - 12/12/2022                " + std::string(70, ' ') + " 3/07/2021");
  EXPECT_EQ(l[3].size(), 129u);
  EXPECT_EQ(l[4], "Run:    Sample run" + std::string(103, ' ') + " 9:05:02");
  EXPECT_EQ(l[5], "System: Metro");
  EXPECT_EQ(l[6], "Table     1.01");
  EXPECT_EQ(l[7], " ");
  // Rule flag 0: no empty line or rule, page still advances.
  EXPECT_EQ(l[8].substr(119), "Page     2");
  EXPECT_EQ(l[12], "Table     1.02");
  EXPECT_EQ(l[14].substr(119), "Page     3");
  EXPECT_EQ(l[18], "Table     1.03");
}

TEST(ReportHeads, SubTablesPastTwoDigitsAndTheFiveDigitForm) {
  HeadOut h;
  h.head.TABLENUMBER = 3;
  h.head.SUBTABLENUMBER = 99;
  TABLEHEADER(h.out, h.head, 0, 0, 1);
  TABLEHEADER5(h.out, h.head, 0, 0, 1);
  h.head.RUNTITLE = "";
  TABLEHEADER5(h.out, h.head, 0, 0, -1);
  const auto l = h.lines();
  EXPECT_EQ(l[4], "Table     3.**");
  EXPECT_EQ(l[10], "Table     3.00101");
  EXPECT_EQ(l[14], "Run:    " + std::string(113, ' ') + " 9:05:02");
  EXPECT_EQ(l[16], "Table     3.00001");
}

TEST(ReportHeads, SectionHeaderNumbersOnlyNumberedSections) {
  HeadOut h;
  SECTIONHEADER(h.out, h.head, 0, "TABLE OF CONTENTS");
  SECTIONHEADER(h.out, h.head, 1, "  SUMMARY OF KEY INPUTS  ");
  const auto l = h.lines();
  EXPECT_EQ(l[4], "TABLE OF CONTENTS");
  EXPECT_EQ(l[5], std::string(129, '='));
  EXPECT_EQ(l[6], " ");
  EXPECT_EQ(l[7], "");
  EXPECT_EQ(l[8], "\f" + std::string(129, '='));
  EXPECT_EQ(l[9].substr(119), "Page     2");
  EXPECT_EQ(l[13], "SECTION    1: SUMMARY OF KEY INPUTS");
  EXPECT_EQ(h.head.SECTIONNUMBER, 1);
  EXPECT_EQ(h.head.PAGENUMBER, 2);
}

TEST(TableOfContents, SectionFifteenReferencesAndTheLaterSections) {
  frame_test::FrameRun r;
  r.mc.control.NCITY = 3;
  r.mc.control.CITYNAME.fill("City");
  ASSERT_TRUE(r.mc.files.RESULTSREPORT.open(r.dir / "report.prn"));
  write_table_of_contents(r.mc);
  r.mc.files.RESULTSREPORT.close();
  const auto l = tarvo_test::read_lines(r.dir / "report.prn");
  auto find = [&](std::string_view start) {
    for (std::size_t i = 0; i < l.size(); ++i)
      if (l[i].rfind(start, 0) == 0) return i;
    ADD_FAILURE() << "no line " << start;
    return l.size();
  };
  const std::size_t s15 = find("SECTION 15:");
  ASSERT_LT(s15 + 5, l.size());
  const std::string& first = l[s15 + 5];  // section line, dashes, legend, head, its dashes
  EXPECT_EQ(first.substr(0, 23), "Existing   HBW    0    ");
  EXPECT_EQ(first.substr(23, 8), "   15.01");
  EXPECT_EQ(first.substr(first.size() - 8), "   35.01");
  const std::string& block3 = l[s15 + 5 + 32];
  EXPECT_EQ(block3.substr(0, 8), "No-Build");
  EXPECT_EQ(block3.substr(23, 8), "  351.01");
  const std::string& block9 = l[s15 + 5 + 8 * 16];
  EXPECT_EQ(block9.substr(0, 8), "Station-");
  EXPECT_EQ(block9.substr(23, 8), "  687.05");
  // Section 16 goes on after the last district table, one table for each
  // scenario and period as the section prints them.
  const std::size_t s16 = find("SECTION 16:");
  EXPECT_EQ(l[s16 + 4], "Existing Peak   " + std::string(" 1023.01"));
  EXPECT_EQ(l[s16 + 5], "Existing Off-Pe " + std::string(" 1024.01"));
  EXPECT_EQ(l[s16 + 9], "Build    Off-Pe  1028.01");
  EXPECT_EQ(l[s16 + 10], "Route Summary    1029.01");
  EXPECT_EQ(l[s16 + 11], "Station Summary  1030.01");
  EXPECT_EQ(l[find("SECTION 17:") + 2].substr(88), " 1031.01");
  EXPECT_EQ(l[find("SECTION 18:") + 2].substr(88), " 1032.01");
  EXPECT_EQ(l[find(" SECTION 1:") + 2], std::string("Run Parmameters:") + std::string(72, ' ') + "    1.01");
}

// The calibration sections list what the group calibration type prints: a
// district-factor adjustment in every pass but the last, and after each
// scenario's boardings its unmatched stops and group-for-group tables.
TEST(TableOfContents, CalibrationEntriesFollowTheGroupCalibrationType) {
  struct Case {
    int type;
    int adjustments;                  // passes that adjust district factors
    std::vector<std::string> refs3;   // scenarios' boardings, then the build trips
  };
  const Case cases[] = {{6, 0, {"3.01", "3.03", "3.05", "3.07"}},
                        {7, 4, {"3.01", "3.03", "3.05", "3.07"}},
                        {10, 0, {"3.01", "3.05", "3.09", "3.13"}},
                        {12, 0, {"3.01", "3.06", "3.11", "3.16"}}};
  for (const Case& k : cases) {
    SCOPED_TRACE("type " + std::to_string(k.type));
    frame_test::FrameRun r;
    r.mc.control.NCITY = 3;
    r.mc.control.G4GTYPE = k.type;
    ASSERT_TRUE(r.mc.files.RESULTSREPORT.open(r.dir / "report.prn"));
    write_table_of_contents(r.mc);
    r.mc.files.RESULTSREPORT.close();
    const auto l = tarvo_test::read_lines(r.dir / "report.prn");
    int adjustments = 0;
    std::vector<std::string> refs3;
    for (const std::string& line : l) {
      if (line.find("Adjustment Results:") != std::string::npos) ++adjustments;
      if (line.find("Iter. 5 Station Groups by Adjustment") != std::string::npos) ADD_FAILURE() << line;
      if (line.rfind("Station Group to Station Group Ridership-", 0) == 0 ||
          line.rfind("Station Group to Station Group Build Trips:", 0) == 0)
        refs3.push_back(common::trim(line.substr(88)));
    }
    EXPECT_EQ(adjustments, k.adjustments);
    EXPECT_EQ(refs3, k.refs3);
  }
}

// The section prints the eight gain and loss classes of walk access, then
// those of KNR, PNR and all access; each class's row points at its table in
// every access column.
TEST(TableOfContents, GainAndLossClassesPointAtTheirTableInEachAccessColumn) {
  frame_test::FrameRun r;
  r.mc.control.NCITY = 3;
  ASSERT_TRUE(r.mc.files.RESULTSREPORT.open(r.dir / "report.prn"));
  write_table_of_contents(r.mc);
  r.mc.files.RESULTSREPORT.close();
  const auto l = tarvo_test::read_lines(r.dir / "report.prn");
  const auto s14 =
      std::find_if(l.begin(), l.end(), [](const std::string& x) { return x.rfind(" SECTION 14:", 0) == 0; });
  ASSERT_LT(s14 + 11, l.end());
  EXPECT_EQ(s14[2].substr(88), "    Walk    KNR     PNR   All Acc");
  EXPECT_EQ(s14[4].substr(88), "   14.01   14.09   14.17   14.25");
  EXPECT_EQ(s14[5].substr(0, 50), "Build Trips for Interchanges with Non-Zero No-Buil");
  EXPECT_EQ(s14[5].substr(88), "   14.02   14.10   14.18   14.26");
  EXPECT_EQ(s14[11].substr(0, 40), "No-Build Trips for Interchanges with No ");
  EXPECT_EQ(s14[11].substr(88), "   14.08   14.16   14.24   14.32");
  // Each row says gain or loss as its table's title does (classes 5 to 7
  // hold no-build trips, named by the change from no-build to build).
  for (int k = 1; k <= 8; ++k) {
    const std::string row = s14[3 + k].substr(0, 88);
    const std::string title(report::diag_class_title(k));
    for (const std::string word : {"Gain", "Loss"})
      EXPECT_EQ(row.find(word) != std::string::npos, title.find(word) != std::string::npos)
          << "class " << k << ": " << row << " | " << title;
  }
}

// Types 7 and 8 ask for five calibration passes, but a run without any
// station count makes one: the contents lists section 2's tables of the
// passes that run, numbered as the body prints them.
TEST(TableOfContents, SectionTwoListsThePassesThatRun) {
  frame_test::FrameRun r;
  r.mc.control.NCITY = 3;
  r.mc.control.G4GTYPE = 7;
  platform::StagingSet set;
  ASSERT_TRUE(r.mc.files.RESULTSREPORT.open(r.dir / "report.prn", &set));
  write_table_of_contents(r.mc);
  r.mc.files.RESULTSREPORT.line("body");
  r.mc.calib.NITER = 1;
  list_calibration_passes(r.mc);
  ASSERT_TRUE(r.mc.files.RESULTSREPORT.finish());
  ASSERT_TRUE(set.commit_all().empty());
  const auto l = tarvo_test::read_lines(r.dir / "report.prn");
  const auto s2 = std::find_if(l.begin(), l.end(), [](const std::string& x) { return x.rfind(" SECTION 2:", 0) == 0; });
  ASSERT_LT(s2 + 9, l.end());
  const std::vector<std::string> entries(s2 + 2, s2 + 8);
  const std::vector<std::string> want = {
      "Initial Calibration Statistics:", "Iter. 1 Station Groups by Production District:",
      "Iter. 1 Station Groups by Attraction District:", "Station Group Boardings Prior to Adjustment:",
      "Station Group Boarding Factor for Application to Later Iterations:",
      "Listing of Stop_ids not found in station file:"};
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(entries[i], common::pad(want[i], 88) + "    2." + (i < 9 ? "0" : "") + std::to_string(i + 1));
  EXPECT_EQ(s2[8].rfind(" SECTION 3:", 0), 0u);
  EXPECT_EQ(l.back(), "body");
}

TEST(Startup, ApplicationLabels) {
  EXPECT_EQ(application_label(0), "TARVO Model Application");
  EXPECT_EQ(application_label(3), "HBW Model Calibration");
  EXPECT_EQ(application_label(4), "HBW, HBO, NHB Model Calibration");
}

}  // namespace
