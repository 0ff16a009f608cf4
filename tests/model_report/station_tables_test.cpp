/*
 * Prints the station, group and factor tables into a ReportCapture and compares the captured lines
 * with the expected text. The tests hand the printers small functions in place of stored trips,
 * with values that differ by row and column, so a swapped or shifted index shows in the output.
 * Many of these values end in a half, which also pins down how figures become whole numbers.
 * table_numbers and table_body then pick the table numbers and the text of the nth table out of
 * the captured lines.
 */
#include <gtest/gtest.h>

#include "model/inputs/startup_inputs.h"
#include "model/report/station_tables.h"
#include "tests/model_report/report_capture.h"

using namespace tarvo::model;
using namespace tarvo::model::report;
using tarvo_test::ReportCapture;
using tarvo_test::table_body;
using tarvo_test::table_numbers;

namespace {

// Builds an expected row: the lead text, then each figure right-aligned in w columns. A figure
// must not be longer than w, because the unsigned subtraction would wrap and the string
// constructor would throw.
std::string fields(std::string lead, std::initializer_list<std::string> figures, std::size_t w = 10) {
  for (const std::string& f : figures) lead += std::string(w - f.size(), ' ') + f;
  return lead;
}

// Two labelled stations with stores that answer by formula. The labels are given the address of
// this object's own codes, so use a Sequences where it was built rather than a copy of it.
struct Sequences {
  std::vector<std::string> codes{"STA1", "STA2"};
  StationStores st;
  // n is the station count the tables go by; codes keeps its two names even when n is 0.
  explicit Sequences(std::int64_t n = 2) {
    for (auto& s : st.sequences) s = SequenceLabels{n, &codes};
    st.S2SALLOCATED = true;
    // x(i, j) = 1 from 1 to 2, 2 from 2 to 1; 0.5 on the diagonal.
    st.all = [](Scenario, Purpose, Path, Access, Own, int i, int j) -> double {
      // The printers also ask for the index after the last station, which is the Total slot. With
      // two stations that is 3, so the cell (3, 3) takes this branch and gets 0.5 too.
      if (i == j) return 0.5;
      return i == 1 && j == 2 ? 1.0 : (i == 2 && j == 1 ? 2.0 : 0.0);
    };
    // Filled in one direction only, and 0 on the diagonal, so the averaging of directions can be
    // seen.
    st.project = [](Purpose, Path, Access, Own, int i, int j) -> double { return i == 1 && j == 2 ? 2.5 : 0.0; };
  }
};

}  // namespace

TEST(StationToStationTables, LayoutsTitlesAndTotalSlot) {
  ReportCapture cap;
  Sequences seq;
  // The last argument picks the layout: 2 gives production to attraction, 1 origin to destination.
  // Both calls share one capture, so the table number runs on from 4.01 to 4.02.
  PRINTSTATIONSUMMARY(cap.rc, 1, Scenario::NoBuild, Purpose::All, Path::AllTransit, Access::All, Own::All, 2, seq.st);
  PRINTSTATIONSUMMARY(cap.rc, 1, Scenario::NoBuild, Purpose::All, Path::AllTransit, Access::All, Own::All, 1, seq.st);
  const auto lines = cap.lines();
  EXPECT_EQ(table_numbers(lines), (std::vector<std::string>{"Table     4.01", "Table     4.02"}));
  const std::string name = "No-Build" + std::string(32, ' ');
  const std::vector<std::string> pa{
      "***** AVG WEEKDAY STATION UTILIZATION BY ALL  TRIPS (All Transit/All car HH) ************",
      "Production Station to Attraction Station MODEL Summary for Scenario  2: " + name,
      "All Purposes All Transit All Access All car HH",
      "          STA1      STA2      Total    ",
      "========= ========= ========= =========",
      fields("STA1     ", {"1", "1", "0"}),
      fields("STA2     ", {"2", "1", "0"}),
      fields("Total    ", {"0", "0", "1"})};
  // The Total figures are read from the store and not summed: row STA1 shows 1 and 1 but a total
  // of 0, and the corner shows 1 from the 0.5 at (3, 3).
  EXPECT_EQ(table_body(lines, 1), pa);
  // Origin-destination: the mean of both directions, 1.5 -> 2 both ways.
  const auto od = table_body(lines, 2);
  ASSERT_EQ(od.size(), 8u);
  EXPECT_EQ(od[1], "Origin Station to Destination Station MODEL Summary for Scenario  2: " + name);
  EXPECT_EQ(od[5], fields("STA1     ", {"1", "2", "0"}));
  EXPECT_EQ(od[6], fields("STA2     ", {"2", "1", "0"}));
}

