// The census flow summary and the employment-density table of the run report.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "censusflow/output/ctpp_summary.h"

namespace censusflow {
namespace {

// Collects what a report writer sends to its sink, in order, so that the tests can address lines
// by index. Both writers under test share this signature.
std::vector<std::string> lines_of(void (*write)(const SETUP&, const ReportSink&), const SETUP& s) {
  std::vector<std::string> out;
  write(s, [&](std::string_view l) { out.emplace_back(l); });
  return out;
}

TEST(EmploymentDensityTable, CountsSharesAndLabels) {
  SETUP s;
  s.control.DENSITYTHRESHOLD = 25000;
  s.control.RUNTITLE = "  Corridor study   ";
  // One pair per printed row, one value per column. The fractions are chosen so that rounding
  // before or after the division gives different shares.
  s.sums.EMPDENSITY = {{{1200.4f, 0.4f}, {700.6f, 0.0f}, {499.8f, 0.4f}}};
  const std::vector<std::string> l = lines_of(write_employment_density_table, s);
  ASSERT_EQ(l.size(), 10u);
  EXPECT_EQ(l[0], "VDLM2 INPUT RESULTS-- CTPP JTW FLOWS BY EMPLOYMENT DENSITY ");
  // The 3 trailing blanks are gone and the 2 leading ones have moved behind the text, so 19
  // characters become 16.
  EXPECT_EQ(l[1], "Corridor study  ");
  EXPECT_EQ(l[2], "");
  EXPECT_EQ(l[4], std::string(11, ' ') + "Employment Density                " + std::string(9, ' ') +
                      "2mi/1mi    " + std::string(7, ' ') + "6miPNR/1mi   ");
  // Labels fill 45 columns; a longer text would make the unsigned subtraction wrap.
  const auto label = [](std::string t) { return t + std::string(45 - t.size(), ' '); };
  EXPECT_EQ(l[7], label("All Employment Densities") + "      1200     1.000         0       NaN");
  EXPECT_EQ(l[8], label("< 25000 emp/sq mi") + "       701     0.584         0       NaN");
  // The share comes from the rounded counts: 500 / 1200 = 0.417, where 499.8 / 1200.4 would print
  // 0.416. In the second column 0.4 rounds to 0, and 0 / 0 prints NaN.
  EXPECT_EQ(l[9], label(" 25000+ emp/sq mi") + "       500     0.417         0       NaN");
  s.control.RUNTITLE.clear();
  // An empty title still takes its line, so the rows below keep their places.
  EXPECT_EQ(lines_of(write_employment_density_table, s)[1], "");
}

TEST(CtppSummary, BlocksPerCountyAndSharesOfRoundedTotals) {
  SETUP s;
  s.NUMFIPSLIST = 1;
  s.FIPSLIST[0] = 6037;
  s.FIPSLISTC[0] = "Los Angeles, CA";
  s.sums.NBADZONEFIPS[0] = 12.5f;
  s.sums.TRIPSOUTOFAREA = 7.25f;
  for (int k : {0, 1}) {
    // The first index is the pass, the second the row: 1 for the total, 2 for 0 vehicles.
    s.sums.TABLE(1, 1, 1, 3, k) = 10.0f;
    s.sums.TABLE(1, 2, 1, 3, k) = 2.5f;  // a half counts up
    s.sums.TABLE(2, 1, 1, 3, k) = 4.0f;
    s.sums.TABLE(2, 2, 1, 3, k) = 1.0f;
    s.sums.MISSJTRIP(1, 1, k) = 5.0f;
    s.sums.MISSJTRIP(2, 1, k) = 5.0f;
  }
  const std::vector<std::string> l = lines_of(write_ctpp_summary, s);
  EXPECT_EQ(l[0], " # trips from within region to out of area:                       7.25");
  // Matches whole lines, trailing blanks included, and returns l.size() when nothing matches,
  // hence the ASSERT_LT checks before indexing.
  const auto find = [&](const std::string& text, std::size_t from = 0) {
    return static_cast<std::size_t>(std::find(l.begin() + from, l.end(), text) - l.begin());
  };
  const std::size_t county = find("CTPP JTW FOR FIPS:   6037 - Los Angeles, CA                    ");
  ASSERT_LT(county, l.size());
  EXPECT_EQ(l[county + 1], "TRIPS WITH MISSING HOME ZONE:        12.50");
  // Pass 1, whole area: nothing inside the buffers gives NaN shares; the
  // fourth column adds the out-of-area trips.
  const std::size_t whole = find("TOTAL--ALL FIPS");
  EXPECT_EQ(l[whole - 2].substr(0, 40), "---------------------------------------+");
  EXPECT_EQ(l[whole + 1].substr(45), "         0       NaN         0       NaN        10     1.000        15     1.000");
  // 2.5 prints as 3 and its share is 3 / 10 = 0.300, not 0.250. With the 5 out-of-area trips the
  // last column gives 8 / 15 = 0.533.
  EXPECT_EQ(l[whole + 2].substr(45), "         0       NaN         0       NaN         3     0.300         8     0.533");
  EXPECT_EQ(l[whole + 2].substr(0, 40), "0 vehicles" + std::string(30, ' '));
  // Pass 2 has no out-of-area trips: its fourth column equals the third.
  const std::size_t pass2 = find("TOTAL--ALL FIPS", find("CTPP SUMMARY STATISTICS:TRIPS W/ DIFFERENT ORG. & DEST. STATIONS     "));
  ASSERT_LT(pass2, l.size());
  // Column 85 is past the 45-wide label and two count-and-share pairs of 20; 1 / 4 = 0.250.
  EXPECT_EQ(l[pass2 + 2].substr(85), "         1     0.250         1     0.250");
  // The summary ends with a rule, a form feed and a rule.
  ASSERT_GE(l.size(), 3u);
  EXPECT_EQ(l[l.size() - 2], "\f");
  EXPECT_EQ(l.back(), std::string(79, '-'));
}

}  // namespace
}  // namespace censusflow
