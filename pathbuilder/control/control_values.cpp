/*
 * Turns raw pieces of control-file text into cleaned strings and numbers without touching shared
 * state; the numeric readers hand back an empty optional on bad input, so callers choose how to
 * report it.
 */
#include "pathbuilder/control/control_values.h"

#include "common/csv/number_convert.h"

namespace pathbuilder::control_values {

std::string upper_noblank(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == ' ' || c == '\0') continue;
    out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return out;
}

std::string_view rtrim(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\0'))
    text.remove_suffix(1);
  return text;
}

std::optional<float> read_real(std::string_view text, std::size_t width) {
  float v = 0.0f;
  if (!csvfields::convert_real(text.substr(0, width), v)) return std::nullopt;
  return v;
}

// Skipping blanks anywhere lets "- 1 2" read as -12, and all blanks give 0; a second sign, or a
// sign with no digit after it, is rejected.
std::optional<std::int64_t> read_integer(std::string_view text, std::size_t width) {
  text = text.substr(0, width);
  std::int64_t v = 0;
  int sign = 1;
  bool seen_sign = false, seen_digit = false;
  for (char c : text) {
    if (c == ' ' || c == '\t') continue;
    if ((c == '+' || c == '-') && !seen_sign && !seen_digit) {
      seen_sign = true;
      if (c == '-') sign = -1;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    seen_digit = true;
    // Tested before the multiply, so that v * 10 plus a digit of up to 9 cannot overflow.
    if (v > (INT64_MAX - 9) / 10) return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (seen_sign && !seen_digit) return std::nullopt;
  return sign * v;
}

std::string cut(std::string_view text, std::size_t n) {
  return std::string(rtrim(text.substr(0, n)));
}

}  // namespace pathbuilder::control_values
