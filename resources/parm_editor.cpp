/*
 * Describes the windows of the control file editor as data: the main window and two advanced
 * settings dialogs. Small helpers build single controls, larger ones append whole sections to a
 * template's control list, and each public function assembles its template once and returns it by
 * constant reference. Rows and columns are mostly computed in loops from tables of ids and
 * captions, so a table entry decides both which control is made and where it goes. The value
 * ranges in the captions are plain text; nothing here checks what is typed.
 */
#include "resources/parm_editor.h"

#include <string>
#include <string_view>

namespace resources {

using platform::ui::ControlKind;
using platform::ui::ControlTemplate;
using platform::ui::DialogTemplate;
namespace ed = editor;

namespace {

// With def set the button becomes the dialog's default one, which by Windows convention is the one
// Enter presses.
ControlTemplate button(int id, const char* text, int x, int y, int cx, int cy, bool def = false) {
  return {id, def ? ControlKind::DefPushButton : ControlKind::PushButton, text, x, y, cx, cy, true, true, {}};
}
// The id comes last and defaults to -1 because few labels here are ever addressed. A label whose
// text has to change later must pass its own id, as the file set headers do.
ControlTemplate label(const std::string& text, int x, int y, int cx, int cy = 10, int id = -1) {
  return {id, ControlKind::Static, text, x, y, cx, cy, true, true, {}};
}
ControlTemplate frame(const std::string& text, int x, int y, int cx, int cy) {
  return {-1, ControlKind::GroupBox, text, x, y, cx, cy, true, true, {}};
}
// A check box made with visible false is still part of the template and keeps its id, so its value
// can be read or set although the user never sees it.
ControlTemplate check(int id, const char* text, int x, int y, int cx, bool visible = true) {
  return {id, ControlKind::CheckBox, text, x, y, cx, 10, visible, true, {}};
}
ControlTemplate edit(int id, int x, int y, int cx, bool visible = true, int cy = 12) {
  return {id, ControlKind::Edit, "", x, y, cx, cy, visible, true, {"hscroll"}};
}
// A drop-down list with an edit field; `sorted` lists only show their entries sorted.
ControlTemplate combo(int id, int x, int y, int cx, bool sorted) {
  // The height is 12, that of an edit field, so the lists line up with the fields beside them.
  ControlTemplate c{id, ControlKind::ComboBox, "", x, y, cx, 12, true, true, {"vscroll"}};
  if (sorted) c.styles.push_back("sorted");
  return c;
}

// Appends the upper part of the main window, down to about y 231; add_file_sets continues below
// from 252. Sections use fixed coordinates, so a taller section here would run into the file sets.
void add_main_fields(std::vector<ControlTemplate>& c) {
  // Names and the import file.
  c.push_back(frame("Run Name", 5, 3, 215, 28));
  c.push_back(edit(ed::kRunTitle, 10, 14, 205));
  c.push_back(frame("System Name", 224, 3, 180, 28));
  c.push_back(edit(ed::kSystemName, 229, 14, 170));
  c.push_back(frame("Import File Name (in Inputs\\)", 408, 3, 161, 28));
  c.push_back(edit(ed::kImportFile, 413, 14, 112));
  c.push_back(button(ed::kBrowse, "Browse", 529, 14, 36, 15));

  // Choice lists.
  c.push_back(frame("Geography Type", 5, 33, 80, 28));
  c.push_back(combo(ed::kGeography, 10, 44, 70, true));
  c.push_back(frame("State 1", 88, 33, 110, 28));
  c.push_back(combo(ed::kState1, 93, 44, 100, true));
  c.push_back(frame("Optional State 2 (blank if no state 2)", 201, 33, 125, 28));
  c.push_back(combo(ed::kState2, 206, 44, 115, true));
  c.push_back(frame("Optional State 3 (blank if no state 3)", 329, 33, 125, 28));
  c.push_back(combo(ed::kState3, 334, 44, 115, true));
  c.push_back(frame("TARVO Mode", 457, 33, 112, 28));
  c.push_back(combo(ed::kOpMode, 462, 44, 102, true));
  c.push_back(frame("MPO Code", 5, 63, 262, 28));
  // The MPO list is the only one in this section that is not sorted, so its entries appear in the
  // order in which they are added.
  c.push_back(combo(ed::kMpo, 10, 74, 252, false));
  c.push_back(frame("GTFS Connectors", 270, 63, 92, 28));
  c.push_back(combo(ed::kWalkCon, 275, 74, 82, true));
  c.push_back(label("Group Calibration Approach", 366, 63, 100));
  c.push_back(combo(ed::kGroupCalib, 366, 74, 100, true));
  c.push_back(label("CTPP Calibration Approach", 470, 63, 99));
  c.push_back(combo(ed::kCtppCalib, 470, 74, 99, true));

  // Trip factors and linked-trip goals.
  c.push_back(frame("TARVO Parameters", 5, 93, 330, 70));
  const char* heads[6] = {"HBW Trips/JTW", "HBW Linked Transit Goal", "HBO Trips/JTW",
                          "HBO Linked Transit Goal", "NHB Trips/JTW", "NHB Linked Transit Goal"};
  const char* rows[4] = {"0-Car HH", "1-Car HH", "2-Car HH", "All-Car HH"};
  // Ids by household row and by column, where columns alternate between a trip factor and a linked
  // trip goal. The value -1 means no field: the "All-Car HH" row has goals only.
  const int grid[4][6] = {{1091, 1094, 1103, 1110, 1114, 1118},
                          {1092, 1095, 1104, 1111, 1115, 1119},
                          {1093, 1096, 1108, 1112, 1116, 1120},
                          {-1, 1107, -1, 1113, -1, 1121}};
  for (int k = 0; k < 6; ++k) c.push_back(label(heads[k], 48 + 47 * k, 101, 45, 16));
  for (int r = 0; r < 4; ++r) {
    c.push_back(label(rows[r], 10, 120 + 10 * r, 37));
    // Skips the -1 cells and leaves their places empty, so the remaining fields stay under their
    // headings. For r = 3 and k = 1 this adds field 1107 at x 48 + 47 = 95 and y 118 + 30 = 148.
    for (int k = 0; k < 6; ++k)
      if (grid[r][k] > 0) c.push_back(edit(grid[r][k], 48 + 47 * k, 118 + 10 * r, 44));
  }

  c.push_back(frame("Project Trip Definition", 340, 93, 229, 22));
  c.push_back(check(ed::kProjectTripType, "Station Boarding/Alighting Only", 346, 102, 200));
  c.push_back(frame("Auto Time Adjustment", 340, 117, 229, 22));
  c.push_back(label("Constant", 346, 127, 40));
  c.push_back(edit(1129, 388, 125, 50));
  c.push_back(label("Factor", 450, 127, 30));
  c.push_back(edit(1126, 482, 125, 50));
  c.push_back(frame("Calibration Settings (Default to 1.0)", 340, 141, 229, 36));
  const char* calib[4] = {"Walk Weight", "KNR Transit", "PNR Transit", "PNR Bus"};
  const int calib_ids[4] = {1127, 1128, 1124, 1125};
  for (int k = 0; k < 4; ++k) {
    // Fills a two by two block row by row: k % 2 picks the column and k / 2 the row. "PNR Bus" is
    // k = 3, so it lands at x 458 and y 163 with its field, 1125, at x 508.
    const int x = 346 + 112 * (k % 2), y = 151 + 12 * (k / 2);
    c.push_back(label(calib[k], x, y + 1, 48, 10));
    c.push_back(edit(calib_ids[k], x + 50, y, 50, true, 11));
  }

  // Single factors.
  c.push_back(label("Fraction of Transfer Penalty to Apply (0 to 2, Default 1.0)", 5, 183, 225));
  c.push_back(edit(1106, 232, 181, 50));
  c.push_back(label("Minutes of PNR penalty to add (0 to 20, Default 0.0)", 290, 183, 225));
  c.push_back(edit(1122, 517, 181, 50));
  c.push_back(label("Full (Type not 0) Fixed Guideway Settings (1.0=Full to 0.0=None)", 5, 197, 225));
  c.push_back(edit(1123, 232, 195, 50));
  c.push_back(label("Partial (Type=0) Fixed Guideway Settings (1.0=Full to 0.0=None)", 290, 197, 225));
  c.push_back(edit(1097, 517, 195, 50));
  c.push_back(label("Ratio of Unlinked to Linked Transit Trips (1 to 2, Default 1.4):", 5, 211, 225));
  c.push_back(edit(1117, 232, 209, 50));
  c.push_back(label("(For computing trip targets when linked trips are not provided.)", 5, 221, 225));
}

// Appends four equal columns, one for each GTFS file set on the current page, with the two buttons
// for changing page above them. The controls are the same whichever page is shown, so turning a
// page has to exchange their contents.
void add_file_sets(std::vector<ControlTemplate>& c) {
  c.push_back(button(ed::kPrevious, "<   Previous page of GTFS datasets", 18, 252, 271, 15));
  c.push_back(button(ed::kNext, "Next page of GTFS datasets   >", 294, 252, 271, 15));
  const char* template_heads[4] = {"GTF FS1", "Optional GTF FS2", "Optional GTF FS3", "Optional GTF FS4"};
  for (int k = 0; k < 4; ++k) {
    // Columns are 141 apart and 139 wide, starting at 5, 146, 287 and 428. The last ends at 567,
    // inside the window's width of 574. All other positions in the loop are offsets from x.
    const int x = 5 + 141 * k;
    c.push_back(frame("", x, 268, 139, 138));
    // The frame cannot carry this title because frames here have the shared id -1. A label with an
    // id of its own can be renamed when another page is shown.
    c.push_back(label(template_heads[k], x + 4, 275, 130, 10, ed::kSetHeader[k]));
    // The first column spells out "Existing Directory" and the others shorten it; the difference
    // is only in the text, not in the fields.
    const bool first = k == 0;
    c.push_back(label(first ? "Existing Directory" : "Existing Dir.", x + 4, 289, 62));
    c.push_back(edit(ed::kExistingDir[k], x + 66, 287, 69));
    c.push_back(label(first ? "No-Bld Directory" : (k == 3 ? "No-Bld Dir" : "No-Bld Dir."), x + 4, 303, 62));
    c.push_back(edit(ed::kNoBuildDir[k], x + 66, 301, 69));
    c.push_back(label(first ? "Build Directory" : "Build Dir.", x + 4, 317, 62));
    c.push_back(edit(ed::kBuildDir[k], x + 66, 315, 69));
    c.push_back(label("Optional Suffix", x + 4, 331, 62));
    c.push_back(edit(ed::kSuffix[k], x + 66, 329, 20));
    c.push_back(label("Schedule Day", x + 4, 345, 46));
    // A date picker shows some date in any case, so the "None" box next to it is what tells that a
    // set has no schedule day.
    c.push_back({ed::kScheduleDay[k], ControlKind::DatePicker, "", x + 50, 343, 56, 12, true, true, {}});
    c.push_back(check(ed::kNoScheduleDay[k], "None", x + 108, 344, 29));
    const char* pos[3] = {"Route ID Position*", "Trip ID Position*", "Stop ID Position*"};
    // Each entry points to an array with one id for each column. The first index r chooses route,
    // trip or stop and the second, k, the file set, so the order must match the captions in pos.
    // For r = 1 and k = 2 the pair is ed::kTripFrom[2] at x 353 and ed::kTripTo[2] at x 392, both
    // at y 373.
    const int* from[3] = {ed::kRouteFrom, ed::kTripFrom, ed::kStopFrom};
    const int* to[3] = {ed::kRouteTo, ed::kTripTo, ed::kStopTo};
    for (int r = 0; r < 3; ++r) {
      const int y = 359 + 14 * r;
      c.push_back(label(pos[r], x + 4, y + 2, 62));
      c.push_back(combo(from[r][k], x + 66, y, 30, false));
      c.push_back(label("to", x + 97, y + 2, 8));
      c.push_back(combo(to[r][k], x + 105, y, 30, false));
    }
  }
  c.push_back(label("Notes: *  Optional character position designators for GTF ID Fields.", 5, 409, 300));
}

}  // namespace

// Puts the two sections and the bottom row of buttons into one window. "Save and Exit" is the only
// default button. The message list is 11 high, room for about one line, and scrolls to show more.
const DialogTemplate& editor_main_window() {
  static const DialogTemplate t = [] {
    DialogTemplate d;
    d.id = ed::kMainId;
    d.caption = "TARVO Control File Editor";
    d.cx = 574;
    d.cy = 448;
    add_main_fields(d.controls);
    add_file_sets(d.controls);
    d.controls.push_back(button(ed::kPnrSettings, "PNR Settings", 308, 422, 59, 14));
    d.controls.push_back(button(ed::kCalibSettings, "Calib Settings", 372, 422, 59, 14));
    d.controls.push_back(button(ed::kSave, "Save and Exit", 436, 422, 54, 14, true));
    d.controls.push_back(button(ed::kExit, "Exit Without Saving", 494, 422, 69, 14));
    d.controls.push_back(label("Messages:", 130, 426, 50));
    d.controls.push_back({ed::kMessageList, ControlKind::ListBox, "", 183, 425, 118, 11, true, true,
                          {"sorted", "vscroll"}});
    return d;
  }();
  return t;
}

namespace {

// Ends each settings group's title and tells the user that -99.99 asks for the default of version
// 2.50. The text only informs; acting on that value is left to the code that reads the fields.
const char* kMarker = "[-99.99 means use Version 2.50 default]";
// Explains how to read the brackets behind each setting: "(20000, 15000 to 30000)" means default
// 20000, smallest 15000 and largest 30000.
std::string group_caption(const std::string& head) {
  return head + " (with 2.51/2.52 default , min value to max value)" + kMarker;
}

// Common start of both settings dialogs: same title, font and size, with only the id differing. It
// returns a separate copy, so adding controls to one dialog leaves the other alone.
DialogTemplate settings_base(int id) {
  DialogTemplate d;
  d.id = id;
  d.caption = "Advanced Settings";
  d.font = "MS Shell Dlg";
  d.cx = 579;
  d.cy = 445;
  return d;
}

// Both dialogs end with the same two ids at the same place. Everything above has to stay clear of
// y 420, where these buttons begin.
void add_settings_buttons(DialogTemplate& d) {
  d.controls.push_back(button(ed::kLoadDefaults, "Load Version 2.51/2.52 Parameters", 150, 420, 140, 14, true));
  d.controls.push_back(button(ed::kReturn, "Return to Main Parameter Screen", 350, 420, 140, 14, true));
}

}  // namespace

// Settings for park and ride trips in two groups: density and circuity above, the penalty on short
// trips below. Each has a table of breakpoints with a utility for each.
const DialogTemplate& editor_pnr_dialog() {
  static const DialogTemplate t = [] {
    DialogTemplate d = settings_base(ed::kPnrId);
    auto& c = d.controls;
    c.push_back(frame(group_caption("PNR Density, Backtracking, and Circuity Parameters"), 5, 5, 569, 170));
    struct Field {
      int id;
      const char* text;
    };
    // The ids are not in sequence, as 1121 to 1123 stand between 1104 and 1105, so each caption is
    // stored with its own id. Reordering the entries moves a field on the screen but keeps its
    // meaning.
    const Field left[8] = {
        {1102, "Max. Effective Employ. Density (20000, 15000 to 30000)"},
        {1103, "Max Effective Transit Share (.25, .05 to .50)"},
        {1104, "Maximum Contribution of Circuity (0.8, 0.0 to 1.0)"},
        {1121, "%Circuity Where Density Effects Start Drop (0.0, 0.0 to 0.25)"},
        {1122, "%Circuity Where Density Effects End i.e.,=0 (1.0, 0.5 to 1.5)"},
        {1123, "Transit Time Factor in Circuity (0.8, 0.8 to 1.0)"},
        {1105, "Maximum Contribution of Bactracking (1.0, 0.75 to 1.0)"},
        {1132, "Limit on Sum of All PNR Constants (0.0, -1.0. to +1.0)"},
    };
    for (int i = 0; i < 8; ++i) {
      c.push_back(label(left[i].text, 10, 20 + 16 * i, 215));
      c.push_back(edit(left[i].id, 228, 18 + 16 * i, 50));
    }
    c.push_back(label("Breakpoint Density*Share Product (DenShr)", 290, 18, 140, 16));
    c.push_back(label("Utility for DenShr Breakpoints", 440, 18, 130, 16));
    // One line of a breakpoint table: bp is the id of the breakpoint field and util that of the
    // utility field, with a caption for each. A bp of -1 means that the line has no breakpoint
    // field. The short trip table below uses the same type.
    struct Row {
      const char* text;
      int bp, util;
      const char* util_text;
    };
    // The last line has no breakpoint of its own, since it holds the utility for products beyond
    // BP6.
    const Row grid[7] = {
        {"BP1: (15, 0 to 20)", 1107, 1106, "(0.5, 0.0 to 2.0)"},
        {"BP2: (25, 20 to 50)", 1109, 1108, "(1.0,0.0 to 3.0)"},
        {"BP3: (100, 50 to 200)", 1111, 1110, "(2.0, 0.0 to 4.0)"},
        {"BP4: (400, 200 to 500)", 1113, 1112, "(2.5,0.5 to 4.5)"},
        {"BP5: (1000, 500 to 2500)", 1115, 1114, "(3,0, 1.0 to 5.0)"},
        {"BP6: (5000, 2500 to 10000)", 1117, 1116, "(3.5, 1.5 to 5.5)"},
        {"Exceeds BP6", -1, 1118, "(3.5, 1.5 to 5.5)"},
    };
    // Breakpoint and utility share a row 16 below the one before. For i = 6 the row is at y 134
    // and gets only utility field 1118.
    for (int i = 0; i < 7; ++i) {
      const int y = 38 + 16 * i;
      c.push_back(label(grid[i].text, 290, y + 2, 90));
      if (grid[i].bp > 0) c.push_back(edit(grid[i].bp, 382, y, 50));
      c.push_back(label(grid[i].util_text, 440, y + 2, 70));
      c.push_back(edit(grid[i].util, 512, y, 50));
    }
    c.push_back(check(1119, "Apply Auto Time Factor to PNR", 10, 156, 200));
    c.push_back(check(1120, "Apply Future Auto Times to PNR", 290, 156, 200));

    c.push_back(frame(group_caption("Penalty on Short PNR Trips"), 5, 182, 569, 90));
    c.push_back(check(1130, "Compute Short Time on Basis of Auto Time (vs. Transit Time)", 10, 200, 260));
    c.push_back(label("Breakpoint Times (in Minutes)", 290, 194, 140));
    c.push_back(label("Utilites for Time Breakpoints", 440, 194, 130));
    // The last entry has neither caption nor breakpoint, only a utility, field 1131. The loop
    // tests text and bp separately and so leaves the left half of that row blank.
    const Row shortpen[4] = {
        {"BP1: (5, 0 to 10)", 1125, 1124, "(-2, -3 to -1)"},
        {"BP2: (10, 10 to 15)", 1127, 1126, "(-2, -2.5 to 0)"},
        {"BP3: (15,15 to 30)", 1129, 1128, "(0, -1.0 to 0)"},
        {"", -1, 1131, "(0, -1.0 to 0)"},
    };
    for (int i = 0; i < 4; ++i) {
      const int y = 206 + 16 * i;
      if (*shortpen[i].text) c.push_back(label(shortpen[i].text, 290, y + 2, 90));
      if (shortpen[i].bp > 0) c.push_back(edit(shortpen[i].bp, 382, y, 50));
      c.push_back(label(shortpen[i].util_text, 440, y + 2, 70));
      c.push_back(edit(shortpen[i].util, 512, y, 50));
    }
    add_settings_buttons(d);
    return d;
  }();
  return t;
}

// Calibration settings in four groups. Three of them are tables with a column for each car
// ownership class, drawn by the local helpers headings and row; the last is a plain list of fields
// with two check boxes beside it.
const DialogTemplate& editor_calib_dialog() {
  static const DialogTemplate t = [] {
    DialogTemplate d = settings_base(ed::kCalibId);
    auto& c = d.controls;
    c.push_back(check(1101, "Full FG factor only if NO partial FG", 10, 6, 200));
    c.push_back(check(1102, "Ignore Production-End Transit Constants for PNR Trips  HIDDEN", 290, 6, 260, false));
    // Left edges of the three columns. A range label takes the first 70 units and the field starts
    // at + 72, so the first column has its field at x 237, ending at 282 before the next column at
    // 300.
    const int col[3] = {165, 300, 435};
    auto headings = [&](int y) {
      const char* h[3] = {"0-Car HH", "1-Car HH", "2+Car HH"};
      for (int k = 0; k < 3; ++k) c.push_back(label(h[k], col[k] + 72, y, 50));
    };
    // One field of a table row. A null range does more than drop the label: it also makes the
    // field invisible.
    struct Cell {
      int id;
      const char* range;  // nullptr: hidden field without a label
    };
    // Draws a caption, three cells and an optional note at height y. The array reference fixes the
    // row at three cells: a longer list does not compile, and a shorter one would be filled up
    // with hidden cells of id 0.
    auto row = [&](const char* text, int y, const Cell (&cells)[3], const char* note = nullptr) {
      // A caption too long for one line takes two, centred on its row.
      const bool two_lines = std::string_view(text).size() > 40;
      // More than 40 characters count as too long. "Least Trips to be Enough for Calibration" has
      // exactly 40 and stays on one line, while the "Low Share" production caption takes two,
      // starting 3 above the row and 17 high.
      c.push_back(two_lines ? label(text, 10, y - 3, 150, 17) : label(text, 10, y + 2, 150));
      for (int k = 0; k < 3; ++k) {
        if (cells[k].range) c.push_back(label(cells[k].range, col[k], y + 2, 70));
        // The field is created even when hidden, so every id in the table exists in the dialog.
        c.push_back(edit(cells[k].id, col[k] + 72, y, 45, cells[k].range != nullptr));
      }
      // The note starts at the second column and would cover the range labels there. Pass it only
      // for rows whose second and third cells are hidden.
      if (note) c.push_back(label(note, col[1], y + 2, 120));
    };

    c.push_back(frame(group_caption("Minimum and Maximum Values of District Constants"), 5, 18, 569, 104));
    headings(28);
    const char* mins[3] = {" (-2.4, -3 to -2)", " (-3.0, -4 to -2)", " (-7.8, -9 to -5)"};
    const char* maxs[3] = {" (  4.5,  4 to  5)", " (  3.5,  3 to  4)", " (  2.5,  2 to  3)"};
    // One row for each line of the table, one column for each car ownership class. Rows come in
    // pairs, and a maximum's id is one above the minimum's: 1132 and 1133, then 1136 and 1137 in
    // the next column.
    const int consts[6][3] = {{1132, 1136, 1138}, {1133, 1137, 1139}, {1140, 1142, 1144},
                              {1141, 1143, 1145}, {1146, 1148, 1150}, {1147, 1149, 1151}};
    const char* const_rows[6] = {"HBW-Minimum Constant", "Maximum Constant", "HBO-Minimum Constant",
                                 "Maximum Constant",     "NHB-Minimum Constant", "Maximum Constant"};
    for (int r = 0; r < 6; ++r) {
      // Even rows are minimums and odd rows maximums, and all three trip purposes use the same
      // ranges. Row 3 is the HBO maximum, with ids 1141, 1143 and 1145 at y 80. A row inserted
      // singly would swap the ranges of all rows after it.
      const char** ranges = r % 2 == 0 ? mins : maxs;
      const Cell cells[3] = {{consts[r][0], ranges[0]}, {consts[r][1], ranges[1]}, {consts[r][2], ranges[2]}};
      row(const_rows[r], 38 + 14 * r, cells);
    }

    c.push_back(frame(group_caption("Variables Defining Districts With Too Little Data to Relaibly Compute Constants"),
                      5, 126, 569, 92));
    headings(136);
    const char* note = " <Applied to All Car HHs";
    row("Largest share for a district to be \"Low Share\" - Production", 146,
        {{1134, " (.07, .01 to .10)"}, {1152, " (.03, .01 to .03)"}, {1154, " (.02, .01 to .03)"}});
    row("Attraction", 160, {{1135, " (.05, .01 to .10)"}, {1153, " (.02, .01 to .03)"}, {1155, "(.01, .01 to .03)"}});
    // One value serves all car ownership classes here, as the note tells the user. Fields 1158 and
    // 1160 are present but hidden.
    row("Constant Multplier for Low Share Application - Production", 174,
        {{1156, " (1.0, .1 to 1.5)"}, {1158, nullptr}, {1160, nullptr}}, note);
    row("Attraction", 188, {{1157, " (1.0, .1 to 1.5)"}, {1159, nullptr}, {1161, nullptr}}, note);
    row("Least Trips to be Enough for Calibration", 202, {{1162, " (15, 1 to 50)"}, {1163, nullptr}, {1164, nullptr}},
        note);

    c.push_back(frame(group_caption("Overides to Bus and FG+Bus PNR Bias Constants"), 5, 222, 569, 70));
    headings(232);
    row("Minutes of Bias-Bus", 242, {{1167, " (20, 0 to 30)"}, {1171, " (20, 0 to 30)"}, {1172, " (20, 0 to 30)"}});
    row("Minutes of Bias-Fixed Guideway+Bus", 256,
        {{1173, " (15, 0 to 30)"}, {1174, " (15, 0 to 30)"}, {1175, " (15, 0 to 30)"}});
    c.push_back(label("Note:  In Version 2.5, all Bus-PNR Bias Values=20 minutes.  All FGB-Bus values were 15 "
                      "minutes (both in comparison to FG-Only trips)",
                      10, 276, 555));

    c.push_back(frame(group_caption("Other Adjustments"), 5, 296, 569, 90));
    struct Field {
      int id;
      const char* text;
    };
    // Fields 1168 to 1170 come before 1165 and 1166, so the ids are stored with their captions
    // instead of being counted up.
    const Field other[5] = {
        {1168, "Count Factor Limit  (1.5, 1.0 to 5.0)"},
        {1169, "KNR Const Multiplier-FGO  (0.7, .5 to 1.0)"},
        {1170, "KNR Const Multiplier-FGB  (0.7, .5 to 1.0)"},
        {1165, "Auto Time at Which Extra Impedance Begins to Accrue  (20, 15 to 90)"},
        {1166, "Weight of Auto Time Beyond Accrual Point  (1.25, 1.0 to 2.50)"},
    };
    for (int i = 0; i < 5; ++i) {
      c.push_back(label(other[i].text, 10, 310 + 14 * i, 240));
      c.push_back(edit(other[i].id, 252, 308 + 14 * i, 50));
    }
    c.push_back(check(1103, "Minimize Path-Building and Demand Model Inconsistencies", 315, 310, 250));
    c.push_back(check(1104, "Strictly adhere to GTFS frequency rules", 315, 324, 250));
    // Added last, through d and not through c; both lead to the same list, as c is a reference to
    // d.controls.
    add_settings_buttons(d);
    return d;
  }();
  return t;
}

}  // namespace resources
