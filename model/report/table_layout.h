// The building blocks every report table shares: figures in fixed fields
// (nearest integers with halves away from zero, one-decimal reals, asterisks
// for what does not fit), the joined segment labels, and the district table
// layout (rows of production classes, columns of attraction classes, a total
// column and a Total row) that most tables of the report print in.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/report/text_file.h"
#include "model/types.h"

namespace tarvo::model::report {

// The nearest integer of a value, halves away from zero (2.5 -> 3,
// -2.5 -> -3), right-aligned in w columns. The printed figure is a 32-bit
// integer: a value outside that range, not a number, or too wide for the
// field prints as w asterisks.
std::string nint_field(double value, int w);
// The nearest integer after adding 0.5 (subtracting it when negative) and
// truncating, for double-precision stores; same field rules.
std::string round_field(double value, int w);
// A real with d decimals in w columns; not a number prints as asterisks.
std::string real_field(double value, int w, int d);

// A label without its trailing blanks; `at_least_one` keeps one blank of an
// empty label.
std::string trimmed(std::string_view label, bool at_least_one = false);
// The scenario number right-aligned in 3 columns, ": " and the scenario
// name in all 40 characters.
std::string scenario_tail(int scenario, std::string_view city_name);
// The four segment names, trimmed and joined by single blanks.
std::string segment_line(Purpose p, Path h, Access a, Own o);

// The labels of the summary classes of one scenario: row (production) label
// and column (attraction) heading, five characters each.
class ClassLabels {
 public:
  ClassLabels() = default;
  // `slot` holds class c at c: characters 1-5 the row label, 6-10 the column
  // heading (the layout of SUMMARYNAME).
  explicit ClassLabels(const std::array<std::string, kDistrictOther + 2>* slot) : slot_(slot) {}
  std::string row(int c) const;
  std::string col(int c) const;

 private:
  std::string part(int c, std::size_t from) const;
  const std::array<std::string, kDistrictOther + 2>* slot_ = nullptr;
};

// A table's value read inside its axes; 0 for an index outside them (a
// range or scenario the run did not size the table for holds nothing).
template <class T, class... Ix>
double value_in(const T& table, Ix... ix) {
  if (table.empty()) return 0.0;
  const int v[] = {number(ix)...};
  for (std::size_t d = 0; d < sizeof...(Ix); ++d)
    if (v[d] < table.lo(d) || v[d] > table.hi(d)) return 0.0;
  return static_cast<double>(table(ix...));
}

// An inclusive class range; empty when last < first.
struct ClassRange {
  int first = 1;
  int last = 0;
};

// How the figures of a district table print: nearest integers in 9 columns,
// or reals with one decimal in 9 columns.
enum class Figures { Integer, Real1 };

// The figures of one district table. Cells, row totals and column totals are
// asked for by class; the corner is one value.
struct DistrictFigures {
  std::function<double(int r, int c)> cell;
  std::function<double(int r)> row_total;
  std::function<double(int c)> col_total;
  double corner = 0.0;
};

// The district table after its title lines: column heading, rule, one row per
// row class, then the Total row.
struct DistrictTable {
  ClassLabels labels;
  ClassRange rows, cols;
  Figures figures = Figures::Integer;
};
void write_district_body(TextFile& out, const DistrictTable& t, const DistrictFigures& f);

}  // namespace tarvo::model::report