TEST(StationToStationTables, ProjectTableOnlyForTheBuildScenarioOfApplicationTypeZero) {
  // Each case differs from the printed one in the scenario or the application type, and gets a new
  // capture so that its counters start afresh.
  for (auto [s, app, printed] : {std::tuple{Scenario::Existing, 0, false}, std::tuple{Scenario::NoBuild, 0, false},
                                 std::tuple{Scenario::Build, 1, false}, std::tuple{Scenario::Build, 0, true}}) {
    ReportCapture cap;
    Sequences seq;
    cap.rc.APPLICATIONTYPE = app;
    PRINTSTATIONSUMMARY(cap.rc, 2, s, Purpose::All, Path::AllTransit, Access::All, Own::All, 1, seq.st);
    // A table that is not printed must use up neither a table number nor a page.
    EXPECT_EQ(cap.head.SUBTABLENUMBER, printed ? 1 : 0);
    EXPECT_EQ(cap.head.PAGENUMBER, printed ? 1 : 0);
    const auto lines = cap.lines();
    EXPECT_EQ(lines.empty(), !printed);
    if (printed) {
      const auto body = table_body(lines, 1);
      ASSERT_EQ(body.size(), 8u);
      EXPECT_EQ(body[0], "***** AVG WEEKDAY STATION UTILIZATION BY PROJECT TRIPS (All Transit/All car HH) ************");
      EXPECT_EQ(body[5], fields("STA1     ", {"0", "1", "0"}));  // 0.5 x (2.5 + 0) = 1.25
    }
  }
}

TEST(StationToStationTables, NoSequencesUnallocatedStoreAndLongLines) {
  {
    ReportCapture cap;
    // With no stations the Total slot moves to index 1, so the only figure is the store's (1, 1),
    // 0.5 printed as 1.
    Sequences seq(0);
    PRINTSTATIONSUMMARY(cap.rc, 1, Scenario::Existing, Purpose::HBW, Path::FGO, Access::Walk, Own::Zero, 2, seq.st);
    const auto body = table_body(cap.lines(), 1);
    ASSERT_EQ(body.size(), 6u);
    EXPECT_EQ(body[3], "          Total    ");
    EXPECT_EQ(body[5], "Total             1");
  }
  {
    ReportCapture cap;
    Sequences seq;
    // The title and column headings still come out and the table number is used; the message and a
    // blank line take the place of the rows.
    seq.st.S2SALLOCATED = false;
    PRINTSTATIONSUMMARY(cap.rc, 1, Scenario::Existing, Purpose::HBW, Path::FGO, Access::Walk, Own::Zero, 2, seq.st);
    const auto lines = cap.lines();
    EXPECT_EQ(cap.head.SUBTABLENUMBER, 1);
    const auto body = table_body(lines, 1);
    // Five heading lines, the message and the blank line.
    ASSERT_EQ(body.size(), 7u);
    EXPECT_EQ(body[5], "***ERROR. S2S table not allocated.  Call KVO for assistance");
    EXPECT_EQ(body[6], " ");
  }
  ReportCapture cap;
  // 500 stations and the Total make 501 columns, one more than a line holds after the 9-column
  // label.
  std::vector<std::string> codes(500, "S");
  StationStores st;
  st.S2SALLOCATED = true;
  // Only the first label set is filled, and it is the one this call reads.
  st.sequences[0] = SequenceLabels{500, &codes};
  // One figure in the last column of the first row shows that the overflow line belongs to its own
  // row.
  st.all = [](Scenario, Purpose, Path, Access, Own, int i, int j) -> double { return i == 1 && j == 501 ? 7 : 0; };
  PRINTSTATIONSUMMARY(cap.rc, 1, Scenario::Existing, Purpose::HBW, Path::FGO, Access::Walk, Own::Zero, 2, st);
  const auto body = table_body(cap.lines(), 1);
  // Heading, rule and each of the 501 rows take two lines; the second holds
  // the 501st field from position 1.
  ASSERT_EQ(body.size(), 3u + 2u + 2u + 2u * 501u);
  // 9 columns of label and 500 fields of 10 make 5009.
  EXPECT_EQ(body[3].size(), 5009u);
  EXPECT_EQ(body[4], " Total    ");
  EXPECT_EQ(body[6], " =========");
  EXPECT_EQ(body[7].size(), 5009u);
  EXPECT_EQ(body[8], "         7");
}

