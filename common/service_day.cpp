/*
 * Checks that a service day is a real calendar date, decides from that and the folder whether a
 * file set can run, and turns an entry number into its display name.
 */
#include "common/service_day.h"

#include "common/text.h"

namespace common {

bool valid_service_day(std::string_view day) {
  const std::string d = trim(day);
  if (d.size() != 8) return false;
  for (char c : d)
    if (c < '0' || c > '9') return false;
  // The size and digit tests above come first so that std::stoi cannot throw here.
  const int year = std::stoi(d.substr(0, 4));
  const int month = std::stoi(d.substr(4, 2));
  const int dd = std::stoi(d.substr(6, 2));
  if (year < 1970 || month < 1 || month > 12 || dd < 1) return false;
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  return dd <= last;
}

bool file_set_in_use(std::string_view folder) { return !trim(folder).empty(); }

bool file_set_ready(std::string_view folder, std::string_view day) {
  return !file_set_in_use(folder) || valid_service_day(day);
}

std::string file_set_entry_name(int entry) {
  // Five pages of twelve entries: the existing, no-build and build rows of
  // four file sets each.
  const int k = entry - 1;
  // Entry 19 gives k = 18, so page 1, row 6 / 4 = 1 and column 2: "GTF File Set 7, No-Build
  // scenario".
  const int page = k / 12, row = k % 12 / 4, column = k % 4;
  static constexpr const char* kScenario[3] = {"Existing", "No-Build", "Build"};
  return "GTF File Set " + std::to_string(4 * page + column + 1) + ", " + kScenario[row] + " scenario";
}

}  // namespace common
