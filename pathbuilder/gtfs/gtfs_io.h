// How the GTFS loading steps report: the shell's message list and log, the
// run report (report.prn), the information file (info.prn) and the path
// listing (path.prn), and the run's input-error flag. The run frame fills one
// GtfsIo and passes it to every step.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/shell.h"
#include "common/csv/field_text.h"

namespace pathbuilder::gtfs {

using LineSink = std::function<void(std::string_view)>;

struct GtfsIo {
  common::SHELLGLOBALS* shell = nullptr;  // message list and log (may be null in tests)
  LineSink report;                        // unit 6; may be empty
  LineSink info;                          // unit 7; may be empty
  LineSink path;                          // unit 13 when the path listing is open
  LineSink messages;                      // also receives every message (may be empty)
  std::int16_t INPUTOK = 1;               // input-error flag: 1 while the inputs are sound

  void message(std::string_view text);    // WRITEMESSAGE
  void to_report(std::string_view line);
  void to_info(std::string_view line);
  void to_path(std::string_view line);
  // Ends the run when the planner pressed Cancel (the program ends at once).
  void checkpoint();

  // The quoted-CSV readers of field n of line; a number that cannot be read
  // is reported with the file label, read as 0 and clears INPUTOK.
  csvfields::FieldText fieldc(std::string_view line, int n) const;
  std::int32_t fieldi(std::string_view line, int n, std::string_view label);
  float fieldr(std::string_view line, int n, std::string_view label);
};

// A line a search thread holds back while a HoldLines is alive on it, for
// the main thread to write in the order a one-thread run writes it.
struct HeldLine {
  enum Kind : std::uint8_t { Message, Report, Info, Path, Box, Record };
  Kind kind = Report;
  int unit = 0;       // Record: the holder's own unit number
  std::string title;  // Box: the box's title
  std::string text;
};

// While alive, every message, report, info and path line and error box of
// this thread goes to `into` instead of its sink (and a fatal error leaves
// the run status to whoever writes the held lines).
class HoldLines {
 public:
  explicit HoldLines(std::vector<HeldLine>* into);
  ~HoldLines();
  HoldLines(const HoldLines&) = delete;
  HoldLines& operator=(const HoldLines&) = delete;

 private:
  std::vector<HeldLine>* previous_;
};

// When lines are held on this thread: holds a record of the holder's unit
// `unit` and returns true; otherwise false (the caller writes it).
bool hold_record(int unit, std::string_view bytes);

// Writes one held line (not a Record) as it would have been written.
void write_held(GtfsIo& io, const HeldLine& line);

// Thrown by a loading step after a fatal error has been reported; the run
// frame catches it and takes the common error exit (RUNSTATUS 9, return).
struct RunError {
  std::string message;
};

// How a fatal message is shown besides the message list and log.
struct FailTo {
  bool report = true;   // also a line of the run report
  bool box = false;     // also a task-modal box
  const char* title = "GTF Error";  // the box's title
};

// Ends the run after its messages were already shown: RUNSTATUS 9, RunError.
[[noreturn]] void abort_run(GtfsIo& io, std::string_view first_message);
// Reports a fatal error and throws RunError.
[[noreturn]] void fail(GtfsIo& io, std::string_view text, FailTo to = {});
// Several messages (each to the list, log and report), then RunError with the first.
[[noreturn]] void fail_lines(GtfsIo& io, const std::vector<std::string>& lines, FailTo to = {});

}  // namespace pathbuilder::gtfs
