// Reading the path builder's control file (KEY=value lines) into the run
// settings, and the processing after its last line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pathbuilder/control/run_settings.h"

namespace pathbuilder {

// A control line that ends the run; messages in the order they are shown.
struct ControlError {
  std::vector<std::string> messages;
};

// Packs a calendar date at 00:00:00 into seconds since 1970-01-01.
using DatePacker = std::int64_t (*)(int year, int month, int day);

// Applies one line of the control file. Comments, lines without a key and
// keys beginning with "!" change nothing. Throws ControlError.
void apply_control_line(RUNSETTINGS& s, std::string_view line, DatePacker pack_date);

// After the last line: column ranges, MaxBoard, the implied first feed,
// the checks that need the whole file, and the resolution of every root
// against the control file's folder. Throws ControlError.
void finish_control_file(RUNSETTINGS& s, const std::string& controldir);

// A root as a folder prefix: drive and folder as written, else the control
// file's folder; the name kept, the extension dropped.
std::string resolve_root(const std::string& root, const std::string& controldir);

// Splits a path into drive ("X:" or empty), folder (with its closing
// separator), name and extension (with its dot).
struct PathParts {
  std::string drive, folder, name, ext;
};
PathParts split_path(std::string_view path);

}  // namespace pathbuilder
