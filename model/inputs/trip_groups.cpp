/*
 * Fills one schedule per scenario and period from three fixed-column listings, then checks the
 * three against one another. The trip group listing is read twice, first for its highest trip and
 * group numbers, then into tables of those sizes; the two stop listings are read once, into
 * vectors that grow. Trips, groups and GTFS stops are numbered from 1 and sit at index number
 * minus one. The cross-check waits until the tables are filled and relies on unfilled slots
 * keeping their no-time or blank-id marks. Unreadable lines and mismatches throw InputError.
 */
#include "model/inputs/trip_groups.h"

#include <algorithm>
#include <functional>

#include "common/fortran_format.h"
#include "model/inputs/columns.h"
#include "model/inputs/input_lines.h"
#include "platform/files.h"

namespace tarvo::model {

namespace tg = common::listings::trip_groups;
namespace tgs = common::listings::trip_group_stops;
namespace gs = common::listings::skim_stops;

namespace {

const char* period_word(int p) { return p == 1 ? "peak" : "offpeak"; }

// The record lines of a listing (its header left out); InputError when it
// cannot be opened or is damaged. A listing with only its header is a period
// without service; the cross-checks below tell it from a file cut short.
std::vector<InputLine> listing_lines(const std::string& name, const std::string& what) {
  InputLinesRule rule;
  rule.header = true;
  rule.records_required = false;
  auto lines = read_input_lines(name, rule);
  if (!lines) throw InputError(what + common::trim(name));
  return std::move(*lines);
}

// A line whose numbers cannot be read: its text to the report, the run ends.
[[noreturn]] void bad_line(const InputSink& sink, const std::string& what, int k, int p, const std::string& line) {
  std::string text = what + common::format_i(k, 5) + common::format_i(p, 5) + ">" + common::trim(line) + "<";
  // The echoed line can be of any length, so the message is cut at 350 characters; a cut message
  // loses its closing "<".
  if (text.size() > 350) text.resize(350);
  sink.line(text);
  throw InputError(text);
}

// The fields are long long so that trip and group numbers can be compared with kMaxTrips before
// they are narrowed to 32 bits.
struct TripLine {
  long long t = 0, route = 0, g = 0, time = 0, next = 0;
};

// One unreadable field out of the five voids the whole line. The caller decides what that means:
// the counting pass ends the run, the filling pass passes over the line.
std::optional<TripLine> parse_trip_line(const std::string& line) {
  const auto t = col_int(line, tg::kTripNo), r = col_int(line, tg::kRouteNo), g = col_int(line, tg::kGroupNo),
             tm = col_int(line, tg::kTime), nx = col_int(line, tg::kNextTrip);
  if (!t || !r || !g || !tm || !nx) return std::nullopt;
  return TripLine{*t, *r, *g, *tm, *nx};
}

void read_lines(const std::vector<InputLine>& lines, const std::function<void(const std::string&)>& f) {
  for (const InputLine& l : lines) f(l.text);
}

// The name gets what the fixed text leaves of 113 characters. A text of 70 leaves 43; a text of
// 100 counts as 90 and leaves 23, so the unsigned subtraction cannot wrap below zero.
[[noreturn]] void not_covered(const std::string& what, const std::string& name) {
  throw InputError(what + name_for_message(name, 113 - std::min<std::size_t>(what.size(), 90)));
}

// The three listings of a period come from one path-builder run and name one
// another: every group of the stops file is a group of the trip group file
// and has its stops there, every stop they name is a GTFS stop. A listing cut
// at a line boundary (which no line of its own can show) breaks one of these.
void cross_check(const PeriodSchedule& s, const std::string& groups_file, const std::string& stops_file,
                 const std::string& gtfs_file) {
  std::vector<char> has_stops(s.groups.size(), 0);
  for (const TripGroupStop& r : s.stops) {
    const auto g = r.TGRPSTOPSGRPNO;
    // The range tests must come first, since they guard the index. The table reaches up to the
    // highest group number, so it can have gaps: with groups 1 and 3 listed, slot 2 exists but
    // still holds kNoGroupTime and counts as missing.
    if (g < 1 || static_cast<std::size_t>(g) > s.groups.size() ||
        s.groups[static_cast<std::size_t>(g - 1)].TGRPTIME == kNoGroupTime)
      not_covered("Trip group " + std::to_string(g) + " of the trip group stops is not in the trip group file: ",
                  groups_file);
    has_stops[static_cast<std::size_t>(g - 1)] = 1;
    const auto n = r.TGRPSTOPSSTOPNO;
    // Gaps in the GTFS table are filled with blank ids, so a blank id is taken to mean that the
    // stop was not listed.
    if (n < 1 || static_cast<std::size_t>(n) > s.gtfs_stops.size() ||
        common::trim(s.gtfs_stops[static_cast<std::size_t>(n - 1)].GTFSSTOPID).empty())
      not_covered("Stop " + std::to_string(n) + " of the trip group stops is not in the GTFS stops file: ", gtfs_file);
  }
  // The opposite direction: each group with a time must have been marked by at least one stop
  // record. Gaps in the group numbers are passed over, as they need no stops.
  for (std::size_t g = 0; g < s.groups.size(); ++g)
    if (s.groups[g].TGRPTIME != kNoGroupTime && !has_stops[g])
      not_covered("Trip group " + std::to_string(g + 1) + " has no stops in the trip group stops file: ", stops_file);
}

}  // namespace

// ncity must not exceed kMaxScenarios, the size of the name arrays. The schedules are overwritten
// as the files are read, so after an InputError the output may be partly filled.
void read_trip_groups(const ScheduleFileNames& names, int ncity, TripGroupInputs& out, const InputSink& sink) {
  // Trip groups: count, size, fill.
  out.lines_beyond = 0;
  std::int32_t most_groups = 0;
  for (int k = 1; k <= ncity; ++k) {
    for (int p = 1; p <= kPeriods; ++p) {
      const std::string& name = names.trip_groups[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(p - 1)];
      const auto in = listing_lines(name, std::string("Unable to open input ") + period_word(p) + " trip group file: ");
      PeriodSchedule& s = out.at(k, p);
      // The two counts below only ever rise through max, so results of an earlier call have to be
      // wiped first.
      s = PeriodSchedule{};
      long long beyond = 0;
      for (const InputLine& il : in) {
        const std::string& line = il.text;
        if (common::trim(line).empty()) continue;
        need_columns(il, tg::kNextTrip.last(), name);
        const auto l = parse_trip_line(line);
        if (!l) bad_line(sink, "Error reading trip group file ", k, p, line);
        // Trips and groups past the per-trip tables are reported, never stored.
        if (l->t > kMaxTrips || l->g > kMaxTrips) {
          ++beyond;
          continue;
        }
        // These are the highest numbers seen, not line counts: trips 2, 7 and 5 give NTRIPS 7.
        // Numbers below 1 pass the limit test above but do not raise either maximum.
        s.NTRIPS = std::max<std::int32_t>(s.NTRIPS, static_cast<std::int32_t>(l->t));
        s.NTRIPGROUPS = std::max<std::int32_t>(s.NTRIPGROUPS, static_cast<std::int32_t>(l->g));
      }
      // Added up in the counting pass only; the second reading of the same file would otherwise
      // double it.
      out.lines_beyond += beyond;
      if (beyond > 0) {
        const std::string text = " Trip group lines with a trip or group number above " + std::to_string(kMaxTrips) +
                                 " skipped: " + std::to_string(beyond) + " in " + common::trim(name);
        sink.say(text);
        sink.line(text);
      }
      most_groups = std::max(most_groups, s.NTRIPGROUPS);
    }
  }
  sink.say("Allocating rte2rtetrips array to " + std::to_string(kMaxRoutes) + " records");
  out.RTE2RTETRIPS.assign(static_cast<std::size_t>(kMaxRoutes), 0.0f);
  // The largest group count serves this message alone; each schedule below is sized by its own
  // counts.
  sink.say("Allocating tripgroup arrays to " + std::to_string(most_groups) + " records");
  for (int k = 1; k <= ncity; ++k) {
    for (int p = 1; p <= kPeriods; ++p) {
      PeriodSchedule& s = out.at(k, p);
      s.groups.assign(static_cast<std::size_t>(s.NTRIPGROUPS), TripGroup{});
      for (TripGroup& g : s.groups) {
        g.TGRPTRIPID.assign(25, ' ');
        g.TGRPROUTEID.assign(25, ' ');
      }
      // A trip number that no line mentions keeps group 0 and next trip 0.
      s.TRIPGROUPNO.assign(static_cast<std::size_t>(s.NTRIPS), 0);
      s.TRIPNEXTTRIPINBLOCK.assign(static_cast<std::size_t>(s.NTRIPS), 0);
      const std::string& name = names.trip_groups[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(p - 1)];
      const auto in = listing_lines(name, std::string("Unable to open input ") + period_word(p) + " trip group file: ");
      read_lines(in, [&](const std::string& line) {
        const auto l = parse_trip_line(line);
        if (!l) return;  // blank lines; the counting pass stopped at any other
        // The lower bound is needed because the counting pass lets numbers below 1 through. A trip
        // listed more than once keeps the group and next trip of its last line.
        if (l->t >= 1 && l->t <= s.NTRIPS) {
          s.TRIPGROUPNO[static_cast<std::size_t>(l->t - 1)] = static_cast<std::int32_t>(l->g);
          s.TRIPNEXTTRIPINBLOCK[static_cast<std::size_t>(l->t - 1)] = static_cast<std::int32_t>(l->next);
        }
        if (l->g >= 1 && l->g <= s.NTRIPGROUPS) {
          TripGroup& g = s.groups[static_cast<std::size_t>(l->g - 1)];
          // A group describes itself by its earliest trip; the first line wins a tie.
          if (l->time < g.TGRPTIME) {
            // The comparison above already holds the time under the stored one, so only the low
            // end needs a clamp for 16 bits: -40000 is stored as -32768.
            g.TGRPTIME = static_cast<std::int16_t>(std::max<long long>(l->time, -32768));
            g.TGRPTRIPID = col_text(line, tg::kTripId);
            g.TGRPROUTENO = static_cast<std::int32_t>(l->route);
            g.TGRPROUTEID = col_text(line, tg::kRouteId);
          }
        }
      });
    }
  }

  // Trip-group stops: count, size, fill.
  std::int32_t most_stops = 0;
  for (int k = 1; k <= ncity; ++k) {
    for (int p = 1; p <= kPeriods; ++p) {
      const std::string& name = names.group_stops[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(p - 1)];
      const auto in =
          listing_lines(name, std::string("Unable to open input ") + period_word(p) + " trip group stops file: ");
      PeriodSchedule& s = out.at(k, p);
      // Records are kept in file order and appended in a single pass, with no sorting by group or
      // sequence.
      s.stops.clear();
      for (const InputLine& il : in) {
        const std::string& line = il.text;
        if (common::trim(line).empty()) continue;
        need_columns(il, tgs::kStopIdFirst + tgs::kStopIdWidth - 1, name);
        const auto g = col_int(line, tgs::kGroupNo), q = col_int(line, tgs::kSeqNo), n = col_int(line, tgs::kStopNo);
        if (!g || !q || !n) bad_line(sink, "Error reading trip group stops file ", k, p, line);
        TripGroupStop r;
        // Group and stop numbers are not matched with the other tables here, because the GTFS
        // stops are read later; cross_check does it at the end.
        r.TGRPSTOPSGRPNO = static_cast<std::int32_t>(*g);
        r.TGRPSTOPSSEQNO = static_cast<std::int32_t>(*q);
        r.TGRPSTOPSSTOPNO = static_cast<std::int32_t>(*n);
        // The id runs from its first column to the end of the line. Columns count from 1 and
        // substr from 0, hence the minus one, and the size test keeps the start inside the line.
        r.TGRPSTOPSSTOPID = line.size() >= tgs::kStopIdFirst
                                ? common::pad(common::trim(line.substr(tgs::kStopIdFirst - 1)), 25)
                                : std::string(25, ' ');
        s.stops.push_back(std::move(r));
      }
      // Here the count is the number of records, unlike NTRIPS and NTRIPGROUPS, which are highest
      // numbers.
      s.NTRIPGROUPSTOPS = static_cast<std::int32_t>(s.stops.size());
      most_stops = std::max(most_stops, s.NTRIPGROUPSTOPS);
    }
  }
  sink.say("Allocating tgrpstop arrays to " + std::to_string(most_stops) + " records");

  // GTFS stops: stored at their stop numbers.
  for (int k = 1; k <= ncity; ++k) {
    for (int p = 1; p <= kPeriods; ++p) {
      const std::string& name = names.gtfs_stops[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(p - 1)];
      const auto in = listing_lines(name, std::string("Unable to open input ") + period_word(p) + " GTFS stops file: ");
      PeriodSchedule& s = out.at(k, p);
      s.gtfs_stops.clear();
      long long below = 0, beyond = 0;
      for (const InputLine& il : in) {
        const std::string& line = il.text;
        if (common::trim(line).empty()) continue;
        need_columns(il, gs::kLon.last(), name);
        const auto n = col_int(line, gs::kStopNo);
        const auto lat = col_real(line, gs::kLat), lon = col_real(line, gs::kLon);
        if (!n || !lat || !lon) bad_line(sink, "Error reading GTFS stops file ", k, p, line);
        // Stop numbers below 1 have no slot, and the upper limit bounds how far one line can
        // stretch the table. A skipped stop that the trip group stops still name fails later in
        // cross_check.
        if (*n < 1) {
          ++below;
          continue;
        }
        if (*n > kMaxStops) {
          ++beyond;
          continue;
        }
        // The table grows to the stop number itself, so lines may come in any order. Stop 3
        // followed by stop 7 takes the size from 3 to 7 and leaves slots 4 to 6 blank. A repeated
        // number overwrites the earlier stop.
        if (static_cast<std::size_t>(*n) > s.gtfs_stops.size()) {
          s.gtfs_stops.resize(static_cast<std::size_t>(*n), GtfsStop{std::string(25, ' '), std::string(40, ' ')});
        }
        GtfsStop& st = s.gtfs_stops[static_cast<std::size_t>(*n - 1)];
        st.GTFSSTOPID = col_text(line, gs::kStopId);
        st.GTFSSTOPNAME = col_text(line, gs::kStopName);
        st.GTFSSTOPLAT = static_cast<float>(*lat);
        st.GTFSSTOPLON = static_cast<float>(*lon);
        // Unlike the number and the coordinates, an unreadable flag is no error; it counts as 0,
        // not used.
        st.used_fg = col_int(line, gs::kUsedFG).value_or(0) != 0;
      }
      // The highest stored stop number, gaps included, not the number of stops listed.
      s.NGTFSSTOPS = static_cast<std::int32_t>(s.gtfs_stops.size());
      out.lines_beyond += below + beyond;
      if (below > 0 || beyond > 0) {
        const std::string text = " GTFS stops numbered below 1 or above " + std::to_string(kMaxStops) +
                                 " skipped: " + std::to_string(below + beyond) + " in " + common::trim(name);
        sink.say(text);
        sink.line(text);
      }
    }
  }
  // The first mismatch ends the run, so only one is reported, in order of scenario and then
  // period.
  for (int k = 1; k <= ncity; ++k)
    for (int p = 1; p <= kPeriods; ++p) {
      const auto i = static_cast<std::size_t>(k - 1), j = static_cast<std::size_t>(p - 1);
      cross_check(out.at(k, p), names.trip_groups[i][j], names.group_stops[i][j], names.gtfs_stops[i][j]);
    }
}

}  // namespace tarvo::model
