/*
 * Recognizes the help option, then builds and prints the one-line usage text.
 */
#include "common/usage.h"

#include <cstdio>

namespace common {

bool help_asked(int argc, char** argv) {
  // Starts after the program name; the match is exact, so "--help=x" does not count.
  for (int i = 1; i < argc; ++i)
    if (argv[i] && std::string_view(argv[i]) == "--help") return true;
  return false;
}

std::string usage_line(std::string_view program, std::string_view arguments, std::string_view environment) {
  std::string line = "Usage: " + std::string(program);
  if (!arguments.empty()) line += " " + std::string(arguments);
  line += ". Environment: ";
  // The separator goes in with the caller's settings, so an empty list leaves no stray comma.
  if (!environment.empty()) line += std::string(environment) + ", ";
  line += "TARVO_UI (console or qt), TARVO_UI_ANSWERS (the console's box answers).";
  return line;
}

void print_help(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace common
