/*
 * Turns figures and labels into the fixed-width pieces the report tables are joined from, and
 * writes the district table with them. Integer figures are rounded first, then pass one shared
 * range check before they are formatted. The district writer asks its callbacks for cells and
 * totals alike and sums nothing itself.
 */
#include "model/report/table_layout.h"

#include <cmath>
#include <limits>

#include "common/fortran_format.h"
#include "common/text.h"

namespace tarvo::model::report {
namespace {

std::string stars(int w) { return std::string(static_cast<std::size_t>(w), '*'); }

// Expects a value already rounded. The range test must come before the cast, because converting an
// out-of-range double to an integer is undefined. 3000000000 would fit 10 columns but prints as
// asterisks, being above the 32-bit limit.
std::string int32_field(double rounded, int w) {
  if (!std::isfinite(rounded) || rounded > std::numeric_limits<std::int32_t>::max() ||
      rounded < std::numeric_limits<std::int32_t>::min())
    return stars(w);
  return common::format_i(static_cast<std::int64_t>(rounded), w);
}

std::string figure(double v, Figures f) { return f == Figures::Integer ? nint_field(v, 9) : real_field(v, 9, 1); }

}  // namespace

std::string nint_field(double value, int w) { return int32_field(std::round(value), w); }

// Adding the half can itself round: 0.49999999999999994 becomes 1.0 and prints as 1, where
// nint_field gives 0.
std::string round_field(double value, int w) {
  if (!std::isfinite(value)) return stars(w);
  return int32_field(std::trunc(value >= 0.0 ? value + 0.5 : value - 0.5), w);
}

std::string real_field(double value, int w, int d) {
  if (!std::isfinite(value)) return stars(w);
  return common::format_f(value, w, d);
}

std::string trimmed(std::string_view label, bool at_least_one) {
  std::string t = common::rtrim(label);
  if (t.empty() && at_least_one) t = " ";
  return t;
}

std::string scenario_tail(int scenario, std::string_view city_name) {
  return common::format_i(scenario, 3) + ": " + common::pad(city_name, 40);
}

std::string segment_line(Purpose p, Path h, Access a, Own o) {
  return trimmed(PURPNAME(p)) + " " + trimmed(PATHNAME(h)) + " " + trimmed(ACCNAME(a)) + " " + trimmed(OWNNAME(o));
}

std::string ClassLabels::part(int c, std::size_t from) const {
  if (!slot_ || c < 0 || c >= static_cast<int>(slot_->size())) return std::string(5, ' ');
  const std::string& s = (*slot_)[static_cast<std::size_t>(c)];
  // The length test is needed because substr throws when the start lies past the end; a label
  // without a heading part gives five blanks.
  return common::pad(from < s.size() ? std::string_view(s).substr(from) : std::string_view(), 5);
}
std::string ClassLabels::row(int c) const { return part(c, 0); }
std::string ClassLabels::col(int c) const { return part(c, 5); }

void write_district_body(TextFile& out, const DistrictTable& t, const DistrictFigures& f) {
  // A range such as 5 to 1 must count as 0, not -3, or the rule over the Total column would vanish
  // too.
  const int ncol = t.cols.last >= t.cols.first ? t.cols.last - t.cols.first + 1 : 0;
  std::string line = "Idist     ";
  // Five characters and four blanks match the 9-column figures, so a heading ends in the same
  // column as the numbers under it.
  for (int c = t.cols.first; c <= t.cols.last; ++c) line += t.labels.col(c) + "    ";
  line += "Total";
  out.line(line);
  line = "=======";
  for (int k = 0; k < ncol + 1; ++k) line += " ========";
  out.line(line);
  for (int r = t.rows.first; r <= t.rows.last; ++r) {
    line = t.labels.row(r) + " ";
    for (int c = t.cols.first; c <= t.cols.last; ++c) line += figure(f.cell(r, c), t.figures);
    line += figure(f.row_total(r), t.figures);
    out.line(line);
  }
  // Totals are the caller's and are rounded on their own, so printed cells need not add up: 0.5
  // and 0.5 print as 1 and 1 above a total of 1.
  line = "Total ";
  for (int c = t.cols.first; c <= t.cols.last; ++c) line += figure(f.col_total(c), t.figures);
  line += figure(f.corner, t.figures);
  out.line(line);
}

}  // namespace tarvo::model::report
