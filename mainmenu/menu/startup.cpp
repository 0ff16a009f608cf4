// Menu start-up, the main window and Exit.
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>

#include "common/fields.h"
#include "common/text.h"
#include "common/usage.h"
#include "mainmenu/menu/menu.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "resources/main_menu.h"

namespace tarvomenu {

namespace ui = platform::ui;
namespace id = resources::menu;

namespace {

constexpr std::size_t kSettingLength = 1000;

std::string settings_path(const TARVOMENUGLOBALS& m) {
  return platform::join_path(settings_folder(m), "TARVOMENU.ctl");
}

bool is_run_word(const std::string& arg) {
  const std::string a = common::rtrim(arg);
  return a == "RUN" || a == "Run" || a == "run";
}

// Name and extension of a path, NULs as blanks, each cut to ten characters
// and upper-cased, as the recognition compares them.
void name_and_extension(std::string_view path, std::string& name, std::string& ext) {
  platform::PathParts parts = platform::split_path(common::rtrim(path));
  for (std::string* s : {&parts.name, &parts.extension})
    for (char& c : *s)
      if (c == '\0') c = ' ';
  name = common::rtrim(common::UPPER(cut(parts.name, 10)));
  ext = common::rtrim(common::UPPER(cut(parts.extension, 10)));
}

}  // namespace

int python_kind(std::string_view path) {
  std::string name, ext;
  name_and_extension(path, name, ext);
  if (name == "PYTHONW" && ext == ".EXE") return 1;
  if (name == "PYTHON" && ext == ".EXE") return 2;
  if (name == "PROPY" && ext == ".BAT") return 3;
  return 0;
}

int gis_kind(std::string_view path) {
  const platform::PathParts parts = platform::split_path(common::rtrim(path));
  std::string name = common::UPPER(parts.name + parts.extension);
  // Debian starts the program through a wrapper beside qgis.bin.
  for (const char* wrapper : {".BIN", ".SH"}) {
    const std::string w = wrapper;
    if (name.size() > w.size() && name.compare(name.size() - w.size(), w.size(), w) == 0) {
      name.resize(name.size() - w.size());
      break;
    }
  }
  if (name.compare(0, 4, "QGIS") != 0) return 0;
  // A version after the name (qgis-ltr, qgis-3.22, qgis3), but not the
  // suite's other programs (qgis_process).
  const std::string suffix = name.substr(4);
  if (suffix.empty()) return kGisQgis;
  const bool dashed = suffix[0] == '-' && suffix.size() > 1;
  for (std::size_t i = dashed ? 1 : 0; i < suffix.size(); ++i) {
    const char c = suffix[i];
    const bool ok = (c >= '0' && c <= '9') || c == '.' || (dashed && ((c >= 'A' && c <= 'Z') || c == '-'));
    if (!ok) return 0;
  }
  return kGisQgis;
}

// Of the outside GIS programs only QGIS runs on Linux; the three desktop
// programs of the other platform are of no recognised kind here, so their
// steps ask the planner to work by hand.
void GISTYPECHECK(TARVOMENUGLOBALS& m) {
  m.GISTYPE = gis_kind(m.GISFILENAME);
  if (m.dialog) m.dialog->set_text(id::kGisKindLabel, m.GISTYPE == kGisQgis ? "QGIS" : "No GIS Selected");
}

void PYTHONTYPECHECK(TARVOMENUGLOBALS& m) { m.PYTHONTYPE = python_kind(m.PYTHONFILENAME); }

void read_menu_settings(TARVOMENUGLOBALS& m) {
  std::ifstream in(settings_path(m));
  std::string line;
  const bool have_gis = in && platform::read_line(in, line);
  m.GISFILENAME = have_gis ? common::rtrim(cut(line, kSettingLength)) : std::string();
  // Without a stored GIS, the QGIS that the setup script installs is taken.
  if (m.GISFILENAME.empty()) m.GISFILENAME = platform::find_program("qgis");
  GISTYPECHECK(m);
  if (m.GISTYPE <= 0) m.GISFILENAME.clear();
  if (m.dialog) m.dialog->set_text(id::kGisField, m.GISFILENAME);
  if (!have_gis || !platform::read_line(in, line)) return;
  m.PYTHONFILENAME = common::rtrim(cut(line, kSettingLength));
  PYTHONTYPECHECK(m);
  if (m.PYTHONTYPE <= 0) m.PYTHONFILENAME.clear();
  if (m.dialog) m.dialog->set_text(id::kPythonField, m.PYTHONFILENAME);
}

void write_menu_settings(const TARVOMENUGLOBALS& m) {
  std::ofstream out(settings_path(m), std::ios::trunc);
  if (!out) return;
  out << common::pad(m.GISFILENAME, kSettingLength) << '\n';
  if (!out) return;
  out << common::pad(m.PYTHONFILENAME, kSettingLength) << '\n';
}

bool open_menu_log(TARVOMENUGLOBALS& m) {
  const std::string path = platform::join_path(settings_folder(m), "TARVOMENU.log");
  // Opened without truncating, so a second menu cannot clear the first one's log.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return false;
  }
  m.log = ::fdopen(fd, "w");
  if (!m.log) {
    ::close(fd);
    return false;
  }
  return true;
}

