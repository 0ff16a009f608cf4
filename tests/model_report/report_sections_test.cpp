/*
 * Checks the layout and arithmetic of the submode trip table. One fixture supplies constant
 * figures per scenario, and the two tests print it with application type zero and with a nonzero
 * type, which changes the columns after the scenarios.
 */
#include <gtest/gtest.h>

#include "model/report/report_sections.h"
#include "tests/model_report/report_capture.h"

using namespace tarvo::model;
using namespace tarvo::model::report;
using tarvo_test::ReportCapture;

namespace {

// The figures do not depend on purpose, path, access or ownership, so every row holds the same
// numbers and "all" rows are not sums of the others.
SubmodeTotals fixture_totals() {
  SubmodeTotals t;
  t.NCITY = 3;
  t.model = [](Scenario s, Purpose, Path, Access, Own) { return 1.5 * number(s); };  // 1.5, 3, 4.5
  t.survey = [](Scenario, Purpose, Path, Access, Own) { return 0.5; };
  t.project = [](Purpose, Path, Access, Own) { return 2.5; };
  t.SURVEYFILEFLAG = {1, 0, 1};
  // The trailing blanks are trimmed before the run label is added: the title line reads "Sample
  // run Model Application".
  t.APPLICATIONNAME = "Sample run  ";
  t.run_label = "Model Application";
  return t;
}

}  // namespace

TEST(SubmodeTable, ProjectColumnUnderTheLastScenario) {
  ReportCapture cap;
  write_submode_table(cap.rc, Purpose::HBO, fixture_totals());
  const auto lines = cap.lines();
  // Three titles, three heading lines, 80 data rows (four ownership classes by five paths by four
  // access modes), 16 blank lines between paths, three rules between classes and the closing rule:
  // 106 lines.
  ASSERT_EQ(lines.size(), 3u + 3u + 80u + 16u + 3u + 1u);
  EXPECT_EQ(lines[0], "SUMMARY OF TRIPS BY SUBMODE, ACCESS MODE, AUTO OWNERSHIP, AND SCENARIO");
  EXPECT_EQ(lines[1], "Purpose Home-Based Other    ");
  EXPECT_EQ(lines[2], " Sample run Model Application");
  EXPECT_EQ(lines[3], std::string(41, ' ') + "| Existing       | No-Build       | Build          | Build          |");
  EXPECT_EQ(lines[4], " HH Cars Sub-mode            Access mode |  Model  Survey |  Model  Survey |  Model  Survey |"
                      " Project Survey |");
  const std::string equals = "======= =================== =============| ======= =======| ======= =======|"
                             " ======= =======| ======= =======|";
  EXPECT_EQ(lines[5], equals);
  // Halves away from zero: 1.5 -> 2, 4.5 -> 5, 0.5 -> 1, 2.5 -> 3.
  EXPECT_EQ(lines[6], " 0 car H Fixed Guideway Only Walk Access |       2       1|       3       1|       5       1|"
                      "       3       0|");
  EXPECT_EQ(lines[10], "");  // after the four access rows of a path
  EXPECT_EQ(lines[29].substr(0, 41), " 0 car H All Fixed Guideway  All Access  ");
  // The fifth path ends its ownership class with a dashed rule instead of a blank line.
  EXPECT_EQ(lines[30], "------- ------------------- -------------| ------- -------| ------- -------|"
                       " ------- -------| ------- -------|");
  EXPECT_EQ(lines.back(), equals);
}

// A nonzero type adds two pairs of sums before the project column. Rounding first would give 2 + 5
// = 7 for the surveyed scenarios instead of 6, and 10 instead of 9 for all.
TEST(SubmodeTable, SurveyAndAllScenarioSumsWhenApplicationTypeIsNotZero) {
  ReportCapture cap;
  cap.rc.APPLICATIONTYPE = 1;
  write_submode_table(cap.rc, Purpose::HBW, fixture_totals());
  const auto lines = cap.lines();
  // The heading names the two sums, while the project figures stay as the last pair of each row.
  EXPECT_EQ(lines[3], std::string(41, ' ') +
                          "| Existing       | No-Build       | Build          |   SURVEY CITIES|    ALL CITIES  |");
  // Sums are formed before rounding: surveyed scenarios 1 and 3 give 6 and
  // 1 (0.5 + 0.5), all scenarios 9 and 2 (1.5).
  EXPECT_EQ(lines[6].substr(42), "       2       1|       3       1|       5       1|       6       1|       9       2|"
                                 "       3       0|");
}
