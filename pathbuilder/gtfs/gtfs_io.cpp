/*
 * Delivers the loading steps' output lines to the sinks in GtfsIo, or into a list while a
 * HoldLines is alive on the calling thread. The line writers ask hold() first and return if it
 * took the line; write_held later sends such a line through the same writers. The fail functions
 * show their text, then set the run status, then throw RunError, and while lines are held they
 * still throw but leave the status alone.
 */
#include "pathbuilder/gtfs/gtfs_io.h"

#include "common/csv/field_locate.h"
#include "common/csv/number_convert.h"
#include "common/csv/read_field.h"
#include "platform/ui.h"

namespace pathbuilder::gtfs {

namespace {

// Null means lines go straight to their sinks. Being per thread, a hold on one thread does not
// divert the lines of another.
thread_local std::vector<HeldLine>* held = nullptr;

bool hold(HeldLine::Kind kind, std::string_view text, std::string title = {}) {
  if (!held) return false;
  held->push_back({kind, 0, std::move(title), std::string(text)});
  return true;
}

void set_failed(GtfsIo& io) {
  if (io.shell && !held) io.shell->RUNSTATUS = 9;
}

}  // namespace

// The earlier target is kept so that holds can nest; they must end in reverse order on the thread
// that made them. A null `into` suspends holding for the scope.
HoldLines::HoldLines(std::vector<HeldLine>* into) : previous_(held) { held = into; }
HoldLines::~HoldLines() { held = previous_; }

bool hold_record(int unit, std::string_view bytes) {
  if (!held) return false;
  held->push_back({HeldLine::Record, unit, {}, std::string(bytes)});
  return true;
}

// Call this on a thread that is not holding: the writers below check hold() again and would put
// the line back into a list.
void write_held(GtfsIo& io, const HeldLine& l) {
  switch (l.kind) {
    case HeldLine::Message:
      io.message(l.text);
      break;
    case HeldLine::Report:
      io.to_report(l.text);
      break;
    case HeldLine::Info:
      io.to_info(l.text);
      break;
    case HeldLine::Path:
      io.to_path(l.text);
      break;
    case HeldLine::Box:
      if (io.shell)
        platform::ui::backend().message_box(l.title, l.text, platform::ui::Icon::Error, platform::ui::Buttons::Ok);
      break;
    case HeldLine::Record:
      break;
  }
}

void GtfsIo::message(std::string_view text) {
  if (hold(HeldLine::Message, text)) return;
  if (messages) messages(text);
  if (shell) common::WRITEMESSAGE(*shell, text);
}

void GtfsIo::to_report(std::string_view line) {
  if (hold(HeldLine::Report, line)) return;
  if (report) report(line);
}

void GtfsIo::to_info(std::string_view line) {
  if (hold(HeldLine::Info, line)) return;
  if (info) info(line);
}

void GtfsIo::to_path(std::string_view line) {
  if (hold(HeldLine::Path, line)) return;
  if (path) path(line);
}

void GtfsIo::checkpoint() {
  // Cancel ends the program at once, without a message; what was written stays.
  if (shell && common::cancelled(*shell)) throw common::ProgramEnd{1};
}

csvfields::FieldText GtfsIo::fieldc(std::string_view line, int n) const {
  return csvfields::field_text(line, n);
}

std::int32_t GtfsIo::fieldi(std::string_view line, int n, std::string_view label) {
  // A column number of 0 or less yields 0 and leaves INPUTOK as it was.
  if (n <= 0) return 0;
  if (shell) {
    csvfields::FieldSink sink{*shell, report};
    return csvfields::skednet::READFIELDI(sink, n, line, label, INPUTOK);
  }
  std::int32_t v = 0;
  // Without a shell a bad number gives no message, only a cleared INPUTOK. Quotes are stripped
  // between the two cuts, so they do not use up the ten characters kept.
  if (!csvfields::convert_integer(
          csvfields::strip_number_quotes(csvfields::locate_field(line, n).substr(0, 20)).substr(0, 10),
          v)) {
    INPUTOK = 0;
    return 0;
  }
  return v;
}

float GtfsIo::fieldr(std::string_view line, int n, std::string_view label) {
  if (n <= 0) return 0.0f;
  if (shell) {
    csvfields::FieldSink sink{*shell, report};
    return csvfields::skednet::READFIELDR(sink, n, line, label, INPUTOK);
  }
  float v = 0;
  if (!csvfields::convert_real(
          csvfields::strip_number_quotes(csvfields::locate_field(line, n).substr(0, 20)), v)) {
    INPUTOK = 0;
    return 0.0f;
  }
  return v;
}

void abort_run(GtfsIo& io, std::string_view first_message) {
  set_failed(io);
  throw RunError{std::string(first_message)};
}

void fail(GtfsIo& io, std::string_view text, FailTo to) {
  io.message(text);
  if (to.report) io.to_report(text);
  // hold() comes last because it stores the box as a side effect, which must happen only when a
  // box is wanted and a shell exists.
  if (to.box && io.shell && !hold(HeldLine::Box, text, to.title))
    platform::ui::backend().message_box(to.title, std::string(text), platform::ui::Icon::Error,
                                        platform::ui::Buttons::Ok);
  set_failed(io);
  throw RunError{std::string(text)};
}

void fail_lines(GtfsIo& io, const std::vector<std::string>& lines, FailTo to) {
  // fail() does not return, so lines.front() below always has an element.
  if (lines.empty()) fail(io, "", to);
  for (const auto& l : lines) {
    io.message(l);
    if (to.report) io.to_report(l);
  }
  if (to.box && io.shell && !hold(HeldLine::Box, lines.front(), to.title))
    platform::ui::backend().message_box(to.title, lines.front(), platform::ui::Icon::Error,
                                        platform::ui::Buttons::Ok);
  set_failed(io);
  throw RunError{lines.front()};
}

}  // namespace pathbuilder::gtfs
