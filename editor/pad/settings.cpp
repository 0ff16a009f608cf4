// The two advanced-settings dialogs (park-and-ride, calibration): filled once
// at start-up, shown modeless, and their Version 2.51/2.52 default loaders.
#include "common/text.h"
#include "editor/pad/editor.h"
#include "resources/parm_editor.h"

namespace parmpad {

namespace ui = platform::ui;
namespace id = resources::editor;
using parmfile::PARAMETERSET;

// The unary plus turns the captureless lambda into a plain function pointer. Each table row thus
// holds an accessor instead of a value, and the same row can read or overwrite the text in
// whichever PARAMETERSET it is given.
#define PARM(member) +[](PARAMETERSET& p) -> std::string& { return p.member; }

// A row gives the control, the accessor, the default, the minimum and the maximum, so 1107
// defaults to 15 within 0 to 20. The breakpoint ranges in column 0 meet end to end (0 to 20, 20 to
// 50, 50 to 200), which keeps in-range breakpoints in rising order; keep that when changing a
// limit. PARM251PNRDENSITY[6][0] and PARM251PNRSHORTIVTT[3][0] have no row because
// LOADDEFAULTMORESETTINGS sets them itself.
const std::vector<SettingField>& pnr_fields() {
  static const std::vector<SettingField> t = {
      {1107, PARM(PARM251PNRDENSITY[0][0]), 15, 0, 20},
      {1109, PARM(PARM251PNRDENSITY[1][0]), 25, 20, 50},
      {1111, PARM(PARM251PNRDENSITY[2][0]), 100, 50, 200},
      {1113, PARM(PARM251PNRDENSITY[3][0]), 400, 200, 500},
      {1115, PARM(PARM251PNRDENSITY[4][0]), 1000, 500, 2500},
      {1117, PARM(PARM251PNRDENSITY[5][0]), 5000, 2500, 10000},
      {1106, PARM(PARM251PNRDENSITY[0][1]), 0.5f, 0, 2},
      {1108, PARM(PARM251PNRDENSITY[1][1]), 1, 0, 3},
      {1110, PARM(PARM251PNRDENSITY[2][1]), 2, 0, 4},
      {1112, PARM(PARM251PNRDENSITY[3][1]), 2.5f, 0.5f, 4.5f},
      {1114, PARM(PARM251PNRDENSITY[4][1]), 3, 1, 5},
      {1116, PARM(PARM251PNRDENSITY[5][1]), 3.5f, 1.5f, 5.5f},
      {1118, PARM(PARM251PNRDENSITY[6][1]), 3.5f, 1.5f, 5.5f},
      {1102, PARM(PARM251PNRMAXDEN), 20000, 15000, 30000},
      {1103, PARM(PARM251PNRMAXSHR), 0.25f, 0.05f, 0.5f},
      {1104, PARM(PARM251PNRCIRCMATTERS), 0.8f, 0, 1},
      {1105, PARM(PARM251PNRBACKMATTERS), 1, 0.75f, 1},
      {1121, PARM(PARM251CIRCUITYTHRESHOLD), 0, 0, 0.25f},
      {1122, PARM(PARM251CIRCUITYMINIMUM), 1, 0.5f, 1.5f},
      {1123, PARM(PARM251CIRCUITYTTFACTOR), 0.8f, 0, 1},
      {1132, PARM(PARM251CAPSUMTRNCONST), 0, -1, 1},
      {1125, PARM(PARM251PNRSHORTIVTT[0][0]), 5, 0, 10},
      {1127, PARM(PARM251PNRSHORTIVTT[1][0]), 10, 10, 15},
      {1129, PARM(PARM251PNRSHORTIVTT[2][0]), 15, 15, 30},
      {1124, PARM(PARM251PNRSHORTIVTT[0][1]), -2, -3, -1},
      {1126, PARM(PARM251PNRSHORTIVTT[1][1]), -2, -2.5f, 0},
      {1128, PARM(PARM251PNRSHORTIVTT[2][1]), 0, -1, 0},
      {1131, PARM(PARM251PNRSHORTIVTT[3][1]), 0, -1, 0},
  };
  return t;
}

// Control numbers are unique only within one dialog: 1132 is also a row of pnr_fields, for another
// member. This table must therefore be used only with dialog109 and kCalibSwitches.
const std::vector<SettingField>& calib_fields() {
  static const std::vector<SettingField> t = {
      {1132, PARM(PARM251HBW0CARMINCONST), -2.4f, -3, -2},  {1133, PARM(PARM251HBW0CARMAXCONST), 4.5f, 4, 5},
      {1140, PARM(PARM251HBO0CARMINCONST), -2.4f, -3, -2},  {1141, PARM(PARM251HBO0CARMAXCONST), 4.5f, 4, 5},
      {1146, PARM(PARM251NHB0CARMINCONST), -2.4f, -3, -2},  {1147, PARM(PARM251NHB0CARMAXCONST), 4.5f, 4, 5},
      {1136, PARM(PARM251HBW1CARMINCONST), -3, -4, -2},     {1137, PARM(PARM251HBW1CARMAXCONST), 3.5f, 3, 4},
      {1142, PARM(PARM251HBO1CARMINCONST), -3, -4, -2},     {1143, PARM(PARM251HBO1CARMAXCONST), 3.5f, 3, 4},
      {1148, PARM(PARM251NHB1CARMINCONST), -3, -4, -2},     {1149, PARM(PARM251NHB1CARMAXCONST), 3.5f, 3, 4},
      {1138, PARM(PARM251HBW2CARMINCONST), -7.8f, -9, -5},  {1139, PARM(PARM251HBW2CARMAXCONST), 2.5f, 2, 3},
      {1144, PARM(PARM251HBO2CARMINCONST), -7.8f, -9, -5},  {1145, PARM(PARM251HBO2CARMAXCONST), 2.5f, 2, 3},
      {1150, PARM(PARM251NHB2CARMINCONST), -7.8f, -9, -5},  {1151, PARM(PARM251NHB2CARMAXCONST), 2.5f, 2, 3},
      {1134, PARM(PARM2510CARLOWSHAREP), 0.07f, 0.01f, 0.1f},
      {1135, PARM(PARM2510CARLOWSHAREA), 0.05f, 0.01f, 0.1f},
      {1156, PARM(PARM2510CARLOWSHAREMULTP), 1, 0.1f, 1.5f},
      {1157, PARM(PARM2510CARLOWSHAREMULTA), 1, 0.1f, 1.5f},
      {1162, PARM(PARM2510CARLEASTCALTRIPS), 15, 1, 50},
      {1152, PARM(PARM2511CARLOWSHAREP), 0.03f, 0.01f, 0.03f},
      {1153, PARM(PARM2511CARLOWSHAREA), 0.02f, 0.01f, 0.03f},
      {1158, PARM(PARM2511CARLOWSHAREMULTP), 1, 0.1f, 1.5f},
      {1159, PARM(PARM2511CARLOWSHAREMULTA), 1, 0.1f, 1.5f},
      {1163, PARM(PARM2511CARLEASTCALTRIPS), 15, 1, 50},
      {1154, PARM(PARM2512CARLOWSHAREP), 0.02f, 0.01f, 0.03f},
      {1155, PARM(PARM2512CARLOWSHAREA), 0.01f, 0.01f, 0.03f},
      {1160, PARM(PARM2512CARLOWSHAREMULTP), 1, 0.1f, 1.5f},
      {1161, PARM(PARM2512CARLOWSHAREMULTA), 1, 0.1f, 1.5f},
      {1164, PARM(PARM2512CARLEASTCALTRIPS), 15, 1, 50},
      {1167, PARM(PARM2510BUSBIASMINUTES), 20, 0, 30},      {1173, PARM(PARM2510FGBBIASMINUTES), 15, 0, 30},
      {1171, PARM(PARM2511BUSBIASMINUTES), 20, 0, 30},      {1174, PARM(PARM2511FGBBIASMINUTES), 15, 0, 30},
      {1172, PARM(PARM2512BUSBIASMINUTES), 20, 0, 30},      {1175, PARM(PARM2512FGBBIASMINUTES), 15, 0, 30},
      {1168, PARM(PARM251G4GFACTORLIMITBOUND), 1.5f, 1, 5},
      {1169, PARM(PARM251KNRCONSTMULTFGO), 0.7f, 0.5f, 1},
      {1170, PARM(PARM251KNRCONSTMULTFGB), 0.7f, 0.5f, 1},
      {1165, PARM(PARM251AUTOTIMEBEGINAC), 20, 15, 90},
      {1166, PARM(PARM251LONGAUTOTIMEFAC), 1.25f, 1, 2.5f},
  };
  return t;
}

#undef PARM

namespace {

// Ties a checkbox to an 8-bit flag through a member pointer, so one loop can serve any
// PARAMETERSET. Any nonzero flag shows as checked, but reading back stores just 1 or 0.
struct Switch {
  int control;
  std::int8_t PARAMETERSET::*flag;
};
constexpr Switch kPnrSwitches[] = {{1119, &PARAMETERSET::PARM251AUTOTIMEPNRRULE},
                                   {1120, &PARAMETERSET::PARM251FUTUREAUTOPNRRULE},
                                   {1130, &PARAMETERSET::PARM251SHORTPNRAUTORULE}};
// 1102, 1103 and 1104 are checkboxes here but number fields in pnr_fields, so swapping the tables
// would address the wrong kind of control.
constexpr Switch kCalibSwitches[] = {{1101, &PARAMETERSET::PARM251FGRULE},
                                     {1103, &PARAMETERSET::PARM251FGPATHTYPE},
                                     {1104, &PARAMETERSET::PARM251STRICTFREQ},
                                     {1102, &PARAMETERSET::PARM251IGNORPCONSTANTSPNR}};

// True while a field still holds the marker text instead of a number of its own; trailing blanks
// are trimmed first so that padding does not spoil the comparison.
bool is_marker(const std::string& text) { return common::rtrim(text) == parmfile::kSeries251Sentinel; }

template <std::size_t N>
void show_values(ui::Dialog* d, PARAMETERSET& p, const std::vector<SettingField>& fields, const Switch (&switches)[N]) {
  // The pointer is null when the dialog could not be created at start-up; the editor then runs on
  // without it.
  if (!d) return;
  for (const Switch& s : switches) d->set_checked(s.control, p.*s.flag != 0);
  for (const SettingField& f : fields) d->set_text(f.control, common::rtrim(f.value(p)));
}

template <std::size_t N>
void read_values(PARMPADGLOBALS& e, const ui::Dialog* d, const std::vector<SettingField>& fields,
                 const Switch (&switches)[N]) {
  // Without a dialog there is nothing to read, and the set keeps the values it was loaded with.
  if (!d) return;
  PARAMETERSET& p = e.parm;
  for (const Switch& s : switches) p.*s.flag = d->checked(s.control) ? 1 : 0;
  for (const SettingField& f : fields) take_number(e, f.value(p), d->text(f.control));
}

// The loaders: ask when the set has left the Version 2.50 state (by the
// tested switches and the numbers), then put the Version 2.51/2.52 defaults
// into the set and the dialog alike, every switch of the dialog on. False
// when the planner said no.
template <std::size_t N, std::size_t M>
bool load_defaults(PARMPADGLOBALS& e, ui::Dialog* d, const std::vector<SettingField>& fields,
                   const Switch (&tested)[N], const Switch (&switches)[M], const char* question) {
  PARAMETERSET& p = e.parm;
  bool changed = false;
  for (const Switch& s : tested) changed = changed || p.*s.flag != 0;
  // One field without the marker is enough to count as changed. Since a load also sets the tested
  // switches to 1, pressing the button a second time asks again.
  for (const SettingField& f : fields) changed = changed || !is_marker(f.value(p));
  if (changed) {
    e.TEXTMESSAGE = common::pad(question, kMessageLength);
    // Nothing in the set or the dialog has been touched yet, so a no leaves both as they were;
    // only TEXTMESSAGE has been overwritten. The false means that No is not preselected.
    if (!ask_question(common::rtrim(e.TEXTMESSAGE), false)) return false;
  }
  // This runs over the dialog's full switch list, which may be longer than the tested one.
  for (const Switch& s : switches) p.*s.flag = 1;
  for (const SettingField& f : fields) {
    f.value(p) = common::pad("A", parmfile::kNumberWidth);  // unreadable: RVALIDATE gives the default
    parmfile::RVALIDATE(f.value(p), f.default_value, f.minimum, f.maximum);
  }
  // The dialog has to follow the set at once: read_values later copies the dialog back, and stale
  // text there would undo the defaults just loaded.
  show_values(d, p, fields, switches);
  return true;
}

}  // namespace

// The two dialogs are created independently, so a failure of one is reported and still leaves the
// other usable. The owned members keep the objects alive, while dialog108 and dialog109 are plain
// pointers that the rest of the code tests for null.
void init_settings_dialogs(PARMPADGLOBALS& e) {
  try {
    e.owned108 = ui::backend().create_dialog(resources::editor_pnr_dialog());
  } catch (...) {
  }
  e.dialog108 = e.owned108.get();
  if (!e.dialog108) {
    e.TEXTMESSAGE = "Could not initialize More Settings Dialog (IDD_DIALOG2)";
    ui::backend().message_box("Status", e.TEXTMESSAGE, ui::Icon::Warning, ui::Buttons::Ok);
  }
  try {
    e.owned109 = ui::backend().create_dialog(resources::editor_calib_dialog());
  } catch (...) {
  }
  e.dialog109 = e.owned109.get();
  if (!e.dialog109) {
    e.TEXTMESSAGE = "Could not initialize More Settings Part 2 Dialog (IDD_DIALOG3)";
    ui::backend().message_box("Status", e.TEXTMESSAGE, ui::Icon::Warning, ui::Buttons::Ok);
  }
}

// Must follow init_settings_dialogs, which sets the pointers, and the reading of the parameter
// file, which fills e.parm.
void fill_settings_dialogs(PARMPADGLOBALS& e) {
  show_values(e.dialog108, e.parm, pnr_fields(), kPnrSwitches);
  show_values(e.dialog109, e.parm, calib_fields(), kCalibSwitches);
}

// Reads both dialogs whether or not the planner ever opened them. That works because
// fill_settings_dialogs has already put the current values there; an unfilled dialog would hand
// its empty state to the set.
void read_settings_dialogs(PARMPADGLOBALS& e) {
  read_values(e, e.dialog108, pnr_fields(), kPnrSwitches);
  read_values(e, e.dialog109, calib_fields(), kCalibSwitches);
}

void RUNMORESETTINGS(PARMPADGLOBALS& e) {
  if (!e.dialog108) return;  // its failure was reported at start-up
  e.dialog108->set_title("More TARVO Settings - v2.51/2.52 Park and Ride Parameters");
  // The handler holds a reference to e, so e must outlive the dialog. It is registered again on
  // each opening.
  e.dialog108->on(id::kLoadDefaults, [&e](int) { LOADDEFAULTMORESETTINGS(e); });
  e.dialog108->show_modeless();
}

void RUNMORESETTINGS2(PARMPADGLOBALS& e) {
  // As in RUNMORESETTINGS, a dialog that failed at start-up makes the button do nothing.
  if (!e.dialog109) return;
  e.dialog109->set_title("More TARVO Settings - v2.51/2.52 Constant Calibration and Misc.");
  e.dialog109->on(id::kLoadDefaults, [&e](int) { LOADDEFAULTMORESETTINGS2(e); });
  e.dialog109->show_modeless();
}

// The same switch table is passed twice, so here all three switches count as a change and all
// three are turned on. After a no, the early return also leaves the fixed breakpoints alone.
void LOADDEFAULTMORESETTINGS(PARMPADGLOBALS& e) {
  if (!load_defaults(e, e.dialog108, pnr_fields(), kPnrSwitches, kPnrSwitches,
                "PNR Parameters already changed from v2.50 default.  Are you sure you want to reset to v2.51/2.52 "
                "default?"))
    return;
  // The last-row breakpoints have no field and always hold the fixed value.
  e.parm.PARM251PNRDENSITY[6][0] = common::pad(parmfile::kFixedBreakpoint, parmfile::kNumberWidth);
  // Like the density cell above, this one is missing from pnr_fields, so the loop in load_defaults
  // never reaches it.
  e.parm.PARM251PNRSHORTIVTT[3][0] = common::pad(parmfile::kFixedBreakpoint, parmfile::kNumberWidth);
}

void LOADDEFAULTMORESETTINGS2(PARMPADGLOBALS& e) {
  // Only two of its four switches count as a change.
  static constexpr Switch tested[] = {{1101, &PARAMETERSET::PARM251FGRULE},
                                      {1102, &PARAMETERSET::PARM251IGNORPCONSTANTSPNR}};
  // The result can be ignored because no cells outside calib_fields need setting afterwards.
  // Switches 1103 and 1104 do not cause the question by themselves, yet a load turns them on too.
  load_defaults(e, e.dialog109, calib_fields(), tested, kCalibSwitches,
                "Constant/Misc. Parameters already changed from v2.50 default.  Are you sure you want to reset to "
                "v2.51/2.52 default?");
}

}  // namespace parmpad
