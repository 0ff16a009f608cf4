// Fixed-length text helpers: the programs keep blank-padded texts, so
// trailing blanks never matter in comparisons and are trimmed when joining.
#pragma once

#include <string>
#include <string_view>

namespace common {

std::string_view rtrim_view(std::string_view s);  // trailing blanks removed
std::string rtrim(std::string_view s);
std::string trim(std::string_view s);  // leading and trailing blanks removed
// Cut to `width` characters or padded with blanks to it.
std::string pad(std::string_view s, std::size_t width);
// As pad, but a UTF-8 character that would be cut is left out whole: the
// text is cut at the last whole character that fits, then blank-padded.
// Bytes that are not UTF-8 (a Latin-1 name, say) count one character each.
std::string pad_utf8(std::string_view s, std::size_t width);
// Padded with blanks to `width`; a longer text is kept whole (trailing
// blanks removed), for a name a message must not cut.
std::string pad_at_least(std::string_view s, std::size_t width);
// The text is well-formed UTF-8 (plain ASCII is).
bool is_utf8(std::string_view s);
// Equal when equal after blank padding to the same length.
bool same_text(std::string_view a, std::string_view b);
// Equal but for the case of ASCII letters; blanks count.
bool equal_ignoring_case(std::string_view a, std::string_view b);

}  // namespace common
