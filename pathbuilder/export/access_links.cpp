/*
 * Writes the connector records of the stop-time table to numbered file pairs, a GPX route and a
 * link list, and reads times for them back from import files. Connectors are the records after
 * net.first_connector, handled one kind at a time: kinds 1 to 3 start at a centroid, kind 4 joins
 * two other stops. Import finds records by their pair of stop codes, then by trip_no and
 * coordinates, and stores the time in dep_nxt with status1 set to 1. Stop and record numbers are
 * 1-based, hence the - 1 at the table accesses.
 */
#include "pathbuilder/export/access_links.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "pathbuilder/export/export_file.h"
#include "pathbuilder/gtfs/fixed_format.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace pathbuilder::exports {

namespace {

using gtfs::fmt_f;
using gtfs::fmt_i;

constexpr const char* kModes[4] = {"WLK", "KNR", "PNR", "XFR"};
constexpr const char* kFailure = "Unable to open export Non-Transit link file:";
// Coordinates of a line and of a stop agree within this many degrees.
constexpr float kCoordinateTolerance = 0.0001f;

// A number outside 1 to NS gives ten blanks. They are static because a reference is returned.
const std::string& code_of(const gtfs::GtfsTables& t, std::int32_t stop) {
  static const std::string blank(10, ' ');
  if (stop < 1 || stop > t.NS()) return blank;
  return t.STOP[static_cast<std::size_t>(stop - 1)].stop_id;
}

// Kind 1..4 of a connector record, 0 when it is none of the exported kinds.
int kind_of(const gtfs::GtfsTables& t, const gtfs::StopTime& st) {
  const std::int32_t nc = t.NCENT;
  if (st.a_stop >= 1 && st.a_stop <= nc) {
    if (st.trip_no == -1) return 1;
    if (st.trip_no == -2) return 2;
    if (st.trip_no == -3) return 3;
    return 0;
  }
  // Taken from the lower-numbered stop only, so a transfer held in both directions is exported
  // once; export_kind() writes the way back itself. A '^' in the tenth place of that stop's code
  // keeps the record out.
  if (st.a_stop > nc && st.trip_no == -1 && st.a_stop < st.b_stop) {
    const std::string& code = code_of(t, st.a_stop);
    if (code.size() < 10 || code[9] != '^') return 4;
  }
  return 0;
}

float speed_of(const RUNSETTINGS& s, int kind) {
  return kind == 2 ? s.KNRSPEED : kind == 3 ? s.PNRSPEED : s.WALKSPEED;
}

// F5.2, widened rather than starred (a kiss-and-ride speed of 100 mph).
std::string speed_text(float v) {
  std::string out = fmt_f(v, 5, 2);
  if (out.find('*') != std::string::npos) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    out = buf;
  }
  return out;
}

// The two files of one number of a kind, and what has been written to them.
class ExportPair {
 public:
  ExportPair(gtfs::GtfsIo& io, const RUNSETTINGS& s, const gtfs::GtfsTables& t, int kind)
      : io_(io), s_(s), t_(t), kind_(kind) {}

  bool is_open() const { return gpx_.is_open(); }

  void start(int n) {
    close();
    gpx_name_ = access_file_name(s_.EXPORTPREFIX, n, kind_, "GPX.txt");
    link_name_ = access_file_name(s_.EXPORTPREFIX, n, kind_, ".txt");
    if (!gpx_.open(gpx_name_)) fail(gpx_name_);
    gpx_.line(R"(<?xml version="1.0" encoding="UTF-8"?>)");
    gpx_.line(
        R"(<gpx xmlns="http://www.topografix.com/GPX/1/1" creator="QMV Skednet" version="1.1" )"
        R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" )"
        R"(xsi:schemaLocation="http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd">)");
    gpx_.line("<metadata>");
    gpx_.line("<name>" + xml_escaped(platform::split_path(gpx_name_).name + ".txt") + "</name>");
    gpx_.line("<desc>Data exported from QMV Skednet</desc>");
    gpx_.line(R"(<copyright author="QMV Skednet"><license>https://creativecommons.org/publicdomain/zero/1.0/</license></copyright>)");
    gpx_.line("<time>2011-11-03T18:25:41</time>");
    gpx_.line("<keywords>Skednet Export</keywords>");
    gpx_.line("</metadata>");
    gpx_.line("<rte>");
    if (!link_.open(link_name_)) fail(link_name_);
    link_.line(kLinkHeader);
  }

