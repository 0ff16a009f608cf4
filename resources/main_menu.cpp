/*
 * Describes the menu's windows as data: each public function fills one DialogTemplate with a size,
 * a caption and a list of controls, and returns it by constant reference. Nothing here shows a
 * window or answers a button; a template only fixes how its controls start out. The small helpers
 * build one control each, visible and enabled, and the functions put these into the list. Each
 * template is a function-local static filled by a lambda on the first call, so any change to it
 * has to be made inside that lambda.
 */
#include "resources/main_menu.h"

#include <string>

namespace resources {

using platform::ui::ControlKind;
using platform::ui::ControlTemplate;
using platform::ui::DialogTemplate;

namespace {

// The default height of 13 fits the main window's step buttons, whose rows are 15 apart. The
// Cancel buttons of the dialogs pass 14 to match the OK button beside them.
ControlTemplate button(int id, const char* text, int x, int y, int cx, int cy = 13) {
  return {id, ControlKind::PushButton, text, x, y, cx, cy, true, true, {}};
}
// Takes a std::string where the other helpers take a plain pointer, because input_files_dialog
// joins a part number into some captions. Text that needs no lookup gets id -1, which many
// controls may share; a label whose text is to change while the program runs needs an id of its
// own.
ControlTemplate label(int id, const std::string& text, int x, int y, int cx, int cy = 10) {
  return {id, ControlKind::Static, text, x, y, cx, cy, true, true, {}};
}
// A frame is one more control in the list and holds no reference to what stands inside it.
// Controls belong to it by position alone, so moving a frame means moving its contents by the same
// amount.
ControlTemplate frame(int id, const char* text, int x, int y, int cx, int cy) {
  return {id, ControlKind::GroupBox, text, x, y, cx, cy, true, true, {}};
}
ControlTemplate check(int id, const char* text, int x, int y, int cx, int cy = 10) {
  return {id, ControlKind::CheckBox, text, x, y, cx, cy, true, true, {}};
}
// By the Windows dialog convention, a control with the group style opens a new set and the radio
// buttons after it belong to that set until the next group. Pass true for the first button of a
// set only. With true on a later button the set would split in two, and without it on the first
// the buttons could join the set before.
ControlTemplate radio(int id, const char* text, int x, int y, int cx, int cy, bool group = false) {
  ControlTemplate c{id, ControlKind::RadioButton, text, x, y, cx, cy, true, true, {}};
  if (group) c.styles.push_back("group");
  return c;
}
// The field starts empty and can scroll sideways, so a path longer than the box still fits. With
// readonly set it carries both styles, hscroll and readonly. The GIS, Python and parameter file
// fields are made that way, while the zone fields pass false and accept typing.
ControlTemplate edit(int id, int x, int y, int cx, bool readonly, int cy = 12) {
  ControlTemplate c{id, ControlKind::Edit, "", x, y, cx, cy, true, true, {"hscroll"}};
  if (readonly) c.styles.push_back("readonly");
  return c;
}

}  // namespace

// Only the window id is taken from the menu constants; the controls below repeat their ids as
// plain numbers. An id changed here must also be changed in the menu namespace, or code using the
// constant will look for a control that is no longer there. For example, menu::kRunYears is 1008,
// the "Prepare Forecast Years" check box.
const DialogTemplate& main_menu_window() {
  static const DialogTemplate t = [] {
    DialogTemplate d;
    d.id = menu::kWindowId;
    d.caption = "Corvane Software - Main Menu";
    d.cx = 571;
    d.cy = 395;
    // Starting texts of the status labels beside the steps: set-up and data preparation steps
    // begin as nf, batch steps as nc. They are no result of any check, as nothing is examined
    // while the template is built.
    const char* nf = "Files Not Found";
    const char* nc = "Not Complete";
    // A step button and its status label share a row, the label 2 units lower so that the texts
    // line up: button 4 at y 81 has label 1053 at y 83. The four year buttons 1100 to 1103 pair
    // with the labels 1104 to 1107, each id 4 higher and each label 10 to the right, so "10 Year"
    // is 1102 at x 432 and its year label is 1106 at x 442. Keep both runs of ids unbroken, since
    // menu::kYearLabel1 names only the first label.
    d.controls = {
        frame(1132, "Initial TARVO Set-up Steps", 5, 3, 416, 64),
        button(1005, "Select GIS Executable", 11, 14, 104),
        edit(1007, 120, 14, 200, true),
        label(1059, "No GIS Selected", 326, 16, 90),
        button(1009, "Select Python Executable*", 11, 31, 104),
        edit(1010, 120, 31, 200, true),
        label(1060, "* - Only used for ArcGIS", 326, 33, 90),
        button(1004, "1. Select/Create Parameter File", 11, 48, 104),
        edit(1006, 120, 48, 296, true),
        label(1052, "Undefined Operating Mode", 428, 12, 138),
        label(1057, "Undefined Import Filename", 428, 26, 138),
        label(1062, "Undefined File Status", 428, 40, 138),
        {-1, ControlKind::Picture, "", 530, 50, 30, 15, true, true, {}},

        frame(1127, "Scenario Set-up Steps", 5, 70, 285, 122),
        button(4, "2. Edit Parameter File", 11, 81, 212),
        label(1053, nf, 228, 83, 58),
        button(6, "3. List and Check TAZ and CTPP Files", 11, 96, 212),
        label(1046, nf, 228, 98, 58),
        button(5, "4. Define Forecast Years", 11, 111, 212),
        label(1054, nf, 228, 113, 58),
        button(7, "5. List and Check GTFS Files", 11, 126, 212),
        label(1056, nf, 228, 128, 58),
        button(16, "5a. EXST GTFS Test", 11, 141, 68),
        button(20, "5b. NOBL GTFS Test", 83, 141, 68),
        button(21, "5c. BLD GTFS Test", 155, 141, 68),
        label(1047, "Optional", 228, 143, 58),
        button(3, "6. Specify Station Locations", 11, 156, 212),
        label(1043, nf, 228, 158, 58),
        button(8, "7. Edit VDLM Frequency File", 11, 171, 212),
        label(1042, nf, 228, 173, 58),

        frame(1128, "Data Preparation Steps", 5, 195, 285, 80),
        button(9, "7. Create Station Buffers", 11, 206, 212),
        label(1038, nf, 228, 208, 58),
        button(10, "8. Define Districts, Station Groups, and Zonal Data", 11, 221, 212),
        label(1037, nf, 228, 223, 58),
        button(11, "9. Create MPO-TAZ Equivalency and Generate Zonal SE Forecasts", 11, 236, 212),
        label(1040, nf, 228, 238, 58),
        button(12, "10. Prepare Pedestrian Environment Data", 11, 251, 212),
        label(1058, nf, 228, 253, 58),

        frame(1129, "TARVO Batch Steps", 296, 70, 270, 122),
        check(1003, "Cenflow . . . . . . . . . . . . . .", 302, 82, 110),
        label(1061, nc, 414, 82, 58),
        check(1000, "Skednet . . . . . . . . . . . . . .", 302, 95, 110),
        label(1049, nc, 414, 95, 58),
        check(1001, "Losmerge . . . . . . . . . . . . .", 302, 108, 110),
        label(1050, nc, 414, 108, 58),
        check(1008, "Prepare Forecast Years . . . . .", 302, 121, 110),
        label(1055, nc, 414, 121, 58),
        check(1002, "TARVO . . . . . . . . . . . . . . .", 302, 134, 110),
        label(1051, nc, 414, 134, 58),
        button(13, "11. Run Batch Steps", 478, 82, 82, 14),
        label(1048, nc, 484, 99, 76),
        radio(1100, "Current Year", 302, 152, 62, 10, true),
        radio(1101, "Opening Year", 367, 152, 62, 10),
        radio(1102, "10 Year", 432, 152, 62, 10),
        radio(1103, "20 Year", 497, 152, 62, 10),
        label(1104, "Not Defined", 312, 165, 52),
        label(1105, "Not Defined", 377, 165, 52),
        label(1106, "Not Defined", 442, 165, 52),
        label(1107, "Not Defined", 507, 165, 52),

        frame(1130, "TARVO Reporting", 296, 195, 270, 80),
        button(14, "12. Report TARVO Results", 302, 206, 124),
        button(15, "13. Map TARVO Trip/Time Results", 302, 221, 124),
        button(18, "13a. Map User Benefits", 302, 236, 124),
        label(1108, "From Zone", 432, 208, 36),
        edit(1011, 470, 206, 90, false),
        label(1109, "To", 432, 223, 36),
        edit(1012, 470, 221, 90, false),
        button(17, "14. Z2Z Query", 470, 236, 90),
        check(1013, "Use these zones to generate detail when running TARVO", 302, 254, 258),

        frame(1131, "Messages", 5, 278, 561, 92),
        {1028, ControlKind::ListBox, "", 11, 289, 549, 76, true, true, {"notify", "nointegralheight"}},

        button(1022, "Update File Status", 160, 375, 100, 14),
        button(2, "Exit", 311, 375, 100, 14),
    };
    // The frequency-file step and its label are kept but not shown.
    for (auto& c : d.controls)
      if (c.id == 8 || c.id == 1042) c.visible = false;
    // The hiding loop has to run before this return, because callers get the template as const. A
    // hidden control stays in the list with its id, so code that looks for 8 or 1042 still finds
    // it. Hiding this step also leaves one visible button numbered 7.
    return d;
  }();
  return t;
}

// Purely informative: the dialog has an OK button and no fields to fill in. The general files are
// listed first as literals, then the loop adds one frame for each of three states. The labels hold
// only the headings of the files at this point.
const DialogTemplate& input_files_dialog() {
  static const DialogTemplate t = [] {
    DialogTemplate d;
    d.id = 108;
    d.caption = "Input Files and Status";
    d.cx = 560;
    d.cy = 330;
    d.controls = {
        label(1074, "MPO TAZ/Population/Employment File:", 10, 8, 540, 8),
        label(1079,
              "*** Note:  This file must have coordinates coded in decimal longtidues and latitudes.  MPO files "
              "in state plane coordinates must be converted to longitude/latitude prior to use in TARVO.",
              10, 17, 540, 16),
        label(1076, "MPO Highway Skim File:", 10, 35, 540, 8),
        label(1080, "Route Count File:", 10, 45, 540, 8),
        label(1081,
              "*** Note:  The route count file is required for calibration types 11 and 12 and is optional "
              "otherwise",
              10, 54, 540, 8),
        label(1082, "Walk Link Shape File:", 10, 64, 540, 8),
        label(1083, "Fare Structure File:", 10, 74, 540, 8),
        label(1084,
              "*** Note:  The fare structure file is optional.  If absent, no fares are used in determining "
              "shortest paths or transit demand",
              10, 83, 540, 8),
    };
    // The ids are kept in tables because they follow no formula. Among the blocks, 1076 is skipped
    // since it is the highway skim label, and the first row of ctpp skips 1065, the id of the OK
    // button. Index s is the state and p the part, so ctpp[1][2] is 1070, part 3 of state 2.
    const int tazs[3] = {1060, 1061, 1062}, blocks[3] = {1075, 1077, 1078};
    const int ctpp[3][3] = {{1064, 1066, 1067}, {1068, 1069, 1070}, {1071, 1072, 1073}};
    const char* groups[3] = {"State 1", "State 2", "State 3"};
    for (int s = 0; s < 3; ++s) {
      // Frames are 64 high and 68 apart, which leaves a gap of 4. They start at 96, 164 and 232,
      // and the last ends at 296, just above the OK button at 305. The part labels go at y + 30 +
      // 10 * p, so part 3 of state 2 stands at 164 + 30 + 20 = 214.
      const int y = 96 + 68 * s;
      d.controls.push_back(frame(-1, groups[s], 5, y, 550, 64));
      d.controls.push_back(label(tazs[s], "CTPP TAZ File:", 10, y + 10, 540, 8));
      d.controls.push_back(label(blocks[s], "Census Block Boundary File:", 10, y + 20, 540, 8));
      for (int p = 0; p < 3; ++p)
        d.controls.push_back(label(ctpp[s][p], "CTPP Part " + std::to_string(p + 1) + " File:", 10,
                                   y + 30 + 10 * p, 540, 8));
    }
    // OK has id 1065 in this dialog and not 1 as in several others, so code that waits for the
    // closing button must test for that number.
    d.controls.push_back({1065, ControlKind::DefPushButton, "OK", 255, 305, 50, 14, true, true, {}});
    return d;
  }();
  return t;
}

// Shows up to four GTFS file sets at once in a two by two layout, with nine file lines for each
// set. The captions naming the files stand once at the left of each half and serve both sets in
// that half.
const DialogTemplate& gtfs_files_dialog() {
  static const DialogTemplate t = [] {
    DialogTemplate d;
    d.id = 109;
    d.caption = "GTFS Files and Status";
    d.font = "MS Shell Dlg";
    d.cx = 687;
    d.cy = 310;
    d.controls = {
        {1, ControlKind::DefPushButton, "OK", 318, 289, 50, 14, true, true, {}},
        label(-1,
              "TARVO uses computerized schedule data in GTFS format.  Most transit agencies maintain schedule "
              "data in GTFS format for existing conditions. These files can be edited in a text editor and "
              "displayed",
              15, 14, 652, 8),
        label(-1,
              "using a variety of techniques. Since a metropolitan area may have multiple transit operators "
              "with indivdual GTFS files, TARVO allows the user to combine up to 20 separate GTFS file sets.  "
              "Each is coded",
              15, 22, 660, 8),
        label(-1,
              "with a prefix (Up to 40 characters; e.g., 'Metro\\', or 'CountyBus\\') added to the standard "
              "GTFS file names. In most cases, the prefix will end with a \"\\\" to place the GTFS files in a "
              "unique subdirectory.",
              15, 30, 653, 8),
        label(-1, "The following is a list of files based on the prefixes coded in the control file. ", 15, 38,
              652, 9),
        label(-1, "* TARVO extension to the GTFS standard", 14, 285, 233, 12),
    };
    // The order here is the order of the nine lines in each set, because the same index r places a
    // caption and numbers the line beside it. Moving one name without moving the file status that
    // goes with it would put the wrong caption on a line.
    const char* rows[9] = {"Agency", "Calendar",   "Routes",
                           "Trips",  "Stops",      "Stop_times",
                           "Frequencies (optional)", "PNR (recommended)*", "Editlist (optional)*"};
    // The tables are indexed by set: 0 and 1 are the upper left and right, 2 and 3 the lower left
    // and right. Each pair gives the x and y of the frame (g), of its title (t) and of its first
    // file line (l).
    const int gx[4] = {107, 390, 107, 390}, gy[4] = {65, 65, 179, 179};
    const int tx[4] = {110, 394, 110, 394}, ty[4] = {58, 58, 172, 172};
    const int lx[4] = {115, 399, 115, 400}, ly[4] = {75, 75, 192, 192};
    for (int g = 0; g < 4; ++g) {
      d.controls.push_back(frame(-1, "", gx[g], gy[g], 275, 99));
      // The frame has an empty caption and the shared id -1, so this separate label with its own
      // id, 1121 to 1124, carries the title. It starts 7 above the frame's top and so lies across
      // the border.
      d.controls.push_back(label(1121 + g, "GTFS Fileset #", tx[g], ty[g], 53, 9));
      // Ids run without a gap through the sets, nine to each, from 1075 to 1110. The fifth line of
      // the third set has g = 2 and r = 4, which gives 1075 + 18 + 4 = 1097 at y 192 + 36 = 228. A
      // tenth line would shift the ids of the later sets and run past the bottom of the frame.
      for (int r = 0; r < 9; ++r)
        d.controls.push_back(label(1075 + 9 * g + r, "caption", lx[g], ly[g] + 9 * r, 262, 9));
    }
    // The first lines at 75 and 192 repeat the values in ly, so both tables must move together or
    // the captions no longer line up with the files. A caption ends at x 105, just before the left
    // frames begin at 107.
    for (int half = 0; half < 2; ++half)
      for (int r = 0; r < 9; ++r) d.controls.push_back(label(-1, rows[r], 15, (half ? 192 : 75) + 9 * r, 90, 9));
    return d;
  }();
  return t;
}

// Collects the choices for one map: seven sets of radio buttons and a district list, closed by OK
// (1) or Cancel (2).
const DialogTemplate& map_options_dialog() {
  static const DialogTemplate t = [] {
    DialogTemplate d;
    d.id = 110;
    d.caption = "Specify Map Output Options";
    d.font = "MS Shell Dlg";
    d.cx = 419;
    d.cy = 371;
    // The order of this list matters as much as the coordinates, because a set of radio buttons
    // ends where the next control with the group style begins. That is why the district list 1088
    // and the notes 1047 and 1048 carry it too. The ids give no hint of the sets: "All Transit" is
    // 1101 but belongs with 1076 to 1079. A doubled ampersand in a caption shows as one, since a
    // single one would mark a shortcut key. The district list is 145 high although the next frame
    // starts 28 lower, as the height of a Windows combo box includes its opened list.
    d.controls = {
        {1, ControlKind::DefPushButton, "OK", 302, 350, 50, 14, true, true, {}},
        button(2, "Cancel", 362, 350, 50, 14),
        frame(-1, "Transit Sub-Modes", 7, 7, 95, 77),
        radio(1076, "Fixed Guidway Only", 13, 20, 79, 10, true),
        radio(1077, "Fixed Guidway&&Bus", 13, 31, 79, 10),
        radio(1078, "Bus Only", 13, 42, 79, 10),
        radio(1079, "All Fixed Guideway", 13, 53, 79, 10),
        radio(1101, "All Transit", 13, 64, 79, 10),
        frame(-1, "Transit Access Modes", 109, 7, 97, 64),
        radio(1080, "Walk", 116, 20, 79, 10, true),
        radio(1081, "Kiss and Ride", 116, 31, 79, 10),
        radio(1082, "Park and Ride", 116, 42, 79, 10),
        radio(1083, "All Access Modes", 116, 53, 79, 10),
        frame(-1, "Trip Purposes", 212, 7, 97, 64),
        radio(1084, "Home-Work", 219, 20, 79, 10, true),
        radio(1085, "Home-Other", 219, 31, 79, 10),
        radio(1086, "Non-Home", 219, 42, 79, 10),
        radio(1087, "All Purposes", 219, 53, 79, 10),
        frame(-1, "Trip-Makers from...", 315, 7, 97, 64),
        radio(1089, "0 Car Households", 322, 20, 79, 10, true),
        radio(1090, "1 Car Households", 322, 31, 79, 10),
        radio(1091, "2+ Car Households", 322, 42, 79, 10),
        radio(1092, "All Households", 322, 53, 79, 10),
        frame(-1, "Map Production or Attraction Locations?", 22, 91, 377, 28),
        radio(1099, "Productions", 33, 102, 50, 12, true),
        radio(1100, "Attractions", 99, 102, 51, 12),
        frame(-1,
              "Destination District for Production Mapping / Origin District for Attraction Mapping (blank "
              "means report on all trips)",
              7, 123, 405, 34),
        {1088, ControlKind::ComboBox, "", 15, 138, 388, 145, true, true, {"sorted", "vscroll", "group"}},
        frame(-1, "Trips to Plot: Existing, No-Build, Build, Project,  or Changes?", 23, 166, 377, 28),
        radio(1093, "Existing", 33, 178, 50, 12, true),
        radio(1097, "No-Build", 102, 178, 51, 12),
        radio(1094, "Build", 163, 178, 55, 12),
        radio(1098, "Project", 213, 178, 55, 12),
        radio(1095, "Trip Gains", 268, 178, 49, 12),
        radio(1096, "Trip Losses", 338, 178, 57, 12),
        {1047, ControlKind::Static,
         "Note: Build refers to all linked trips in the scenario while project refers to just those trips "
         "using the project.  Trip gains and losses are for the Build relative to the No-Build",
         26, 198, 255, 28, true, true, {"group"}},
        frame(-1,
              "Travel Times to Plot (Only if Origin/Destination district *and* walk, KNR, or PNR access are "
              "specified)",
              23, 232, 377, 88),
        radio(1102, "Fixed Guideway Time", 32, 245, 92, 12, true),
        radio(1103, "Bus Time", 32, 256, 92, 12),
        radio(1108, "All In-Vehicle Time", 32, 267, 92, 12),
        radio(1104, "Out-of-Vehicle Time", 32, 278, 92, 12),
        radio(1105, "Total Time", 32, 289, 92, 12),
        radio(1109, "Weighted Time/Cost", 32, 300, 89, 12),
        radio(1106, "Incremental Time vs. No-Build", 150, 246, 126, 10, true),
        radio(1107, "Time for Selected Scenario", 150, 260, 107, 10),
        {1048, ControlKind::Static,
         "Note: If \"All Fixed Guideway\" or \"All Transit\" trips are selected then skims will represent "
         "Fixed Guideway+Bus (\"TR\") paths.  Project, Trips Gains, and Trip Losses will use Build paths.",
         26, 324, 255, 28, true, true, {"group"}},
    };
    return d;
  }();
  return t;
}

// The ids used here are also listed in years::kControl, which maps each year-definition value to
// its control. Index 4 there is 1103, the population list of the current year, and index 5 is
// 1104, the employment list beside it. Renumbering a control means changing both places.
const DialogTemplate& forecast_years_dialog() {
  static const DialogTemplate t = [] {
    DialogTemplate d;
    d.id = 111;
    d.caption = "Forecast Year Parameters";
    d.font = "MS Shell Dlg";
    d.cx = 420;
    d.cy = 300;
    // The height of 120 covers the opened list as well, which is why the lists can stand in rows
    // only 18 apart.
    auto combo = [](int id, int x, int y) {
      return ControlTemplate{id, ControlKind::ComboBox, "", x, y, 110, 120, true, true, {"vscroll"}};
    };
    // The year column stands right of the longest caption, "10-Year Forecast".
    auto year = [](int id, int x, int y) {
      return ControlTemplate{id, ControlKind::Edit, "", x, y, 36, 12, true, true, {"number"}};
    };
    // The CTPP year is a label, 1122, and cannot be typed over, while the four other years are
    // edit fields 1010 to 1013. Edit 1014 and its caption are created invisible; the field still
    // has to exist because years::kControl refers to it. The group style on edit 1009 ends the
    // Zone and District pair.
    d.controls = {
        {1, ControlKind::DefPushButton, "OK", 300, 278, 50, 14, true, true, {}},
        button(2, "Cancel", 362, 278, 50, 14),
        label(-1, "Numeric TAZ Field Name*", 10, 12, 120),
        combo(1099, 140, 10),
        label(-1, "Year", 70, 34, 36),
        label(-1, "Population/Household Field Name", 110, 34, 130),
        label(-1, "Employment Field Name", 250, 34, 130),
        label(-1, "CTPP Year**", 10, 50, 58),
        label(1122, "2000", 70, 50, 36),
        combo(1100, 110, 48),
        combo(1101, 250, 48),
        label(-1, "Current Year***", 10, 68, 58),
        year(1010, 70, 66),
        combo(1103, 110, 66),
        combo(1104, 250, 66),
        label(-1, "Opening Year", 10, 86, 58),
        year(1011, 70, 84),
        combo(1106, 110, 84),
        combo(1107, 250, 84),
        label(-1, "10-Year Forecast", 10, 104, 58),
        year(1012, 70, 102),
        combo(1109, 110, 102),
        combo(1110, 250, 102),
        label(-1, "20-Year Forecast", 10, 122, 58),
        year(1013, 70, 120),
        combo(1112, 110, 120),
        combo(1113, 250, 120),
        frame(-1, "Growth Factor Geography", 10, 142, 180, 28),
        radio(1097, "Zone", 20, 154, 60, 10, true),
        radio(1098, "District", 90, 154, 60, 10),
        label(-1,
              "Weekday Unlinked Regional Bus and Rail Transit Trips (blank= do not calibrate to regional transit "
              "trips)",
              10, 178, 300, 18),
        {1009, ControlKind::Edit, "", 320, 178, 80, 12, true, true, {"number", "group"}},
        {-1, ControlKind::Static,
         "Weekday Regional Linked Transit Trips Made by Travelers from Home-to-Work or Work-to-Home", 10, 200, 300,
         18, false, true, {}},
        {1014, ControlKind::Edit, "", 320, 200, 80, 12, false, true, {}},
        check(1000,
              "Skip smoothing of future special market trips based on trip rates and future population and "
              "employement",
              10, 222, 400, 12),
        label(-1, "* The TAZ field must hold the zone numbers as numbers", 10, 240, 400),
        label(1123,
              "** NOTE: CTPP Year (2000) field names for population/household and employment are required to run "
              "TARVO",
              10, 252, 400),
        label(-1, "*** The current year's fields are required to run TARVO", 10, 264, 280),
    };
    return d;
  }();
  return t;
}

// A single choice between two radio buttons. The heading is listed last although it stands at the
// top, since coordinates alone decide where a control appears; its group style closes the pair
// before it.
const DialogTemplate& map_benefits_dialog() {
  static const DialogTemplate t = [] {
    DialogTemplate d;
    d.id = 121;
    d.caption = "Map User Benefits";
    d.font = "MS Shell Dlg";
    d.cx = 309;
    d.cy = 176;
    d.controls = {
        {1, ControlKind::DefPushButton, "OK", 198, 155, 50, 14, true, true, {}},
        button(2, "Cancel", 252, 155, 50, 14),
        radio(1133, "Map Production-End User Benefits", 42, 40, 240, 17, true),
        radio(1134, "Map Attraction-End User Benefits", 42, 58, 240, 17),
        {-1, ControlKind::Static, "Select User Benefit Mapping of Productions or Attractions", 22, 18, 231, 16,
         true, true, {"group"}},
    };
    return d;
  }();
  return t;
}

// Offers three scenario check boxes in each of four rows. The row labels and label 1109 start
// empty but have ids, so their text can be set when the dialog is shown.
const DialogTemplate& scenario_choice_dialog() {
  static const DialogTemplate t = [] {
    DialogTemplate d;
    d.id = 118;
    d.caption = "Select Scenarios and Confirm Run";
    d.font = "MS Shell Dlg";
    d.cx = 360;
    d.cy = 190;
    struct Row {
      int label, boxes[3];
    };
    // One row holds the id of its label and of its three boxes. The boxes of the first row, 1121
    // to 1123, lie outside the run 1110 to 1118 used by the other rows, so the ids cannot be
    // computed from the row number.
    const Row rows[4] = {{1105, {1121, 1122, 1123}}, {1106, {1110, 1111, 1112}}, {1107, {1113, 1114, 1115}},
                         {1108, {1116, 1117, 1118}}};
    const char* const names[3] = {"Current", "No-Build", "Build"};
    for (int r = 0; r < 4; ++r) {
      d.controls.push_back(label(rows[r].label, "", 12, 14 + 24 * r, 150));
      // Columns are 60 apart and rows 24 apart. For r = 2 and k = 1 this adds box 1114,
      // "No-Build", at x 230 and y 62.
      for (int k = 0; k < 3; ++k) d.controls.push_back(check(rows[r].boxes[k], names[k], 170 + 60 * k, 14 + 24 * r, 55));
    }
    d.controls.push_back(label(1109, "", 12, 110, 150));
    d.controls.push_back(label(1124,
                               "NOTE: Options are new in 2.50.  As always, if you rerun Cenflow for a scenario, you "
                               "must also re-run Losmerge for that scenario.",
                               12, 130, 330, 20));
    // The closing buttons are 1119 and 1120 here, not the 1 and 2 of the map dialogs.
    d.controls.push_back({1119, ControlKind::DefPushButton, "OK", 230, 166, 50, 14, true, true, {}});
    d.controls.push_back(button(1120, "Cancel", 290, 166, 50, 14));
    return d;
  }();
  return t;
}

// Takes an origin and a destination zone. Both fields start empty, which by the dialog's own text
// is a valid answer; the template does nothing to make the user fill them in.
const DialogTemplate& test_paths_dialog() {
  static const DialogTemplate t = [] {
    DialogTemplate d;
    d.id = 120;
    d.caption = "Select Test Paths";
    d.font = "MS Shell Dlg";
    d.cx = 300;
    d.cy = 150;
    // The zone fields are 1124 and 1012, and OK and Cancel are 1125 and 1126. The number 1012 is
    // also a zone field of the main window, which does no harm because ids need to be distinct
    // only within one dialog.
    d.controls = {
        label(1065, "", 12, 10, 200),
        label(-1,
              "To build a full set of test paths for a single O-D zone pair, enter a non-blank zone name in the "
              "origin and destination zone boxes, below.",
              12, 26, 276, 20),
        label(-1,
              "If either field is left blank, the test will just run the fixed guideway+bus path for the peak and "
              "off-peak periods.",
              12, 50, 276, 20),
        label(-1, "Origin Zone", 12, 80, 60),
        edit(1124, 80, 78, 80, false),
        label(-1, "Destination Zone", 12, 98, 60),
        edit(1012, 80, 96, 80, false),
        {1125, ControlKind::DefPushButton, "OK", 170, 126, 50, 14, true, true, {}},
        button(1126, "Cancel", 230, 126, 50, 14),
    };
    return d;
  }();
  return t;
}

}  // namespace resources
