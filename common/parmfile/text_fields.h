// The reader's text and field helpers, in the names its callers use; the
// work is done by the shared field and text helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace parmfile {

// The text cut to `width` characters or padded with blanks.
std::string fit(std::string_view text, std::size_t width);

// The text without its trailing blanks (only the blank character counts).
std::string_view trim_right(std::string_view text);

// A key as the reader compares it: letters a-z upper-cased, every blank and
// NUL removed.
std::string normalise_key(std::string_view key);

// A whole-number field: blanks anywhere are ignored, an all-blank field reads
// as 0, an optional sign then digits; anything else is unreadable (nullopt).
std::optional<std::int64_t> read_whole_number(std::string_view field);

}  // namespace parmfile
