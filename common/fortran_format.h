// Fixed-width number editing in the style of the report layouts: Iw(.m),
// Fw.d, Ew.d and Aw on output, with a value too wide for its field shown as
// asterisks; and fixed-width reading, where blanks are ignored and a blank
// field is 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace common {

// Iw.m: right-aligned in w columns, at least m digits (leading zeros).
std::string format_i(std::int64_t value, int w, int m = 0);
// Iw.m for w > 0 written into out[0, w) without allocating.
void format_i_to(char* out, std::int64_t value, int w, int m = 0);
// Fw.d: fixed point with d decimals, right-aligned; the leading zero of a
// value below 1 is dropped when only that makes it fit; a value rounding to
// zero prints without a minus sign; Fw.0 ends in the decimal point ("  12.").
// w = 0: as wide as needed.
std::string format_f(double value, int w, int d);
// Fw.d for w > 0 written into out[0, w) without allocating: the same text
// as format_f.
void format_f_to(char* out, double value, int w, int d);
// For checks only: every Fw.d printed by the C library's long printing, as
// before the integer fast path (the same text, more slowly).
void use_plain_fixed_edit(bool plain);
// Ew.d: 0.ddddE+xx form right-aligned in w columns (three-digit exponents
// drop the E: 0.1234+100).
std::string format_e(double value, int w, int d);
// Aw: a longer text is cut to its first w characters, a shorter one
// right-aligned.
std::string format_a(std::string_view text, int w);
// Left-aligned text cut or blank-padded to w (the A edit of text records).
std::string format_text(std::string_view text, int w);

// Iw read: blanks ignored, optional sign, digits; blank field = 0. nullopt
// when not an integer or out of the 64-bit range.
std::optional<std::int64_t> read_i(std::string_view field);
// Fw.d read: blanks ignored; [sign] digits [. digits] [exponent], where the
// exponent is E or D with an optional sign and digits, or a sign and digits.
// Without a decimal point the last d digits are decimals. Blank field = 0.
// nullopt when not a number (nan and infinity are not numbers here).
std::optional<double> read_f(std::string_view field, int d = 0);

}  // namespace common
