// Editor start-up, the single-instance log, the message list, the import-file
// button and the read-back of every page.
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

#include "common/fortran_format.h"
#include "common/text.h"
#include "common/usage.h"
#include "editor/pad/editor.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/staged_file.h"
#include "resources/parm_editor.h"

namespace parmpad {

namespace ui = platform::ui;
namespace id = resources::editor;

bool ask_question(std::string_view text, bool default_no) {
  const auto preferred = default_no ? std::optional<ui::Answer>(ui::Answer::No) : std::nullopt;
  return ui::backend().message_box("Question", std::string(text), ui::Icon::Question, ui::Buttons::YesNo,
                                   preferred) == ui::Answer::Yes;
}

bool open_editor_log(PARMPADGLOBALS& e) {
  // The folder is a plain prefix: the menu's value ends with a separator.
  const std::string path = platform::native_path(common::rtrim(e.LOGDIRECTORY) + "parmpad.log");
  // Opened without truncating, so a second editor cannot clear the first one's log.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return false;
  }
  e.log = ::fdopen(fd, "w");
  if (!e.log) {
    ::close(fd);
    return false;
  }
  return true;
}

void WRITEMESSAGE(PARMPADGLOBALS& e) {
  const std::string message = common::pad(e.TEXTMESSAGE, kMessageLength);
  const bool continuation = message[0] == '+';
  if (!continuation) ++e.MESSAGECOUNT;
  e.TEXTMESSAGE = common::pad(common::format_i(e.MESSAGECOUNT, 6) + ". " + message.substr(0, 113), kMessageLength);
  if (e.log) {
    const std::string record = " nmessage" + common::format_i(e.MESSAGECOUNT, 5) + e.TEXTMESSAGE;
    std::fwrite(record.data(), 1, record.size(), e.log);
    std::fputc('\n', e.log);
    std::fflush(e.log);
  }
  if (e.dialog) {
    const std::string shown = common::rtrim(e.TEXTMESSAGE);
    const int line = e.MESSAGECOUNT - 1;
    if (continuation && line >= 0 && line < e.dialog->list_count(id::kMessageList))
      e.dialog->list_set(id::kMessageList, line, shown);
    else
      e.dialog->list_add(id::kMessageList, shown);
    e.dialog->flush();
    ui::backend().pump();
  }
}

void WRITEMESSAGE(PARMPADGLOBALS& e, std::string_view text) {
  e.TEXTMESSAGE.assign(text);
  WRITEMESSAGE(e);
}

void OPENIMPORT(PARMPADGLOBALS& e) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path parm = fs::absolute(platform::native_path(common::rtrim(e.PARMFILENAME)), ec);
  std::string folder;
  if (!ec) folder = platform::find_input(platform::join_path(parm.parent_path().string(), "inputs")) + "/";
  const auto chosen = ui::backend().open_file(
      e.dialog, "Comma Separated Value Files (*.csv)|*.csv|All files (*.*)|*.*||", folder);
  if (!chosen) return;
  // The name alone: the menu adds the Inputs folder and ".csv".
  e.dialog->set_text(id::kImportFile, fs::path(platform::native_path(*chosen)).stem().string());
}

void connect_main_window(PARMPADGLOBALS& e) {
  ui::Dialog& d = *e.dialog;
  d.on(id::kBrowse, [&e](int) { OPENIMPORT(e); });
  e.SAVEFLAG = 1;
  d.on(id::kSave, [&e](int) { RUNIT(e); });
  d.on(id::kExit, [&e](int) { RUNCANCEL(e); });
  d.on(id::kPrevious, [&e](int) { RUNLEFT(e); });
  d.on(id::kNext, [&e](int) { RUNRIGHT(e); });
  d.on(id::kPnrSettings, [&e](int) { RUNMORESETTINGS(e); });
  d.on(id::kCalibSettings, [&e](int) { RUNMORESETTINGS2(e); });
  // A date the planner picks is a day chosen: the column is no longer blank.
  for (int c = 0; c < 4; ++c)
    d.on(id::kScheduleDay[c], [&e, c](int) { e.dialog->set_checked(id::kNoScheduleDay[c], false); });
}

int start_up(PARMPADGLOBALS& e, const std::string& arg1) {
  set_file_set_labels(e);
  e.LOGDIRECTORY = platform::get_env("TARVOLogfileDirectory");
  if (!open_editor_log(e)) {
    e.TEXTMESSAGE = "ERROR: Another instance of Parmpad is running, Hit OK to exit.";
    ui::backend().message_box("Error", e.TEXTMESSAGE, ui::Icon::Error, ui::Buttons::Ok);
    return 3;
  }
  try {
    e.owned101 = ui::backend().create_dialog(resources::editor_main_window());
  } catch (...) {
  }
  if (!e.owned101) return 9;
  e.dialog = e.owned101.get();
  fill_lists(e);

  if (arg1.size() >= 2) e.PARMFILENAME = platform::question_to_blank(common::rtrim(cut(arg1, 1000)));
  e.dialog->set_title(common::rtrim(e.EDITORTITLE) + " - " + common::rtrim(e.PARMFILENAME));

  parmfile::ReadOutcome read = parmfile::TARVOREADCTLSUB(e.parm, e.PARMFILENAME, parmfile::message_box_reporter(),
                                                         parmfile::Positions::AsGiven);
  if (!read.ok()) return 1;
  e.parm_lock = std::move(read.lock);
  // A save that was killed left its temporary file beside the parameter
  // file; no other editor can be saving it while this one holds the lock.
  platform::remove_staged_leftovers(platform::write_target(common::rtrim(e.PARMFILENAME)));
  STOREHOLDPARM(e);  // before the old-factor question, so its defaults count as changes
  CHECKOLDFACTORS(e);
  prepare_existing_columns(e.parm);
  SETMAINFIELDS(e);
  set_list_texts(e);
  SETGTFDLG(e);
  connect_main_window(e);
  init_settings_dialogs(e);
  fill_settings_dialogs(e);
  return -1;
}

PARMPADGLOBALS::~PARMPADGLOBALS() {
  dialog108 = dialog109 = dialog = nullptr;
  if (log) std::fclose(log);  // also releases the lock
}

int run_editor(int argc, char** argv) {
  const std::string usage = common::usage_line(
      "PARMPAD", "PARAMETER-FILE (the project's .ctl; a blank in a path written as ?)",
      "TARVOLogfileDirectory (the folder of parmpad.log, ending in /)");
  if (common::help_asked(argc, argv)) {
    common::print_help(usage);
    return 0;
  }
  PARMPADGLOBALS e;
  const int failed = start_up(e, argc > 1 ? argv[1] : "");
  // After the reader's own message: a file that is not there was most
  // likely misnamed on the command line.
  if (failed == 1 && !platform::file_exists(common::rtrim(e.PARMFILENAME))) ui::backend().note(usage);
  if (failed >= 0) return failed;
  try {
    e.dialog->show_modeless();
    SETGTFDATES(e);  // the pickers take dates once the window exists
    e.dialog->run_modeless();  // the settings dialogs stay usable beside it
    // The window closed without a routine ending the program (end of input):
    // the same as the close box, which is "Exit Without Saving".
    RUNCANCEL(e);
  } catch (const EditorEnd& end) {
    return end.exit_code;
  }
  return 0;
}

}  // namespace parmpad
