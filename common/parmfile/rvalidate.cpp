/*
 * Turns a ten-character parameter text into a checked number and back again, so that equal values
 * end up spelled alike whatever form they arrived in.
 */
#include "common/parmfile/rvalidate.h"

#include <cmath>
#include <cstdio>

#include "common/fortran_format.h"
#include "common/parmfile/parameter_set.h"
#include "common/parmfile/text_fields.h"

namespace parmfile {

std::optional<float> read_real_field(std::string_view field) {
  const std::optional<double> read = common::read_f(field);
  if (!read) return std::nullopt;
  const float value = static_cast<float>(*read);
  if (!std::isfinite(value)) return std::nullopt;  // beyond single precision
  return value;
}

std::string format_parameter_number(float value) {
  if (value == 0.0f) value = 0.0f;  // no "-0.0000"
  const double v = value;           // exact: the last decimal is the nearest to the float held
  int decimals = 4;
  // Each tenfold step gives up one decimal, which holds the text at ten characters: 20000 gives
  // 20000.0000 and 150000 gives 150000.000.
  if (v >= 100000000.0)
    decimals = 0;
  else if (v >= 10000000.0)
    decimals = 1;
  else if (v >= 1000000.0)
    decimals = 2;
  else if (v >= 100000.0)
    decimals = 3;
  char buf[64];
  // The # flag keeps the point even with no decimals, so 100000000 prints as "100000000.", still
  // ten characters.
  const int n = std::snprintf(buf, sizeof buf, "%#10.*f", decimals, v);
  if (n < 0 || n > static_cast<int>(kNumberWidth)) return std::string(kNumberWidth, '*');
  return std::string(buf, static_cast<std::size_t>(n));
}

void RVALIDATE(std::string& C10, float default_value, float minimum, float maximum) {
  C10 = fit(C10, kNumberWidth);
  float value = default_value;
  // An unreadable text keeps the default, while a blank one reads as 0 and must pass the range
  // like any number.
  if (const std::optional<float> read = read_real_field(C10)) {
    value = *read;
    if (value < minimum) value = default_value;
    if (value > maximum) value = default_value;
  }
  C10 = format_parameter_number(value);
}

}  // namespace parmfile
