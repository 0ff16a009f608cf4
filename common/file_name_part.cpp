/*
 * Looks for something that cannot stand in a file name and returns a phrase naming it.
 */
#include "common/file_name_part.h"

namespace common {

std::string file_name_part_problem(std::string_view text) {
  if (text.find("..") != std::string_view::npos) return "\"..\"";
  for (char c : text) {
    switch (c) {
      case '/': case '\\': return "a path separator";
      case ':': case '*': case '?': case '<': case '>': case '|':
        return std::string("'") + c + "'";
      case '"': case '\'': return "a quote";
      case ' ': case '\t': return "a blank";
      default:
        // Without the cast, bytes above 127 would be negative where char is signed and be refused.
        if (static_cast<unsigned char>(c) < 32) return "a control character";
    }
  }
  return {};
}

}  // namespace common
