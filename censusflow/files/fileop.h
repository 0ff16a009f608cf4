// Opening and closing files by unit with log lines, and the coded fatal
// errors of the census extraction.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "censusflow/run/cenflow_run.h"

namespace censusflow {

enum FileMode {
  kOpenRead = 1,
  kOpenWrite = 2,
  kClose = 3,
  // As kOpenWrite, but the file takes its name only when closed (a file a
  // later run takes as finished when it exists).
  kOpenWriteStaged = 12,
};

// Program codes of DERR.
inline constexpr std::int32_t kArgumentCountCode = 100001;

// Opens (mode 1 or 2) or closes (mode 3) a unit and writes "Reading unit #",
// "Writing unit #" or "Closing unit #" to each log unit given, in order. A
// failed open ends the run through DERR.
void FILEOP(CenflowRun& run, std::string_view name, int unit, int mode,
            std::initializer_list<int> log_units = {});

// The message of a code: the box text and the log line.
struct DerrText {
  std::string box;
  std::string log;
  bool box_first = false;
};
DerrText derr_text(std::int32_t code, std::string_view name, std::string_view library_text);

// Shows the message of the code, logs it and ends the program.
[[noreturn]] void DERR(CenflowRun& run, std::int32_t code, std::string name);

// An error box (task-modal, error icon) with the text, then the program ends
// with a failure status. The text is not posted to the message list.
[[noreturn]] void fatal_box(CenflowRun& run, std::string_view text,
                            std::string_view title = "Error");
// The box alone, for failures that show two boxes before ending.
void error_box(CenflowRun& run, std::string_view text, std::string_view title = "Error");
[[noreturn]] void end_program(CenflowRun& run, int exit_code = 1);

}  // namespace censusflow
