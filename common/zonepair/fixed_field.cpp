/*
 * Wraps the shared Fortran-style formatting and reading for fixed columns, adding a width guard
 * and a range check. The column and trimming helpers return views into the caller's text, which
 * must outlive them.
 */
#include "common/zonepair/fixed_field.h"

#include "common/fortran_format.h"

namespace common::zonepair::fixed {

std::string format_f(double value, int width, int decimals) {
  if (width <= 0) return {};
  return common::format_f(value, width, decimals);
}

std::string format_i(long long value, int width) { return common::format_i(value, width); }

std::string format_a(std::string_view text, int width) { return common::format_text(text, width); }

// Right alignment comes from the shared format_a, while the format_a of this namespace goes to
// format_text: the two are not interchangeable.
std::string right(std::string_view text, int width) { return common::format_a(text, width); }

std::optional<double> read_real(std::string_view field) { return common::read_f(field, 0); }

std::optional<long long> read_int(std::string_view field, long long lo, long long hi) {
  auto v = common::read_i(field);
  // Both bounds are allowed values.
  if (!v || *v < lo || *v > hi) return std::nullopt;
  return static_cast<long long>(*v);
}

std::string_view columns(std::string_view line, std::size_t first, std::size_t width) {
  if (first == 0) return {};
  // Columns 13 to 24 are asked for as first 13, width 12, and start at index 12.
  std::size_t start = first - 1;
  if (start >= line.size()) return {};
  // A short line yields the part that exists; the readers treat the missing
  // columns as the blanks they stand for.
  return line.substr(start, width);
}

std::string_view rtrim(std::string_view s) {
  // Trailing NULs go as well as blanks, unlike in common::rtrim.
  std::size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
  return s.substr(0, n);
}

std::string_view trim(std::string_view s) {
  s = rtrim(s);
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

}  // namespace common::zonepair::fixed
