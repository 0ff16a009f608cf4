/*
 * Reads each feed's trips and keeps those whose service runs on the service day. Each trips.txt is
 * gone through in two passes: the first enters long ids in the long-name list, the second looks
 * the codes up there and builds the trip records. The day types, the services not operated and the
 * routes must be loaded beforehand, because each trip is checked against them. A feed may end up
 * with no trips, but if no feed has one the load ends with a message that gives the reason for
 * each feed.
 */
#include "pathbuilder/gtfs/trips.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "pathbuilder/gtfs/date_time.h"
#include "pathbuilder/gtfs/feed_file.h"
#include "pathbuilder/gtfs/fixed_format.h"

namespace pathbuilder::gtfs {

namespace {

constexpr std::string_view kLabel = "Route Trip File";

// Column numbers counted from 1; 0 means that the header has no such column.
struct TripColumns {
  int route = 0, service = 0, trip = 0, direction = 0, block = 0, user_wait = 0;
};

TripColumns match_trip_columns(GtfsIo& io, const GtfsLoadSettings& s, const TextFile& file) {
  const std::string_view header = file.line(0);
  auto names = header_names(header, 20);
  report_header(io, header, names);
  TripColumns c;
  c.route = find_column_prefix_last(names, "ROUTE_ID");
  c.service = find_column_exact(names, "SERVICE_ID");
  c.trip = find_column_prefix_last(names, "TRIP_ID");
  c.direction = find_column_exact(names, "DIRECTION_ID");
  c.block = find_column_prefix_last(names, "BLOCK_ID");
  c.user_wait = find_column_exact(names, "USERWAITTIME");
  report_field_index(io, {c.route, c.service, c.trip, c.direction, c.block, c.user_wait});
  // Blocks are used only when waits are computed from the start time. Setting the column to 0
  // makes both passes act as if the file had none: no block id enters the long-name list and each
  // trip keeps a blank block code.
  if (c.block && s.WAITCALCTYPE != kWaitStartTime) {
    io.message(std::string(65, '*'));
    io.message("*** WARNING: Block_IDs use StartTime as means for computing waits");
    io.message("*** WARNING: Turning Block_IDs Off");
    io.message(std::string(65, '*'));
    c.block = 0;
  }
  // Direction, block and user wait time are not in this list, so a file without them is accepted.
  require_columns(io, file,
                  {{c.route, "***Error: No route_id field in trip file"},
                   {c.service, "***Error: No service_id field in trip file"},
                   {c.trip, "***Error: No trip_id field in trip file"}});
  return c;
}

// Service ids that run on the service day: id + suffix -> present.
std::string day_key(std::string_view id, char suffix) {
  // The id is cut to kIdLength and then trimmed, so padded and unpadded forms of a service id give
  // the same key. The suffix keeps equal service ids of feeds with different suffixes apart.
  std::string k(rtrim(id.substr(0, kIdLength)));
  k.push_back('\x01');
  k.push_back(suffix);
  return k;
}

// Unlike day_key this pads to a fixed width, for the binary search in not_operated_sorted, which
// needs keys of the same form and order as the list.
std::string padded_key(std::string_view id, char suffix) {
  std::string k(id.substr(0, kIdLength));
  k.resize(kIdLength, ' ');
  k.push_back(suffix);
  return k;
}

// A kept id's code through the long-name list (never adds); fatal message when absent.
IdCode trip_side_code(GtfsIo& io, const GtfsTables& t, std::string_view kept, char sfx,
                      std::string_view msg, std::int64_t line_no) {
  // An id missing here was not entered by an earlier step, so the load ends with the line number
  // added to the message.
  IdCode c = lookup_code(t.longnames, kept, sfx);
  if (c.empty()) fail(io, std::string(msg) + fmt_i(line_no, 10));
  return c;
}

// A service day (seconds since 1970) as YYYYMMDD.
std::string yyyymmdd_of(std::int64_t seconds) {
  int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
  UNPACKTIMEQQ8(seconds, y, m, d, hh, mm, ss);
  // Each part gets its own decimal places: 2024, 3 and 5 give 20240000 + 300 + 5 = 20240305.
  return std::to_string(y * 10000 + m * 100 + d);
}

}  // namespace

void read_trips(GtfsIo& io, const GtfsLoadSettings& s, GtfsTables& t) {
  // What a feed contributed, kept for the message at the end. One entry is added per feed in feed
  // order, so entry i belongs to feed i + 1.
  struct DayCount {
    std::size_t trips = 0, runs = 0;
    std::string path;
  };
  std::vector<DayCount> day_counts;
  std::unordered_map<std::string, bool> runs;
  runs.reserve(t.DAYTYPE.size() * 2 + 1);
  // Day types are put in a hash map because the test is made for every trip line.
  for (std::size_t i = 0; i < t.DAYTYPE.size(); ++i)
    runs.emplace(day_key(t.DAYTYPE[i], t.DAYTYPESUFFIX[i]), true);

  for (int k = 1; k <= feed_count(s); ++k) {
    const FeedSettings& fd = feed(s, k);
    const char sfx = fd.GTFROOTSUFFIXOF;
    auto file = open_feed_file(io, fd, "trips.txt", "+Reading Trip File: ", "Processing trip file: ");
    if (!file)
      fail_lines(io, {"Unable to open trip file:" + feed_file_path(fd, "trips.txt"),
                      cannot_open(feed_file_path(fd, "trips.txt"))});
    // A trips.txt without a trip line is a file lost or cut short, not a
    // feed that runs nothing on the service day (that one lists its trips).
    std::size_t records = 0;
    // Counting starts after the header and skips blank lines, so an empty file and one with just a
    // header both give 0.
    for (std::size_t li = 1; li < file->line_count(); ++li) records += is_blank(file->line(li)) ? 0 : 1;
    if (records == 0)
      fail_lines(io, {"***Error: No trips in this GTFS data set for the \"Schedule Day\" coded in the parameter "
                      "file.",
                      std::string("the trip file holds no trip lines (") +
                          (file->line_count() == 0 ? "it is empty" : "only its header") + "): " + file->path()});
    t.record_files_of_feed(k).trips = file->path();
    TripColumns c = match_trip_columns(io, s, *file);
    std::size_t feed_trips = 0, feed_runs = 0;

    // Pass 1: every long trip and block id gets its one entry in the list.
    for (std::size_t li = 1; li < file->line_count(); ++li) {
      std::string_view line = file->line(li);
      if (is_blank(line)) continue;
      std::string id = kept_id(io.fieldc(line, c.trip).view(), fd.TRIPIDBEGCOL, fd.TRIPIDENDCOL);
      // Ids of up to nine characters need no entry. Trips that don't run are entered too, because
      // their codes are needed for NOOPTRIP. A result of 0 means that the list is full.
      if (id.size() >= 10 && t.longnames.find_or_add(id, sfx) == 0)
        fail(io, too_many_long_names_message());
      if (c.block) {
        // Block ids are taken whole, without the column cut that trip ids get; the second pass
        // must read them the same way to find them.
        std::string block = io.fieldc(line, c.block).str();
        if (block.size() >= 10 && t.longnames.find_or_add(block, sfx) == 0)
          fail(io, too_many_long_names_message());
      }
    }

    // Pass 2: one trip per record that runs on the service day.
    for (std::size_t li = 1; li < file->line_count(); ++li) {
      std::string_view line = file->line(li);
      if (is_blank(line)) continue;
      const auto line_no = static_cast<std::int64_t>(li) + 1;
      if (t.TRIP.size() >= static_cast<std::size_t>(kMaxTrips))
        fail(io, "***Error: Number of trips exceeds program dimensions" + fmt_i(kMaxTrips, 5));
      // Counted before the service test, so the closing message can say how many trips were looked
      // at.
      ++feed_trips;
      TripRecord tr;
      tr.feed = k;
      if (c.user_wait) tr.user_wait = io.fieldr(line, c.user_wait, kLabel);
      std::string route_id =
          kept_id(io.fieldc(line, c.route).view(), fd.ROUTEIDBEGCOL, fd.ROUTEIDENDCOL);
      // Looked up before the service test, so even a trip that doesn't run needs a route id that
      // can be coded.
      IdCode route_code = trip_side_code(
          io, t, route_id, sfx, "***Error: Long Trip Route ID not found. Contact KVO", line_no);
      std::string service = io.fieldc(line, c.service).str();
      std::string trip_id = kept_id(io.fieldc(line, c.trip).view(), fd.TRIPIDBEGCOL, fd.TRIPIDENDCOL);

      // A service that doesn't run today must at least be known as not operated. This separates a
      // trip that rests on this day, which is skipped, from one whose service appears in no
      // calendar, which ends the load.
      if (!runs.count(day_key(service, sfx))) {
        std::string key = padded_key(service, sfx);
        bool not_run = std::binary_search(t.not_operated_sorted.begin(),
                                          t.not_operated_sorted.end(), key);
        if (!not_run) {
          io.to_report(" searching for    >" + key + "< after bsearch failed to locate");
          // Second try when the sorted search finds nothing: compares the trimmed ids at full
          // length, so differences in padding or in the cut to kIdLength don't matter here.
          for (std::size_t i = 0; i < t.NOTOPERATED.size(); ++i) {
            if (t.NOTOPERATEDSUFFIX[i] == sfx && rtrim(t.NOTOPERATED[i]) == rtrim(service)) {
              io.to_report(" inodaytype=" + fmt_i(static_cast<std::int64_t>(i) + 1, 5) + ":>" + key +
                           "< process continuing");
              not_run = true;
              break;
            }
          }
        }
        if (!not_run)
          fail(io, "***Error: Trip has service_id not present in calendar or calendar_date file:" +
                       service);
        // Past kMaxNoOpTrips the trip is still skipped but no longer listed; unlike the limit on
        // TRIP this doesn't end the load.
        if (t.NOOPTRIP.size() < static_cast<std::size_t>(kMaxNoOpTrips))
          t.NOOPTRIP.push_back(trip_side_code(
              io, t, trip_id, sfx, "***Error: No op tripid not in longname list. Contact KVO", line_no));
        continue;
      }

      tr.route_code = route_code;
      tr.source = record_source(li, io.fieldc(line, c.trip).view(), trip_id);
      tr.trip_code = trip_side_code(
          io, t, trip_id, sfx, "***Error: Operated trip_id not found in long name list. Contact KVO",
          line_no);
      tr.route_no = t.ROUTEKEY.find(route_code);
      // Route numbers count from 1 and 0 means not found. The load has to end here, since the
      // number minus one is used below as an index into ROUTE.
      if (tr.route_no == 0)
        fail_lines(io, {"***Error: Trip Route_id not found in routes.txt:" + orig_name(t, route_code),
                        fault_at("route_id " + feed_id(t, route_code) + " of trip " + feed_id(t, tr.trip_code) +
                                     " is not in the feed's routes.txt",
                                 file->path(), li + 1)});
      if (c.direction) tr.direction = io.fieldi(line, c.direction, kLabel);
      // Ten blanks mean that the trip belongs to no block, either because the column is absent or
      // off or because the field is empty.
      tr.block_code = "          ";
      if (c.block) {
        std::string block = io.fieldc(line, c.block).str();
        if (!block.empty())
          tr.block_code = trip_side_code(
              io, t, block, sfx, "***Error: Block ID does not appear in longname list. Contact KVO",
              line_no);
      }
      tr.route_type = t.ROUTE[static_cast<std::size_t>(tr.route_no - 1)].route_type;
      t.TRIP.push_back(std::move(tr));
      ++feed_runs;
    }
    day_counts.push_back({feed_trips, feed_runs, file->path()});
  }
  // Tested over all feeds together, so a feed with nothing on this day is accepted as long as
  // another one has trips.
  if (t.TRIP.empty()) {
    // Why each feed has no trip: its trips' services and the dates its calendars cover.
    std::vector<std::string> lines{
        "***Error: No trips in this GTFS data set for the \"Schedule Day\" coded in the parameter file."};
    for (std::size_t i = 0; i < day_counts.size(); ++i) {
      const FeedSettings& fd = feed(s, static_cast<int>(i) + 1);
      // A CALENDARDAY of 0 means that the services were chosen by name, so there is no date to
      // print. Otherwise a line reads like "none of the 120 trips runs on 20240305 (the calendars
      // cover 20230101 to 20231231)", followed by the file's path.
      std::string why = "none of the " + std::to_string(day_counts[i].trips) + " trips runs on " +
                        (fd.CALENDARDAY == 0 ? std::string("a service named by a DayType line")
                                             : yyyymmdd_of(fd.CALENDARDAY));
      // The size check covers a feed_dates list shorter than the number of feeds; such a feed gets
      // its line without the calendar part.
      if (i < t.feed_dates.size() && fd.CALENDARDAY != 0) {
        const GtfsTables::FeedDates& d = t.feed_dates[i];
        why += d.first == 0 ? " (the calendars give no dates)"
                            : " (the calendars cover " + std::to_string(d.first) + " to " + std::to_string(d.last) + ")";
      }
      lines.push_back(why + ": " + day_counts[i].path);
    }
    fail_lines(io, lines);
  }
}

}  // namespace pathbuilder::gtfs
