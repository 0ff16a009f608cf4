/*
 * Turns the frequency records of the feeds into trips of their own, and keeps the sorted index
 * that finds a trip by its code. Records are collected from every feed first, since a span's end
 * can be judged only beside the other spans of its trip. The trip index must stand before the
 * expansion, which looks up each record's template trip, appends one copy per departure and then
 * builds the index again. The base_trip, first_copy and freq_mark values it sets are how the stop
 * time generation later finds the copies.
 */
#include "pathbuilder/gtfs/frequencies.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <numeric>

#include "pathbuilder/gtfs/feed_file.h"
#include "pathbuilder/gtfs/fixed_format.h"

namespace pathbuilder::gtfs {

namespace {

constexpr std::string_view kLabel = "Frequency File";
// Departures this close past the end minute still count (rounding of the times).
constexpr double kTimeTolerance = 1e-6;

// Sorts positions and not the trips themselves, so that a trip's number (its position plus 1)
// never changes. Equal codes come out side by side, the earlier trip first, which the duplicate
// check relies on.
void build_index(GtfsIo& io, GtfsTables& t) {
  const std::size_t n = t.TRIP.size();
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (t.TRIP[a].trip_code != t.TRIP[b].trip_code) return t.TRIP[a].trip_code < t.TRIP[b].trip_code;
    return a < b;
  });
  t.TRIPKEY.codes.clear();
  t.TRIPKEY.numbers.clear();
  t.TRIPKEY.codes.reserve(n);
  t.TRIPKEY.numbers.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const IdCode& code = t.TRIP[order[i]].trip_code;
    if (i > 0 && code == t.TRIP[order[i - 1]].trip_code) {
      const TripRecord& a = t.TRIP[order[i - 1]];
      const TripRecord& b = t.TRIP[order[i]];
      std::vector<std::string> lines{"***Error: Duplicate Trip Key>" + code + "<, Try new column settings"};
      if (std::string cause = given_twice("trip_id", feed_id(t, code), a.source, t.files_of_feed(a.feed).trips,
                                          b.source, t.files_of_feed(b.feed).trips);
          !cause.empty())
        lines.push_back(cause);
      fail_lines(io, lines);
    }
    t.TRIPKEY.codes.push_back(code);
    t.TRIPKEY.numbers.push_back(static_cast<std::int64_t>(order[i]) + 1);
  }
}

// One F2.0 field: blanks ignored, an optional sign, digits and a decimal point.
bool read_f2(std::string_view f, double& v) {
  std::string s;
  for (char c : f)
    if (c != ' ') s.push_back(c);
  if (s.empty()) {
    v = 0;
    return true;
  }
  std::size_t i = 0;
  bool neg = false;
  if (s[0] == '+' || s[0] == '-') {
    neg = s[0] == '-';
    i = 1;
  }
  bool digit = false, point = false;
  double x = 0, scale = 1;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '.' && !point) {
      point = true;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      digit = true;
      if (point) {
        scale /= 10;
        x += (c - '0') * scale;
      } else {
        x = x * 10 + (c - '0');
      }
    } else {
      return false;
    }
  }
  // A lone sign or point is refused, and v then keeps its old value.
  if (!digit) return false;
  v = neg ? -x : x;
  return true;
}

// GTFS ends a span where the headway changes or service ends: where the next
// span of the same trip starts at a record's end, the departure at that
// minute is the next span's, so that the boundary is not run twice. A span
// that ends alone keeps its end minute as a departure.
void mark_shared_ends(std::vector<FreqRecord>& freq) {
  std::map<IdCode, std::vector<std::size_t>> of_trip;
  for (std::size_t r = 0; r < freq.size(); ++r) of_trip[freq[r].trip_code].push_back(r);
  // With spans 360-540 and 540-720 of one trip, the first is marked and leaves minute 540 to the
  // second, whatever their order in the table. A record is not compared with itself, or one that
  // starts and ends at the same minute would lose its only departure.
  for (const auto& [code, records] : of_trip)
    for (std::size_t r : records)
      for (std::size_t n : records)
        if (n != r && std::abs(freq[n].start_d - freq[r].end_d) <= kTimeTolerance) freq[r].end_shared = true;
}

}  // namespace

