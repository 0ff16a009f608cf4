/*
 * Prints three district tables from run.dd: block 1 as the flows before factoring, block 2 as
 * those after, and block 3 as the percent growth, which is worked out here. Blocks 1 and 2, with
 * their totals in slot 100, must be filled beforehand.
 */
#include "growth/district_summary.h"

#include <cmath>

#include "common/zonepair/fixed_field.h"

namespace growth {
namespace fx = common::zonepair::fixed;

namespace {

// A cell truncated toward zero; values beyond any printable width show as asterisks.
std::string cell(double v, int width) {
  double t = std::trunc(v);
  // The 9e18 limit lies just inside the range of long long, so the cast below stays defined.
  if (!std::isfinite(t) || std::fabs(t) > 9e18) return std::string(static_cast<std::size_t>(width), '*');
  return fx::format_i(static_cast<long long>(t), width);
}

}  // namespace

void write_district_summaries(GrowthRun& run) {
  DistDist& dd = run.dd;
  int N = 1;
  for (int i = 1; i <= 100; ++i)
    for (int j = 1; j <= 100; ++j) {
      double prior = dd.at(1, i, j), after = dd.at(2, i, j);
      if (prior > 0 || after > 0) {
        // Slot 100 holds totals and must not widen the table; N ends as the highest district with
        // any flow.
        if (i < 100 && i > N) N = i;
        if (j < 100 && j > N) N = j;
      }
      // From 200 to 250 gives 25; growth from nothing has no percentage and shows as 99999. Totals
      // get their own percentage, not a sum.
      dd.at(3, i, j) = prior > 0 ? (after - prior) * 100 / prior : (after > 0 ? 99999.0 : 0.0);
    }
  Report& rp = run.report;
  const char* titles[3] = {"CTPP District-District Summary prior to factoring",
                           "CTPP District-District Summary after factoring",
                           "CTPP District-District Percent growth after factoring"};
  for (int k = 1; k <= 3; ++k) {
    auto label = [&](int d) { return k == 3 ? d : run.DistrictLabel[static_cast<std::size_t>(d)]; };
    // Eight columns plus the percent sign match the nine of the flow tables.
    auto fmt = [&](double v) { return k == 3 ? cell(v, 8) + "%" : cell(v, 9); };
    rp.line(" ");
    rp.line(titles[k - 1]);
    std::string head = "District", rule = "========";
    for (int d = 1; d <= N; ++d) {
      head += fx::format_i(label(d), 9);
      rule += " ========";
    }
    rp.line(head + "  Total");
    rp.line(rule + " ========");
    for (int i = 1; i <= N; ++i) {
      std::string row = fx::format_i(label(i), 8);
      for (int j = 1; j <= N; ++j) row += fmt(dd.at(k, i, j));
      rp.line(row + fmt(dd.at(k, i, 100)));
    }
    std::string total = "Total   ";
    for (int j = 1; j <= N; ++j) total += fmt(dd.at(k, 100, j));
    rp.line(total + fmt(dd.at(k, 100, 100)));
  }
}

}  // namespace growth