  void point(std::int64_t number, std::int32_t stop) {
    const auto& st = t_.STOP[static_cast<std::size_t>(stop - 1)];
    char num[32];
    std::snprintf(num, sizeof num, "%08lld", static_cast<long long>(number));
    gpx_.line("<rtept lat=\"" + degrees(st.stop_lat, 10) + "\" lon=\"" + degrees(st.stop_lon, 10) +
              "\"><name>" + num + "-" + xml_escaped(rtrim(st.stop_id)) + "</name></rtept>");
  }

  void link(std::int32_t trip_no, std::int32_t a, std::int32_t b) {
    const auto& sa = t_.STOP[static_cast<std::size_t>(a - 1)];
    const auto& sb = t_.STOP[static_cast<std::size_t>(b - 1)];
    link_.line(fmt_i(kind_, 2) + "," + speed_text(speed_of(s_, kind_)) + "," + fmt_i(trip_no, 3) + "," +
               gtfs::fmt_a(sa.stop_id, 10) + "," + degrees(sa.stop_lat, 10) + "," + degrees(sa.stop_lon, 10) + "," +
               gtfs::fmt_a(sb.stop_id, 10) + "," + degrees(sb.stop_lat, 10) + "," + degrees(sb.stop_lon, 10));
  }

  // Writes the closing tags and commits both files. No destructor of this class does it, so it
  // must be called after the last record; start() does it for the pair before.
  void close() {
    if (!gpx_.is_open()) return;
    gpx_.line("</rte>");
    gpx_.line("</gpx>");
    if (!gpx_.commit()) fail(gpx_name_);
    if (!link_.commit()) fail(link_name_);
  }

 private:
  [[noreturn]] void fail(const std::string& name) { gtfs::fail(io_, kFailure + name); }

  gtfs::GtfsIo& io_;
  const RUNSETTINGS& s_;
  const gtfs::GtfsTables& t_;
  int kind_;
  std::string gpx_name_, link_name_;
  ExportFile gpx_, link_;
};

void export_kind(gtfs::GtfsIo& io, const RUNSETTINGS& s, const gtfs::GtfsTables& t, std::int64_t nt, int kind) {
  // Goes first because this run may need fewer files than the last: with old numbers 1 to 5 and
  // three written now, 4 and 5 would remain.
  delete_old_exports(s.EXPORTPREFIX, kind);
  ExportPair files(io, s, t, kind);
  std::int64_t points = 999999, count = 0;
  std::int32_t a0 = 0;
  int n = 0;
  const auto n_records = static_cast<std::int64_t>(t.stoptm.size());
  for (std::int64_t r = nt + 1; r <= n_records; ++r) {
    const gtfs::StopTime& st = t.stoptm[static_cast<std::size_t>(r - 1)];
    if (kind_of(t, st) != kind) continue;
    // This bounds a_stop as well: kind_of() has made sure that it is a centroid or, for kind 4,
    // below b_stop.
    if (st.b_stop < 1 || st.b_stop > t.NS()) continue;
    // A status1 of 1 is what match() leaves on a record that took an imported time, so those are
    // left out here.
    if (s.EXPORTESTIMATEONLY && st.status1 == 1) continue;
    // A file is always open before the first point, whatever the limit.
    if (!files.is_open() || points > s.MAXEXPORTRECORDS) {
      // The limit is tested only before a record, so a file can pass it by up to three points:
      // with a limit of 1000, a record begun at 1000 may end at 1003.
      files.start(++n);
      points = 0;
      a0 = 0;
    }
    const std::int32_t a = st.a_stop, b = st.b_stop;
    // Each record owns three point numbers, however the points are split into files: the first
    // record after nt has 1 to 3, the next 4 to 6. When a has not changed, the first of the three
    // stays unused.
    const std::int64_t base = 3 * (r - nt);
    if (a != a0) {
      files.point(base - 2, a);
      ++points;
      ++count;
      // Joins the old a to the new one, so that a file has one link for each step between
      // neighbouring points of its route.
      if (a0 != 0) files.link(st.trip_no, a0, a);
    }
    files.point(base - 1, b);
    files.point(base, a);
    points += 2;
    count += 2;
    files.link(st.trip_no, a, b);
    files.link(st.trip_no, b, a);
    a0 = a;
  }
  files.close();
  io.message(std::string(access_mode(kind)) + " " + fmt_i(count, 8) + " GPX Records written");
}

