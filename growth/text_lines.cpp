#include "growth/text_lines.h"

#include "common/zonepair/fixed_field.h"

namespace growth {

bool read_line(std::FILE* f, std::string& line) {
  line.clear();
  int ch;
  bool any = false;
  while ((ch = std::getc(f)) != EOF) {
    any = true;
    if (ch == '\n') break;
    line.push_back(static_cast<char>(ch));
  }
  if (!any) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

std::string rtrimmed(std::string_view s) { return std::string(common::zonepair::fixed::rtrim(s)); }
std::string trimmed(std::string_view s) { return std::string(common::zonepair::fixed::trim(s)); }

std::string cols(std::string_view line, std::size_t first, std::size_t width) {
  std::string s(common::zonepair::fixed::columns(line, first, width));
  s.resize(width, ' ');
  return s;
}

}  // namespace growth
