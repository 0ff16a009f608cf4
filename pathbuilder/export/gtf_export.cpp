/*
 * Writes the network as a GTFS feed whose files must agree with one another. export_gtfs first
 * marks the trips, then the stops and routes, because the writers choose their rows by those
 * marks; after that it writes one file at a time. trips.txt and stop_times.txt share the test in
 * exported, and id_of gives an id the same written form wherever it appears. A file that cannot be
 * opened or committed stops the export through io, so files committed earlier stay as they are.
 */
#include "pathbuilder/export/gtf_export.h"

#include <cmath>

#include "pathbuilder/export/export_file.h"
#include "pathbuilder/gtfs/date_time.h"
#include "pathbuilder/gtfs/fixed_format.h"
#include "pathbuilder/listings/trip_groups.h"
#include "platform/files.h"

namespace pathbuilder::exports {

namespace {

using gtfs::fmt_i;

struct FileTexts {
  const char* name;
  const char* report;
  const char* failure;
};

constexpr FileTexts kAgency{"agency.txt", "Exporting GTF Agency file: ", "Unable to open export GTF Agency file:"};
constexpr FileTexts kCalendar{"calendar.txt", "Exporting GTF Calendar file: ",
                              "Unable to open export GTF Calendar file:"};
constexpr FileTexts kRoutes{"routes.txt", "Exporting GTF Routes file: ", "Unable to open export GTF Routes file:"};
constexpr FileTexts kTrips{"trips.txt", "Exporting GTF Trips file: ", "Unable to open export GTF Trips file:"};
constexpr FileTexts kStops{"stops.txt", "Exporting GTF Stops file: ", "Unable to open export GTF Stops file:"};
constexpr FileTexts kStopTimes{"stop_times.txt", "Exporting GTF Stop_Times file: ",
                               "Unable to open export GTF Stop_Times file:"};
constexpr FileTexts kFrequencies{"frequencies.txt", "Exporting GTF Frequencies file: ",
                                 "Unable to open export GTF Frequencies file:"};

// write_calendar spells the same id out in its row. Change both together, or the trips would refer
// to a service that calendar.txt does not define.
constexpr const char* kServiceId = "SkednetDay";

// One export file: opened (its report line), filled by the caller, committed.
class GtfFile {
 public:
  GtfFile(gtfs::GtfsIo& io, const RUNSETTINGS& s, const FileTexts& texts) : io_(io), texts_(texts) {
    // The name is built before the open because failed puts it in its message; the report line
    // follows the open, so it names only files that could be created.
    name_ = std::string(rtrim(s.GTFEXPORTPREFIX)) + texts.name;
    if (!file_.open(name_)) failed();
    io_.to_report(std::string(texts.report) + name_);
  }
  void line(std::string_view text) { file_.line(text); }
  // Must be the last call on the object, since the file gets its final name only here.
  void commit() {
    if (!file_.commit()) failed();
  }

