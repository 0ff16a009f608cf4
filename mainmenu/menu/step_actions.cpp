// The step actions as far as this version of the menu has them: the common
// preamble (selections saved, parameter file checked and read, year
// definitions read), the input-file and GTFS-file steps, and the status pass.
// The other steps answer that they are not built yet.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "common/text.h"
#include "mainmenu/menu/menu.h"
#include "mainmenu/parmfile/read_parameter_file.h"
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

void not_built_yet(TARVOMENUGLOBALS& m, const char* step) {
  m.TEXTMESSAGE = std::string("Step ") + step + " is not built yet in this version of the menu";
  WRITEMESSAGE(m);
  warning_box("Notice", std::string("Step ") + step +
                            " is not built yet in this version of the menu. Hit OK to return to main menu");
}

// Returns false when the call is to end here (the preamble reported why).
bool preamble(TARVOMENUGLOBALS& m) {
  namespace id = resources::menu;
  if (m.dialog) m.GISFILENAME = common::rtrim(m.dialog->text(id::kGisField));
  GISTYPECHECK(m);
  write_menu_settings(m);

  if (m.dialog) m.CTLFILENAME = cut(m.dialog->text(id::kParmField), 1000);
  const std::string path = common::trim(m.CTLFILENAME);
  if (path.empty()) {
    error_box("Main Menu Error", "ERROR -- TARVO Control file must be specified. ");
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
  parmfile::ReadOutcome read =
      parmfile::TARVOREADCTLSUB(m.parms, platform::find_input(path), parmfile::message_box_reporter());
  if (!read.ok()) throw MenuEnd{1};  // the reader has shown why
  read.lock.close();
  if (m.keep_trip_factors) replace_old_trip_factors(m.parms);

  const platform::PathParts parts = platform::split_path(path);
  const std::string project = parts.drive + parts.folder;
  m.YEARDEFFILENAME = project + "Inputs\\TARVOYearDef.ctl";

  // GTFS file sets and the pages that show them.
  for (auto& row : m.PAGEUSED) row.fill(0);
  for (int n = 1; n <= 60; ++n) {
    const std::string prefix = common::rtrim(m.parms.PARMGTFFILEDATAPREFIX[n - 1]);
    std::string& name = m.GTFFILENAME[n - 1];
    if (common::trim(prefix).empty()) {
      name.clear();
      continue;
    }
    name = project + (prefix[0] == '\\' ? "inputs" : "inputs\\") + prefix;
    const int page = (n - 1) / 12, scenario = ((n - 1) % 12) / 4;
    m.PAGEUSED[scenario][page] = 1;
  }
  m.PAGEUSED[0][0] = m.PAGEUSED[2][0] = 1;

  const std::string geography = cut(m.parms.PARMGEOGRAPHYTYPE, 2);
  const std::string district = common::rtrim(m.parms.PARMDISTRICTNAME);
  m.DISTRICTFILENAME = project + "Inputs\\" + geography + "_" + (district.empty() ? "District" : district) + ".asc";
  int answer = 7;
  READYRDEFVAR(m, answer);
  return true;
}

void status_pass(TARVOMENUGLOBALS& m) {
  STATUSCLEAR(m);
  const std::string mode = common::trim(m.parms.PARMOPMODE);
  const char first = mode.empty() ? ' ' : mode[0];
  m.IMPORTMODE = first == '2' ? 2 : first == '3' ? 3 : first == '4' ? 4 : 1;
  static const char* labels[] = {"SYNTHETIC", "SPECIAL MARKETS", "INCREMENTAL", "TYPE2 SPEC"};
  m.OPMODELABEL = labels[m.IMPORTMODE - 1];
  m.PARMFILEOK = file_present(m.CTLFILENAME);
  SHOWFILESTATUS(m, false);
  SHOWGTFSSTATUS(m, false);
  CHECKSTATUSGROW(m);
  m.YEARSOK = file_present(m.YEARDEFFILENAME);
  m.SETUPOK = m.PARMFILEOK && m.TAZCTPPOK && m.STATIONSOK && m.LINEFILEOK && m.GTFSOK && m.EQUIVOK && m.BLOCKOK &&
              m.BUFFERSOK && m.DISTRICTSOK && m.IMPORTFILEOK;
  m.RESULTSOK = m.EXTRACTOK && m.PATHSOK && m.SKIMMERGEOK && m.MODELOK;
  STATUSREFRESH(m);
}

}  // namespace

void default_step_actions(TARVOMENUGLOBALS& m) {
  if (!preamble(m)) return;
  if (!m.DOITFLAG) {
    status_pass(m);
    return;
  }
  if (m.EDITPARMFLAG) return not_built_yet(m, "2 (Edit Parameter File)");
  if (m.LISTINPUTSFLAG) {
    SHOWFILESTATUS(m, true);
    m.REFRESHFLAG = true;
    return;
  }
  if (m.DEFINEYEARSFLAG) return not_built_yet(m, "4 (Define Forecast Years)");
  if (m.SPECSTATLOCFLAG) return not_built_yet(m, "6 (Specify Station Locations)");
  if (m.GENSERVPLANFLAG) return not_built_yet(m, "7 (Edit VDLM Frequency File)");
  if (m.GTFSPLANFLAG) {
    SHOWGTFSSTATUS(m, true);
    m.REFRESHFLAG = true;
    return;
  }
  if (m.ZONEMATCHFLAG) return not_built_yet(m, "9 (Create MPO-TAZ Equivalency)");
  if (m.PREPAREBLOCKFLAG) return not_built_yet(m, "10 (Prepare Pedestrian Environment Data)");
  if (m.STATIONBUFFERSFLAG) return not_built_yet(m, "7 (Create Station Buffers)");
  if (m.DEFINEDISTRICTSFLAG) return not_built_yet(m, "8 (Define Districts)");
  if (m.BATCHFLAG) return not_built_yet(m, m.BATCHTESTSCEN == 0 ? "11 (Run Batch Steps)" : "5a-5c (GTFS Test)");
  if (m.REPORTFLAG) return not_built_yet(m, "12 (Report TARVO Results)");
  if (m.MAPOUTPUTUBFLAG) {
    if (SELECTMAPOPTIONSUB(m)) not_built_yet(m, "13a (Map User Benefits)");
    return;
  }
  if (m.MAPOUTPUTFLAG) {
    if (SELECTMAPOPTIONS(m)) not_built_yet(m, "13 (Map TARVO Trip/Time Results)");
    return;
  }
  m.REFRESHFLAG = true;
}

}  // namespace tarvomenu
