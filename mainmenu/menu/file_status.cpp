// The input-file and GTFS-file status: the flags of every status pass, and
// the dialogs of steps 3 and 5.
#include <algorithm>

#include "common/fortran_format.h"
#include "common/text.h"
#include "mainmenu/menu/menu.h"
#include "resources/main_menu.h"

namespace tarvomenu {

namespace ui = platform::ui;

namespace {

// A status row of `width` dialog units: the folder part of a long path is
// cut in its middle so the file name and its status stay in view (a dialog
// unit is a quarter of an average character; paths run wider than average).
std::string fitted_row(const std::string& prefix, const std::string& path, const std::string& status, int width) {
  // About one character per five dialog units, and at least 20: a control 300 units wide has room
  // for 60.
  const std::size_t room = static_cast<std::size_t>(std::max(20, width / 5));
  const std::string whole = prefix + path + status;
  if (whole.size() <= room) return whole;
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash);
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  // The 3 is for the dots that replace the cut part of the folder.
  const std::size_t fixed = prefix.size() + name.size() + status.size() + 3;
  // With room 60, prefix "Fare Structure File: " (21), name "/fares.csv" (10) and status
  // "...Exists" (9), fixed is 43 and keep 17. When the fixed parts alone fill the room, keep is 0
  // and the row may still run over.
  const std::size_t keep = room > fixed ? room - fixed : 0;
  // A third of the kept characters comes from the start of the folder and the rest from its end: a
  // keep of 17 gives 5 and 12. A path without a slash has no folder, so both are 0.
  const std::size_t head = std::min(folder.size(), keep / 3), tail = std::min(folder.size() - head, keep - head);
  return prefix + folder.substr(0, head) + "..." + folder.substr(folder.size() - tail) + name + status;
}

int width_of(const ui::DialogTemplate& t, int id) {
  for (const auto& c : t.controls)
    if (c.id == id) return c.cx;
  // An unknown control counts as width 0, which fitted_row raises to its 20 characters.
  return 0;
}

// Sets a row, shortened to its control, with the whole text as its tooltip.
void set_row(ui::Dialog& d, const ui::DialogTemplate& t, int control, const std::string& prefix,
             const std::string& path, const std::string& status) {
  d.set_text(control, fitted_row(prefix, path, status, width_of(t, control)));
  d.set_tooltip(control, prefix + path + status);
}

}  // namespace

// With show false no dialog is made and only the three flags are set. The rows go to shown only
// when a dialog exists, since their text is read back from it.
void SHOWFILESTATUS(TARVOMENUGLOBALS& m, bool show, std::vector<std::string>* shown) {
  std::unique_ptr<ui::Dialog> d;
  if (show) d = ui::backend().create_dialog(resources::input_files_dialog());
  m.TAZCTPPOK = true;
  // Tests one file and, when shown, writes its line; returns its presence.
  auto line = [&](int control, const std::string& prefix, const std::string& name, bool counts,
                  const char* status_override = nullptr) {
    const bool present = file_present(name);
    // TAZCTPPOK starts true and is only ever lowered, so one missing file that counts decides the
    // result.
    if (!present && counts) m.TAZCTPPOK = false;
    if (d) {
      const char* status = status_override ? status_override : present ? "...Exists" : "...Does NOT Exist";
      set_row(*d, resources::input_files_dialog(), control, prefix, common::trim(name), status);
      if (shown) shown->push_back(std::to_string(control) + " " + d->text(control));
    }
    return present;
  };
  const int taz[3] = {1060, 1061, 1062}, block[3] = {1075, 1077, 1078};
  // A blank name means the state is not used: it gets no row and does not count as missing.
  for (int s = 0; s < 3; ++s)
    if (!common::trim(m.TAZFILENAME[s]).empty()) line(taz[s], "CTPP TAZ File: ", m.TAZFILENAME[s], true);
  line(1074, "MPO/Population/Employment File: ", m.MPOTAZFILENAME1, true);
  for (int s = 0; s < 3; ++s)
    if (!common::trim(m.CENBLKFILENAME1[s]).empty())
      line(block[s], "Census Block Boundary File: ", m.CENBLKFILENAME1[s], true);
  line(1076, "MPO Highway Skim File: ", m.AUTOSKIMFILENAME, true);
  const std::string calib = cut(m.parms.PARMGROUPCALIBTYPE, 2), walk = cut(m.parms.PARMWALKCONTYPE, 2);
  // The flag records whether the file is there for any calibration type, but its absence lowers
  // TAZCTPPOK only for types 11 and 12.
  m.ROUTECOUNTOK = line(1080, "Route Count File: ", m.ROUTERIDERFILENAME, calib == "11" || calib == "12");
  const bool walk_used = walk == "02" || walk == "04";
  // With other walk types the row says "...not used" even if the file exists, while WALKSHAPEOK
  // still tells whether it does.
  m.WALKSHAPEOK = line(1082, "Walk Shape File: ", m.WALKCONSHAPEFILENAME, walk_used, walk_used ? nullptr : "...not used");
  // Shown for information: a missing fare file affects no flag.
  line(1083, "Fare Structure File: ", m.FARESTRUCTUREFILENAME, false);
  const int ctpp[3][3] = {{1064, 1068, 1071}, {1066, 1069, 1072}, {1067, 1070, 1073}};  // [part][state]
  for (int p = 0; p < 3; ++p)
    for (int s = 0; s < 3; ++s)
      if (!common::trim(m.CTPPFILENAME[p][s]).empty())
        line(ctpp[p][s], "CTPP Part " + std::to_string(p + 1) + ": ", m.CTPPFILENAME[p][s], true);
  if (d) d->show_modal();
}

