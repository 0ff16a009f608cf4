// The service day of a GTFS file set as the parameter file holds it
// ("YYYYMMDD"), and whether a file set can go to the path builder: the
// editor's save warns about a file set in use without a valid day, and the
// menu's readiness check for the path step refuses one.
#pragma once

#include <string>
#include <string_view>

namespace common {

// Eight digits naming a date that exists, from 1970 on (the path builder
// counts service days from 1970); leading and trailing blanks aside.
bool valid_service_day(std::string_view day);

// A file set is in use when its folder is given.
bool file_set_in_use(std::string_view folder);

// Whether an entry (1 to 60) can run: not in use, or in use with a valid day.
bool file_set_ready(std::string_view folder, std::string_view day);

// The planner's name of entry n (1 to 60): its file set (1 to 20) and
// scenario, as in "GTF File Set 5, No-Build scenario".
std::string file_set_entry_name(int entry);

}  // namespace common
