// The batch program entry: window, single-instance log lock, command line,
// automatic run or modal wait, and the end-of-run rule of each program.
#include "common/shell.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "common/text.h"
#include "common/usage.h"
#include "platform/env.h"
#include "platform/paths.h"
#include "platform/timing.h"
#include "resources/batch_window.h"

namespace common {

using platform::ui::Buttons;
using platform::ui::Icon;

namespace {

constexpr const char* kOpenFilter = "Control files (*.ctl)|*.ctl|All files (*.*)|*.*||";
constexpr const char* kPathBuilderFailed =
    "Errors encountered during program execution see message box for details, Hit OK to continue.";

void error_box(SHELLGLOBALS& g, const std::string& text, Buttons buttons = Buttons::Ok) {
  g.TEXTMESSAGE = text;
  platform::ui::backend().message_box("Error", text, Icon::Error, buttons);
}

std::string log_path(const SHELLGLOBALS& g) {
  std::string name = g.settings.log_name;
  if (g.settings.log_name_from_part) {
    const std::string part = trim(g.arg(3));
    if (!part.empty()) name = "skednet" + part + ".log";
  }
  // The folder is a plain prefix: the menu gives it with its trailing separator.
  return platform::native_path(trim(platform::get_env("TARVOLogfileDirectory")) + name);
}

enum class LockResult { Locked, Held, Failed };

// Opens without truncating, so that a second instance cannot clear the
// first one's log before it finds the lock taken; truncates once it is ours.
LockResult open_locked_log(SHELLGLOBALS& g, const std::string& path, int* error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = errno;
    return LockResult::Failed;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    *error = errno;
    ::close(fd);
    return *error == EWOULDBLOCK ? LockResult::Held : LockResult::Failed;
  }
  std::FILE* f = nullptr;
  if (::ftruncate(fd, 0) != 0 || (f = ::fdopen(fd, "w")) == nullptr) {
    *error = errno;
    ::close(fd);
    return LockResult::Failed;
  }
  g.log.file = f;
  g.log.fd = fd;
  g.log.path = path;
  return LockResult::Locked;
}

bool is_run_word(const std::string& arg) {
  const std::string a = rtrim(arg);
  return a == "RUN" || a == "Run" || a == "run";
}

// Runs the run routine; a fatal error or an unexpected failure ends only
// the run, so the program's end rule still applies.
void call_run(SHELLGLOBALS& g, const RunRoutine& RUNIT) {
  try {
    RUNIT(g);
  } catch (const ProgramEnd& e) {
    if (!e.run_only) throw;
  } catch (const std::exception& e) {
    g.RUNSTATUS = 9;
    const std::string text = std::string("Internal error: ") + e.what() + ", please contact KVO";
    WRITEMESSAGE(g, text);
    error_box(g, text);
  }
}

int after_run(SHELLGLOBALS& g) {
  switch (g.settings.end_rule) {
    case EndRule::Model:
      if (g.RUNSTATUS == 0) return kExitNormal;
      // A failed run keeps the window with its messages until Cancel or close.
      g.dialog->show_modal();
      return kExitFatal;
    case EndRule::PathBuilder:
      if (g.RUNSTATUS == 0) return kExitNormal;
      error_box(g, kPathBuilderFailed);
      return kExitFatal;
    case EndRule::SelfEnding:
      break;
  }
  // A run routine that returns without finishing would otherwise leave a
  // window nobody waits for; it ends here as failed.
  return g.RUNSTATUS == 0 ? kExitNormal : kExitFatal;
}

int run_shell(SHELLGLOBALS& g, int argc, char** argv, const RunRoutine& RUNIT) {
  auto& ui = platform::ui::backend();
  std::unique_ptr<platform::ui::Dialog> dialog;
  try {
    dialog = ui.create_dialog(resources::batch_window());
  } catch (const std::exception&) {
  }
  if (!dialog) return kExitNoDialog;
  g.dialog = dialog.get();
  dialog->set_title(g.title);
  if (!g.settings.file_field_visible) {
    dialog->set_visible(resources::kBatchFileField, false);
    dialog->set_visible(resources::kBatchParmButton, false);
  }

  for (int i = 1; i < argc; ++i) g.args.emplace_back(argv[i]);
  const std::string path = log_path(g);
  int error = 0;
  switch (open_locked_log(g, path, &error)) {
    case LockResult::Locked:
      break;
    case LockResult::Held:
      error_box(g, "ERROR: Another instance of " + g.settings.instance_name + " is running, Hit OK to exit.",
                g.settings.instance_box_buttons);
      return kExitLocked;
    case LockResult::Failed:
      // Not another instance: say what really failed.
      error_box(g, "ERROR: Cannot open the log file " + path + " (" + std::strerror(error) +
                       "), Hit OK to exit.", g.settings.instance_box_buttons);
      return kExitLocked;
  }
  if (g.settings.writes_started) write_log_line(g, "Started");

  if (g.arg(1).size() >= 2) {
    g.PARMFILENAME = g.arg(1);
    dialog->set_text(resources::kBatchFileField, g.PARMFILENAME);
  }
  g.AUTORUN = (g.settings.autorun_always || is_run_word(g.arg(2))) ? 1 : 0;

  dialog->on(resources::kBatchParmButton, [&g](int) { OPENPARM(g); });
  dialog->on(resources::kBatchOk, [&g, &RUNIT](int) { call_run(g, RUNIT); });
  dialog->on(resources::kBatchCancel, [&g](int) { RUNCANCEL(g); });

  if (g.AUTORUN != 1) {
    // Only Cancel works in this mode; it ends the program. On the console
    // nothing would show that the run has not started.
    if (ui.name() == "console")
      ui.note(g.settings.program + ": the run starts only with RUN as the second argument; this window waits for "
              "Cancel (close, or the end of input). " + usage_line(g.settings));
    dialog->show_modal();
    return kExitNormal;
  }
  dialog->show_modeless();
  call_run(g, RUNIT);
  return after_run(g);
}

}  // namespace

