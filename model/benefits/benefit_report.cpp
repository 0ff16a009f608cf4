/*
 * Writes the user-benefit section as sixteen blocks, one for each pairing of purpose 1 to 4 with
 * ownership class 1 to 4. For each block write_benefit_report gives district_table lookups into
 * BenefitSums for the base trips, the build trips and the change in person-minutes. district_table
 * formats the values as fields and wrapped_line breaks long rows. Nothing is summed here, so the
 * sums must be complete before the call.
 */
#include "model/benefits/benefit_report.h"

#include <functional>
#include <string>
#include <vector>

#include "common/fortran_format.h"
#include "common/text.h"
#include "model/types.h"

namespace tarvo::model::benefits {
namespace {

using common::format_f;
using common::format_i;

// A label followed by fields; past `first` fields the line goes on in
// column 1 with `per_line` fields to a line.
void wrapped_line(TextFile& out, std::string label, const std::vector<std::string>& fields, std::size_t first,
                  std::size_t per_line) {
  // A full line goes out only when another field arrives, so a count that just fills a line leaves
  // no empty line behind. With a limit of 99 and 100 fields, the label and 99 fields form one line
  // and the last field starts the next. Without fields the label goes out alone.
  std::string line = std::move(label);
  std::size_t on_line = 0, limit = first;
  for (const std::string& f : fields) {
    if (on_line == limit) {
      out.line(line);
      line.clear();
      on_line = 0;
      limit = per_line;
    }
    line += f;
    ++on_line;
  }
  out.line(line);
}

// One district table: cells (i, j), row totals, column totals and the grand
// total, every value F14.2.
void district_table(TextFile& out, const std::string& title, int nd, const std::function<double(int, int)>& cell,
                    const std::function<double(int)>& row, const std::function<double(int)>& column, double total) {
  out.line(title);
  out.line(" ");
  out.line("      ---------------- Attraction District ---------------");
  std::vector<std::string> heads, rules;
  for (int j = 1; j <= nd; ++j) {
    heads.push_back(format_i(j, 14));
    rules.push_back(" " + std::string(13, '='));
  }
  wrapped_line(out, "Pdist", heads, 99, 99);
  wrapped_line(out, "=====", rules, 99, 99);
  std::vector<std::string> values;
  for (int i = 1; i <= nd; ++i) {
    values.clear();
    for (int j = 1; j <= nd; ++j) values.push_back(format_f(cell(i, j), 14, 2));
    // The row total is a sum of its own, not the cells added up: trips whose attraction zone has
    // no district count here but in no cell.
    values.push_back(format_f(row(i), 14, 2));
    wrapped_line(out, format_i(i, 5), values, 100, 100);
  }
  values.clear();
  for (int j = 1; j <= nd; ++j) values.push_back(format_f(column(j), 14, 2));
  values.push_back(format_f(total, 14, 2));
  wrapped_line(out, "Total", values, 100, 100);
}

// These sums carry no purpose or ownership class, so the figures are the same in every block that
// prints them.
void access_block(TextFile& out, const BenefitSums& s) {
  static constexpr const char* kAccess[3] = {"Walk", "KNR", "PNR"};
  static constexpr const char* kStatus[2] = {"Any", "Project"};
  out.line(" ");
  out.line("Computed Trips by Access Mode and Project Status");
  for (int a = 1; a <= 2; ++a) {
    if (a == 2) out.line(" ");
    const std::string alt = a == 1 ? "Base" : "Build";
    for (int t = 1; t <= 2; ++t)
      for (int m = 1; m <= 3; ++m) {
        const std::string label = alt + " Alternative, " + kAccess[m - 1] + "-to-" + kStatus[t - 1] + " Transit:";
        // The extra column for Build makes up for its longer name, so the gap after the label
        // matches the Base lines.
        out.line(common::pad(label, a == 1 ? 45 : 46) + format_f(s.SUMINTRANTRIPS(a, t, m), 10, 2));
      }
  }
}

}  // namespace

void write_benefit_report(TextFile& out, ReportHead& head, const BenefitSums& s,
                          const std::array<int, 2>& QUORIXVERSION) {
  const int nd = s.ndist();
  bool first = true;
  for (int p = 1; p <= 4; ++p)
    for (int o = 1; o <= 4; ++o) {
      if (first) TABLEHEADER(out, head, 1, 1, -1);
      else TABLEHEADER(out, head, 1, 0, 1);
      first = false;
      const std::string names = std::string(PURPNAME(static_cast<Purpose>(p))) + "-" +
                                std::string(OWNNAME(static_cast<Own>(o)));
      out.line("User Benefit Analysis for " + names + " trips");
      out.line(" ");
      for (int a = 1; a <= 2; ++a) {
        // The lambdas hold references to the loop variables, which is sound because district_table
        // calls them only before it returns.
        district_table(
            out, std::string("Part ") + (a == 1 ? "1. D2DTransit Trips Base (" : "2. D2DTransit Trips Build (") +
                     names + ")",
            nd, [&](int i, int j) { return s.DISTRANTRIPS(p, o, i, j, a); },
            [&](int i) { return s.DIPTRANTRIPS(p, o, i, a); }, [&](int j) { return s.DIATRANTRIPS(p, o, j, a); },
            s.TOTTRANTRIPS(p, o, a));
        out.line(" ");
      }
      district_table(
          out, "Part 3. D2DTransit Change in Person Minutes (" + names + ")", nd,
          [&](int i, int j) { return s.DISDELTATRANCOST(p, o, i, j); },
          [&](int i) { return s.DIPDELTATRANCOST(p, o, i); }, [&](int j) { return s.DIADELTATRANCOST(p, o, j); },
          s.TOTDELTATRANCOST(p, o));
      // One trip file of version 2 or later is enough to print the lines of both alternatives.
      if (QUORIXVERSION[0] >= 2 || QUORIXVERSION[1] >= 2) access_block(out, s);
    }
}

}  // namespace tarvo::model::benefits
