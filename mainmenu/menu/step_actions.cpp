// The step actions: the common preamble (selections saved, parameter file
// checked and read, project folders, file names, labels, run year and the
// zone tools' environment), the dispatch to the requested step and the
// status refresh.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "common/text.h"
#include "mainmenu/menu/menu.h"
#include "mainmenu/menu/results.h"
#include "common/parmfile/read_parameter_file.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "resources/main_menu.h"

namespace tarvomenu {

namespace {

enum class ParmFile { Ok, Missing, Held };

ParmFile parm_file_state(const std::string& path) {
  const std::string native = platform::find_input(path);
  const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ParmFile::Missing;
  int rc;
  do rc = ::flock(fd, LOCK_SH | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  const bool held = rc != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  if (held) return ParmFile::Held;
  return platform::file_exists(native) ? ParmFile::Ok : ParmFile::Missing;
}

// The status labels in their negative form, as after a stop before any work.
void clear_and_show_status(TARVOMENUGLOBALS& m) {
  STATUSCLEAR(m);
  STATUSREFRESH(m);
}

// Returns false when the call is to end here (the preamble reported why).
bool preamble(TARVOMENUGLOBALS& m) {
  namespace id = resources::menu;
  if (m.dialog) m.GISFILENAME = common::rtrim(m.dialog->text(id::kGisField));
  GISTYPECHECK(m);
  if (m.GISTYPE <= 0) {
    m.GISFILENAME.clear();
    if (m.dialog) m.dialog->set_text(id::kGisField, "");
  }
  write_menu_settings(m);

  if (m.dialog) m.CTLFILENAME = cut(m.dialog->text(id::kParmField), 1000);
  const std::string path = common::trim(m.CTLFILENAME);
  if (path.empty()) {
    error_box("Main Menu Error", "ERROR -- TARVO Control file must be specified. ");
    clear_and_show_status(m);
    return false;
  }
  // The programs read '?' in a path as a blank and '\' as a separator, so a
  // project folder whose name holds either could not be handed to them.
  const std::string typed_folder = platform::split_path(path).folder;
  if (typed_folder.find_first_of("?\\") != std::string::npos) {
    error_box("Error", cut("The project folder " + typed_folder +
                               " holds a \"?\" or \"\\\", which the programs cannot use in a path. Rename the "
                               "folder, Hit OK to return to main menu",
                           kBoxTextLength));
    clear_and_show_status(m);
    return false;
  }
  switch (parm_file_state(path)) {
    case ParmFile::Missing:
      error_box("Parmpad Error", "TARVO parameter file: " + path + " does not exist.");
      error_box("Parmpad Error",
                "Hit OK to return to main menu and use the Select Parameter File button to specify or create a "
                "TARVO parameter file.");
      clear_and_show_status(m);
      return false;
    case ParmFile::Held:
      error_box("Parmpad Error",
                "ERROR -- TARVO Control file: " + path + " appears to be open in another process, Hit OK to exit.");
      throw MenuEnd{1};
    case ParmFile::Ok:
      break;
  }
  const std::string native = platform::find_input(path);
  parmfile::ReadOutcome read = parmfile::TARVOREADCTLSUB(m.parms, native, parmfile::message_box_reporter());
  if (!read.ok()) throw MenuEnd{1};  // the reader has shown why
  read.lock.close();
  if (m.keep_trip_factors) replace_old_trip_factors(m.parms);

  // The project folder: the parameter file's folder, absolute.
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(native, ec);
  m.CTLFILEPATH = ec ? native : absolute.lexically_normal().string();
  const platform::PathParts parts = platform::split_path(m.CTLFILEPATH);
  m.PROJECTFOLDER = parts.drive + parts.folder;
  resolve_project_folders(m, false);
  build_first_names(m);
  build_scenario_labels(m);
  m.CTLFILENAMENOBLANK = no_blank_form(m.CTLFILEPATH);
  // Labels become parts of file names; a bad one stops every step but the
  // editor and the year step, where the planner mends it.
  const bool mending = m.DOITFLAG && (m.EDITPARMFLAG || m.DEFINEYEARSFLAG);
  static const char* const scenario[3] = {"Existing", "No-Build", "Build"};
  for (int s = 0; s < 3; ++s) {
    const std::string problem = name_part_problem(m.SCENARIOFILELABEL[s]);
    if (problem.empty()) continue;
    error_box("Error", cut("The " + std::string(scenario[s]) + " scenario's file label \"" + m.SCENARIOFILELABEL[s] +
                               "\", made of its GTFS file-set prefixes, holds " + problem +
                               " and cannot be part of a file name. Change the prefixes in the parameter file, Hit "
                               "OK to return to main menu",
                           kBoxTextLength));
    if (!mending) {
      clear_and_show_status(m);
      return false;
    }
  }
  build_second_names(m);
  set_tool_environment(m);
  int answer = 7;
  READYRDEFVAR(m, answer);
  set_year_labels(m, answer == 6);
  set_year_environment(m);
  resolve_project_folders(m, true);
  copy_line_template(m);

  if (m.BATCHTESTSCEN == 0) {
    if (m.dialog) {
      m.DOEXTRACT = m.dialog->checked(id::kRunCenflow);
      m.DOPATHS = m.dialog->checked(id::kRunSkednet);
      m.DOSKIMMERGE = m.dialog->checked(id::kRunLosmerge);
      m.DOGROW = m.dialog->checked(id::kRunYears);
      m.DOMODEL = m.dialog->checked(id::kRunTarvo);
      m.DEBUGZONEFLAG = m.dialog->checked(id::kZoneDetail);
    }
  } else {
    m.DOPATHS = true;
    m.DOEXTRACT = m.DOSKIMMERGE = m.DOGROW = m.DOMODEL = false;
  }
  if (!set_run_year(m) && !mending) {
    clear_and_show_status(m);
    return false;
  }
  return true;
}

}  // namespace

void default_step_actions(TARVOMENUGLOBALS& m) {
  if (!preamble(m)) return;
  if (!m.DOITFLAG) {
    status_refresh(m);
    return;
  }
  if (m.EDITPARMFLAG) return step_edit_parameters(m);
  if (m.LISTINPUTSFLAG) {
    SHOWFILESTATUS(m, true);
    m.REFRESHFLAG = true;
    return;
  }
  if (m.DEFINEYEARSFLAG) return step_define_years(m);
  if (m.SPECSTATLOCFLAG) return step_station_locations(m);
  if (m.GENSERVPLANFLAG) return step_line_file(m);
  if (m.GTFSPLANFLAG) {
    SHOWGTFSSTATUS(m, true);
    m.REFRESHFLAG = true;
    return;
  }
  if (m.ZONEMATCHFLAG) return step_zone_tool(m, 9);
  if (m.PREPAREBLOCKFLAG) return step_zone_tool(m, 10);
  if (m.STATIONBUFFERSFLAG) return step_zone_tool(m, 7);
  if (m.DEFINEDISTRICTSFLAG) return step_define_districts(m);
  if (m.BATCHFLAG) return step_batch(m);
  if (m.REPORTFLAG) return step_results_report(m);
  if (m.MAPOUTPUTUBFLAG) return step_benefit_map(m);
  if (m.MAPOUTPUTFLAG) return step_trip_time_map(m);
  m.REFRESHFLAG = true;
}

}  // namespace tarvomenu
