/*
 * Cleans text lines in place, then puts what is wrong with them into words. read_line ties
 * reading, counting and cleaning together, and its callers turn a fault into a message with
 * line_message.
 */
#include "common/line_check.h"

namespace common {

LineFault clean_line(std::string& line, long line_no, std::size_t limit) {
  if (line_no == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
  while (!line.empty() && line.back() == '\r') line.pop_back();
  // Length is tested after the CRs are gone and before the NUL search, so an overlong line holding
  // a NUL counts as overlong.
  if (line.size() > limit) return LineFault::overlong;
  if (line.find('\0') != std::string::npos) return LineFault::nul;
  return LineFault::none;
}

std::string clean_line(std::string& line, long line_no) {
  switch (clean_line(line, line_no, kMaxLineLength)) {
    case LineFault::overlong:
      return "line longer than " + std::to_string(kMaxLineLength) + " characters (" + std::to_string(line.size()) +
             ")";
    case LineFault::nul:
      return "NUL byte in column " + std::to_string(line.find('\0') + 1);
    case LineFault::none:
      break;
  }
  return "";
}

bool read_line(std::istream& in, std::string& line, long& line_no, std::string& fault) {
  fault.clear();
  if (!std::getline(in, line)) return false;
  fault = clean_line(line, ++line_no);
  return true;
}

std::string line_message(const std::string& file, long line_no, const std::string& fault) {
  return "File " + file + " line " + std::to_string(line_no) + ": " + fault;
}

std::string short_line_fault(const std::string& line, std::size_t width) {
  if (line.size() >= width) return "";
  return "line cut short: " + std::to_string(line.size()) + " characters where its fields need " +
         std::to_string(width);
}

}  // namespace common
