/*
 * Fills the fare tables from KEY=value commands and prints what resulted. The reader sizes and
 * zeroes the tables first, then hands each command to a dispatcher that reads its fields, checks
 * them and writes into the routes' own boarding fares or into the transfer and zone tables.
 * Commands take effect in file order and overwrite, so general fares belong before specific ones.
 * A rejected command changes no fare, is reported and clears the shared input flag, while reading
 * goes on so that later errors show in the same run.
 */
#include "pathbuilder/control/fare_structure.h"

#include "common/fortran_format.h"
#include "common/text.h"
#include "pathbuilder/control/control_values.h"
#include "common/csv/read_field.h"
#include "pathbuilder/gtfs/feed_file.h"
#include "pathbuilder/gtfs/gtfs_tables.h"
#include "pathbuilder/run/run_error.h"

namespace pathbuilder {

namespace cv = control_values;

// assign also clears cells left from an earlier call, so a pair that no command names holds 0.
// nfeeds is a factor in xfer_index and must match the size set here; with 2 feeds the transfer
// table has 2 * 8 * 2 * 8 = 256 cells.
void FareTables::allocate(int n) {
  nfeeds = n;
  xferfare_data.assign(static_cast<std::size_t>(n) * kFareRouteTypes * n * kFareRouteTypes, 0.0f);
  zonefare_data.assign(static_cast<std::size_t>(n) * kFareZones * kFareZones, 0.0f);
}

namespace {

constexpr const char* kError = "*** Error in Fare Structure File: ";

// Reads the fields of one command's values.
struct Fields {
  csvfields::FieldSink& sink;
  std::string_view values;
  std::int16_t& ok;

  std::string text(int n) { return csvfields::skednet::READFIELDC(sink, n, values, "", ok).str(); }
  float real(int n, const char* label) { return csvfields::skednet::READFIELDR(sink, n, values, label, ok); }
  // A route type: blank (any, -1) or an integer.
  int type(int n, const char* label) {
    if (cv::rtrim(text(n).substr(0, 2)).empty()) return -1;
    return csvfields::skednet::READFIELDI(sink, n, values, label, ok);
  }
  int integer(int n, const char* label) { return csvfields::skednet::READFIELDI(sink, n, values, label, ok); }
  // A suffix: blank (any feed), "&c", or bad (returns false).
  bool suffix(int n, bool& any, char& c) {
    const std::string t = text(n).substr(0, 2);
    any = cv::rtrim(t).empty();
    if (any) return true;
    if (t[0] != '&') return false;
    // A lone "&" asks for the blank suffix, which a feed has by default; that differs from an
    // empty field, which matches every feed.
    c = t.size() > 1 ? t[1] : ' ';
    return true;
  }
};

struct Context {
  gtfs::GtfsIo& io;
  const RUNSETTINGS& s;
  gtfs::GtfsTables& t;
  FareTables& fares;

