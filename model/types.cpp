/*
 * Turns index values into their report labels and raises the errors for misused tables. Each label
 * function keeps a constant array in the order of its enum's numbers and looks the entry up
 * through pick. The views returned refer to string literals, so they stay valid for the whole run.
 */
#include "model/types.h"

#include <string>

namespace tarvo::model {
namespace {

template <std::size_t N>
std::string_view pick(const std::array<std::string_view, N>& names, int n, int first = 1) {
  // With first at 1, Path::BUS (3) gives entry 2, "Bus Only". A number outside the array yields an
  // empty view, not an error.
  const int k = n - first;
  if (k < 0 || k >= static_cast<int>(N)) return {};
  return names[static_cast<std::size_t>(k)];
}

}  // namespace

std::string_view PURPNAME(Purpose p) {
  static constexpr std::array<std::string_view, 4> n{"Home-Based Work", "Home-Based Other", "Non-Home Based",
                                                     "All Purposes"};
  return pick(n, number(p));
}
std::string_view OUTPURPNAME(Purpose p) {
  static constexpr std::array<std::string_view, 4> n{"HBW", "HBO", "NHB", "TOT"};
  return pick(n, number(p));
}
std::string_view PATHNAME(Path p) {
  static constexpr std::array<std::string_view, 5> n{"Fixed Guideway Only", "Fixed Guideway+Bus", "Bus Only",
                                                     "All Transit", "All Fixed Guideway"};
  return pick(n, number(p));
}
std::string_view OUTPATHNAME(Path p) {
  static constexpr std::array<std::string_view, 5> n{"RO", "RB", "BO", "TR", "FG"};
  return pick(n, number(p));
}
std::string_view OWNNAME(Own o) {
  static constexpr std::array<std::string_view, 4> n{"0 car HH", "1 car HH", "2+ car HH", "All car HH"};
  return pick(n, number(o));
}
// "2" covers households with two or more cars, as in OWNNAME.
std::string_view OUTOWNNAME(Own o) {
  static constexpr std::array<std::string_view, 4> n{"0", "1", "2", "T"};
  return pick(n, number(o));
}
std::string_view ACCNAME(Access a) {
  static constexpr std::array<std::string_view, 4> n{"Walk Access", "KNR Access", "PNR Access", "All Access"};
  return pick(n, number(a));
}
std::string_view OUTACCNAME(Access a) {
  static constexpr std::array<std::string_view, 4> n{"WLK", "KNR", "PNR", "ALL"};
  return pick(n, number(a));
}
std::string_view PERIODNAME(Period p) {
  static constexpr std::array<std::string_view, 2> n{"Peak", "Off-Peak"};
  return pick(n, number(p));
}
// The all-scenario sum slot has no code here: number 4 returns an empty view.
std::string_view CITYFILECODE(Scenario s) {
  static constexpr std::array<std::string_view, 3> n{"EXST", "NOBL", "BLD-"};
  return pick(n, number(s));
}

// The dimension is counted from 1 and both bounds are inclusive: index 5 on the second axis of a
// table T running 1 to 4 reads "table T: index 5 of dimension 2 outside 1..4".
void table_index_fault(const char* table, int dim, int value, int lo, int hi) {
  throw TableIndexError("table " + std::string(table) + ": index " + std::to_string(value) + " of dimension " +
                        std::to_string(dim) + " outside " + std::to_string(lo) + ".." + std::to_string(hi));
}

// Called by expect_same_shape, which passes its reference table first and then the first table
// found to differ from it.
void table_shape_fault(const char* table, const char* other) {
  throw TableIndexError("tables " + std::string(table) + " and " + other + " of one family differ in shape");
}

}  // namespace tarvo::model
