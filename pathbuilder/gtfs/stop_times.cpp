#include "pathbuilder/gtfs/stop_times.h"

#include <algorithm>
#include <tuple>

#include "common/line_check.h"
#include "common/text.h"
#include "pathbuilder/gtfs/editlist_apply.h"
#include "pathbuilder/gtfs/feed_file.h"
#include "pathbuilder/gtfs/fixed_format.h"
#include "pathbuilder/gtfs/frequencies.h"
#include "pathbuilder/gtfs/routes.h"
#include "pathbuilder/gtfs/stop_time_repair.h"
#include "pathbuilder/gtfs/stops.h"

namespace pathbuilder::gtfs {

namespace {

constexpr std::string_view kLabel = "Stop Time File";

struct StopTimeColumns {
  int trip = 0, arrival = 0, departure = 0, stop = 0, sequence = 0, pickup = 0, dropoff = 0;
};

StopTimeColumns match_columns(GtfsIo& io, const TextFile& file) {
  auto names = header_names(file.line(0), 10);
  StopTimeColumns c;
  c.trip = find_column_prefix_last(names, "TRIP_ID");
  c.arrival = find_column_prefix_last(names, "ARRIVAL_TIME");
  c.departure = find_column_prefix_last(names, "DEPARTURE_TIME");
  c.stop = find_column_prefix_last(names, "STOP_ID");
  c.sequence = find_column_prefix_last(names, "STOP_SEQUENCE");
  c.pickup = find_column_prefix_last(names, "PICKUP_TYPE");
  c.dropoff = find_column_prefix_last(names, "DROP_OFF_TYPE");
  // A stop that is not a timepoint leaves both its times blank.
  require_columns(io, file,
                  {{c.trip, "***Error: No trip_id field in stop_times file"},
                   {c.arrival, "***Error: No arrival_time field in stop_times file", false},
                   {c.departure, "***Error: No departure_time field in stop_times file", false},
                   {c.stop, "***Error: No stop_id field in stop_times file"},
                   {c.sequence, "***Error: No stop_sequence field in stop_times file"}});
  return c;
}

// The line a pass-1 error stopped at, as the message after the error's own.
std::string place(const std::string& path, std::int64_t line_no, const std::string& what) {
  return fault_at(what, path, static_cast<std::size_t>(line_no));
}

[[noreturn]] void missing_trip_case1(GtfsIo& io, const GtfsTables& t, int feed,
                                     std::string_view trip_id, const IdCode& code, const std::string& where) {
  std::string msg = "***Error (case 1): missing trip in stop_time file #" + fmt_i(feed, 2) + " id=" +
                    std::string(trip_id.substr(0, 20));
  io.message(msg);
  io.to_report(msg);
  io.message(where);
  io.to_report(where);
  io.to_report(code);
  io.to_report("Dump of trips in operational trip list");
  for (std::size_t i = 0; i < t.TRIPKEY.codes.size(); ++i)
    io.to_report(fmt_i(t.TRIPKEY.numbers[i], 10) + ":" + t.TRIPKEY.codes[i]);
  io.to_report("Dump of trips in no-op trip list");
  for (std::size_t i = 0; i < t.NOOPTRIP.size(); ++i)
    io.to_report(fmt_i(static_cast<std::int64_t>(i) + 1, 10) + ":" + t.NOOPTRIP[i]);
  abort_run(io, msg);
}

// The stop order of a trip: a whole number 0 or above. A negative one would
// wrap to a huge number and be reported later as times out of order.
std::uint32_t stop_sequence(GtfsIo& io, std::string_view text, const std::string& path, std::int64_t line_no,
                            std::string_view trip_id) {
  std::string_view t = text;
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  std::uint64_t v = 0;
  bool ok = !t.empty() && t.size() <= 10;
  for (char ch : t) {
    if (ch < '0' || ch > '9') {
      ok = false;
      break;
    }
    v = v * 10 + static_cast<std::uint64_t>(ch - '0');
  }
  if (!ok || v > UINT32_MAX)
    fail(io, "***Error: stop_sequence >" + std::string(text.substr(0, 20)) + "< of trip " +
                 std::string(trip_id.substr(0, 60)) + " is not a whole number 0 or above (line " +
                 std::to_string(line_no) + " of " + path + ")");
  return static_cast<std::uint32_t>(v);
}

// Pass 1: the file read once; every usable line buffered.
std::vector<StopTimeEntry> read_feed_stop_times(GtfsIo& io, GtfsTables& t, const FeedSettings& fd,
                                                int feed, const std::string& path) {
  io.message("+Reading Stop Time File for iteration 1: " + path);
  io.checkpoint();
  auto file = open_text_file(io, path);
  if (!file) fail_lines(io, {"Unable to open stop times file:" + path, cannot_open(path)});
  io.to_report("Processing stop time file: " + path);
  std::vector<StopTimeEntry> entries;
  // Not even a header: a file lost, whose trips would all run without a stop.
  if (file->line_count() == 0) fail(io, "***Error: stop times file is empty (no header line): " + path);
  const StopTimeColumns c = match_columns(io, *file);
  const char sfx = fd.GTFROOTSUFFIXOF;
  entries.reserve(file->line_count());
  std::string last_trip_id(1, '\0');  // never a field's text
  std::int64_t last_trip = 0;
  for (std::size_t li = 1; li < file->line_count(); ++li) {
    const auto line_no = static_cast<std::int64_t>(li) + 1;
    if (line_no % 10000 == 0) {
      io.message("+Reading Stop Time File for iteration 1: " + path.substr(0, 60) + ", Record:" +
                 fmt_i(line_no, 10));
      io.checkpoint();
    }
    std::string_view line = file->line(li);
    if (is_blank(line)) continue;
    const csvfields::FieldText trip_id = io.fieldc(line, c.trip);
    std::string arr(io.fieldc(line, c.arrival).view().substr(0, 12));
    std::string dep(io.fieldc(line, c.departure).view().substr(0, 12));
    if (arr.empty() && !dep.empty()) arr = dep;
    if (dep.empty() && !arr.empty()) dep = arr;
    StopTimeEntry e;
    e.has_time = arr.empty() ? 0 : 1;
    const csvfields::FieldText stop_id = io.fieldc(line, c.stop);
    e.sequence = stop_sequence(io, io.fieldc(line, c.sequence).view(), path, line_no, trip_id.view());
    if (c.pickup) e.pickup = static_cast<std::uint8_t>(io.fieldi(line, c.pickup, kLabel));
    if (c.dropoff) e.dropoff = static_cast<std::uint8_t>(io.fieldi(line, c.dropoff, kLabel));

    auto fail_here = [&](const std::string& msg, const std::string& what) {
      fail_lines(io, {msg, place(path, line_no, what)});
    };
    const std::string stop_kept = kept_id(stop_id.view(), fd.STOPIDBEGCOL, fd.STOPIDENDCOL);
    const IdCode stop_code = lookup_code(t.longnames, stop_kept, sfx);
    if (stop_code.empty()) {
      std::string key = fmt_a(stop_kept, kIdLength) + sfx;
      fail_here("***Error: Long Stop_ID not found>" + key.substr(0, 60),
                "stop_id " + stop_id.str() + " is not in the feed's stops.txt");
    }
    // The lines of one trip follow each other: its lookup is done once.
    if (trip_id.view() != last_trip_id) {
      last_trip_id.assign(trip_id.view());
      const std::string trip_kept = kept_id(trip_id.view(), fd.TRIPIDBEGCOL, fd.TRIPIDENDCOL);
      const IdCode trip_code = lookup_code(t.longnames, trip_kept, sfx);
      const auto not_in_trips = [&] { return "trip_id " + trip_id.str() + " is not in the feed's trips.txt"; };
      if (trip_code.empty())
        fail_here("***Error (case 2): missing trip in stop_time file #" + fmt_i(feed, 2) + " id=" +
                      std::string(trip_id.view().substr(0, 20)),
                  not_in_trips());
      last_trip = t.TRIPKEY.find(trip_code);
      if (last_trip == 0) {
        if (!std::binary_search(t.NOOPTRIP.begin(), t.NOOPTRIP.end(), trip_code))
          missing_trip_case1(io, t, feed, trip_id.view(), trip_code, place(path, line_no, not_in_trips()));
      } else if (t.TRIP[static_cast<std::size_t>(last_trip - 1)].trip_code != trip_code) {
        fail_here("***Error: trip match error " + fmt_i(last_trip, 5) + " " +
                      t.TRIP[static_cast<std::size_t>(last_trip - 1)].trip_code + trip_code,
                  "trip_id " + trip_id.str());
      }
    }
    const std::int64_t trip = last_trip;
    if (trip == 0) continue;  // not run on the service day
    const IdCode& trip_code = t.TRIP[static_cast<std::size_t>(trip - 1)].trip_code;
    const std::int64_t stop = t.STOPKEY.find(stop_code);
    if (stop == 0)
      fail_here("*** stop tm error: stop not found: " + stop_code + " for trip " + trip_code + " out of " +
                    fmt_i(t.NS(), 10) + " records",
                "stop_id " + stop_id.str() + " of trip " + trip_id.str() + " is not in the feed's stops.txt");
    if (!parse_gtfs_time(arr, e.arrival))
      fail_here(" Illegal arrival time in stop time data file:>" + normalize_time_text(arr) + "<",
                "arrival_time of trip " + trip_id.str());
    if (!parse_gtfs_time(dep, e.departure))
      fail_here(" Illegal arrival time in stop time data file:>" + normalize_time_text(dep) + "<",
                "departure_time of trip " + trip_id.str());
    if (static_cast<std::int64_t>(entries.size()) >= kMaxFeedStopTimes)
      fail(io, " Limit (" + fmt_i(kMaxFeedStopTimes, 10) +
                   ") of usable stop_time records exceeded. Contact KVO for guidance");
    e.stop = static_cast<std::int32_t>(stop);
    e.trip = static_cast<std::int32_t>(trip);
    e.line_no = static_cast<std::int32_t>(line_no);
    entries.push_back(e);
  }
  return entries;
}

// A stop of a trip is given once: two lines with the same trip and
// stop_sequence are two versions of one stop time (a file pasted twice, an
// edit kept beside the original), and which one holds is not ours to guess.
void refuse_repeated_stops(GtfsIo& io, const GtfsTables& t, const std::string& path,
                           const std::vector<StopTimeEntry>& entries) {
  std::vector<std::size_t> order(entries.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto key = [&](std::size_t i) { return std::make_tuple(entries[i].trip, entries[i].sequence, entries[i].line_no); };
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
  for (std::size_t i = 1; i < order.size(); ++i) {
    const StopTimeEntry& a = entries[order[i - 1]];
    const StopTimeEntry& b = entries[order[i]];
    if (a.trip != b.trip || a.sequence != b.sequence) continue;
    fail_lines(io, {"***Error: stop time given twice: trip " +
                        feed_id(t, t.TRIP[static_cast<std::size_t>(a.trip - 1)].trip_code) + " stop_sequence " +
                        std::to_string(a.sequence) + " at lines " + std::to_string(a.line_no) + " and " +
                        std::to_string(b.line_no),
                    "in " + path});
  }
}

// GTFS asks at least two stop times of every trip. Validators warn of a
// trip with fewer, and real feeds carry such trips (a lone stop time, trips
// of trips.txt never given one): they are left out of the network, told
// with the count, the first of them and the file.
//
// A file cut at a line end leaves its own mark: every trip whose lines lay
// past the cut has no stop time at all, and only the trip the cut went
// through is partial. Where the file holds each trip's lines together, in
// the order of trips.txt or of trip_id, the trips of a cut file after its
// last trip in that order have none: a run of them longer than any run of
// trips without stop times before it is a file cut short. That, not the
// number of short trips, tells a cut. A file in any other order (GTFS
// allows any) cannot show where it ended; there trips without stop times
// beyond a stray one and 1 % of the service day's trips end the run.
constexpr std::int64_t kStrayTrips = 1;
constexpr double kStrayShare = 0.01;
constexpr std::size_t kNamedTrips = 5;

// Numeric ids in numeric order, any others as text.
bool id_before(const std::string& a, const std::string& b) {
  auto digits = [](const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (digits(a) && digits(b)) {
    const std::string_view x = std::string_view(a).substr(std::min(a.find_first_not_of('0'), a.size()));
    const std::string_view y = std::string_view(b).substr(std::min(b.find_first_not_of('0'), b.size()));
    if (x.size() != y.size()) return x.size() < y.size();
    return x < y;
  }
  return a < b;
}

// The trips of one feed's service day as trips.txt gives them, and the
// stop times the file gave each.
struct DayTrips {
  std::vector<std::int32_t> trips;   // trip numbers, in trips.txt's order
  std::vector<std::int64_t> timed;   // by trip number
  std::vector<std::int32_t> line_of; // line of each trip's first stop time
};

// The trips of the file in the order of their lines; empty when some
// trip's lines are not together.
std::vector<std::int32_t> grouped_trips(const GtfsTables& t, const std::vector<StopTimeEntry>& entries) {
  std::vector<std::int32_t> in_file;
  std::vector<char> seen(t.TRIP.size() + 1, 0);
  for (const StopTimeEntry& e : entries) {
    if (!in_file.empty() && in_file.back() == e.trip) continue;
    if (seen[static_cast<std::size_t>(e.trip)]) return {};
    seen[static_cast<std::size_t>(e.trip)] = 1;
    in_file.push_back(e.trip);
  }
  return in_file;
}

// The orders that show where a file ended: those of trips.txt and of
// trip_id, when the file's trips follow them. Each order that the file's
// trips follow is tried; the run ends when in one of them the trips after
// the file's last trip are a longer run without stop times than any before
// it. Returns whether the file follows either order.
bool refuse_cut_file(GtfsIo& io, const GtfsTables& t, const std::vector<StopTimeEntry>& entries,
                     const DayTrips& day, const std::string& path) {
  const std::vector<std::int32_t> in_file = grouped_trips(t, entries);
  if (in_file.empty()) return false;
  std::vector<std::string> id(t.TRIP.size() + 1);
  for (std::int32_t k : day.trips)
    id[static_cast<std::size_t>(k)] = feed_id(t, t.TRIP[static_cast<std::size_t>(k - 1)].trip_code);
  const auto by_id = [&](std::int32_t a, std::int32_t b) {
    return id_before(id[static_cast<std::size_t>(a)], id[static_cast<std::size_t>(b)]);
  };
  const std::int32_t last = in_file.back();
  bool ordered_file = false;
  for (const bool trip_id : {false, true}) {
    const bool follows = trip_id ? std::is_sorted(in_file.begin(), in_file.end(), by_id)
                                 : std::is_sorted(in_file.begin(), in_file.end());
    if (!follows) continue;
    ordered_file = true;
    std::vector<std::int32_t> ordered = day.trips;
    if (trip_id) std::stable_sort(ordered.begin(), ordered.end(), by_id);
    const auto at = static_cast<std::size_t>(std::find(ordered.begin(), ordered.end(), last) - ordered.begin());
    if (at == ordered.size()) continue;  // the file's last trip is not one of the day's
    const std::size_t after = ordered.size() - 1 - at;
    std::size_t run = 0, longest = 0;
    for (std::size_t i = 0; i < at; ++i) {
      run = day.timed[static_cast<std::size_t>(ordered[i])] == 0 ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    if (after == 0 || after <= longest) continue;
    std::string first;
    for (std::size_t i = at + 1; i < ordered.size() && i <= at + kNamedTrips; ++i)
      first += (first.empty() ? "" : ", ") + id[static_cast<std::size_t>(ordered[i])];
    fail_lines(io, {"***Error: the last " + std::to_string(after) + " of the " + std::to_string(ordered.size()) +
                        " trips of the service day have no stop times: the file is cut short",
                    "(those after its last trip, " + id[static_cast<std::size_t>(last)] + " at line " +
                        std::to_string(entries.back().line_no) + ", in the order of " +
                        (trip_id ? "trip_id" : "trips.txt") +
                        (longest > 0 ? ", more than any run without stop times before it (" +
                                           std::to_string(longest) + ")"
                                     : std::string()) +
                        "; first " + first + ")",
                    "in " + path});
  }
  return ordered_file;
}

void leave_out_short_trips(GtfsIo& io, const GtfsTables& t, int feed, const std::string& path,
                           std::vector<StopTimeEntry>& entries) {
  DayTrips day;
  day.timed.assign(t.TRIP.size() + 1, 0);
  day.line_of.assign(t.TRIP.size() + 1, 0);
  for (const StopTimeEntry& e : entries) {
    const auto k = static_cast<std::size_t>(e.trip);
    if (day.timed[k]++ == 0) day.line_of[k] = e.line_no;
  }
  // The trips made from frequency records come last and get their stop
  // times later, from their templates.
  std::size_t copies = 0;
  for (const TripRecord& tr : t.TRIP)
    if (tr.freq_mark == 1) copies += static_cast<std::size_t>(std::max(0, tr.copy_count));
  const std::size_t read = t.TRIP.size() - std::min(copies, t.TRIP.size());
  std::vector<std::int32_t> short_trips;
  std::int64_t trips = 0, without = 0;
  for (std::size_t k = 0; k < read; ++k) {
    if (t.TRIP[k].feed != feed) continue;
    ++trips;
    day.trips.push_back(static_cast<std::int32_t>(k + 1));
    if (day.timed[k + 1] >= 2) continue;
    short_trips.push_back(static_cast<std::int32_t>(k + 1));
    if (day.timed[k + 1] == 0) ++without;
  }
  if (short_trips.empty()) return;
  auto named = [&](bool only_without) {
    std::string list;
    std::size_t n = 0;
    for (std::int32_t k : short_trips) {
      const auto i = static_cast<std::size_t>(k);
      if ((only_without && day.timed[i] != 0) || n++ >= kNamedTrips) continue;
      list += (list.empty() ? "" : ", ") + feed_id(t, t.TRIP[i - 1].trip_code);
      if (!only_without)
        list += day.timed[i] == 0 ? " with none" : " with one at line " + std::to_string(day.line_of[i]);
    }
    return list;
  };
  const std::string of_trips = " of " + std::to_string(trips) + " trips";
  if (static_cast<std::int64_t>(short_trips.size()) == trips)
    fail_lines(io, {"***Error: none of the " + std::to_string(trips) +
                        " trips of the service day has two stop times: the file is cut short or belongs to another "
                        "feed",
                    "(first " + named(false) + ")", "in " + path});
  if (without > 0 && !refuse_cut_file(io, t, entries, day, path) &&
      static_cast<double>(without) > std::max(static_cast<double>(kStrayTrips), kStrayShare * trips))
    fail_lines(io, {"***Error: " + std::to_string(without) + of_trips +
                        " of the service day have no stop times: the file is cut short or damaged",
                    "(more than " + std::to_string(kStrayTrips) + " and more than " +
                        std::to_string(static_cast<int>(kStrayShare * 100)) +
                        "% of the trips, in a file that does not hold its trips in order; first " + named(true) + ")",
                    "in " + path});
  for (const std::string& msg : {"***Warning: " + std::to_string(short_trips.size()) + of_trips +
                                     " of the service day have fewer than two stop times: left out of the network",
                                 "(first " + named(false) + ")", "in " + path}) {
    io.message(msg);
    io.to_report(msg);
  }
  std::erase_if(entries, [&](const StopTimeEntry& e) { return day.timed[static_cast<std::size_t>(e.trip)] < 2; });
}

bool mode_on(const GtfsLoadSettings& s, const TripRecord& tr) {
  return s.MODEUSEFLAG[static_cast<std::size_t>(mode_slot(tr.route_type))] != 0;
}

}  // namespace

void load_stop_times(GtfsIo& io, const GtfsLoadSettings& s, GtfsTables& t, const Bands& bands) {
  for (int f = 1; f <= feed_count(s); ++f) {
    const FeedSettings& fd = feed(s, f);
    const std::string path = feed_file_path(fd, "stop_times.txt");
    const FeedEdits edits = feed_edits(t, f);

    std::vector<StopTimeEntry> entries = read_feed_stop_times(io, t, fd, f, path);
    refuse_repeated_stops(io, t, path, entries);
    leave_out_short_trips(io, t, f, path, entries);
    // Pass 1's removal test only guards the ends of trips; nothing is dropped yet.
    for (const StopTimeEntry& e : entries) {
      if (!mode_on(s, t.TRIP[static_cast<std::size_t>(e.trip - 1)])) continue;
      if (edits.any()) edit_removal_test(io, t, edits, e.trip, e.stop, e.arrival);
    }
    repair_and_interpolate(io, s, t, entries);

    // Pass 2: each trip's first and last minute and the re-route marks.
    io.message("+Reading Stop Time File for iteration 2: " + path);
    io.checkpoint();
    for (StopTimeEntry& e : entries) {
      if (!e.has_time && (e.arrival > 9999.999f || e.arrival < -999.999f))
        fail(io, "***ERROR Trip with no timepoints coded:" +
                     t.TRIP[static_cast<std::size_t>(e.trip - 1)].trip_code);
      TripRecord& tr = t.TRIP[static_cast<std::size_t>(e.trip - 1)];
      if (!mode_on(s, tr)) continue;
      if (edits.any() && edit_removal_test(io, t, edits, e.trip, e.stop, e.arrival) == EditKeep::Drop)
        continue;
      tr.first_min = std::min(tr.first_min, e.arrival);
      tr.last_min = std::max(tr.last_min, e.departure);
      if (edits.any()) edit_pass2_marks(t, edits, e.trip, e.stop, e.arrival);
    }
    edit_after_pass2(io, t, f);

    // Pass 3: re-routes, the period window and the study bands; kept stop times appended.
    io.message("+Reading Stop Time File for iteration 3: " + path);
    io.checkpoint();
    for (StopTimeEntry& e : entries) {
      TripRecord& tr = t.TRIP[static_cast<std::size_t>(e.trip - 1)];
      if (!mode_on(s, tr)) continue;
      std::uint8_t pickup = e.pickup, dropoff = e.dropoff;
      if (edits.any()) {
        EditKeep keep = edit_removal_test(io, t, edits, e.trip, e.stop, e.arrival);
        if (keep == EditKeep::Drop) continue;
        if (keep == EditKeep::SkipStop) pickup = dropoff = 1;  // passes without serving the stop
      }
      float arrival = e.arrival, departure = e.departure;
      if (!edit_pass3_reroute(io, s, t, bands, f, e.trip, arrival, departure, pickup, dropoff))
        continue;
      if (!s.PROCFULLDAY && tr.freq_mark != 1 &&
          !(static_cast<float>(t.period_first) <= tr.last_min &&
            static_cast<float>(t.period_last) >= tr.first_min))
        continue;
      const StopRecord& sr = t.STOP[static_cast<std::size_t>(e.stop - 1)];
      if (s.BANDBUFFERDISTANCE > 0.0f && !in_bands(bands, sr.stop_lat, sr.stop_lon)) continue;
      if (static_cast<std::int64_t>(t.stoptm.size()) >= kMaxStopTimes)
        fail(io, "***Error: Number of stop times exceeds program dimensions" + fmt_i(kMaxStopTimes, 8));
      StopTime rec;
      rec.trip_no = e.trip;
      rec.b_stop = e.stop;
      rec.arr_tim = arrival;
      rec.dep_nxt = departure;
      rec.do_b = dropoff;
      rec.pu_b = pickup;
      rec.feed = static_cast<std::uint8_t>(f);
      rec.recno = e.line_no;
      t.stoptm.push_back(rec);
      if (tr.freq_mark == 1) lower_frequency_reference(t, e.trip, departure);
    }
  }
}

}  // namespace pathbuilder::gtfs