void RUNCANCEL(TARVOMENUGLOBALS& m) {
  if (m.step_running &&
      !ask_yes_no("A step is running; end the menu and leave its programs running?", true))
    return;
  write_menu_settings(m);
  throw MenuEnd{0};
}

void connect_main_window(TARVOMENUGLOBALS& m) {
  ui::Dialog& d = *m.dialog;
  struct Row {
    int control;
    Step step;
  };
  static const Row rows[] = {
      {4, Step::EditParm},          {6, Step::ListInputs},      {5, Step::DefineYears},
      {7, Step::GtfsPlan},          {16, Step::GtfsTestExst},   {20, Step::GtfsTestNobl},
      {21, Step::GtfsTestBld},      {3, Step::SpecStatLoc},     {9, Step::StationBuffers},
      {8, Step::GenServPlan},       {10, Step::DefineDistricts}, {11, Step::ZoneMatch},
      {12, Step::PrepareBlock},     {14, Step::Report},         {15, Step::MapOutput},
      {18, Step::MapOutputUb},
  };
  for (const Row& r : rows) d.on(r.control, [&m, step = r.step](int) { run_step_button(m, step); });
  d.on(13, [&m](int) { RUNRUNBATCHSTEPS2(m); });
  d.on(id::kRefresh, [&m](int) { REFRESH(m); });
  d.on(id::kQuery, [&m](int) { Z2ZQUERYRUN(m); });
  d.on(id::kSelectGis, [&m](int) { OPENGIS(m); });
  d.on(id::kSelectPython, [&m](int) { OPENPYTHON(m); });
  d.on(id::kSelectParm, [&m](int) { OPENPARM(m); });
  d.on(id::kExit, [&m](int) { RUNCANCEL(m); });
  // The results steps' status belongs to the run year: a new year refreshes
  // it, once there is a parameter file to take the names from.
  for (int year : {id::kYearCurrent, id::kYearOpening, id::kYear10, id::kYear20})
    d.on(year, [&m](int) {
      if (!m.step_running && file_present(m.dialog->text(id::kParmField))) REFRESH(m);
    });
}

int run_menu(int argc, char** argv) {
  if (common::help_asked(argc, argv)) {
    common::print_help(common::usage_line(
        "TARVOMENU",
        "[PARAMETER-FILE [RUN]] (the project's parameter file; RUN, Run or run carries out the menu's run at "
        "once)",
        "TARVO_MENU_FOLDER (the folder holding TARVOCOMPONENTS and DataTemplates, when not the program's own), "
        "TARVO_VIEWER (the text viewer, else xdg-open), TARVO_QGIS_QUIT (1: QGIS quits once a map is saved), "
        "XDG_CONFIG_HOME (settings and log when the menu folder cannot be written)"));
    return 0;
  }
  TARVOMENUGLOBALS m;
  // The menu folder holds TARVOCOMPONENTS, whatever folder the menu was
  // started from; its settings and log go to the planner's settings folder
  // when an installation folder cannot be written.
  m.PROGRAMCWD = menu_folder_of_executable();
  if (!platform::folder_writable(m.PROGRAMCWD)) {
    m.SETTINGSFOLDER = platform::user_config_folder();
    platform::make_folder(m.SETTINGSFOLDER);
  }
  const std::string title = common::pad(std::string("TARVO Main Menu-") + kVersion + " - " + kVersionDate, 40);

  std::unique_ptr<ui::Dialog> dialog;
  try {
    dialog = ui::backend().create_dialog(resources::main_menu_window());
  } catch (...) {
    return 9;
  }
  if (!dialog) return 9;
  m.dialog = dialog.get();
  dialog->set_title(common::rtrim(title));
  m.NPROCESSORS = platform::processor_count();
  read_menu_settings(m);

  if (!open_menu_log(m)) {
    m.TEXTMESSAGE = "ERROR: Another instance of TARVOMENU is running, Hit OK to exit.";
    error_box("Error", m.TEXTMESSAGE);
    return 3;
  }
  struct CloseLog {
    TARVOMENUGLOBALS& m;
    ~CloseLog() {
      if (m.log) std::fclose(m.log);  // also releases the lock
      m.dialog = nullptr;
    }
  } close_log{m};

  const std::string arg1 = argc > 1 ? argv[1] : "";
  const std::string arg2 = argc > 2 ? argv[2] : "";
  if (arg1.size() >= 2) {
    m.CTLFILENAME = cut(arg1, 1000);
    dialog->set_text(id::kParmField, m.CTLFILENAME);
  }
  m.AUTORUN = arg2.size() >= 2 && is_run_word(arg2) ? 1 : 0;
  connect_main_window(m);
  m.ZONEDETAILFLAG = false;
  dialog->set_checked(id::kZoneDetail, false);

  try {
    if (m.AUTORUN == 1) {
      dialog->show_modeless();
      RUNIT(m);
    }
    dialog->show_modal();
  } catch (const MenuEnd& end) {
    return end.exit_code;
  }
  // The window closed without Exit (end of console input): saved as Exit does.
  write_menu_settings(m);
  return 0;
}

}  // namespace tarvomenu
