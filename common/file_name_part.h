// Texts that become part of an output file name (scenario labels, a
// file-name prefix) must not lead out of the project folder or break the name.
#pragma once

#include <string>
#include <string_view>

namespace common {

// Empty when the text may stand in a file name; otherwise what is wrong.
std::string file_name_part_problem(std::string_view text);

}  // namespace common