// 7:5:00 becomes 07:5:00 at the test of s[1], then 07:05:00 at that of s[4]. The order matters
// because one edit can make the next one due: :05:00 turns into 0:05:00, then 00:05:00.
std::string normalize_time_text(std::string_view text) {
  std::string s(text.substr(0, 12));
  s.resize(12, ' ');
  auto zero_front = [&] { s = "0" + s.substr(0, 7) + std::string(4, ' '); };
  auto zero_middle = [&] { s = s.substr(0, 3) + "0" + s.substr(3, 4) + std::string(4, ' '); };
  if (s[0] == ':') zero_front();
  if (s[1] == ':') zero_front();
  if (s[3] == ':') zero_middle();
  if (s[4] == ':') zero_middle();
  return s.substr(0, 8);
}

// Sets minutes only on success. Hours have no upper limit, so times after midnight count on:
// 25:10:00 gives 1510. Blank seconds read as 0, so 7:05 gives 425.
bool parse_gtfs_time(std::string_view text, float& minutes) {
  std::string s = normalize_time_text(text);
  double h = 0, m = 0, sec = 0;
  if (!read_f2(std::string_view(s).substr(0, 2), h) || !read_f2(std::string_view(s).substr(3, 2), m) ||
      !read_f2(std::string_view(s).substr(6, 2), sec))
    return false;
  // 25:61:00 or -1:00:00 names no time of day: it is as unreadable as letters.
  if (h < 0 || m < 0 || sec < 0 || m >= 60 || sec >= 60) return false;
  minutes = static_cast<float>(h) * 60.0f + static_cast<float>(m) + static_cast<float>(sec) / 60.0f;
  return true;
}

void build_trip_index(GtfsIo& io, GtfsTables& t) {
  if (t.TRIP.empty())
    fail(io,
         "***Error: No trips in this GTFS data set for the \"Schedule Day\" coded in the parameter "
         "file.");
  build_index(io, t);
  std::sort(t.NOOPTRIP.begin(), t.NOOPTRIP.end());
}

void read_frequencies(GtfsIo& io, const GtfsLoadSettings& s, GtfsTables& t) {
  for (int k = 1; k <= feed_count(s); ++k) {
    const FeedSettings& fd = feed(s, k);
    std::string path = feed_file_path(fd, "frequencies.txt");
    io.message("+Reading Frequency File: " + path.substr(0, 70));
    auto file = open_text_file(io, path);
    if (!file) continue;
    io.to_report("Processing optional frequency file: " + path);
    if (file->line_count() == 0) continue;
    // Only the first 10 header fields are searched; a needed column further right counts as
    // missing and ends the run.
    auto names = header_names(file->line(0), 10);
    int c_trip = find_column_prefix_last(names, "TRIP_ID");
    int c_start = find_column_prefix_last(names, "START_TIME");
    int c_end = find_column_prefix_last(names, "END_TIME");
    int c_head = find_column_prefix_last(names, "HEADWAY_SECS");
    require_columns(io, *file,
                    {{c_trip, "***Error: No trip_id field in frequencies file"},
                     {c_start, "***Error: No start_time field in frequencies file"},
                     {c_end, "***Error: No end_time field in frequencies file"},
                     {c_head, "***Error: No headway_secs field in frequencies file"}});
    for (std::size_t li = 1; li < file->line_count(); ++li) {
      std::string_view line = file->line(li);
      if (is_blank(line)) continue;
      if (t.FREQ.size() >= static_cast<std::size_t>(kMaxFrequencies))
        fail(io, "***Error: Number of frequency records exceeds program dimensions" +
                     fmt_i(kMaxFrequencies, 5));
      FreqRecord f;
      // This must give the same code as the trip has; otherwise the expansion finds no template
      // and the record makes no trips.
      f.trip_code = code_id(t.longnames,
                            kept_id(io.fieldc(line, c_trip).view(), fd.TRIPIDBEGCOL, fd.TRIPIDENDCOL),
                            fd.GTFROOTSUFFIXOF);
      if (f.trip_code.empty()) fail(io, too_many_long_names_message());
      std::string start_text = io.fieldc(line, c_start).str();
      std::string end_text = io.fieldc(line, c_end).str();
      if (!parse_gtfs_time(start_text, f.start))
        fail(io, " Illegal start time in frequency time file:>" +
                     normalize_time_text(start_text).substr(0, 8) + "<");
      if (!parse_gtfs_time(end_text, f.end))
        fail(io, " Illegal end time in frequency data file:>" +
                     normalize_time_text(end_text).substr(0, 8) + "<");
      float secs = io.fieldr(line, c_head, kLabel);
      f.headway = secs / 60.0f;
      f.start_d = f.start;
      f.end_d = f.end;
      // Worked out from the seconds and not from the float headway: 100 seconds is 1.666...
      // minutes, and the float's rounding error would grow with every step of the expansion.
      f.headway_d = static_cast<double>(secs) / 60.0;
      t.FREQ.push_back(f);
    }
  }
  mark_shared_ends(t.FREQ);
}

