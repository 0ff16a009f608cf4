#include <filesystem>
#include <fstream>

#include "common/control_line.h"
#include "common/line_check.h"
#include "common/text.h"
#include "pathbuilder/control/control_file.h"
#include "pathbuilder/gtfs/date_time.h"
#include "pathbuilder/run/run_error.h"
#include "pathbuilder/run/runit.h"
#include "resources/batch_window.h"

namespace pathbuilder {

namespace {

std::int64_t pack_date(int y, int m, int d) { return gtfs::PACKTIMEQQ8(y, m, d, 0, 0, 0); }

}  // namespace

bool start_run(RunState& r) {
  auto& g = r.g;
  std::string field = g.dialog ? g.dialog->text(resources::kBatchFileField) : std::string();
  if (common::trim(field).empty()) field = g.PARMFILENAME;
  r.CONTROLFILE = common::rtrim(field);
  // The menu writes the blanks of a path as "?".
  for (char& c : r.CONTROLFILE)
    if (c == '?') c = ' ';

  r.BANNER = make_banner();
  g.MESSAGECOUNT = 0;
  r.io.checkpoint();
  r.io.message(common::rtrim(r.BANNER));
  r.io.message("Control file=" + r.CONTROLFILE);
  const PathParts parts = split_path(r.CONTROLFILE);
  r.CONTROLDIR = common::trim(parts.drive) + parts.folder;
  r.io.checkpoint();
  r.io.message("Directory " + r.CONTROLDIR);

  r.settings = RUNSETTINGS{};
  g.RUNSTARTED = 1;
  set_default_roots(r.settings, r.CONTROLDIR);
  r.PENALTY.clear();
  return true;
}

void read_control_file(RunState& r) {
  r.io.message("Reading Control File: " + r.CONTROLFILE.substr(0, 70));
  std::ifstream in(r.CONTROLFILE, std::ios::binary);
  std::error_code ec;
  // A folder opens as a stream on this system but holds no settings.
  if (!in || std::filesystem::is_directory(r.CONTROLFILE, ec)) {
    const std::string msg = "Control file cannot be opened: " + r.CONTROLFILE;
    if (r.io.shell) r.io.shell->show_usage = true;
    r.io.message(msg);
    error_exit(r.io, msg);
  }
  std::string line, fault, last_line;
  long line_no = 0;
  bool ended = true;
  // Set by the menu's heading; cleared by its end line.
  bool end_line_due = false;
  try {
    while (common::read_line(in, line, line_no, fault)) {
      if (!fault.empty()) throw ControlError{{common::line_message(r.CONTROLFILE, line_no, fault)}};
      ended = !in.eof();
      last_line = line;
      const std::string text = common::rtrim(line);
      if (line_no == 1 && text == common::kMenuControlHeading) end_line_due = true;
      if (text == common::kMenuControlEnd) end_line_due = false;
      try {
        apply_control_line(r.settings, line, pack_date);
      } catch (ControlError& e) {
        // The value's place, after the rule's own message.
        e.messages.push_back("in " + common::line_message(r.CONTROLFILE, line_no, line.substr(0, 60)));
        throw;
      }
    }
    in.close();
    // A last line without its end, as editors leave it, is read like any
    // other unless the cut provably took its value.
    if (!ended) {
      const std::string cut = common::unended_line_fault(last_line);
      // The message list keeps 120 characters: the file and line go second.
      if (!cut.empty())
        throw ControlError{{"***Error: control file cut short: its last line has no line end and " + cut,
                            "in " + common::line_message(r.CONTROLFILE, line_no, last_line.substr(0, 60))}};
    }
    // Every key has a default, so only the menu's end line tells a file cut
    // at a line end from a whole one that names fewer keys.
    if (end_line_due)
      throw ControlError{{common::line_message(
          r.CONTROLFILE, line_no,
          "the menu's end line \"" + std::string(common::kMenuControlEnd) + "\" is missing: the file is cut short")}};
    finish_control_file(r.settings, r.CONTROLDIR);
  } catch (const ControlError& e) {
    for (const auto& m : e.messages) r.io.message(m);
    error_exit(r.io, e.messages.empty() ? std::string() : e.messages.front());
  }
  r.io.checkpoint();
}

}  // namespace pathbuilder