  // Marks the input as bad but returns, so the caller must leave the command itself; the message
  // ends with the offending values.
  void error(const std::string& message, std::string_view values) {
    const std::string m = kError + message + common::trim(values);
    io.message(m);
    io.to_report(m);
    io.INPUTOK = 0;
  }
  bool feed_matches(int f, bool any, char c) const { return any || s.FEED[f - 1].GTFROOTSUFFIXOF == c; }
};

// Half-open range: with 0 and 200, a fare of 0 passes and 200 is refused.
bool fare_in(float v, float lo, float hi) { return v >= lo && v < hi; }

// Reads all five fields before checking them, then stops at the first failed check, so a command
// adds at most one message of its own. The fare goes to every from/to pair that fits: type 3 with
// "&A" to a blank type and blank suffix fills all 8 to-types of every feed, for each from-feed
// with suffix A.
void command_transfer(Context& x, Fields& f, bool incremental) {
  const int t1 = f.type(1, "XFR Fare Rte Type1");
  bool any1 = false, any2 = false;
  char c1 = ' ', c2 = ' ';
  const bool s1 = f.suffix(2, any1, c1);
  const int t2 = f.type(3, "XFR Fare Rte Type2");
  const bool s2 = f.suffix(4, any2, c2);
  float fare = f.real(5, "XFR Fare Fare");
  // Both kinds of transfer fare share one table and the sign tells them apart, so an increment of
  // 0 has to become a tiny negative number or it would look like an absolute fare of 0.
  if (incremental && fare == 0.0f) fare = kZeroIncrement;
  if (t1 < -1 || t1 > 7 || t2 < -1 || t2 > 7) return x.error("XFERFare--- with bad route type (0-7): ", f.values);
  if (!s1 || !s2) return x.error("XferFare--- with bad suffix (&c): ", f.values);
  if (!incremental && !fare_in(fare, 0.0f, 200.0f))
    return x.error("XFERFAREABS not between $0 and $200: ", f.values);
  if (incremental && !(fare > -200.0f && fare <= 0.0f))
    return x.error("XFERFAREINC not between $-200 and $0: ", f.values);
  const int n = x.fares.nfeeds;
  for (int g1 = 1; g1 <= n; ++g1) {
    if (!x.feed_matches(g1, any1, c1)) continue;
    for (int g2 = 1; g2 <= n; ++g2) {
      if (!x.feed_matches(g2, any2, c2)) continue;
      for (int a = 0; a < kFareRouteTypes; ++a) {
        if (t1 != -1 && a != t1) continue;
        for (int b = 0; b < kFareRouteTypes; ++b)
          if (t2 == -1 || b == t2) x.fares.xferfare(g1, a, g2, b) = fare;
      }
    }
  }
}

// The full GTFS route_id of a route, without the suffix its code carries.
std::string full_route_id(const gtfs::GtfsTables& t, const gtfs::RouteRecord& r) {
  std::string id = gtfs::orig_name(t, r.code).substr(0, 25);
  id = common::rtrim(id);
  // The suffix is the last character of the stored name, so trailing blanks have to go first or
  // pop_back would take padding instead; the empty test matters because pop_back on an empty
  // string is undefined.
  if (r.suffix != ' ' && !id.empty()) id.pop_back();
  return common::trim(id);
}

void apply_command(Context& x, const std::string& key, std::string_view values, csvfields::FieldSink& sink) {
  Fields f{sink, values, x.io.INPUTOK};
  if (key == "VOT") {
    const float v = f.real(1, "Fare Structure VOT");
    // Both bounds are excluded, so 1 and 200 fail, as does 0. A VOT of 12 gives 60 / 12 = 5
    // minutes per dollar.
    if (v > 1.0f && v < 200.0f) {
      x.fares.VOT = v;
      x.fares.MPM = 60.0f / v;
    } else if (v < 0.0f) {
      // A negative value is a valid switch: it is kept for the summary and MPM becomes 0, which
      // takes fares out of the path cost.
      x.fares.VOT = v;
      x.fares.MPM = 0.0f;
    } else {
      x.error("VOT (Value of Time) not between $1 and $200/hr: ", values);
    }
  } else if (key == "DEFAULTBOARDFARE") {
    const float v = f.real(1, "Default Board Fare");
    if (!fare_in(v, 0.0f, 200.0f)) return x.error("DefaultBoardFare not between $0 and $200: ", values);
    // Resets every route, including those a TYPEBOARDFARE or ROUTEBOARDFARE line set earlier.
    for (auto& r : x.t.ROUTE) r.board_fare = v;
  } else if (key == "TYPEBOARDFARE") {
    const int type = f.type(1, "TypBrd Fare Rte Type");
    bool any = false;
    char c = ' ';
    const bool good_suffix = f.suffix(2, any, c);
    const float v = f.real(3, "TypBrd Fare");
    if (type < -1 || type > 7) return x.error("TypeBoardFare with route type (0-7): ", values);
    if (!good_suffix) return x.error("TypeBoardFare with bad suffix (&c): ", values);
    if (!fare_in(v, 0.0f, 200.0f)) return x.error("TypeBoardFare not between $0 and $200: ", values);
    for (auto& r : x.t.ROUTE)
      if ((type == -1 || r.route_type == type) && (any || r.suffix == c)) r.board_fare = v;
  } else if (key == "ROUTEBOARDFARE") {
    const std::string id = common::trim(f.text(1));
    bool any = false;
    char c = ' ';
    const bool good_suffix = f.suffix(2, any, c);
    const float v = f.real(3, "RteBrd Fare");
    if (!good_suffix) return x.error("RouteBoardFare with bad suffix (&c): ", values);
    if (!fare_in(v, 0.0f, 200.0f)) return x.error("RouteBoardFare not between $0 and $200: ", values);
    // A blank id fits every route, so a blank id with "&A" prices all routes of suffix A.
    // Otherwise the id must equal the route's id without its suffix.
    for (auto& r : x.t.ROUTE)
      if ((id.empty() || id == full_route_id(x.t, r)) && (any || r.suffix == c)) r.board_fare = v;
  } else if (key == "XFERFAREABS" || key == "XFERFAREINC") {
    command_transfer(x, f, key == "XFERFAREINC");
  } else if (key == "ZONEFARE") {
    bool any = false;
    char c = ' ';
    const bool good_suffix = f.suffix(1, any, c);
    const int z1 = f.integer(2, "Zone Fare On RteType");
    const int z2 = f.integer(3, "Zone Fare Off RteTyp");
    const float v = f.real(4, "Zone Fare Faree");
    if (!good_suffix) return x.error("ZoneFare--- with bad suffix (&c): ", values);
    // 0 is let through because it stands for all zones: on-zone 0 with off-zone 5 fills column 5
    // of all 99 rows.
    if (z1 < 0 || z1 > kFareZones || z2 < 0 || z2 > kFareZones)
      return x.error("ZoneFare--- with farezones <=0 or >99: ", values);
    for (int g = 1; g <= x.fares.nfeeds; ++g) {
      if (!x.feed_matches(g, any, c)) continue;
      for (int a = 1; a <= kFareZones; ++a) {
        if (z1 != 0 && a != z1) continue;
        for (int b = 1; b <= kFareZones; ++b)
          if (z2 == 0 || b == z2) x.fares.zonefare(g, a, b) = v;
      }
    }
  }
  // Any other key is not a fare command and is passed over.
}

void write_summary(Context& x) {
  using common::format_f;
  using common::format_i;
  auto& io = x.io;
  io.to_report("");
  io.to_report("Fare Structure Summary");
  io.to_report("======================");
  io.to_report("VOT= " + format_f(x.fares.VOT, 7, 2) + " $/Hour, Minutes per dollar=" + format_f(x.fares.MPM, 7, 2));
  io.to_report(" ***Note negative value of VOT means that fare not to be used as basis for paths");
  io.to_report("");
  io.to_report("Boarding Fares by Route (all GTFS file sets)");
  io.to_report("Route_no Route_id                  Route_short_name          Route long name           Boarding Fare");
  io.to_report("======== ========================= ========================= ========================= =============");
  for (std::size_t i = 0; i < x.t.ROUTE.size(); ++i) {
    const auto& r = x.t.ROUTE[i];
    io.to_report(format_i(static_cast<std::int64_t>(i + 1), 8) + " " + gtfs::orig_name_padded(x.t, r.code, 25) + " " +
                 common::pad(r.short_name, 25) + " " + common::pad(r.long_name, 25) + " " +
                 format_f(r.board_fare, 10, 2));
  }
  io.to_report("");
  io.to_report("Transfer Fare Matrices and Zone Fares for Each GTFS file set ");
  io.to_report("------------------------------------------------------------ ");
  const int n = x.fares.nfeeds;
  for (int i = 1; i <= n; ++i) {
    const char si = x.s.FEED[i - 1].GTFROOTSUFFIXOF;
    for (int j = 1; j <= n; ++j) {
      io.to_report("");
      io.to_report("Transfer Fare Data for GTFS file set " + format_i(i, 2) + ", Suffix: &" + std::string(1, si) +
                   " to GTFS file set " + format_i(j, 2) + ", Suffix: &" +
                   std::string(1, x.s.FEED[j - 1].GTFROOTSUFFIXOF));
      io.to_report("");
      io.to_report(" From  ------------------ To Route Type -----------------------");
      std::string head = " RteTyp", rule = " ======";
      for (int b = 0; b < kFareRouteTypes; ++b) {
        head += format_i(b, 7);
        rule += " ======";
      }
      io.to_report(head);
      io.to_report(rule);
      for (int a = 0; a < kFareRouteTypes; ++a) {
        std::string line = format_i(a, 7);
        for (int b = 0; b < kFareRouteTypes; ++b) line += format_f(x.fares.xferfare(i, a, j, b), 7, 2);
        io.to_report(line);
      }
    }
    // Finds the last used row and column so that only that corner of the 99 by 99 table is
    // printed; a single fare from zone 3 to zone 12 prints 3 rows of 12 columns.
    int zmax1 = 0, zmax2 = 0;
    for (int a = 1; a <= kFareZones; ++a)
      for (int b = 1; b <= kFareZones; ++b)
        if (x.fares.zonefare(i, a, b) != 0.0f) {
          zmax1 = std::max(zmax1, a);
          zmax2 = std::max(zmax2, b);
        }
    if (zmax1 == 0) continue;
    io.to_report("");
    io.to_report("Zone Fare Data for GTFS file set " + format_i(i, 2) + ", Suffix: &" + std::string(1, si));
    io.to_report("");
    io.to_report(" From  -----------------Off Fare Zone--------------------");
    std::string head = " On FZ ", rule = " ======";
    for (int b = 1; b <= zmax2; ++b) {
      head += format_i(b, 7);
      rule += " ======";
    }
    io.to_report(head);
    io.to_report(rule);
    for (int a = 1; a <= zmax1; ++a) {
      std::string line = format_i(a, 7);
      for (int b = 1; b <= zmax2; ++b) line += format_f(x.fares.zonefare(i, a, b), 7, 2);
      io.to_report(line);
    }
  }
}

}  // namespace

void read_fare_structure(gtfs::GtfsIo& io, const RUNSETTINGS& s, const std::string& path, gtfs::GtfsTables& t,
                         FareTables& fares, OutputUnits& units) {
  io.to_report("Begin Fare Structure Processing");
  // Done before the early return, so the tables can be indexed even when no fare file is given;
  // the minimum of 1 keeps them non-empty with no feeds.
  fares.allocate(std::max(1, s.NFEEDS));
  if (!s.FAREGIVEN) return;

  auto file = gtfs::TextFile::open(path);
  if (!file) {
    const std::string msg = "Unable to open TARVO_Fare_Structure file:" + path;
    io.message(msg);
    io.to_report(msg);
    units.report.close();
    // file is dereferenced below, so this relies on error_exit not returning.
    error_exit(io, msg);
  }
  Context x{io, s, t, fares};
  csvfields::FieldSink sink{*io.shell, io.report};
  for (const std::string_view line : file->lines()) {
    // The blank test comes first because line[0] needs a non-empty line. Comment marks count only
    // in column 1 here.
    if (cv::rtrim(line).empty() || line[0] == '!' || line[0] == '*') continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0) {
      x.error("Unrecognized Command: ", line);
      continue;
    }
    const std::string key = cv::upper_noblank(line.substr(0, eq));
    // Catches an indented "!" once the blanks are gone, provided the line has an "="; without one
    // it was already reported above.
    if (!key.empty() && key[0] == '!') continue;
    apply_command(x, key, cv::rtrim(line.substr(eq + 1)), sink);
  }
  write_summary(x);
}

}  // namespace pathbuilder