TEST(StationGroupTables, GroupsThreeToFiveAndEmptyRange) {
  // Names are found by group number itself, so names[3] belongs to group 3.
  std::array<std::string, kStationGroupSlots + 1> names{};
  names[3] = "GRP3", names[5] = "GRP5";  // group 4 has no name
  // Type 1 encodes its row and column, so 34 can only come from row 3, column 4. Type 2 gives
  // halves of both signs.
  const auto store = [](int type, int i, int j) -> double { return type == 1 ? i * 10 + j : (i == 3 ? -2.5 : 0.5); };
  ReportCapture cap;
  PRINTFACTORSUMMARYG2G(cap.rc, 1, GroupRanges{3, 5, 3, 5, &names}, store);
  PRINTFACTORSUMMARYG2GP(cap.rc, 2, GroupRanges{3, 5, 3, 5, &names}, store);
  // A low bound above the high one stands for a range without groups.
  PRINTFACTORSUMMARYG2G(cap.rc, 3, GroupRanges{9999, 0, 9999, 0, &names}, store);
  const auto lines = cap.lines();
  EXPECT_EQ(table_numbers(lines), (std::vector<std::string>{"Table     4.01", "Table     4.02", "Table     4.03"}));
  const std::vector<std::string> build{
      "***** AVG WEEKDAY GROUP UTILIZATION BY BUILD TRANSIT TRIPS (Transit trips) ************",
      "Station to Station MODEL Summary for Scenario  3: Build" + std::string(35, ' '),
      "All Purposes All Transit All Access All car HH",
      "             GRP3                GRP5   Total    ",
      "========= ========= ========= ========= =========",
      fields("   GRP3  ", {"33", "34", "35", "36"}),
      fields("         ", {"43", "44", "45", "46"}),
      fields("   GRP5  ", {"53", "54", "55", "56"}),
      fields("Total    ", {"63", "64", "65", "66"})};
  // The unnamed group 4 keeps its row and column under blank labels. The totals come from index 6,
  // one past the high group, hence 36 in the first row and 63 to 66 in the last.
  EXPECT_EQ(table_body(lines, 1), build);
  const auto project = table_body(lines, 2);
  ASSERT_EQ(project.size(), 9u);
  EXPECT_EQ(project[0], "***** AVG WEEKDAY GROUP UTILIZATION BY PROJECT TRIPS (Project trips added by station factors) "
                        "************");
  // Halves go away from zero on both sides: -2.5 prints as -3 and 0.5 as 1.
  EXPECT_EQ(project[5], fields("   GRP3  ", {"-3", "-3", "-3", "-3"}));
  EXPECT_EQ(project[6], fields("         ", {"1", "1", "1", "1"}));
  const std::vector<std::string> empty{
      "***** AVG WEEKDAY GROUP UTILIZATION BY BUILD TRANSIT TRIPS (Transit trips added by station factor increment "
      "over Existing scenario) ************",
      "Station to Station MODEL Summary for Scenario  3: Build" + std::string(35, ' '),
      "All Purposes All Transit All Access All car HH",
      "          Total    ",
      "=========",
      "Total    "};
  // Here the Total row carries no figures at all, unlike the station table without stations, which
  // still prints its corner.
  EXPECT_EQ(table_body(lines, 3), empty);
}

