// The menu's windows: the main window (template 101), the input-file and
// GTFS-file status dialogs (108, 109), the forecast-year dialog (111) and the
// two map option dialogs (110, 121).
#pragma once

#include "platform/ui.h"

namespace resources {

// Main window, template 101.
namespace menu {
inline constexpr int kWindowId = 101;
inline constexpr int kExit = 2;
inline constexpr int kSelectGis = 1005;
inline constexpr int kSelectPython = 1009;
inline constexpr int kSelectParm = 1004;
inline constexpr int kGisField = 1007;
inline constexpr int kPythonField = 1010;
inline constexpr int kParmField = 1006;
inline constexpr int kGisKindLabel = 1059;
inline constexpr int kMessageList = 1028;
inline constexpr int kFromZone = 1011;
inline constexpr int kToZone = 1012;
inline constexpr int kZoneDetail = 1013;
inline constexpr int kRefresh = 1022;
inline constexpr int kQuery = 17;
// Batch steps to run.
inline constexpr int kRunCenflow = 1003, kRunSkednet = 1000, kRunLosmerge = 1001, kRunYears = 1008,
                     kRunTarvo = 1002;
// Forecast year of the batch run, and the calendar years shown beside them.
inline constexpr int kYearCurrent = 1100, kYearOpening = 1101, kYear10 = 1102, kYear20 = 1103;
inline constexpr int kYearLabel1 = 1104;
}  // namespace menu

// Forecast-year dialog, template 111.
namespace years {
inline constexpr int kCtppYear = 1122, kCtppNote = 1123;
// The control of each of the 26 year-definition values, 0 for none.
inline constexpr int kControl[26] = {1099, 1100, 1101, 0,    1103, 1104, 0,    1106, 1107, 0,    1109, 1110, 0,
                                     1112, 1113, 0,    0,    1010, 1011, 1012, 1013, 1097, 1098, 1009, 1014, 1000};
}  // namespace years

const platform::ui::DialogTemplate& main_menu_window();
const platform::ui::DialogTemplate& forecast_years_dialog();  // 111
const platform::ui::DialogTemplate& input_files_dialog();  // 108
const platform::ui::DialogTemplate& gtfs_files_dialog();   // 109
const platform::ui::DialogTemplate& map_options_dialog();  // 110
const platform::ui::DialogTemplate& map_benefits_dialog(); // 121
const platform::ui::DialogTemplate& scenario_choice_dialog();  // 118
const platform::ui::DialogTemplate& test_paths_dialog();  // 120

}  // namespace resources
