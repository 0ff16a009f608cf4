// The nine indexed keys of the GTFS file-set entries, "GTFFileDataPrefix(n)"
// and its siblings, n from 1 to 60.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/parmfile/parameter_set.h"

namespace parmfile {

// Identifier positions a file does not give usably: the whole identifier.
inline constexpr std::string_view kFirstPosition = "  1";
inline constexpr std::string_view kLastPosition = "100";

// The entry number of a key "<name>(<n>)" (upper-case, without blanks) with n
// from 1 to 60 written without leading zeros; nullopt for anything else.
std::optional<int> feed_index(std::string_view key, std::string_view name);

// An identifier position: a whole number from 1 to 999 stored left-aligned in
// 3 characters, anything else the default text.
std::string column_code(std::string_view value, std::string_view default_text);

// When the key is a feed key, fills its element and returns true; false when
// it is none (the line is then ignored). Reports nothing.
bool apply_feed_key(PARAMETERSET& p, std::string_view key, std::string_view value,
                    Positions positions = Positions::Preset);

}  // namespace parmfile