void SHOWGTFSSTATUS(TARVOMENUGLOBALS& m, bool show, std::vector<std::string>* shown) {
  static const char* files[9] = {"agency.txt", "calendar.txt",    "routes.txt",  "trips.txt",   "stops.txt",
                                 "stop_times.txt", "frequencies.txt", "pnr.txt", "editlist.txt"};
  static const char* titles[3] = {"GTFS Files and Status - **Existing Scenario**, Page",
                                  "GTFS Files and Status - **No-Build Scenario**, Page",
                                  "GTFS Files and Status - **Build Scenario**, Page"};
  // Stays true unless a required file is missing from a used page, so it is also true when no page
  // is in use.
  m.GTFSOK = true;
  for (int s = 1; s <= 3; ++s)
    for (int p = 1; p <= 5; ++p) {
      if (m.PAGEUSED[s - 1][p - 1] == 0) continue;
      std::unique_ptr<ui::Dialog> d;
      if (show) {
        d = ui::backend().create_dialog(resources::gtfs_files_dialog());
        d->set_title(titles[s - 1] + std::to_string(p));
        if (shown) shown->push_back("caption " + d->title());
        for (int g = 1; g <= 4; ++g)
          d->set_text(1120 + g, "GTFS Fileset " + common::trim(common::format_i(4 * (p - 1) + g, 2)));
        if (shown)
          for (int g = 1; g <= 4; ++g) shown->push_back(std::to_string(1120 + g) + " " + d->text(1120 + g));
      }
      for (int g = 1; g <= 4; ++g) {
        // Filesets are stored page by page, with four for each scenario inside a page. Page 2,
        // Build scenario, first set gives 12 + 8 + 1 = 21, while its label counts within the
        // scenario and shows 5.
        const int n = 12 * (p - 1) + 4 * (s - 1) + g;
        const std::string stem = common::rtrim(m.GTFFILENAME[n - 1]);
        for (int row = 1; row <= 9; ++row) {
          // Nine rows per fileset, one fileset after another: the third row of the second set is
          // 1075 + 9 + 2 = 1086.
          const int control = 1075 + 9 * (g - 1) + row - 1;
          // An unused slot is blanked and never counts as missing.
          if (common::trim(stem).empty()) {
            if (d) d->set_text(control, " ");
            if (shown && d) shown->push_back(std::to_string(control) + " " + d->text(control));
            continue;
          }
          std::string full = stem + files[row - 1];
          bool present = file_present(full);
          // GTFS lets calendar_dates.txt stand in for calendar.txt; the row then shows the file
          // that was found.
          if (!present && row == 2 && file_present(stem + "calendar_dates.txt")) {
            full = stem + "calendar_dates.txt";
            present = true;
          }
          // Rows 1 to 6 are required; frequencies.txt, pnr.txt and editlist.txt may be absent.
          if (!present && row <= 6) m.GTFSOK = false;
          if (d) set_row(*d, resources::gtfs_files_dialog(), control, "", full, present ? " ...Exists" : " ...Does NOT Exist");
          if (shown && d) shown->push_back(std::to_string(control) + " " + d->text(control));
        }
      }
      if (d) d->show_modal();
    }
}

}  // namespace tarvomenu