void RUNCANCEL(SHELLGLOBALS& g) {
  g.CANCELFLAG = 1;
  const int code = g.RUNSTATUS == 9 ? kExitFatal : kExitCancelled;
  if (g.RUNSTARTED == 0 || g.RUNSTATUS == 9) throw ProgramEnd{code};
  // Otherwise the run stops at its next checkpoint.
}

void OPENPARM(SHELLGLOBALS& g) {
  auto chosen = platform::ui::backend().open_file(g.dialog, kOpenFilter, "");
  // The field takes the dialog's answer, empty when it was cancelled.
  if (g.dialog) g.dialog->set_text(resources::kBatchFileField, chosen.value_or(""));
}

int WinMain(const ProgramSettings& settings, int argc, char** argv, const RunRoutine& RUNIT) {
  if (settings.flush_denormals) platform::set_flush_denormals();
  SHELLGLOBALS g;
  g.settings = settings;
  g.CANCELFLAG = 0;
  g.RUNSTARTED = 0;
  g.RUNSTATUS = -1;
  g.title = settings.title.substr(0, 40);
  g.MESSAGECOUNT = 0;
  // The log stays open and locked until the program's very end.
  struct CloseLog {
    SHELLGLOBALS& g;
    ~CloseLog() { g.log.close(); }
  } close_log{g};
  if (help_asked(argc, argv)) {
    // Before the window and the log: --help touches no file.
    print_help(usage_line(settings));
    return kExitNormal;
  }
  // After the run's own message, when the run could not use its arguments.
  struct Usage {
    SHELLGLOBALS& g;
    ~Usage() {
      if (g.show_usage) platform::ui::backend().note(usage_line(g.settings));
    }
  } usage{g};
  try {
    return run_shell(g, argc, argv, RUNIT);
  } catch (const ProgramEnd& e) {
    g.dialog = nullptr;
    return e.exit_code;
  } catch (const std::exception& e) {
    // A failure outside the run (a window callback): an orderly end, not a crash.
    try {
      const std::string text = std::string("Internal error: ") + e.what() + ", please contact KVO";
      g.dialog = nullptr;  // the window is gone; the log still takes the message
      WRITEMESSAGE(g, text);
      platform::ui::backend().message_box("Error", text, Icon::Error, Buttons::Ok);
    } catch (...) {
    }
    return kExitFatal;
  }
}

}  // namespace common
