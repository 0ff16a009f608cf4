// The parameter editor's windows: the main page (template 101) and the two
// advanced-settings dialogs, park-and-ride (108) and calibration (109).
#pragma once

#include "platform/ui.h"

namespace resources {

namespace editor {
inline constexpr int kMainId = 101;
inline constexpr int kPnrId = 108;
inline constexpr int kCalibId = 109;

// Main page buttons.
inline constexpr int kSave = 1, kExit = 2, kPrevious = 3, kBrowse = 4, kNext = 5, kPnrSettings = 6,
                     kCalibSettings = 7;
inline constexpr int kMessageList = 1028;
// Text fields and the check box.
inline constexpr int kRunTitle = 1007, kSystemName = 1008, kImportFile = 1009, kProjectTripType = 1000;
// Choice lists.
inline constexpr int kGeography = 1057, kState1 = 1059, kState2 = 1060, kState3 = 1061, kMpo = 1062,
                     kOpMode = 1105, kWalkCon = 1109, kGroupCalib = 1090, kCtppCalib = 1102;
// GTFS file-set block, one entry per column 0-3.
inline constexpr int kSetHeader[4] = {1099, 1098, 1100, 1101};
inline constexpr int kExistingDir[4] = {1011, 1012, 1013, 1014};
inline constexpr int kNoBuildDir[4] = {1015, 1016, 1017, 1018};
inline constexpr int kBuildDir[4] = {1019, 1020, 1021, 1022};
inline constexpr int kSuffix[4] = {1023, 1024, 1025, 1026};
inline constexpr int kScheduleDay[4] = {1058, 1063, 1064, 1083};
// Beside each picker: the file set has no service day yet (a picker always
// shows some date, which must not be saved unless the planner chose it).
inline constexpr int kNoScheduleDay[4] = {1190, 1191, 1192, 1193};
inline constexpr int kRouteFrom[4] = {1065, 1071, 1077, 1084};
inline constexpr int kRouteTo[4] = {1066, 1072, 1078, 1085};
inline constexpr int kTripFrom[4] = {1067, 1073, 1079, 1086};
inline constexpr int kTripTo[4] = {1069, 1075, 1081, 1088};
inline constexpr int kStopFrom[4] = {1068, 1074, 1080, 1087};
inline constexpr int kStopTo[4] = {1070, 1076, 1082, 1089};

// Both settings dialogs.
inline constexpr int kLoadDefaults = 3, kReturn = 1100;
}  // namespace editor

const platform::ui::DialogTemplate& editor_main_window();    // 101
const platform::ui::DialogTemplate& editor_pnr_dialog();     // 108
const platform::ui::DialogTemplate& editor_calib_dialog();   // 109

}  // namespace resources
