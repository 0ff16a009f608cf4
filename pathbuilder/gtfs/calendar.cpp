/*
 * Works out which service ids run on each feed's service day, and how wide the time window for
 * trips is. read_service_days starts from the user's day types and then, feed by feed, applies
 * calendar.txt before calendar_dates.txt, because an exception can only take away a day type that
 * is already listed. Both readers add to the same lists through DayLists. An id can stand in
 * DAYTYPE and NOTOPERATED at once, so the second list alone does not prove that a service is idle.
 * sort_not_operated works on the finished list, while compute_period_window needs only settings
 * and person-trip times.
 */
#include "pathbuilder/gtfs/calendar.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "common/line_check.h"
#include "pathbuilder/gtfs/date_time.h"
#include "pathbuilder/gtfs/feed_file.h"
#include "pathbuilder/gtfs/fixed_format.h"

namespace pathbuilder::gtfs {

namespace {

// Pads or cuts the id to kIdLength and puts the feed's suffix last, so equal ids from feeds with
// different suffixes stay apart and keys compare at one fixed width.
std::string service_key(std::string_view id, char suffix) {
  std::string k(id.substr(0, kIdLength));
  k.resize(kIdLength, ' ');
  k.push_back(suffix);
  return k;
}

struct DayLists {
  GtfsIo& io;
  GtfsTables& t;
  std::unordered_set<std::string> not_operated_keys;

