/*
 * Checks the population and employment output in two parts. The first builds the dictionary of the
 * zone table, reads it back from a file and uses its field positions to take a written record
 * apart, so dictionary and record have to agree. The second fills the district sums by hand and
 * compares the printed summary from its title to the end of the report.
 */
#include <gtest/gtest.h>

#include "common/fortran_format.h"
#include "model/report/popemp_output.h"
#include "tests/model_report/report_capture.h"

using namespace tarvo::model;
using namespace tarvo::model::report;
using tarvo_test::ReportCapture;

// Follows one zone through the dictionary and the record, so that a column moved in one but not in
// the other is caught.
TEST(PopEmpTable, DictionaryDescribesEveryColumnOfTheRecord) {
  // The trailing blank of the first year must not reach the field name, which is expected as
  // "2015BaseY_Popul".
  const std::array<std::string, 4> years{"2015 ", "2020", "2028", "2028"};
  const common::TableDictionary d = popemp_dictionary(years);
  const std::string text = popemp_dictionary_text(d);
  // 112 is the record length: a key of 12 characters and ten numbers of 10. The last field starts
  // at 103 and so ends at 112.
  EXPECT_EQ(text.substr(0, 8), " \r\n112\r\n");
  EXPECT_NE(text.find("\"FullTAZ\",C,1,12,0,12,0,,\"\",\"\",,\"Blank\",\r\n"), std::string::npos);
  EXPECT_NE(text.find("\"CTPP_Employees\",R,23,10,0,10,0,,\"\",\"\",,\"Sum\",\r\n"), std::string::npos);
  EXPECT_NE(text.find("\"2015BaseY_Popul\",R,33,10,0,10,2,"), std::string::npos);
  // The last line closes without a comma.
  EXPECT_EQ(text.substr(text.rfind("\"2028Build_Emply")), "\"2028Build_Emply\",R,103,10,0,10,2,,\"\",\"\",,\"Sum\"\r\n");

  // The record read back through its dictionary.
  TempFolder dir;
  tarvo_test::write_file(dir / "pe.dct", text);
  std::string err;
  const auto back = common::read_table_dictionary(dir / "pe.dct", &err);
  ASSERT_TRUE(back) << err;
  ASSERT_EQ(back->fields.size(), 11u);
  PopEmpZone z;
  z.key = "060670001001";
  z.workers = 12.345f;
  z.employees = 7.0f;
  z.population = {100.5f, 110.25f, 0.0f, 0.0f};  // a two-scenario run writes zeros for the build year
  z.employment = {50.0f, 51.0f, 52.0f, 53.75f};
  const std::string rec = popemp_record(z);
  ASSERT_EQ(static_cast<int>(rec.size()), back->record_length);
  std::vector<double> values;
  for (const auto& f : back->fields) {
    // Dictionary positions count from 1, string positions from 0.
    const std::string field = rec.substr(static_cast<std::size_t>(f.start - 1), static_cast<std::size_t>(f.width));
    if (f.type == 'C') {
      EXPECT_EQ(field, "060670001001");
      continue;
    }
    const auto v = common::read_f(field, f.decimals);
    ASSERT_TRUE(v) << f.name << " >" << field << "<";
    values.push_back(*v);
  }
  // In column order: workers, employees, four populations, four employments. The key is checked as
  // text and skipped, which leaves ten values of the eleven fields. Workers of 12.345 come back as
  // 12.35, rounded to two decimals.
  const std::vector<double> expected{12.35, 7.0, 100.5, 110.25, 0.0, 0.0, 50.0, 51.0, 52.0, 53.75};
  ASSERT_EQ(values.size(), expected.size());
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], expected[i], 1e-9) << i;
}

// With two scenarios, the base year and two scenario years are printed and the build year has no
// column of its own.
TEST(PopEmpTable, DistrictSummaryAndDatabaseTotals) {
  ReportCapture cap;
  std::array<std::string, 100> names{};
  names[1] = "Downtown", names[2] = "Inner";
  PopEmpReport r;
  r.ncity = 2;
  r.last_district = 2;
  // The report holds a pointer to the names, so the array has to outlive the write call.
  r.names = &names;
  r.yearname = {"2015", "2020", "2028", "2028"};
  r.APPLICATIONNAME = "Sample";
  r.run_label = "Application";
  PopEmpSums s;
  // The 10.9 workers are expected as 10: the summary drops the fraction and does not round.
  s.workers[1][1] = 10.9, s.employees[1][1] = 5, s.population[0][1] = 100, s.employment[2][2] = 7;
  // Slot 99 carries the totals over the districts, set here to match the district values above.
  s.workers[1][99] = 10.9, s.employees[1][99] = 5, s.population[0][99] = 100, s.employment[2][99] = 7;
  // A zone outside the districts counts in the database total only.
  s.db_workers[1] = 20, s.db_employees[1] = 5, s.db_population = {150, 0, 0, 0}, s.db_employment = {0, 0, 7, 0};
  write_popemp_section(cap.out, cap.head, r, s);
  const auto lines = cap.lines();
  const auto at = std::find(lines.begin(), lines.end(), "SUMMARY OF DISTRICT LEVEL CTPP, POPULATION, AND EMPLOYMENT");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*(at - 2), "Table     5.01");  // a new table number, sub-table 1
  // Takes everything up to the end of the file, so an extra line after the database total also
  // fails the comparison.
  const std::vector<std::string> rest(at, lines.end());
  const std::vector<std::string> expected{
      "SUMMARY OF DISTRICT LEVEL CTPP, POPULATION, AND EMPLOYMENT",
      " Sample Application",
      " ",
      "             2015      CTPP              MPO POPULATION                    MPO EMPLOYMENT",
      "         ================= =================================== ===================================",
      "                             CTPP   Existing No-Build   Build    CTPP   Existing No-Build   Build ",
      "District  Workers Emplymnt   2015     2020     2028     2015     2020     2028     ",
      "======== ======== ======== ======== ======== ======== ======== ======== ========",
      " 1-Downt       10        5      100        0        0        0        0        0",
      " 2-Inner        0        0        0        0        0        0        0        7",
      "Total          10        5      100        0        0        0        0        7",
      "Total of zonal database including unassigned districts",
      "DB Total       20        5      150        0        0        0        0        7"};
  EXPECT_EQ(rest, expected);
}
