/*
 * Checks the printed district-to-district report tables as exact text, from single rounded figures
 * up to whole tables with headings and totals. Each table test hands a print routine small
 * callbacks or stores as its data, lets it write into a ReportCapture, and compares the captured
 * lines with rows built by row(). The cells, row sums, column sums and corner are mostly set so
 * that they do not add up, which shows whether a printed total was looked up or summed. Several
 * values sit on a half or just beside it, so rounding too early changes the text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/pair/pair_market.h"
#include "model/report/district_tables.h"
#include "tests/model_report/report_capture.h"

using namespace tarvo::model;
using namespace tarvo::model::report;
using tarvo_test::ReportCapture;
using tarvo_test::table_body;
using tarvo_test::table_numbers;

namespace {

// Figures right-aligned in 9 columns after a label and its blank.
std::string row(std::string label, std::initializer_list<std::string> figures) {
  // The label is padded or cut to exactly five characters, so "Dst1 " and " TRN " both put the
  // first figure in the same column.
  label.resize(5, ' ');
  label += ' ';
  // A figure may have at most nine characters: the subtraction is unsigned, so a longer one would
  // ask for an enormous string and throw.
  for (const std::string& f : figures) label += std::string(9 - f.size(), ' ') + f;
  return label;
}

// Heading and rule for the three-column layout; tests that print fewer columns spell out their
// own.
const std::string kHead = "Idist     Col1     Col2     Col3     Total";
const std::string kRule = "======= ======== ======== ======== ========";

}  // namespace

// Halves round away from zero (2.5 gives 3, -2.5 gives -3), and a value that rounds to zero
// carries no minus sign. A figure that does not fit is replaced by asterisks over the full width:
// 1e9 needs ten digits and gets nine stars in a field of nine. NaN prints as stars too.
TEST(ReportFigures, NearestIntegerAndRealFields) {
  struct Case {
    double v;
    int w;
    const char* text;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Case& c : {Case{0.5, 9, "        1"}, Case{1.49, 9, "        1"}, Case{2.5, 9, "        3"},
                        Case{-2.5, 9, "       -3"}, Case{-0.4, 9, "        0"}, Case{0.0, 10, "         0"},
                        Case{999999999.0, 9, "999999999"}, Case{1e9, 9, "*********"},
                        Case{3e9, 10, "**********"},  // a 32-bit figure, though ten digits would fit
                        Case{-2147483648.0, 11, "-2147483648"}, Case{nan, 9, "*********"}})
    EXPECT_EQ(nint_field(c.v, c.w), c.text) << c.v;
  EXPECT_EQ(round_field(-0.4, 10), "         0");
  EXPECT_EQ(round_field(2.5, 10), "         3");
  // With one decimal, 9999999.9 fills the nine columns exactly, while 1e7 would need the ten
  // characters of 10000000.0 and so becomes stars.
  EXPECT_EQ(real_field(12.26, 9, 1), "     12.3");
  EXPECT_EQ(real_field(0.04, 9, 1), "      0.0");
  EXPECT_EQ(real_field(9999999.9, 9, 1), "9999999.9");
  EXPECT_EQ(real_field(1e7, 9, 1), "*********");
}

// A range whose end lies below its start is empty. With columns {3, 2} only the Total column is
// left beside each row; with rows {2, 1} only the heading, rule and total row are left. The cell
// value 7 therefore appears in neither table.
TEST(DistrictLayout, EmptyRangesKeepHeadingTotalsAndTotalRow) {
  ReportCapture cap;
  // The members are, in order, the cell, the row total, the column total and the corner. The
  // distinct constants 7, 2, 3 and 4 show which one was printed where.
  DistrictFigures f{[](int, int) { return 7.0; }, [](int) { return 2.0; }, [](int) { return 3.0; }, 4.0};
  write_district_body(cap.out, DistrictTable{cap.rc.labels(1), {1, 2}, {3, 2}, Figures::Integer}, f);
  write_district_body(cap.out, DistrictTable{cap.rc.labels(1), {2, 1}, {1, 1}, Figures::Integer}, f);
  const std::vector<std::string> expected{"Idist     Total", "======= ========", row("Dst1 ", {"2"}),
                                          row("Dst2 ", {"2"}), row("Total", {"4"}),
                                          "Idist     Col1     Total", "======= ======== ========",
                                          row("Total", {"3", "4"})};
  EXPECT_EQ(cap.lines(), expected);
}

// Totals add the raw cells and round once at the end. Row 1 holds three cells of 0.4 that print as
// 0, yet its total is 1.2 and prints as 1. Column 1 adds 0.4, 0.5 and 2.5 to 3.4 and prints 3,
// although the printed cells 0, 1 and 3 would give 4.
TEST(PersonTripTable, SumsUnroundedCellsOfThePrintedRanges) {
  ReportCapture cap;
  // Districts count from 1, so row 0 and column 0 are padding. The 1e9 cell is too wide for its
  // field, and so are the row, column and corner totals that include it.
  const float cells[4][4] = {{0, 0, 0, 0}, {0, 0.4f, 0.4f, 0.4f}, {0, 0.5f, -0.5f, 1.4999f}, {0, 2.5f, 0, 1e9f}};
  // A cell outside the printed column range reaches no total.
  const auto person = [&](int r, int c) -> double { return c == 4 ? 1000.0 : cells[r][c]; };
  PRINTPERSONSUMMARY(cap.rc, Scenario::NoBuild, Purpose::HBW, Own::Zero, person);
  const auto lines = cap.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], " ");
  EXPECT_EQ(table_numbers(lines), std::vector<std::string>{"Table     4.01"});
  const std::vector<std::string> expected{
      "*** WEEKDAY PERSON TRIPS (Person Trip Input to Mode Choice *Before Regional or Group Transit Factoring*) ***",
      "District to District Person Trip Summary for Scenario  2: No-Build                                ",
      "Home-Based Work 0 car HH",
      kHead,
      kRule,
      row("Dst1 ", {"0", "0", "0", "1"}),
      row("Dst2 ", {"1", "-1", "1", "1"}),
      row("Dst3 ", {"3", "0", "*********", "*********"}),
      row("Total", {"3", "0", "*********", "*********"})};
  EXPECT_EQ(table_body(lines, 1), expected);
}

namespace {

// A store whose cells, row sums, column sums and total are set apart so a
// table shows which one it printed.
struct FixtureStores {
  // stores.census points at the census member of the same object, so a copied or moved fixture
  // would still refer to the original. Use it in place, as the tests do.
  CensusSummaries census;
  LinkedTripStores stores;
  FixtureStores() {
    census.reset(3);
    // The sums depend only on the scenario number k and the index: Build (3) gives row 1 a total
    // of 301 and No-Build (2) gives 201. k is captured by value because the returned matrix is
    // used after this call has ended.
    stores.model = [](Scenario s, Purpose, Path, Access, Own) {
      const double k = number(s);
      return TripMatrix{[k](int r, int c) { return r == 1 && c == 1 ? (k == 3 ? 12.4 : 11.8) : (k == 3 ? 1.0 : 3.5); },
                        [k](int r) { return 100.0 * k + r; }, [k](int c) { return 10.0 * k + c; },
                        [k] { return 1000.0 * k; }};
    };
    // The column sums of 0.5, the stored total 99 and the 1000 in column 4 tell the possible
    // sources of the corner apart: three printed columns give 1.5, any other source a much larger
    // figure.
    stores.project = [](Scenario, Purpose, Path, Access, Own) {
      return TripMatrix{[](int r, int c) { return r + c + 0.5; }, [](int) { return 50.0; },
                        [](int c) { return c == 4 ? 1000.0 : 0.5; }, [] { return 99.0; }};
    };
    stores.census = &census;
    // Census figures are filled in only for Build with all car classes. The last index of the
    // summary picks the line: 4 and 5 are the transit and all-mode attractions, 1 and 2 the
    // transit and all-mode productions.
    const Scenario s = Scenario::Build;
    const Own o = Own::All;
    auto& cs = census.CTPPSUMMARY;
    cs(s, o, 1, 4) = 1, cs(s, o, 1, 5) = 3;  // 33%
    cs(s, o, 2, 4) = 2, cs(s, o, 2, 5) = 3;  // 67%
    census.CTPPSUMMARYTOTAL(s, o, 4) = 3, census.CTPPSUMMARYTOTAL(s, o, 5) = 6;
    cs(s, o, 1, 1) = 3, cs(s, o, 2, 1) = 5, cs(s, o, 3, 1) = 2.4f;
    for (int c = 1; c <= 3; ++c) cs(s, o, c, 2) = 10;
    census.CTPPSUMMARYTOTAL(s, o, 1) = 10.4f, census.CTPPSUMMARYTOTAL(s, o, 2) = 30;
    // Cell, row total and column total of the census trip table come from three separate stores.
    // Column 1 has a cell of 2 but no column total, and column 2 has a total of 5 but no cell, so
    // a total added up from cells would show.
    census.CTPPDISTRICTPA(s, o, District{1}, District{1}, 1) = 2;
    census.CTPPDISTRICTP(s, o, District{1}, 1) = 2;
    census.CTPPDISTRICTA(s, o, District{2}, 1) = 5;
  }
};

}  // namespace

// For Build, one call writes three numbered tables: the model trips, their change against
// No-Build, and the project trips. The census blocks follow in the body of the third table without
// a table number of their own.
TEST(LinkedTripTables, BuildScenarioCarriesIncrementalProjectAndCensusBlocks) {
  ReportCapture cap;
  FixtureStores fx;
  PRINTSUMMARYSUMMARY(cap.rc, 2, Scenario::Build, Purpose::HBW, Path::AllTransit, Access::All, Own::All, fx.stores);
  const auto lines = cap.lines();
  EXPECT_EQ(table_numbers(lines), (std::vector<std::string>{"Table     4.01", "Table     4.02", "Table     4.03"}));
  const std::string heading = "District to District MODEL Summary for Scenario  3: Build" + std::string(35, ' ');
  const std::string segment = "Home-Based Work All Transit All Access All car HH";
  const std::vector<std::string> linked{"*** WEEKDAY LINKED TRANSIT TRIPS (All Transit/All car HH) ***",
                                        heading,
                                        segment,
                                        kHead,
                                        kRule,
                                        row("Dst1 ", {"12", "1", "1", "301"}),
                                        row("Dst2 ", {"1", "1", "1", "302"}),
                                        row("Dst3 ", {"1", "1", "1", "303"}),
                                        row("Total", {"31", "32", "33", "3000"})};
  EXPECT_EQ(table_body(lines, 1), linked);
  // 12.4 - 11.8 is rounded once (1), never 12 - 12; the totals are the
  // differences of the stored sums.
  const std::vector<std::string> incremental{
      "*** WEEKDAY INCREMENTAL LINKED TRANSIT TRIPS (All Transit/All car HH) (VS. NO-BUILD) ***",
      heading,
      segment,
      kHead,
      kRule,
      row("Dst1 ", {"1", "-3", "-3", "100"}),
      row("Dst2 ", {"-3", "-3", "-3", "100"}),
      row("Dst3 ", {"-3", "-3", "-3", "100"}),
      row("Total", {"10", "10", "10", "1000"})};
  // The other cells are 1.0 - 3.5 = -2.5, printed as -3. The totals are 301 - 201 = 100 for row 1,
  // 31 - 21 = 10 for column 1 and 3000 - 2000 = 1000 for the corner.
  EXPECT_EQ(table_body(lines, 2), incremental);
  // The project corner adds only the printed columns' totals (1.5 -> 2),
  // whatever the stored total or column 4 hold.
  const std::vector<std::string> project_head{
      "*** WEEKDAY LINKED TRANSIT TRIPS ON PROJECT (All Transit/All car HH)***", heading, segment, kHead, kRule,
      row("Dst1 ", {"3", "4", "5", "50"})};
  // The project table takes the first nine lines: three titles, heading, rule, three district rows
  // and the total row. What comes after index 8 is census output.
  const auto body3 = table_body(lines, 3);
  ASSERT_GE(body3.size(), 9u);
  EXPECT_EQ(std::vector<std::string>(body3.begin(), body3.begin() + 6), project_head);
  EXPECT_EQ(body3[8], row("Total", {"1", "1", "1", "2"}));
  // Shares and expanded trips use the unrounded flows. District 3 has 2.4 of 10 productions, so it
  // shows 24% and 3.6 trips printed as 4, though the flow itself prints as 2. A district without
  // flows shows 0% instead of a division by zero.
  const std::vector<std::string> census{
      "",
      " CTPP Trip Summary - ATTRACTIONS",
      "JTW Flows............................................................................",
      row(" TRN ", {"1", "2", "0", "3"}),
      row(" All ", {"3", "3", "0", "6"}),
      " %TRN      33%      67%       0%      50%",
      "JTW Trips (Flows x 1.5)..............................................................",
      row(" TRN ", {"2", "3", "0", "5"}),
      row(" All ", {"5", "5", "0", "9"}),
      " %TRN      33%      67%       0%      50%",
      "",
      " CTPP Trip Summary - PRODUCTIONS",
      "JTW Flows.(PRODUCTIONS - COMPARE TO ROW TOTALS IN MODEL RESULT TABLE)................",
      row(" TRN ", {"3", "5", "2", "10"}),
      row(" All ", {"10", "10", "10", "30"}),
      " %TRN      30%      50%      24%      35%",
      "JTW Trips (Flows x 1.5).(PRODUCTIONS - COMPARE TO ROW TOTALS IN MODEL RESULT TABLE)..",
      row(" TRN ", {"5", "8", "4", "16"}),
      row(" All ", {"15", "15", "15", "45"}),
      " %TRN      30%      50%      24%      35%",
      "",
      " CTPP TRANSIT TRIPS (CTPP * 1.5)",
      heading,
      segment,
      kHead,
      kRule,
      row("Dst1 ", {"3", "0", "0", "3"}),
      row("Dst2 ", {"0", "0", "0", "0"}),
      row("Dst3 ", {"0", "0", "0", "0"}),
      // The corner is 1.5 times the summary's production transit total.
      row("Total", {"0", "8", "0", "16"})};
  ASSERT_EQ(body3.size(), 9u + census.size());
  EXPECT_EQ(std::vector<std::string>(body3.begin() + 9, body3.end()), census);
}

// In these cases the incremental and project tables appear only for Build with application type 0.
// The census blocks depend on the segment instead: they appear for home-based work, all transit
// and all access, even with one table, and are absent for all purposes or the fixed-guideway path.
TEST(LinkedTripTables, FurtherBlocksFollowScenarioApplicationTypeAndSegment) {
  struct Case {
    Scenario s;
    int app;
    Purpose p;
    Path h;
    Access a;
    std::size_t tables;
    bool census;
  };
  for (const Case& c : {Case{Scenario::Build, 1, Purpose::HBW, Path::AllTransit, Access::All, 1, true},
                        Case{Scenario::NoBuild, 0, Purpose::HBW, Path::AllTransit, Access::All, 1, true},
                        Case{Scenario::Build, 0, Purpose::All, Path::AllTransit, Access::All, 3, false},
                        Case{Scenario::Build, 0, Purpose::HBW, Path::AllFG, Access::All, 3, false},
                        Case{Scenario::Existing, 0, Purpose::HBW, Path::AllTransit, Access::Walk, 1, false}}) {
    ReportCapture cap;
    FixtureStores fx;
    cap.rc.APPLICATIONTYPE = c.app;
    PRINTSUMMARYSUMMARY(cap.rc, 2, c.s, c.p, c.h, c.a, Own::Zero, fx.stores);
    const auto lines = cap.lines();
    EXPECT_EQ(table_numbers(lines).size(), c.tables) << number(c.s) << " " << c.app;
    // The attractions heading stands for the census blocks as a whole. Their figures are not
    // compared here, because the fixture fills them only for all car classes and this call asks
    // for Own::Zero.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), " CTPP Trip Summary - ATTRACTIONS"), c.census ? 1 : 0)
        << number(c.s) << " " << c.app;
  }
}

// Highway totals are read from the row and column indices given in the layout, here 8 and 9, and
// never computed from the cells. The whole capture is compared, so an extra page header or table
// number would fail the test too.
TEST(HighwayTables, RealsWithOneDecimalAndStoredTotals) {
  ReportCapture cap;
  cap.rc.cols = {1, 2};
  const auto hwy = [](int m, Scenario, int r, int c) -> double {
    if (m != 6) return -1.0;
    if (r == 1 && c == 1) return 12.26;
    if (r == 1 && c == 2) return 0.04;
    // Tested before the total row, so the corner (8, 9) gives 9999999.9, which just fits, while
    // the other cells of row 8 give 1e7 and print as stars.
    if (c == 9) return 9999999.9;  // the total column
    if (r == 8) return 1e7;        // the total row
    return 0.0;
  };
  HWYDATAPRINT(cap.rc, Scenario::Existing, 6, HighwayLayout{{1, 2}, 8, 9}, hwy);
  HWYDATAPRINT(cap.rc, Scenario::Existing, 7, HighwayLayout{{1, 0}, 8, 9}, hwy);
  const std::vector<std::string> expected{
      "*** UNWEIGHTED AVERAGE HIGHWAY TIME (MINUTES) FOR ZONE-TO-ZONE RECORDS WITH CTPP TRIPS ***",
      "District to District Highway Impedance Summary for Scenario  1: Existing" + std::string(32, ' '),
      "Idist     Col1     Col2     Total",
      "======= ======== ======== ========",
      row("Dst1 ", {"12.3", "0.0", "9999999.9"}),
      row("Dst2 ", {"0.0", "0.0", "9999999.9"}),
      row("Total", {"*********", "*********", "9999999.9"}),
      // A measure outside 1..6 writes no title; an empty row range only the total row.
      "District to District Highway Impedance Summary for Scenario  1: Existing" + std::string(32, ' '),
      "Idist     Col1     Col2     Total",
      "======= ======== ======== ========",
      row("Total", {"-1.0", "-1.0", "-1.0"})};
  EXPECT_EQ(cap.lines(), expected);
}

// Index 4, one past the three districts, holds the stored totals: row 1 ends in 1000 + 10 + 4 =
// 1014 and the corner is 1044. In table 2 the cell 12.5 prints as 13 beside 12.49 as 12.
TEST(GainLossTables, OnlyAllSegmentsPrintAndTotalsAreStored) {
  const auto delta = [](int k, Access, int r, int c) -> double {
    if (r == 4 || c == 4) return 1000.0 + 10 * r + c;  // stored totals after the last class
    return k == 2 && r == 1 && c == 1 ? 12.5 : (k == 2 && r == 1 ? 12.49 : -2.5);
  };
  {
    ReportCapture cap;
    // Each combination departs from a printable one in a single respect: purpose, path, car
    // ownership, or an access number of 0 or 5.
    for (auto [p, h, a, o] : {std::tuple{Purpose::HBW, Path::AllTransit, 1, Own::All},
                              std::tuple{Purpose::All, Path::AllFG, 1, Own::All},
                              std::tuple{Purpose::All, Path::AllTransit, 1, Own::Zero},
                              std::tuple{Purpose::All, Path::AllTransit, 0, Own::All},
                              std::tuple{Purpose::All, Path::AllTransit, 5, Own::All}})
      PRINTDIAGDELTA(cap.rc, 1, p, h, Access{static_cast<std::int16_t>(a)}, o, delta);
    EXPECT_TRUE(cap.lines().empty());
    // A skipped table must not use up a page or table number, or the numbering of the tables after
    // it would have gaps.
    EXPECT_EQ(cap.head.PAGENUMBER, 0);
    EXPECT_EQ(cap.head.SUBTABLENUMBER, 0);
  }
  ReportCapture cap;
  PRINTDIAGDELTA(cap.rc, 2, Purpose::All, Path::AllTransit, Access::Walk, Own::All, delta);
  const auto lines = cap.lines();
  const std::vector<std::string> expected{
      "*** Build Linked Transit Trips on Interchanges with Significant Transit Gain (>5%)and Non-Zero No-Build "
      "Trips (All Transit/All car HH) ***",
      "District to District Summary ",
      "All Purposes All Transit Walk Access All car HH",
      kHead,
      kRule,
      row("Dst1 ", {"13", "12", "12", "1014"}),
      row("Dst2 ", {"-3", "-3", "-3", "1024"}),
      row("Dst3 ", {"-3", "-3", "-3", "1034"}),
      row("Total", {"1041", "1042", "1043", "1044"})};
  EXPECT_EQ(table_body(lines, 1), expected);
  EXPECT_EQ(lines[0], "");  // no blank line of its own before the header
}

// Type 1 prints the second scenario's own figures, so 7.5 shows as 8. Type 2 prints the first
// scenario less the second: 10 - 7.5 = 2.5 shows as 3, and the row total is 200 - 300 = -100. The
// heading names the second scenario in both.
TEST(PersonMilesTable, TypeWordAndScenarioDifference) {
  ReportCapture cap;
  const SegmentMatrix pmt = [](Scenario s, Purpose, Path, Access, Own) {
    const double k = number(s);
    return TripMatrix{[k](int, int) { return k == 2 ? 10.0 : 7.5; }, [k](int) { return 100 * k; },
                      [k](int) { return 10 * k; }, [k] { return 1000 * k; }};
  };
  PRINTPMTSUMMARY(cap.rc, 1, Scenario::NoBuild, Scenario::Build, Purpose::All, Path::AllTransit, Access::All,
                  Own::All, pmt);
  PRINTPMTSUMMARY(cap.rc, 2, Scenario::NoBuild, Scenario::Build, Purpose::All, Path::AllTransit, Access::All,
                  Own::All, pmt);
  const auto lines = cap.lines();
  const auto t1 = table_body(lines, 1), t2 = table_body(lines, 2);
  ASSERT_EQ(t1.size(), 9u);
  ASSERT_EQ(t2.size(), 9u);
  const std::string tail = "Summary for Scenario  3: Build" + std::string(35, ' ');
  EXPECT_EQ(t1[0], "");
  // Type 1 has no type word, and the blanks on either side of it remain, hence the two spaces
  // before WEEKDAY.
  EXPECT_EQ(t1[1], "District to District  WEEKDAY AUTOMOBILE PMT " + tail);
  EXPECT_EQ(t1[2], "All Purposes All Transit All Access All car HH");
  EXPECT_EQ(t1[5], row("Dst1 ", {"8", "8", "8", "300"}));
  EXPECT_EQ(t2[1], "District to District Incremental WEEKDAY AUTOMOBILE PMT " + tail);
  EXPECT_EQ(t2[5], row("Dst1 ", {"3", "3", "3", "-100"}));
  EXPECT_EQ(t2[8], row("Total", {"-10", "-10", "-10", "-1000"}));
}

// Row sums, column sums and corner are printed as the matrix returns them, whatever the cells
// hold: 11.5, 12.5 and 13.5 print as 12, 13 and 14, next to a row total of -2.5 printed as -3.
TEST(FactorDistrictTable, TitleAndStoredTotals) {
  ReportCapture cap;
  TripMatrix m{[](int r, int c) { return r * 10.0 + c + 0.5; }, [](int) { return -2.5; }, [](int) { return 4.0; },
               [] { return 77.0; }};
  PRINTFACTORSUMMARYD2D(cap.rc, 2, m);
  const auto body = table_body(cap.lines(), 1);
  ASSERT_EQ(body.size(), 9u);
  EXPECT_EQ(body[0], "*** WEEKDAY LINKED PROJECT TRIPS (Transit trips added by station factors) ***");
  EXPECT_EQ(body[1], "District to District MODEL Summary for Scenario  3: Build" + std::string(35, ' '));
  EXPECT_EQ(body[5], row("Dst1 ", {"12", "13", "14", "-3"}));
  EXPECT_EQ(body[8], row("Total", {"4", "4", "4", "77"}));
}