// One line of an import file.
struct ImportLine {
  float speed = 0, time = 0;
  std::int32_t trip_no = 0;
  std::string a, b;  // 10-character codes
  float a_lat = 0, a_lon = 0, b_lat = 0, b_lon = 0;
};

// The connector records by stop pair: 20-character code pair, then record number.
struct PairIndex {
  std::vector<std::pair<std::string, std::int64_t>> keys;

  PairIndex(const gtfs::GtfsTables& t, std::int64_t nt) {
    // Only connector records: an import line must never rewrite a transit stop time.
    for (std::int64_t r = nt + 1; r <= static_cast<std::int64_t>(t.stoptm.size()); ++r) {
      const auto& st = t.stoptm[static_cast<std::size_t>(r - 1)];
      keys.emplace_back(gtfs::fmt_a(code_of(t, st.a_stop), 10) + gtfs::fmt_a(code_of(t, st.b_stop), 10), r);
    }
    // Sorted by pair and then by record number, so match() can enter at (pair, 0), ahead of the
    // first record with that pair.
    std::sort(keys.begin(), keys.end());
  }
};

bool near(float x, float y) { return std::fabs(x - y) <= kCoordinateTolerance; }

// Applies one import line to the records that agree with it and returns how many did. With
// `reverse` the line is read as going from b to a.
std::int64_t match(gtfs::GtfsTables& t, const PairIndex& index, const ImportLine& l, bool reverse) {
  const std::string& a = reverse ? l.b : l.a;
  const std::string& b = reverse ? l.a : l.b;
  const float a_lat = reverse ? l.b_lat : l.a_lat, a_lon = reverse ? l.b_lon : l.a_lon;
  const float b_lat = reverse ? l.a_lat : l.b_lat, b_lon = reverse ? l.a_lon : l.b_lon;
  const std::string pair = a + b;
  std::int64_t matched = 0;
  auto it = std::lower_bound(index.keys.begin(), index.keys.end(), std::make_pair(pair, std::int64_t{0}));
  for (; it != index.keys.end() && it->first == pair; ++it) {
    gtfs::StopTime& st = t.stoptm[static_cast<std::size_t>(it->second - 1)];
    if (st.trip_no != l.trip_no) continue;
    if (st.a_stop < 1 || st.a_stop > t.NS() || st.b_stop < 1 || st.b_stop > t.NS()) continue;
    const auto& sa = t.STOP[static_cast<std::size_t>(st.a_stop - 1)];
    const auto& sb = t.STOP[static_cast<std::size_t>(st.b_stop - 1)];
    if (!near(sa.stop_lat, a_lat) || !near(sa.stop_lon, a_lon) || !near(sb.stop_lat, b_lat) ||
        !near(sb.stop_lon, b_lon))
      continue;
    // The first imported time replaces an estimate even when it is longer; after that the shortest
    // wins. An estimate of 5 with lines of 8, 6 and 7 ends as 6.
    if (!(st.status1 == 1 && st.dep_nxt <= l.time)) {
      st.dep_nxt = l.time;
      st.status1 = 1;
    }
    // Counts agreeing records even where an earlier time was kept, and one line can fit several,
    // so the total can be higher than the lines read.
    ++matched;
  }
  return matched;
}

