// Showing a text file to the planner: the suite's reports, listings and line
// file open in the planner's text viewer.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The viewer's argument vector before the file: TARVO_VIEWER split on blanks,
// else {"xdg-open"}.
std::vector<std::string> text_viewer();

// Shows the file: TARVO_VIEWER is started and waited for; without it
// xdg-open is started and not waited for; under the console user interface
// "VIEW <path>" goes to the console's output and nothing is started.
// False (error code in *error) when the viewer cannot be started.
bool view_text_file(const std::string& path, int* error = nullptr);

}  // namespace platform
