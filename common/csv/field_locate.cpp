#include "common/csv/field_locate.h"

namespace csvfields {

std::string_view locate_field(std::string_view line, int n) {
  if (n <= 0) return {};
  std::size_t start = 0;
  if (line.size() >= 3 && static_cast<unsigned char>(line[0]) == 0xEF &&
      static_cast<unsigned char>(line[1]) == 0xBB && static_cast<unsigned char>(line[2]) == 0xBF)
    start = 3;
  // Only blanks (byte 32) pad a line; tabs are ordinary characters.
  std::size_t end_of_line = line.find_last_not_of(' ');
  if (end_of_line == std::string_view::npos || end_of_line < start) return {};
  const std::size_t last = end_of_line;

  bool quoted = false;
  int counter = 0;
  std::size_t begin = start;
  for (std::size_t i = start; i <= last; ++i) {
    const char c = line[i];
    if (c == '"') quoted = !quoted;
    // A field ends one before an unquoted comma, or at the line's last
    // character (one before it when that is a quoted comma).
    bool ended = false;
    std::size_t end_plus1 = 0;  // one past the field's last character
    if (c == ',' && !quoted) {
      ended = true;
      end_plus1 = i;
    } else if (i == last) {
      ended = true;
      end_plus1 = (c == ',') ? i : i + 1;
    }
    if (!ended) continue;
    if (++counter == n) {
      if (end_plus1 <= begin) return {};
      std::string_view field = line.substr(begin, end_plus1 - begin);
      const std::size_t first = field.find_first_not_of(' ');
      if (first == std::string_view::npos) return {};
      return field.substr(first);
    }
    // The next field begins at the first non-blank character after the comma.
    begin = i + 1;
    while (begin <= last && line[begin] == ' ') ++begin;
  }
  return {};
}

}  // namespace csvfields