  // Unlike add_not_operated, this keeps duplicates. The two vectors are parallel: entry i of one
  // belongs to entry i of the other, so they must grow together.
  void add_day_type(std::string_view id, char suffix) {
    if (t.DAYTYPE.size() >= static_cast<std::size_t>(kMaxDayTypes))
      fail(io, "***Error: Number of day types exceeds program dimensions" + fmt_i(kMaxDayTypes, 5));
    t.DAYTYPE.emplace_back(id);
    t.DAYTYPESUFFIX.push_back(suffix);
  }
  // Appends unless the id is already known not to run in this feed.
  void add_not_operated(std::string_view id, char suffix) {
    // The insert doubles as the test: it reports false for a key already present, and the id is
    // then not appended again.
    if (!not_operated_keys.insert(service_key(id, suffix)).second) return;
    if (t.NOTOPERATED.size() >= static_cast<std::size_t>(kMaxNotOperated))
      fail(io, "***Error: Number of day types not on target day exceeds program dimensions" +
                   fmt_i(kMaxNotOperated, 5));
    t.NOTOPERATED.emplace_back(id);
    t.NOTOPERATEDSUFFIX.push_back(suffix);
  }
};

// A date field read as (I4,I2,I2) and packed at 00:00:00; one that is not
// a date ends the run naming the file, line and column.
std::int64_t packed_date(GtfsIo& io, std::string_view text, std::string_view file, const TextFile& f,
                         std::size_t li, std::string_view column, int* yyyymmdd = nullptr) {
  int y = 0, m = 0, d = 0;
  if (!read_yyyymmdd(text.substr(0, 10), y, m, d))
    fail_lines(io, {"***Error: Invalid date in " + std::string(file) + ": >" + std::string(text) + "<",
                    fault_at(std::string(column) + " is not a date written YYYYMMDD", f.path(), li + 1)});
  // The plain number is year, month and day side by side: 2024, 3, 5 gives 20240305. It is set
  // only when the caller passes a pointer.
  if (yyyymmdd) *yyyymmdd = y * 10000 + m * 100 + d;
  return PACKTIMEQQ8(y, m, d, 0, 0, 0);
}

// calendar.txt of one feed; false when it cannot be opened.
bool read_calendar(GtfsIo& io, const FeedSettings& fd, DayLists& lists, GtfsTables::FeedDates& dates) {
  auto file = open_feed_file(io, fd, "calendar.txt", "+Reading Calendar File: ",
                             "Processing calendar file: ");
  if (!file) return false;
  // An empty file still counts as found, so a missing calendar_dates.txt is then accepted.
  if (file->line_count() == 0) return true;
  auto names = header_names(file->line(0), 15);
  report_header(io, file->line(0), names);
  static constexpr std::string_view kDays[7] = {"SUNDAY",   "MONDAY", "TUESDAY", "WEDNESDAY",
                                                "THURSDAY", "FRIDAY", "SATURDAY"};
  int col_id = find_column_exact(names, "SERVICE_ID");
  int col_day[7];
  for (int i = 0; i < 7; ++i) col_day[i] = find_column_exact(names, kDays[i]);
  int col_start = find_column_exact(names, "START_DATE");
  int col_end = find_column_exact(names, "END_DATE");
  std::vector<int> idx{col_id};
  idx.insert(idx.end(), col_day, col_day + 7);
  idx.push_back(col_start);
  idx.push_back(col_end);
  report_field_index(io, idx);
  std::vector<NeededColumn> needed{{col_id, "***Error: No service_id field in calendar file"}};
  static constexpr std::string_view kLower[7] = {"sunday",   "monday", "tuesday", "wednesday",
                                                 "thursday", "friday", "saturday"};
  for (int i = 0; i < 7; ++i)
    needed.push_back({col_day[i], "***Error: No " + std::string(kLower[i]) + " field in calendar file"});
  needed.push_back({col_start, "***Error: No start_date field in calendar file"});
  needed.push_back({col_end, "***Error: No end-date field in calendar file"});
  require_columns(io, *file, needed);

  // The service day's weekday (0 Sunday); counted on whole days, so that a
  // day before 1970 still picks one of the seven columns.
  const std::int64_t days = fd.CALENDARDAY / 86400 - (fd.CALENDARDAY % 86400 < 0 ? 1 : 0);
  // Day 0, 1 January 1970, was a Thursday, hence the 4. Adding 7 before the second remainder keeps
  // earlier days in 0..6: day -5 gives -1, then 6, a Saturday.
  const int wday = static_cast<int>(((days + 4) % 7 + 7) % 7);
  for (std::size_t li = 1; li < file->line_count(); ++li) {
    std::string_view line = file->line(li);
    if (is_blank(line)) continue;
    std::string id = io.fieldc(line, col_id).str();
    int from = 0, to = 0;
    std::int64_t start =
        packed_date(io, io.fieldc(line, col_start).view(), "calendar file", *file, li, "start_date", &from);
    std::int64_t end = packed_date(io, io.fieldc(line, col_end).view(), "calendar file", *file, li, "end_date", &to);
    // Done for each row before the test below, so the dates of services that do not run count too.
    dates.cover(from, to);
    // Only the column of the service day's weekday is read; the other six do not matter for this
    // run.
    int runs = io.fieldi(line, col_day[wday], "Calendar File");
    // Both end dates are inclusive. A service outside its dates, or with anything but 1 in the
    // weekday column, is recorded as not operated.
    if (start <= fd.CALENDARDAY && fd.CALENDARDAY <= end && runs == 1)
      lists.add_day_type(id, fd.GTFROOTSUFFIXOF);
    else
      lists.add_not_operated(id, fd.GTFROOTSUFFIXOF);
  }
  return true;
}

void read_calendar_dates(GtfsIo& io, const FeedSettings& fd, DayLists& lists, bool calendar_found,
                         GtfsTables::FeedDates& dates) {
  auto file = open_feed_file(io, fd, "calendar_dates.txt", "+Reading Calendar_Dates File: ",
                             "Processing calendar_dates file: ");
  if (!file) {
    // Either calendar file may be absent, but not both: without this file the run goes on only if
    // calendar.txt could be opened.
    if (!calendar_found)
      fail_lines(io, {"Unable to open calendar or calendar_dates file:" + feed_file_path(fd, "calendar_dates.txt"),
                      "calendar.txt and " + cannot_open(feed_file_path(fd, "calendar_dates.txt"))});
    return;
  }
  if (file->line_count() == 0) return;
  auto names = header_names(file->line(0), 15);
  report_header(io, file->line(0), names);
  int col_id = find_column_exact(names, "SERVICE_ID");
  int col_date = find_column_exact(names, "DATE");
  int col_type = find_column_exact(names, "EXCEPTION_TYPE");
  report_field_index(io, {col_id, col_date, col_type});
  require_columns(io, *file,
                  {{col_id, "***Error: No service_id field in calendar_date file"},
                   {col_date, "***Error: No date field in calendar_date file"},
                   {col_type, "***Error: No exception_type field in calendar_date file"}});

  const char sfx = fd.GTFROOTSUFFIXOF;
  for (std::size_t li = 1; li < file->line_count(); ++li) {
    std::string_view line = file->line(li);
    if (is_blank(line)) continue;
    std::string id = io.fieldc(line, col_id).str();
    int on = 0;
    std::int64_t date =
        packed_date(io, io.fieldc(line, col_date).view(), "calendar_dates file", *file, li, "date", &on);
    dates.cover(on, on);
    int type = io.fieldi(line, col_type, "Calendar_Dates File");
    // Exception dates are packed at midnight, so this equality can hold only when CALENDARDAY is
    // at 00:00:00 as well.
    if (date == fd.CALENDARDAY) {
      // Type 1 adds the service for the day; any other value is handled as a removal.
      if (type == 1) {
        lists.add_day_type(id, sfx);
      } else {
        // Removed for this feed only; the id stays known as not operated so
        // that its trips are dropped rather than taken for unknown services.
        std::string removed = ("Removed Day Type (per Calendar_Dates): " + id).substr(0, kIdLength);
        // Matching entries are overwritten, not erased, which keeps DAYTYPE in step with its
        // suffixes and lets the listing show the removal. The suffix test spares equal ids of
        // feeds with another suffix.
        for (std::size_t i = 0; i < lists.t.DAYTYPE.size(); ++i)
          if (lists.t.DAYTYPESUFFIX[i] == sfx && lists.t.DAYTYPE[i] == id)
            lists.t.DAYTYPE[i] = removed;
        lists.add_not_operated(id, sfx);
      }
    } else {
      // An exception for another date does not change whether the service runs today, so an entry
      // in DAYTYPE stays; the id is merely recorded.
      lists.add_not_operated(id, sfx);
    }
  }
}

}  // namespace

void read_service_days(GtfsIo& io, const GtfsLoadSettings& s, GtfsTables& t) {
  t.DAYTYPE = s.DAYTYPE;
  t.DAYTYPESUFFIX = s.DAYTYPESUFFIX;
  // Missing suffixes become blanks and surplus ones are dropped, since later loops index both
  // vectors with one counter.
  t.DAYTYPESUFFIX.resize(t.DAYTYPE.size(), ' ');
  for (auto& d : t.DAYTYPE) {
    std::replace(d.begin(), d.end(), '\0', ' ');
    d = std::string(rtrim(d));
  }
  DayLists lists{io, t, {}};
  // Entries already in the table are registered first, so the readers do not append them a second
  // time.
  for (std::size_t i = 0; i < t.NOTOPERATED.size(); ++i)
    lists.not_operated_keys.insert(service_key(t.NOTOPERATED[i], t.NOTOPERATEDSUFFIX[i]));
  // Every feed gets a slot, even one skipped below, so feed k is always found at k - 1.
  t.feed_dates.assign(static_cast<std::size_t>(feed_count(s)), {});
  for (int k = 1; k <= feed_count(s); ++k) {
    const FeedSettings& fd = feed(s, k);
    // Zero stands for no service day: neither calendar file is opened for such a feed.
    if (fd.CALENDARDAY == 0) continue;
    GtfsTables::FeedDates& dates = t.feed_dates[static_cast<std::size_t>(k - 1)];
    bool found = read_calendar(io, fd, lists, dates);
    read_calendar_dates(io, fd, lists, found, dates);
  }
  auto both = [&](const std::string& line) {
    io.to_report(line);
    if (s.OUTPUTPATH) io.to_path(line);
  };
  both("User and Calendar-Specified DayTypes ");
  for (const auto& d : t.DAYTYPE) both("   DayType " + d);
  both(std::string(58, '-'));
}

void sort_not_operated(GtfsIo& io, GtfsTables& t) {
  std::vector<std::string> keys;
  keys.reserve(t.NOTOPERATED.size());
  for (std::size_t i = 0; i < t.NOTOPERATED.size(); ++i) {
    std::string k = service_key(t.NOTOPERATED[i], t.NOTOPERATEDSUFFIX[i]);
    // A NUL sorts before a blank, so keys differing only in their padding would otherwise count as
    // different.
    std::replace(k.begin(), k.end(), '\0', ' ');
    keys.push_back(std::move(k));
  }
  std::sort(keys.begin(), keys.end());
  if (keys.size() >= 2) {
    std::int64_t dups = 0;
    std::string prev = keys[0];
    for (std::size_t i = 1; i < keys.size(); ++i) {
      if (keys[i] == prev) {
        ++dups;
        char sfx = keys[i].back();
        // The first of several equal keys stays and later ones become numbered fillers: three
        // equal keys leave one original and fillers 1 and 2. The list keeps its length, but the
        // fillers break the order, hence the second sort.
        keys[i] = std::string(90, 'Z') + fmt_i(dups, 10) + sfx;
      } else {
        prev = keys[i];
      }
    }
    std::sort(keys.begin(), keys.end());
  }
  io.to_report("Sorted listing of daytypes not operated on the GTFS day");
  for (std::size_t i = 0; i < keys.size(); ++i)
    io.to_report(fmt_i(static_cast<std::int64_t>(i) + 1, 6) + ">" + keys[i] + "<");
  io.to_report("");
  t.not_operated_sorted = std::move(keys);
}

void compute_period_window(GtfsIo& io, const GtfsLoadSettings& s, GtfsTables& t,
                           PersonTripTimes person) {
  const double S = s.PERIODSTART, E = s.PERIODEND, A = s.ARRIVALTIME, T = s.MAXTRIPMIN;
  const double G = s.STARTTIMEMARGIN, R = s.SAMPLETIMERANGE;
  const double P = person.first, Q = person.last;
  const bool several = s.NTIMESAMPLES > 1;
  double first = 0, last = 0;
  if (!s.PERSON_TRIPS) {
    // A negative ARRIVALTIME selects the window built on the period start and end. For one sample
    // with A 480, T 120 and G 15, the window is min(350, 390) = 350 to 505. Several samples move
    // both ends outward by R.
    if (A >= 0) {
      first = several ? std::min(A - T - R - 10, A - 90) : std::min(A - T - 10, A - 90);
      last = several ? A + G + R + 10 : A + G + 10;
    } else {
      // For one sample with S 420, E 540 and G 15, the window runs from min(405, 390) = 390 to
      // max(550, 510) = 550, so it reaches at least from S - 30 to S + 90.
      first = several ? std::min(S - G - R - 10, S - 30) : std::min(S - G, S - 30);
      last = several ? std::max(E + R + 10, S + 90) : std::max(E + 10, S + 90);
    }
  } else {
    // The earliest and latest person times take the place of the period in the main term, while
    // the minimum reach still hangs on A or S. With P 400, S 420 and G 15, a single sample starts
    // at min(385, 390) = 385.
    if (A >= 0) {
      first = several ? std::min(P - T - R - 10, A - 90) : std::min(P - T - 10, A - 90);
      last = several ? Q + G + R + 10 : Q + G + 10;
    } else {
      first = several ? std::min(P - G - R - 10, S - 30) : std::min(P - G, S - 30);
      last = several ? std::max(Q + R + 10, S + 90) : std::max(Q + 10, S + 90);
    }
  }
  // Fractions are cut toward zero: 389.5 becomes 389 and -5.5 becomes -5.
  t.period_first = static_cast<int>(std::trunc(first));
  t.period_last = static_cast<int>(std::trunc(last));
  io.to_report(" Final Range of trip times" + fmt_i(t.period_first, 4) + "-" +
               fmt_i(t.period_last, 4));
}

}  // namespace pathbuilder::gtfs
