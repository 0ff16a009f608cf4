/*
 * Checks the circuity tables and the density listing of the park-and-ride report. Both writers
 * draw their figures from callbacks, so the tests supply simple formulas whose quotients are easy
 * to work out by hand, and then compare the captured table bodies line by line.
 */
#include <gtest/gtest.h>

#include "model/report/pnr_circuity.h"
#include "tests/model_report/report_capture.h"

using namespace tarvo::model;
using namespace tarvo::model::report;
using tarvo_test::ReportCapture;
using tarvo_test::table_body;
using tarvo_test::table_numbers;

// Three scenarios by three paths give nine tables, numbered 5.01 to 5.09 because the capture
// starts its table counter at 4.
TEST(PnrCircuity, NineTablesOfAveragesWithZeroForPairsWithoutPaths) {
  ReportCapture cap;
  CircuityTables t;
  t.labels = cap.rc.labels(1);
  t.rows = {1, 1};
  t.cols = {1, 2};
  t.CITYNAME = {"Existing  ", "No-Build", "Build"};
  // Item 1 is the sum and the other item its divisor. The first table gives -0.5 / 2 = -0.250.
  // Column 2 has zero for both, and the quotient must print as 0.000.
  t.adj = [](int k, Scenario s, Path h, int, int j) -> double {
    if (j == 2) return 0.0;  // no PNR path
    return k == 1 ? -0.5 * number(s) : 2.0 * number(h);
  };
  write_circuity_tables(cap.out, cap.head, t);
  const auto lines = cap.lines();
  const auto numbers = table_numbers(lines);
  ASSERT_EQ(numbers.size(), 9u);
  EXPECT_EQ(numbers.front(), "Table     5.01");
  EXPECT_EQ(numbers.back(), "Table     5.09");
  const std::vector<std::string> first{
      "District-District Average PNR Circuity Utility Effect For Existing-Fixed Guideway Only",
      "District     Col1     Col2 ", "========  ======== ========", "Path:Fixed Guideway Only ",
      "  Dst1     -0.250    0.000"};
  EXPECT_EQ(table_body(lines, 1), first);
  EXPECT_EQ(table_body(lines, 9).back(), "  Dst1     -0.250    0.000");  // -1.5 / 6
}

// Writes the same listing twice, first by district and then by zone, each into its own capture.
TEST(PnrCircuity, DensityListingByDistrictAndByZone) {
  DensityListing d;
  d.zones = 2;
  d.districts = {1, 2};
  // The district listing divides items 1 to 4 by item 5: 2, 4, 6 and 8 over 4 give 0.50, 1.00,
  // 1.50 and 2.00. With a divisor of zero the row shows zeros.
  d.save = [](int m, int slot) -> double {
    if (slot == 2) return 0.0;  // a district without employment
    return m == 5 ? 4.0 : 2.0 * m;
  };
  d.zone_key = [](std::int64_t z) { return "06067000000" + std::to_string(z); };
  {
    ReportCapture cap;
    d.labels = cap.rc.labels(1);
    write_density_listing(cap.out, cap.head, d);
    const auto body = table_body(cap.lines(), 1);
    const std::vector<std::string> expected{
        " PNR circuity statistics, density*auto owning transit share by zone or district",
        "--- number of zones=         2",
        "",
        "  DISTRICT     NAME   DENSITY * 1&2 car%TRN   DENSITY  1&2CAR%TRN  TARG FACT",
        "============ ======== ===================== ========== ========== ==========",
        "     1          Dst1             0.50             1.00       1.50    2.00000",
        "     2          Dst2             0.00             0.00       0.00    0.00000"};
    EXPECT_EQ(body, expected);
  }
  ReportCapture cap;
  // Type 2 lists zones. The slot is now a zone number, and items 1 to 4 are printed undivided as
  // 2, 4, 6 and 8.
  d.type = 2;
  write_density_listing(cap.out, cap.head, d);
  const auto body = table_body(cap.lines(), 1);
  // Five lines of title and headings, then one row for each of the two zones.
  ASSERT_EQ(body.size(), 7u);
  EXPECT_EQ(body[3], "  #      TAZ       DENSITY * 1&2 car%TRN   DENSITY  1&2CAR%TRN  TARG FACT");
  EXPECT_EQ(body[4], "===== ============ ===================== ========== ========== ==========");
  EXPECT_EQ(body[5], "    1 060670000001            2.00             4.00       6.00   8.00000");
}
