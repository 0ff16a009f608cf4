// One numeric parameter: read its 10-character text as a single-precision
// number, replace an unreadable or out-of-range value by the default, and
// write it back right-aligned in the normalised fixed-point form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace parmfile {

// Reads a numeric field: blanks anywhere are ignored (an all-blank field is
// 0); an optional sign, digits with at most one decimal point, and an optional
// exponent (E or D in either case with an optionally signed integer, or a
// sign and an integer right after the digits). Infinity, not-a-number and any
// other form are unreadable (nullopt). A magnitude beyond the single-precision
// range is unreadable too, as it lies outside every parameter's range.
std::optional<float> read_real_field(std::string_view field);

// The value right-aligned in 10 characters: negative values and values below
// 100000 with 4 decimals, below 1000000 with 3, below 10000000 with 2, below
// 100000000 with 1, larger ones with a bare decimal point; ten asterisks when
// it does not fit.
std::string format_parameter_number(float value);

// Normalises C10 in place (it is first made exactly 10 characters long). The
// minimum and maximum are allowed values; there is no message and no failure.
void RVALIDATE(std::string& C10, float default_value, float minimum, float maximum);

}  // namespace parmfile