 private:
  [[noreturn]] void failed() { gtfs::fail(io_, std::string(texts_.failure) + name_); }
  gtfs::GtfsIo& io_;
  // Held by reference, so the texts must outlive the object; the constants above do.
  const FileTexts& texts_;
  std::string name_;
  ExportFile file_;
};

std::string id_of(const gtfs::GtfsTables& t, std::string_view code) {
  return std::string(rtrim(gtfs::orig_name(t, code)));
}

std::string clock(float minutes) { return std::string(rtrim(gtfs::MIN2TIME(minutes))); }

// Trip numbers count from 1, so trip 1 is TRIP[0]. Zero, negative and too large numbers give null,
// which callers must test before use.
const gtfs::TripRecord* trip_of(const gtfs::GtfsTables& t, std::int64_t trip_no) {
  if (trip_no < 1 || trip_no > t.NTRIP()) return nullptr;
  return &t.TRIP[static_cast<std::size_t>(trip_no - 1)];
}

// A copy carries '@' as the tenth character of its code; a code shorter than ten characters is
// never one.
bool is_frequency_copy(const gtfs::TripRecord& tr) { return tr.trip_code.size() >= 10 && tr.trip_code[9] == '@'; }

// Step 5's rule: which marked trips the feed carries.
bool exported(const RUNSETTINGS& s, const network::NetworkTables& net, std::int64_t trip_no,
              const gtfs::TripRecord& tr) {
  // A trip beyond the end of EXPORTMARK counts as unmarked. With a frequencies file the '@' copies
  // stay out, since frequencies.txt expresses the repeats; without one, trips with freq_mark 1
  // stay out and the copies may go out as ordinary trips.
  const auto k = static_cast<std::size_t>(trip_no - 1);
  if (k >= net.EXPORTMARK.size() || net.EXPORTMARK[k] == 0) return false;
  return s.GTFEXPORTFREQUENCIESFILE ? !is_frequency_copy(tr) : tr.freq_mark != 1;
}

// The route reader keeps no mark of a route_desc column; a description on
// any route shows that the feeds had one.
bool routes_have_desc(const gtfs::GtfsTables& t) {
  for (const auto& r : t.ROUTE)
    if (!rtrim(r.desc).empty()) return true;
  return false;
}

void write_agency(gtfs::GtfsIo& io, const RUNSETTINGS& s, const GtfExportOptions& o) {
  GtfFile f(io, s, kAgency);
  f.line("agency_name,agency_url,agency_timezone");
  f.line(quoted(s.SYSTEMNAME) + "," + csv_value(o.agency_url) + "," + csv_value(o.time_zone));
  f.commit();
}

void write_calendar(gtfs::GtfsIo& io, const RUNSETTINGS& s) {
  GtfFile f(io, s, kCalendar);
  f.line("service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,end_date");
  f.line("SkednetDay,1,1,1,1,1,1,1,20000101,20991231");
  f.commit();
}

void write_routes(gtfs::GtfsIo& io, const RUNSETTINGS& s, const gtfs::GtfsTables& t) {
  // Decided once for the whole file, so that the header and each row have the same number of
  // columns.
  const bool desc = routes_have_desc(t);
  GtfFile f(io, s, kRoutes);
  f.line(desc ? "route_id,route_short_name,route_long_name,route_desc,route_type"
              : "route_id,route_short_name,route_long_name,route_type");
  for (const auto& r : t.ROUTE) {
    if (r.use_flag != 1) continue;
    std::string line = quoted(id_of(t, r.code)) + "," + quoted(r.short_name) + "," + quoted(r.long_name) + ",";
    if (desc) line += quoted(r.desc) + ",";
    // The basic type the reader mapped every extended type to (0-8).
    line += std::to_string(r.route_type);
    f.line(line);
  }
  f.commit();
}

void write_trips(gtfs::GtfsIo& io, const RUNSETTINGS& s, const gtfs::GtfsTables& t,
                 const network::NetworkTables& net) {
  GtfFile f(io, s, kTrips);
  f.line("route_id,service_id,trip_id");
  for (std::int64_t k = 1; k <= t.NTRIP(); ++k) {
    const auto& tr = t.TRIP[static_cast<std::size_t>(k - 1)];
    if (!exported(s, net, k, tr)) continue;
    f.line(quoted(id_of(t, tr.route_code)) + "," + quoted(kServiceId) + "," + quoted(id_of(t, tr.trip_code)));
  }
  f.commit();
}

void write_stops(gtfs::GtfsIo& io, const RUNSETTINGS& s, const gtfs::GtfsTables& t) {
  GtfFile f(io, s, kStops);
  f.line("stop_id,stop_name,stop_desc,stop_lat,stop_lon");
  // The first NCENT entries of STOP are passed over. With NCENT at 100 the loop starts at stop
  // number 101, which is STOP[100].
  for (std::int64_t k = t.NCENT + 1; k <= t.NS(); ++k) {
    const auto& st = t.STOP[static_cast<std::size_t>(k - 1)];
    if (st.stop_used != 1) continue;
    f.line(quoted(id_of(t, st.stop_id)) + "," + quoted(st.stop_name) + "," + quoted(st.stop_desc) + "," +
           degrees(st.stop_lat, 10) + "," + degrees(st.stop_lon, 11));
  }
  f.commit();
}

// Every record of every exported trip, so that each trip of trips.txt has its
// stop times (a frequency template outside the window included).
void write_stop_times(gtfs::GtfsIo& io, const RUNSETTINGS& s, const gtfs::GtfsTables& t,
                      const network::NetworkTables& net) {
  GtfFile f(io, s, kStopTimes);
  f.line("trip_id,arrival_time,departure_time,stop_id,stop_sequence");
  // Zero is no valid trip number, so the first record accepted starts a new trip and fills
  // trip_id.
  std::int32_t trip = 0;
  std::int64_t sequence = 0;
  std::string trip_id;
  // The order must keep the records of a trip together, because the sequence restarts whenever the
  // trip number changes. Records of trips 7, 7, 9 are numbered 1, 2, 1; if trip 7 came back later,
  // its stop_sequence would begin at 1 again.
  for (std::int64_t rec : t.stoptm_order) {
    if (rec < 1 || static_cast<std::size_t>(rec) > t.stoptm.size()) continue;
    const auto& st = t.stoptm[static_cast<std::size_t>(rec - 1)];
    const gtfs::TripRecord* tr = trip_of(t, st.trip_no);
    if (!tr || !exported(s, net, st.trip_no, *tr)) continue;
    if (st.trip_no != trip) {
      trip = st.trip_no;
      sequence = 0;
      trip_id = quoted(id_of(t, tr->trip_code));
    }
    ++sequence;
    // A stop number outside 1..NS leaves the stop_id as an empty quoted value; the row and its
    // sequence number are still written.
    const std::string stop = st.b_stop >= 1 && st.b_stop <= t.NS()
                                 ? quoted(id_of(t, t.STOP[static_cast<std::size_t>(st.b_stop - 1)].stop_id))
                                 : std::string("\"\"");
    // The departure is never written earlier than the arrival: with arr_tim 485 and dep_nxt 480,
    // both columns show minute 485.
    f.line(trip_id + "," + clock(st.arr_tim) + "," + clock(std::max(st.arr_tim, st.dep_nxt)) + "," + stop + "," +
           fmt_i(sequence, 8));
  }
  f.commit();
}

void write_frequencies(gtfs::GtfsIo& io, const RUNSETTINGS& s, const gtfs::GtfsTables& t) {
  GtfFile f(io, s, kFrequencies);
  f.line("trip_id,start_time,end_time,headway_secs");
  for (const auto& fr : t.FREQ) {
    if (fr.FREQUSEDMARK != 1 || fr.template_missing == 1) continue;
    // Headways are held in minutes and written in whole seconds with the fraction cut off: 7.5
    // gives 450, and 0.33 gives 19 rather than 20.
    const auto secs = static_cast<std::int64_t>(std::trunc(static_cast<double>(fr.headway) * 60.0));
    f.line(quoted(id_of(t, fr.trip_code)) + "," + clock(fr.start) + "," + clock(fr.end) + "," + fmt_i(secs, 6));
  }
  f.commit();
}

}  // namespace

GtfExportOptions gtf_export_options(const RUNSETTINGS& s) {
  GtfExportOptions o;
  // A value of only blanks and tabs leaves the default untouched; in any other, leading blanks are
  // kept and trailing ones cut.
  auto take = [](const std::string& v, std::string& value) {
    if (v.find_first_not_of(" \t") != std::string::npos) value = std::string(rtrim(v));
  };
  take(s.GTFEXPORTAGENCYURL, o.agency_url);
  take(s.GTFEXPORTTIMEZONE, o.time_zone);
  return o;
}

// Flags are only set here, never cleared. Every trip with a stop-time record counts, exported or
// not, so stops.txt and routes.txt can hold entries that no trip of the feed uses.
void mark_used_flags(gtfs::GtfsTables& t) {
  for (std::int64_t rec : t.stoptm_order) {
    if (rec < 1 || static_cast<std::size_t>(rec) > t.stoptm.size()) continue;
    const auto& st = t.stoptm[static_cast<std::size_t>(rec - 1)];
    const gtfs::TripRecord* tr = trip_of(t, st.trip_no);
    if (!tr) continue;
    const std::int64_t b = st.b_stop, r = tr->route_no;
    const bool stop_ok = b >= 1 && b <= t.NS();
    const bool route_ok = r >= 1 && r <= t.NROUTE();
    if (stop_ok) t.STOP[static_cast<std::size_t>(b - 1)].stop_used = 1;
    if (route_ok) t.ROUTE[static_cast<std::size_t>(r - 1)].use_flag = 1;
    // GTFS route type 3 is bus, so any other type marks the stop as served by fixed guideway. Both
    // numbers must be in range, since the route is looked up for the stop's sake.
    if (stop_ok && route_ok && t.ROUTE[static_cast<std::size_t>(r - 1)].route_type != 3)
      t.STOP[static_cast<std::size_t>(b - 1)].stop_usedFG = 1;
  }
}

void export_gtfs(gtfs::GtfsIo& io, const RUNSETTINGS& s, gtfs::GtfsTables& t, network::NetworkTables& net,
                 const GtfExportOptions& options) {
  io.message("Exporting GTF File: " + s.GTFEXPORTPREFIX.substr(0, 70));
  listings::mark_export_trips(t, net);
  mark_used_flags(t);
  // The default root is a folder of its own that nothing else creates.
  const std::string folder = platform::split_path(std::string(rtrim(s.GTFEXPORTPREFIX))).folder;
  if (!folder.empty()) platform::make_folder(folder);
  write_agency(io, s, options);
  write_calendar(io, s);
  write_routes(io, s, t);
  write_trips(io, s, t, net);
  write_stops(io, s, t);
  write_stop_times(io, s, t, net);
  // With the setting on but no frequency in use, no frequencies.txt is written.
  if (s.GTFEXPORTFREQUENCIESFILE && net.FREQUSEDCOUNT >= 1) write_frequencies(io, s, t);
}

}  // namespace pathbuilder::exports
