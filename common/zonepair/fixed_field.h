// The fixed-width editing that the zone-pair text record and the growth
// report use, over the shared Fortran-style editing: Fw.d (with the trailing
// point of Fw.0) and Iw with asterisks on overflow, fixed-column reads with
// blanks ignored, and column and trimming helpers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace common::zonepair::fixed {

// Fw.d: right-aligned in w columns with d decimals; d == 0 keeps the trailing
// point ("   12."). A value that does not fit fills the field with '*'.
std::string format_f(double value, int width, int decimals);
// Iw: right-aligned integer; '*' on overflow.
std::string format_i(long long value, int width);
// Text cut or blank-padded to width (Aw).
std::string format_a(std::string_view text, int width);
// Right-aligned text in width (longer text keeps its first width characters).
std::string right(std::string_view text, int width);

// A real from a fixed field: blanks are ignored, a decimal point and an
// exponent are honoured, an all-blank field is 0. nullopt when not a number.
std::optional<double> read_real(std::string_view field);
// An integer from a fixed field, blanks ignored, all blank = 0; nullopt when
// not an integer or outside [lo, hi].
std::optional<long long> read_int(std::string_view field, long long lo = INT32_MIN,
                                  long long hi = INT32_MAX);

// Characters [first, first + width) of a line counted from 1; a short line
// gives only the part it has (missing columns stand for blanks).
std::string_view columns(std::string_view line, std::size_t first, std::size_t width);

// Text without trailing blanks.
std::string_view rtrim(std::string_view s);
// Text without leading and trailing blanks.
std::string_view trim(std::string_view s);

}  // namespace common::zonepair::fixed