void expand_frequency_trips(GtfsIo& io, const GtfsLoadSettings& s, GtfsTables& t) {
  if (t.FREQ.empty()) return;
  if (s.DEBUG >= 1) {
    io.to_report(" Frequency Records");
    io.to_report(" Freq# Trip ID     start  end    hdway");
    io.to_report(" ===== ========== ====== ====== ======");
    for (std::size_t r = 0; r < t.FREQ.size(); ++r) {
      const FreqRecord& f = t.FREQ[r];
      io.to_report(" " + fmt_i(static_cast<std::int64_t>(r) + 1, 5) + " " + f.trip_code +
                   fmt_f(f.start, 7, 0) + fmt_f(f.end, 7, 0) + fmt_f(f.headway, 7, 0));
    }
  }
  for (std::size_t r = 0; r < t.FREQ.size(); ++r) {
    FreqRecord& f = t.FREQ[r];
    // Numbers start at 1, and 0 means no such trip. Copies added below are not in the index until
    // it is rebuilt.
    const std::int64_t tn = t.TRIPKEY.find(f.trip_code);
    if (tn == 0) {
      f.template_missing = 1;
      std::string w =
          "***Warning: frequency record has trip not in trip file or out of time limits " + f.trip_code;
      io.to_report(w);
      io.to_info(w);
      continue;
    }
    if (t.TRIP[static_cast<std::size_t>(tn - 1)].trip_code != f.trip_code)
      fail(io, "***Error: trip match error " + fmt_i(tn, 5) + " " +
                   t.TRIP[static_cast<std::size_t>(tn - 1)].trip_code + f.trip_code);
    t.TRIP[static_cast<std::size_t>(tn - 1)].freq_mark = 1;
    // Copy numbers run on over all records of one trip: when the first record made copies 1 to 3,
    // the next has first_copy 4.
    std::int32_t k = t.TRIP[static_cast<std::size_t>(tn - 1)].copy_count;
    f.first_copy = k + 1;
    f.base_trip = tn;
    // With a headway of 0 the departure would never pass the end, and the loop below would add
    // trips until kMaxTrips stopped the run.
    if (!(f.headway_d > 0.0)) {
      std::string w = "***Warning: frequency record " + std::to_string(r + 1) + " (trip " +
                      orig_name(t, f.trip_code) + ") has a headway of 0 or less; it makes no trips";
      io.message(w);
      io.to_report(w);
      continue;
    }
    for (std::int64_t step = 0;; ++step) {
      // Multiplied out instead of summed, so that rounding does not pile up. From 360 to 390 by 10
      // the departures are 360, 370, 380 and 390; a shared end leaves out 390.
      const double dep = f.start_d + static_cast<double>(step) * f.headway_d;
      if (f.end_shared ? dep > f.end_d - kTimeTolerance : dep > f.end_d + kTimeTolerance) break;
      if (t.TRIP.size() >= static_cast<std::size_t>(kMaxTrips))
        fail(io, "***Error: Number of trips (adding frequencies) exceeds program dimensions" +
                     fmt_i(kMaxTrips, 5));
      ++k;
      // Held by value, with the template reached by its number each time, because push_back may
      // move the trips and leave a reference dangling.
      TripRecord copy = t.TRIP[static_cast<std::size_t>(tn - 1)];
      copy.trip_code = frequency_code(static_cast<std::int64_t>(r) + 1, k);
      copy.block_code = "          ";
      copy.freq_mark = 0;
      copy.copy_count = 0;
      t.TRIP[static_cast<std::size_t>(tn - 1)].copy_count = k;
      if (s.DEBUG >= 1)
        io.to_report(" Adding Freq Record: " + copy.trip_code + fmt_f(dep, 10, 2));
      t.TRIP.push_back(std::move(copy));
    }
  }
  // The copies stand behind the trips read, so base_trip still holds; their codes can be found
  // only after this.
  build_index(io, t);
}

}  // namespace pathbuilder::gtfs
