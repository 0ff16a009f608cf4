// What every zone tool shares around the shell: parameters from the
// environment, the run stamp, and the message boxes that end or steer a run.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

#include "common/shapefile/shapefile.h"
#include "common/shell.h"

namespace zonetools {

// The variable's value cut or blank-padded to width (all blanks when unset).
std::string env_field(const std::string& name, std::size_t width);

// The trimmed value of a file or folder variable, '\' turned into '/'.
std::string env_path(const std::string& value);

// "MM-DD-YYYY     HH:MM:SS.mmm", blank-padded to 35 characters.
std::string run_stamp(const std::tm& local, int milliseconds);
// The current local time in that form.
std::string run_stamp_now();

// A fatal error of a zone tool: the text goes only to a task-modal "Error"
// box (not to the message list or the log), then the program ends with a
// non-zero exit code.
[[noreturn]] void tool_error(common::SHELLGLOBALS& g, std::string_view text);

// A box that does not end the run by itself ("Warning", or "Error" with the
// icon given).
void tool_box(common::SHELLGLOBALS& g, std::string_view title, std::string_view text, bool error_icon);

// SHAPEOPEN of slot s; when the reader left out records marked deleted in
// the .dbf, the log says how many and of which file.
void open_shapes(common::SHELLGLOBALS& g, common::shapefile::SHAPEREADER& reader, int s);

// The Yes/No question box titled "Question"; true on Yes.
bool tool_question(common::SHELLGLOBALS& g, std::string_view text);

}  // namespace zonetools
