#include "pathbuilder/gtfs/gtfs_io.h"

#include "common/csv/field_locate.h"
#include "common/csv/number_convert.h"
#include "common/csv/read_field.h"
#include "platform/ui.h"

namespace pathbuilder::gtfs {

void GtfsIo::message(std::string_view text) {
  if (messages) messages(text);
  if (shell) common::WRITEMESSAGE(*shell, text);
}

void GtfsIo::to_report(std::string_view line) {
  if (report) report(line);
}

void GtfsIo::to_info(std::string_view line) {
  if (info) info(line);
}

void GtfsIo::to_path(std::string_view line) {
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
  if (n <= 0) return 0;
  if (shell) {
    csvfields::FieldSink sink{*shell, report};
    return csvfields::skednet::READFIELDI(sink, n, line, label, INPUTOK);
  }
  std::int32_t v = 0;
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
  if (io.shell) io.shell->RUNSTATUS = 9;
  throw RunError{std::string(first_message)};
}

void fail(GtfsIo& io, std::string_view text, FailTo to) {
  io.message(text);
  if (to.report) io.to_report(text);
  if (to.box && io.shell)
    platform::ui::backend().message_box(to.title, std::string(text), platform::ui::Icon::Error,
                                        platform::ui::Buttons::Ok);
  if (io.shell) io.shell->RUNSTATUS = 9;
  throw RunError{std::string(text)};
}

void fail_lines(GtfsIo& io, const std::vector<std::string>& lines, FailTo to) {
  if (lines.empty()) fail(io, "", to);
  for (const auto& l : lines) {
    io.message(l);
    if (to.report) io.to_report(l);
  }
  if (to.box && io.shell)
    platform::ui::backend().message_box(to.title, lines.front(), platform::ui::Icon::Error,
                                        platform::ui::Buttons::Ok);
  if (io.shell) io.shell->RUNSTATUS = 9;
  throw RunError{lines.front()};
}

}  // namespace pathbuilder::gtfs