TEST(StationBoardings, OneRowPerStationOfTheLongestListAndFixedColumns) {
  ReportCapture cap;
  // Only two records for three rows, so the last row has no texts to take.
  std::vector<StationRecord> build(2);
  build[0].STATIONGTFSTOP[0] = "STOP-A";
  build[0].STATIONNAME = "Alpha";
  build[1].STATIONGTFSTOP[0] = "STOP-B";
  build[1].STATIONNAME = "Beta";
  // The station counts of the three scenarios; the largest, 3, sets the number of rows and the
  // number in the title.
  BoardingStations st{{3, 1, 2}, &build};
  // Only scenario 1 has boardings, so the ten figures of the other two scenarios must be 0 in each
  // row.
  PRINTSTATIONSUMMARY2(cap.rc, Purpose::All, Path::AllTransit, Own::All, st,
                       [](int s, int a, int i) -> double { return s == 1 && i <= 3 ? a + i + 0.5 : 0.0; });
  const auto lines = cap.lines();
  // This table puts a line of one blank ahead of the page header.
  ASSERT_EQ(lines[0], " ");
  const auto body = table_body(lines, 1);
  // The existing scenario's three stations, no row past them.
  ASSERT_EQ(body.size(), 7u + 3u);
  EXPECT_EQ(body[0], "***** AVG WEEKDAY STATION UTILIZATION (All Transit/All car HH) ************");
  EXPECT_EQ(body[1], "Comparison of Station Boardings by Scenario for          3 Stations");
  EXPECT_EQ(body[2], "All Purposes All Transit  All car HH");
  EXPECT_EQ(body[3].size(), 199u);
  EXPECT_EQ(body[3].substr(57, 8), "Existing");
  EXPECT_EQ(body[3].substr(159, 5), "Build");
  // The texts take 46 columns, 25 and 20 with a blank between. Each scenario then takes 50, five
  // fields of 10, so a full row is 46 + 150 = 196 wide.
  EXPECT_EQ(body[4], std::string(46, ' ') + " " + std::string(49, '=') + " " + std::string(49, '=') + " " +
                         std::string(49, '='));
  EXPECT_EQ(body[5].substr(0, 66), "Stop_id1                  Station Name            WLK       KNR   ");
  EXPECT_EQ(body[5].substr(50, 3), "WLK");
  EXPECT_EQ(body[6].substr(0, 56), "========================= ==================== =========");
  EXPECT_EQ(body[7].size(), 196u);
  EXPECT_EQ(body[7].substr(0, 76), "STOP-A                    Alpha                        2         3         4");
  // Station 3 is past the build scenario's list: blank texts, the existing counts.
  EXPECT_EQ(body[9], std::string(46, ' ') + fields("", {"4", "5", "6", "7", "8", "0", "0", "0", "0", "0", "0", "0",
                                                         "0", "0", "0"}));
}

TEST(FactorSequenceTable, NoTotalsAndTitle) {
  ReportCapture cap;
  std::vector<std::string> codes{"AAA"};
  // Total figures come from index 2 here. Row 1 gets -0.5 and -1.5, printed as -1 and -2; the
  // Total row gets 0.5 and -0.5, printed as 1 and -1, which no summing of the rows would give.
  PRINTFACTORSUMMARYS2S(cap.rc, 1, SequenceLabels{1, &codes}, [](int, int i, int j) -> double { return i - j - 0.5; });
  const auto lines = cap.lines();
  EXPECT_EQ(lines[0], "");  // the header follows at once
  const std::vector<std::string> expected{
      "***** AVG WEEKDAY STATION UTILIZATION BY PROJECT TRIPS (Transit trips) ************",
      "Station to Station MODEL Summary for Scenario  3: Build" + std::string(35, ' '),
      "All Purposes All Transit All Access All car HH",
      "          AAA       Total    ",
      "========= ========= =========",
      fields("AAA      ", {"-1", "-2"}),
      fields("Total    ", {"1", "-1"})};
  EXPECT_EQ(table_body(lines, 1), expected);
}
