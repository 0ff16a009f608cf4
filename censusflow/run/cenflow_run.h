// Everything one census extraction run owns: the shell, the shared data, the
// open units, the stopwatch and the status of the latest file operation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "censusflow/files/file_units.h"
#include "censusflow/run/setup.h"
#include "censusflow/timers/stopwatch.h"
#include "common/shell.h"

namespace censusflow {

// Units of the run.
enum Unit : int {
  kStderr = 0,
  kInput = 11,
  kReport = 21,
  kClip = 22,
  kLog = 25,
  kPrint = 26,
  kZoneSumDictionary = 27,
  kZoneSumTable = 28,
  kPointer = 35,
  kFlowTrace = 43,
};

struct CenflowRun {
  explicit CenflowRun(common::SHELLGLOBALS& shell) : g(shell) {}

  common::SHELLGLOBALS& g;
  SETUP s;
  FileUnits units;
  STOPWATCH stopwatch;
  std::int32_t IOSTATUS = 0;
  std::string IOFILENAME;
  std::string IOMESSAGE;  // the system's text for the latest failure
  // Warnings of a run that goes on with data missing: told where they arise
  // and gathered again at the head of the report when the run completes.
  std::vector<std::string> warnings;

  // Posts a progress text to the message list and the shell log.
  void post(std::string_view text) { common::WRITEMESSAGE(g, text); }
  // A line to the run report, then the same line to the run log.
  void both(std::string_view text) {
    units.write_line(kReport, text);
    units.write_line(kLog, text);
  }
  void log(std::string_view text) { units.write_line(kLog, text); }
  void warn(std::string_view text) {
    both(text);
    post(text);
    warnings.emplace_back(text);
  }
  void report(std::string_view text) { units.write_line(kReport, text); }
};

}  // namespace censusflow
