/*
 * Reads lines with getline and cuts fields from them for the readers of fixed-width tables. A line
 * loses its line end, then passes clean_line, whose fault text becomes a Fatal. The field helpers
 * return copies, so they outlive the line.
 */
#include "growth/text_lines.h"

#include <stdio.h>

#include <cstdlib>

#include "common/line_check.h"
#include "common/zonepair/fixed_field.h"
#include "growth/growth_run.h"

namespace growth {

bool read_line(std::FILE* f, std::string& line, const std::string& file, long& line_no) {
  // One buffer, reused, so long tables read without a copy per character.
  struct Buffer {
    // getline allocates and enlarges this block itself, so it must be released with free.
    char* p = nullptr;
    std::size_t cap = 0;
    ~Buffer() { std::free(p); }
  };
  thread_local Buffer b;
  ssize_t n = ::getline(&b.p, &b.cap, f);
  char* buf = b.p;
  if (n < 0) {
    line.clear();
    return false;
  }
  std::size_t len = static_cast<std::size_t>(n);
  // A last line without a newline keeps its final character.
  if (len > 0 && buf[len - 1] == '\n') --len;
  line.assign(buf, len);
  const std::string fault = common::clean_line(line, ++line_no);
  if (!fault.empty()) throw Fatal{" " + common::line_message(rtrimmed(file), line_no, fault), {}};
  return true;
}

bool ends_its_last_line(std::FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0 || std::ftell(f) <= 0) return true;
  return std::fseek(f, -1, SEEK_END) == 0 && std::fgetc(f) == '\n';
}

std::string rtrimmed(std::string_view s) { return std::string(common::zonepair::fixed::rtrim(s)); }
std::string trimmed(std::string_view s) { return std::string(common::zonepair::fixed::trim(s)); }

std::string cols(std::string_view line, std::size_t first, std::size_t width) {
  std::string s(common::zonepair::fixed::columns(line, first, width));
  // Keys compare equal only at equal width.
  s.resize(width, ' ');
  return s;
}

}  // namespace growth
