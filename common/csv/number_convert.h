// Converting a field's text to a number: blanks ignored anywhere, an all-blank
// text is 0, and anything else that is not a number of the type is refused.
#pragma once

#include <cstdint>
#include <string_view>

namespace csvfields {

// An optional sign and decimal digits; false when the text is not such an
// integer or does not fit 32 bits.
bool convert_integer(std::string_view text, std::int32_t& value);

// An optional sign, digits with at most one decimal point, and an optional
// exponent: E or D (either case) and an optionally signed integer, or a sign
// and an integer ("1.5+3"). False when the text is not such a number or its
// magnitude does not fit a 32-bit real.
bool convert_real(std::string_view text, float& value);

// The text the numeric readers convert: a leading quote and the last
// non-blank quote taken off. Views into text.
std::string_view strip_number_quotes(std::string_view text);

}  // namespace csvfields
