/*
 * Turns field text into 32-bit integers and reals in one pass over the characters, skipping
 * blanks. The integer form adds up the digits itself; the real form rewrites the text and hands it
 * to from_chars. Both set value to 0 first, so it is 0 whenever they return false. Neither accepts
 * a quote, so a quoted field has to go through strip_number_quotes first.
 */
#include "common/csv/number_convert.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace csvfields {

bool convert_integer(std::string_view text, std::int32_t& value) {
  value = 0;
  bool negative = false, seen_sign = false, seen_digit = false;
  std::int64_t v = 0;
  for (char c : text) {
    if (c == ' ') continue;
    if ((c == '+' || c == '-') && !seen_sign && !seen_digit) {
      seen_sign = true;
      negative = (c == '-');
    } else if (c >= '0' && c <= '9') {
      seen_digit = true;
      v = v * 10 + (c - '0');
      // One above the largest value is let through so that -2147483648 can be built. Testing after
      // each digit also keeps v from overflowing, however long the text is.
      if (v > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return false;
    } else {
      return false;
    }
  }
  // A lone sign is refused, while a text of blanks alone leaves v at 0 and succeeds.
  if (seen_sign && !seen_digit) return false;
  if (negative) v = -v;
  if (v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min())
    return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

bool convert_real(std::string_view text, float& value) {
  value = 0.0f;
  // Build the number without blanks in the form from_chars takes: [-]digits[.digits][e[-]digits].
  std::string clean;
  clean.reserve(text.size() + 2);
  enum { kSign, kMantissa, kExpStart, kExpSign, kExpDigits } state = kSign;
  bool mantissa_digit = false, point = false, exp_digit = false;
  for (char c : text) {
    if (c == ' ') continue;
    const bool digit = c >= '0' && c <= '9';
    switch (state) {
      // A sign is taken once; any other first character falls through and is judged as part of the
      // mantissa.
      case kSign:
        state = kMantissa;
        if (c == '+') continue;
        if (c == '-') { clean += '-'; continue; }
        [[fallthrough]];
      case kMantissa:
        if (digit) { clean += c; mantissa_digit = true; }
        else if (c == '.' && !point) { clean += c; point = true; }
        else if (c == 'E' || c == 'e' || c == 'D' || c == 'd') { clean += 'e'; state = kExpStart; }
        else if ((c == '+' || c == '-') && mantissa_digit) {
          // An exponent without its letter: "1.5-3" becomes "1.5e-3" and "1.5+3" becomes "1.5e3".
          clean += 'e';
          if (c == '-') clean += '-';
          state = kExpSign;
        } else return false;
        break;
      case kExpStart:
        if (c == '+' || c == '-') {
          if (c == '-') clean += '-';
          state = kExpSign;
          break;
        }
        [[fallthrough]];
      case kExpSign:
      case kExpDigits:
        if (!digit) return false;
        clean += c;
        exp_digit = true;
        state = kExpDigits;
        break;
    }
  }
  if (state == kSign) return true;  // all blank
  // Refuses texts such as "-", "." and "E5", which pass the loop without a mantissa digit.
  if (!mantissa_digit) return false;
  if ((state == kExpStart || state == kExpSign) && !exp_digit) return false;

  float f = 0.0f;
  const char* first = clean.data();
  const char* last = first + clean.size();
  auto res = std::from_chars(first, last, f, std::chars_format::general);
  if (res.ec == std::errc() && res.ptr == last) {
    value = f;
    return true;
  }
  if (res.ec == std::errc::result_out_of_range) {
    // Too small a magnitude reads as 0 (or a denormal); too large is an error.
    errno = 0;
    // 1E-50 is finite as a double and casts to 0; 1E39 is finite too, but above the float maximum,
    // so it is refused.
    const double d = std::strtod(clean.c_str(), nullptr);
    if (std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max()) {
      value = static_cast<float>(d);
      return true;
    }
  }
  return false;
}

std::string_view strip_number_quotes(std::string_view text) {
  // A lone quote leaves an empty text, which both converters read as 0.
  if (!text.empty() && text.front() == '"') text.remove_prefix(1);
  // Blanks are ignored in conversion, so removing the last non-blank quote is
  // the same as blanking it.
  const std::size_t last = text.find_last_not_of(' ');
  if (last != std::string_view::npos && text[last] == '"') text = text.substr(0, last);
  return text;
}

}  // namespace csvfields
