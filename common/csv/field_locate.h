// Finding field N of one comma-separated line, with the suite's quote rule.
#pragma once

#include <cstddef>
#include <string_view>

namespace csvfields {

// Field n (from 1) of line: the text from its first non-blank character to
// its end, quotes and inner separators kept. Empty when there is no such
// field, when n is out of range, or when the field holds only blanks.
// A leading UTF-8 byte-order mark is skipped on every line. The whole line is
// scanned, however long.
std::string_view locate_field(std::string_view line, int n);

}  // namespace csvfields
