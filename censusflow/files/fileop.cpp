#include "censusflow/files/fileop.h"

#include <algorithm>

#include "common/fortran_format.h"
#include "common/text.h"
#include "platform/files.h"
#include "platform/ui.h"

namespace censusflow {

namespace {

// Left-adjusted, trailing blanks removed, cut to 1000 characters.
std::string clean_name(std::string_view name) {
  std::string s = common::trim(name);
  if (s.size() > 1000) s.resize(1000);
  return s;
}

}  // namespace

void FILEOP(CenflowRun& run, std::string_view name, int unit, int mode,
            std::initializer_list<int> log_units) {
  run.IOFILENAME = clean_name(name);
  const char* verb = nullptr;
  if (mode == kOpenRead || mode == kOpenWrite || mode == kOpenWriteStaged) {
    run.IOSTATUS = mode == kOpenRead
                       ? run.units.open_read(unit, run.IOFILENAME, run.IOMESSAGE)
                       : run.units.open_write(unit, run.IOFILENAME, run.IOMESSAGE,
                                              mode == kOpenWriteStaged);
    if (run.IOSTATUS > 0) DERR(run, run.IOSTATUS, run.IOFILENAME);
    verb = mode == kOpenRead ? "Reading unit #" : "Writing unit #";
  } else if (mode == kClose) {
    if (const int error = run.units.close(unit)) {
      // A file not completely written (a full disk, a file-size limit) is no output.
      const std::string text =
          platform::with_cause("Error writing file: " + run.IOFILENAME + ". Abnormal Stop!", error);
      run.post(text);
      run.both(text);
      fatal_box(run, text);
    }
    verb = "Closing unit #";
  } else {
    return;
  }
  const std::string line = verb + common::format_i(unit, 2) + ": " + run.IOFILENAME;
  for (int lu : log_units) run.units.write_line(lu, line);
}

DerrText derr_text(std::int32_t code, std::string_view name, std::string_view library_text) {
  std::string fname(name.substr(0, std::min<std::size_t>(name.size(), 1000)));
  std::replace(fname.begin(), fname.end(), '\0', ' ');
  const std::string n = common::rtrim(fname);
  std::string lib = common::rtrim(library_text.substr(0, std::min<std::size_t>(library_text.size(), 100)));
  DerrText t;
  switch (code) {
    case 29:
      t.box = "File: " + n + " does not exist. Abnormal Stop!";
      t.box_first = true;
      break;
    case 30:
      // The system's cause follows: a folder that cannot be written, a full disk.
      t.box = "Problem opening file: " + n + ". Abnormal Stop!" + (lib.empty() ? "" : ": " + lib);
      break;
    case 100001: t.box = "Incorrect number of command-line arguments. Abnormal Stop!"; break;
    case 100002: t.box = "Error reading Tranplan matrix file. Abnormal Stop!"; break;
    case 100003: t.box = "Not a Tranplan matrix file. Abnormal Stop!"; break;
    case 100004: t.box = "Selected table exceeds # of tables in " + n + ". Abnormal Stop!"; break;
    case 100005: t.box = "No ReportFile specified! Abnormal Stop!"; break;
    default:
      if (code > 100005) {
        t.box = n + "Abnormal Stop!";
        t.log = n + "\n" + "Abnormal Stop!";
        return t;
      }
      t.box = "Error " + common::format_i(code, 4) + ": " + lib + ": " + n + " Abnormal Stop!";
      t.log = "Error " + common::format_i(code, 4) + ": " + lib + "." + "Abnormal Stop!";
      return t;
  }
  t.log = t.box;
  return t;
}

void DERR(CenflowRun& run, std::int32_t code, std::string name) {
  if (common::rtrim(name).empty()) name = "Filename not specified!";
  const DerrText t = derr_text(code, name, run.IOMESSAGE);
  // Before the run log exists the line goes to standard error.
  const int log_unit = run.units.is_open(kLog) ? kLog : kStderr;
  auto write_log = [&] {
    std::string_view rest = t.log;
    for (std::size_t nl; (nl = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(nl + 1))
      run.units.write_line(log_unit, rest.substr(0, nl));
    run.units.write_line(log_unit, rest);
  };
  if (!t.box_first) write_log();
  // The shell's log keeps the reason too: the box is gone once closed.
  run.g.log.write_line(" Error: " + common::trim(t.box));
  error_box(run, t.box);
  if (t.box_first) write_log();
  end_program(run);
}

void error_box(CenflowRun& run, std::string_view text, std::string_view title) {
  run.g.TEXTMESSAGE = std::string(text);
  platform::ui::backend().message_box(std::string(title), std::string(text),
                                      platform::ui::Icon::Error, platform::ui::Buttons::Ok);
}

void fatal_box(CenflowRun& run, std::string_view text, std::string_view title) {
  // The reason also goes to the run's log and the shell's: the box is gone
  // once closed, and the menu shows the log of a step that did not complete.
  if (run.units.is_open(kLog)) run.units.write_line(kLog, text);
  run.g.log.write_line(" " + std::string(title) + ": " + common::trim(text));
  error_box(run, text, title);
  end_program(run);
}

void end_program(CenflowRun& run, int exit_code) {
  run.g.RUNSTATUS = 9;
  throw common::ProgramEnd{exit_code};
}

}  // namespace censusflow
