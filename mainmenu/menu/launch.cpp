// Starting the suite's programs and the outside ones, and deciding from a
// program's log whether it completed.
#include <cstring>
#include <filesystem>

#include "common/fields.h"
#include "common/text.h"
#include "mainmenu/menu/menu.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/viewer.h"

namespace tarvomenu {

std::string settings_folder(const TARVOMENUGLOBALS& m) {
  return m.SETTINGSFOLDER.empty() ? m.PROGRAMCWD : m.SETTINGSFOLDER;
}

std::string menu_folder_of_executable() {
  // An installation (or a test) may name its menu folder outright.
  const std::string given = common::trim(platform::get_env("TARVO_MENU_FOLDER"));
  if (!given.empty()) {
    // Absolute: the programs start in it, and their paths must not depend on that.
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(given, ec);
    return ec ? given : absolute.lexically_normal().string();
  }
  const std::string exe = platform::executable_folder();
  if (exe.empty()) return platform::current_folder();
  const std::size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return platform::current_folder();
  return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

platform::StartOptions start_options(const TARVOMENUGLOBALS& m) {
  platform::StartOptions o;
  o.working_folder = m.PROGRAMCWD;
  // A started program must neither replay the menu's scripted answers nor
  // wait for a window nobody sees.
  o.unset_env = {"TARVO_UI_ANSWERS"};
  if (platform::ui::backend().name() == "console") o.set_env = {{"TARVO_UI", "console"}};
  return o;
}

std::string component_path(const TARVOMENUGLOBALS& m, std::string_view program) {
  const std::string folder = platform::join_path(m.PROGRAMCWD, "TARVOCOMPONENTS");
  std::string path = platform::find_input(platform::join_path(folder, program));
  if (platform::file_exists(path)) return path;
  // A name given with the desktop's ".EXE" is the same program here.
  std::string bare(program);
  if (bare.size() > 4 && common::UPPER(bare.substr(bare.size() - 4)) == ".EXE") {
    bare.resize(bare.size() - 4);
    path = platform::find_input(platform::join_path(folder, bare));
  }
  return path;
}

Launch run_component(TARVOMENUGLOBALS& m, std::string_view program, const std::vector<std::string>& args,
                     std::string_view log_name) {
  std::string shown(program);
  if (shown.size() > 4 && common::UPPER(shown.substr(shown.size() - 4)) == ".EXE") shown.resize(shown.size() - 4);
  if (!log_name.empty()) {
    shown = std::string(log_name.substr(0, log_name.rfind('.')));  // "Catchmap.log": Catchmap
    // The log of an earlier run goes before the start, so its success line
    // can never pass for this run; a copy that still runs holds it locked.
    const std::string log = project_folder(m, "Logfiles") + std::string(log_name);
    if (platform::remove_unless_locked(log) == platform::ClearResult::Held) {
      m.TEXTMESSAGE = shown + " is still running";
      error_box("Error", m.TEXTMESSAGE);
      return Launch::StillRunning;
    }
  }
  std::vector<std::string> argv{component_path(m, program)};
  argv.insert(argv.end(), args.begin(), args.end());
  int error = 0;
  if (platform::run_and_wait(argv, &error, start_options(m)) < 0)
    WRITEMESSAGE(m, cut("Could not start " + argv[0] + ": " + std::strerror(error), kMessageLength));
  return Launch::Done;
}

bool log_completed(TARVOMENUGLOBALS& m, std::string_view log_name, std::string_view expected, bool also_22,
                   std::string_view copy_name) {
  const std::string log = project_folder(m, "Logfiles") + std::string(log_name);
  const std::string copy = copy_name.empty() ? std::string() : project_folder(m, "Logfiles") + std::string(copy_name);
  const std::string line = LOGSTATUS(log, copy);
  // The model's text must also end the field: column 51 stays blank.
  const std::string want =
      expected == "TARVO successfully completed" ? common::pad(expected, 29) : std::string(expected);
  if (line.compare(22, want.size(), want) == 0) return true;
  return also_22 && line.compare(21, want.size(), want) == 0;
}

void view_file(TARVOMENUGLOBALS& m, const std::string& path) {
  int error = 0;
  if (platform::view_text_file(platform::find_input(path), &error)) return;
  m.TEXTMESSAGE = cut("The file is " + path + " (no program to show it: set TARVO_VIEWER)", kMessageLength);
  warning_box("Note...", m.TEXTMESSAGE);
}

}  // namespace tarvomenu
