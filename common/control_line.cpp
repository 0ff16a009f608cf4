/*
 * Reads a control file into its settings and judges whether a last line was cut. read_control_file
 * keeps the lines that parse_control_line accepts; unended_line_fault stands apart and is given
 * its line by the caller.
 */
#include "common/control_line.h"

#include <fstream>

#include "common/fields.h"
#include "platform/files.h"

namespace common {

std::optional<ControlLine> parse_control_line(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty() || line[0] == '!' || line[0] == '*') return std::nullopt;
  // The search starts at the second character, so a line such as "=5" is no setting.
  const std::size_t eq = line.find('=', 1);
  if (eq == std::string_view::npos) return std::nullopt;
  ControlLine c;
  c.key = UPPER(NOBLANK(line.substr(0, eq)));
  c.value = std::string(line.substr(eq + 1));
  return c;
}

std::string unended_line_fault(std::string_view line) {
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos || line[0] == '!' || line[0] == '*' || line[first] == '!') return "";
  const std::size_t eq = line.find('=');
  if (eq == 0) return "";
  if (eq == std::string_view::npos) return "no \"=\" after its key";
  if (line.find_first_not_of(' ', eq + 1) == std::string_view::npos) return "no value after its \"=\"";
  return "";
}

std::optional<std::vector<ControlLine>> read_control_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<ControlLine> out;
  std::string line;
  int number = 0;
  while (platform::read_line(in, line)) {
    // Skipped lines count too, so line_number is the line's place in the file.
    ++number;
    if (auto c = parse_control_line(line)) {
      c->line_number = number;
      out.push_back(std::move(*c));
    }
  }
  // The loop also ends on a read error; the settings read up to then are dropped.
  if (in.bad()) return std::nullopt;
  return out;
}

}  // namespace common