void import_kind(gtfs::GtfsIo& io, const RUNSETTINGS& s, gtfs::GtfsTables& t, const PairIndex& index, int kind) {
  constexpr std::string_view kLabel = "Access Import File";
  std::int64_t read = 0, matched = 0;
  for (int n = 1;; ++n) {
    const std::string name = access_file_name(s.IMPORTPREFIX, n, kind, "TIM.txt");
    io.to_report("Attempting to open import file: " + name);
    std::ifstream in(platform::find_input(name), std::ios::binary);
    // The first number without a file ends the kind: with 0001 and 0003 present, only 0001 is
    // read.
    if (!in.is_open()) break;
    std::string line;
    platform::read_line(in, line);  // header
    while (platform::read_line(in, line)) {
      if (line.find_first_not_of(" ,") == std::string::npos) continue;
      ImportLine l;
      // Fields 2 to 9 follow the columns that link() writes; the time is taken from field 11.
      l.speed = io.fieldr(line, 2, kLabel);
      l.trip_no = io.fieldi(line, 3, kLabel);
      l.a = gtfs::fmt_a(io.fieldc(line, 4).view().substr(0, 10), 10);
      l.a_lat = io.fieldr(line, 5, kLabel);
      l.a_lon = io.fieldr(line, 6, kLabel);
      l.b = gtfs::fmt_a(io.fieldc(line, 7).view().substr(0, 10), 10);
      l.b_lat = io.fieldr(line, 8, kLabel);
      l.b_lon = io.fieldr(line, 9, kLabel);
      l.time = io.fieldr(line, 11, kLabel);
      ++read;
      // Walk times are moved to the run's walking speed; without a speed
      // the time cannot be moved and would read as an instant walk.
      if (kind == 1) {
        if (!(l.speed > 0.0f)) continue;
        // A time of 10 at speed 3 becomes 12 at a WALKSPEED of 2.5.
        l.time = l.speed * l.time / s.WALKSPEED;
      }
      // A negative or unreadable time would let paths gain time by walking.
      if (!std::isfinite(l.time) || l.time < 0.0f) continue;
      matched += match(t, index, l, false);
      // Walks and transfers hold both ways, so the line also sets the opposite record; kinds 2 and
      // 3 are matched only as written.
      if (kind == 1 || kind == 4) matched += match(t, index, l, true);
    }
  }
  io.message(std::string("   ") + access_mode(kind) + ":" + fmt_i(read, 8) + " records read, " + fmt_i(matched, 8) +
             " records matched");
}

}  // namespace

const char* access_mode(int kind) { return kind >= 1 && kind <= 4 ? kModes[kind - 1] : "???"; }

// Prefix "out/run", number 3, kind 2 and tail "GPX.txt" give "out/run0003KNRGPX.txt".
std::string access_file_name(const std::string& prefix, int n, int kind, const char* tail) {
  char num[32];
  std::snprintf(num, sizeof num, "%04d", n);
  return std::string(rtrim(prefix)) + num + access_mode(kind) + tail;
}

// Removes only names made of the prefix, four digits, the mode and ".txt" or "GPX.txt". With
// prefix "run" and kind 1, run0001WLK.txt goes, while run0001WLKTIM.txt, an import file, and
// run20001WLK.txt stay. A folder that cannot be listed ends the loop through ec, and the count so
// far is returned.
int delete_old_exports(const std::string& prefix, int kind) {
  const std::string p(rtrim(prefix));
  const platform::PathParts parts = platform::split_path(p);
  // A dot in the prefix splits it into name and extension, so the two are put together again for
  // the comparison.
  const std::string stem = parts.name + parts.extension;  // the prefix's own part of the name
  const std::string mode = access_mode(kind);
  const std::string folder = parts.folder.empty() ? std::string(".") : parts.folder;
  int deleted = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() < stem.size() + 4 + mode.size() || name.compare(0, stem.size(), stem) != 0) continue;
    std::string_view rest(name);
    rest.remove_prefix(stem.size());
    if (!std::all_of(rest.begin(), rest.begin() + 4, [](char c) { return c >= '0' && c <= '9'; })) continue;
    rest.remove_prefix(4);
    if (rest != mode + ".txt" && rest != mode + "GPX.txt") continue;
    if (!it->is_regular_file(ec)) continue;
    if (platform::delete_file(it->path().string())) ++deleted;
  }
  return deleted;
}

void export_access_links(gtfs::GtfsIo& io, const RUNSETTINGS& s, const gtfs::GtfsTables& t,
                         const network::NetworkTables& net) {
  io.message("*** Writing Export File ***");
  for (int kind = 1; kind <= 4; ++kind) export_kind(io, s, t, net.first_connector, kind);
}

void import_access_links(gtfs::GtfsIo& io, const RUNSETTINGS& s, gtfs::GtfsTables& t,
                         const network::NetworkTables& net) {
  io.message("*** Reading Import File ***");
  // Built once for the four kinds: match() changes times and status only, never the stop codes
  // that the keys are made of.
  const PairIndex index(t, net.first_connector);
  for (int kind = 1; kind <= 4; ++kind) import_kind(io, s, t, index, kind);
}

}  // namespace pathbuilder::exports
