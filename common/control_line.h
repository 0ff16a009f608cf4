// Control-file lines: "key=value", one setting a line. A line whose first
// character is '!' or '*' is a comment; a line without '=' after its first
// character is skipped. The key is upper-cased with every blank removed; the
// value is the text after the first '=' as given (without a line-end CR).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// The menu's path-builder control files open with this heading and close
// with the end line (both comments to the reader's line rule). A file with
// the heading and without the end line is cut short; a file written by hand
// without the heading is read as it is.
inline constexpr std::string_view kMenuControlHeading = "!Control file written by TARVOMENU: its last line is its end line";
inline constexpr std::string_view kMenuControlEnd = "!End of control file";

struct ControlLine {
  std::string key;    // "WALKSPEED"
  std::string value;  // " 3.0"
  int line_number = 0;  // from 1, in the file read
};

std::optional<ControlLine> parse_control_line(std::string_view line);

// The last line of a control file without its line end, judged: "" when it
// is whole (blank, a comment, a line "=" opens, or a key with its value), else
// what the cut took: the "=" and value after a key, or the value after "=".
// Settings have defaults, so a key read without its value would pass silently.
std::string unended_line_fault(std::string_view line);

// Every setting line of a file, in file order; nullopt when it cannot be read.
std::optional<std::vector<ControlLine>> read_control_file(const std::string& path);

}  // namespace common
