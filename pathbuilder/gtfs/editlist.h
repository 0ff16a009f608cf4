// editlist.txt of every feed: the planner's edits of a feed's schedule.
#pragma once

#include <array>
#include <string_view>

#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/gtfs/gtfs_settings.h"
#include "pathbuilder/gtfs/gtfs_tables.h"

namespace pathbuilder::gtfs {

// Command names, by command number 1..14 (index 0 unused).
extern const std::array<std::string_view, 15> kEditCommands;
// Class ("Oper") and kind of each command.
extern const std::array<int, 15> kEditClass;
extern const std::array<int, 15> kEditKind;
extern const std::array<std::string_view, 5> kReroutingTypeText;  // 1..4

// Reads the edit lists and writes the edit-list report.
void read_edit_lists(GtfsIo& io, const GtfsLoadSettings& s, GtfsTables& t);

}  // namespace pathbuilder::gtfs
