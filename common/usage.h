// The usage line of every program of the suite: printed for --help (the
// program then ends with 0, touching nothing) and after a message about
// arguments or settings the program cannot use.
#pragma once

#include <string>
#include <string_view>

namespace common {

// True when any argument is "--help".
bool help_asked(int argc, char** argv);

// "Usage: PROGRAM ARGUMENTS. Environment: ENVIRONMENT, TARVO_UI (...),
// TARVO_UI_ANSWERS (...)." The last two every program reads.
std::string usage_line(std::string_view program, std::string_view arguments, std::string_view environment);

// The line to standard output (for --help).
void print_help(const std::string& line);

}  // namespace common
