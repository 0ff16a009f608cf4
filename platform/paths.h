// Path building: every file name the programs use goes through here, so that
// Windows-style names from control files and command lines become native.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// '\' becomes '/', a leading drive ("C:") is dropped, and runs of '/' are
// collapsed to one. Nothing else changes (no case folding, no blanks trimmed).
std::string native_path(std::string_view path);

// native_path(), then, when nothing exists under the exact name, each
// component is looked up case-insensitively in its folder. Returns the
// existing spelling, or the native path unchanged when no match is found (the
// caller's open then fails with the name the planner gave).
std::string find_input(std::string_view path);

// A blank inside a path passed on a command line is written as '?'; this
// turns each '?' back into a blank.
std::string question_to_blank(std::string_view text);

// folder + name with exactly one '/' between them (folder may be empty).
std::string join_path(std::string_view folder, std::string_view name);

// The process's current folder, without a trailing '/'.
std::string current_folder();

// The planner's settings folder for the suite: $XDG_CONFIG_HOME/tarvo, else
// ~/.config/tarvo (not created here).
std::string user_config_folder();

}  // namespace platform
