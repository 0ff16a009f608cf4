#include "pathbuilder/search/skim_records.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "common/distance.h"
#include "common/fortran_format.h"
#include "common/text.h"
#include "pathbuilder/gtfs/fixed_format.h"
#include "pathbuilder/run/run_error.h"
#include "pathbuilder/search/path_listings.h"
#include "pathbuilder/search/path_trace.h"

namespace pathbuilder::search {

using gtfs::fmt_a;
using gtfs::fmt_f;
using gtfs::fmt_i;

namespace {

std::string route_text(const RunState& r, const gtfs::TripRecord& tr) {
  if (tr.route_no < 1 || tr.route_no > r.tables.NROUTE()) return std::string();
  const gtfs::RouteRecord& ro = r.tables.ROUTE[static_cast<std::size_t>(tr.route_no - 1)];
  switch (r.settings.SKIMROUTEDESC) {
    case 1:
      return common::trim(ro.short_name);
    case 2:
      return common::trim(ro.long_name);
    case 3:
      return common::trim(ro.desc);
    default:
      return common::trim(gtfs::orig_name(r.tables, ro.code));
  }
}

std::string stop_code_text(const RunState& r, std::int64_t n) {
  const auto* st = stop_of(r, n);
  return st ? csv_safe(fmt_a(st->stop_id, 10)) : std::string();
}

// The trip counts of a leg's stop pair from the stop-to-stop index: in the
// time window and, for a full-day run, in the day.
std::pair<int, int> pair_counts(RunState& r, int leg, std::int64_t board, std::int64_t alight) {
  const auto& s2s = r.net.s2s;
  const bool arrival = r.settings.ARRIVALTIME >= 1;
  const std::int64_t a = arrival ? alight : board, b = arrival ? board : alight;
  const std::int64_t pos = s2s.find(static_cast<std::int32_t>(a), static_cast<std::int32_t>(b));
  if (pos < 1) return {0, 0};
  const std::int64_t rec = s2s.stop2stopkey2[static_cast<std::size_t>(pos - 1)];
  if (rec < 1 || rec > s2s.size() || rec > static_cast<std::int64_t>(s2s.window_byte.size()) ||
      rec > static_cast<std::int64_t>(s2s.day_byte.size())) {
    const std::string msg = "***Error: bad s2skey-path string 1 part 1 " + fmt_i(rec, 6) + ">" +
                            fmt_a(fmt_i(a, 6) + fmt_i(b, 6), 20) + "<" + fmt_i(leg, 1) + "-" +
                            stop_code_text(r, board) + stop_code_text(r, alight);
    gtfs::fail(r.io, msg);
  }
  return {s2s.window_count(pos), r.settings.PROCFULLDAY ? s2s.day_count(pos) : 0};
}

std::string station_name(const RunState& r, std::int64_t n) {
  const auto* st = stop_of(r, n);
  return csv_safe(fmt_a(st && n > 0 ? st->stop_name : std::string(), 20));
}

struct Point {
  float lat = 0.0f, lon = 0.0f;
};

Point point_of(const RunState& r, std::int64_t n) {
  const auto* st = stop_of(r, n);
  return st ? Point{st->stop_lat, st->stop_lon} : Point{};
}

// The point's coordinates' bits, as a key of the per-thread caches below.
std::uint64_t key_of(const Point& p) {
  return (std::uint64_t{std::bit_cast<std::uint32_t>(p.lat)} << 32) | std::bit_cast<std::uint32_t>(p.lon);
}

// A number as the compaction leaves its field.
void append_compact_number(std::string& out, double v, int w, int d) {
  // Half the numbers of a line are zeros; with a blank before them the
  // compaction shortens "0.00" and "0.000000" to "0.".
  if (v == 0.0 && (d == 2 || d == 6) && w > d + 2) {
    out += "0.";
    return;
  }
  char buf[16];
  common::format_f_to(buf, v, w, d);
  append_condensed_field(out, std::string_view(buf, static_cast<std::size_t>(w)));
}

// What a line needs of a point, remembered per thread by its coordinates: a
// part measures from and prints the same zones and stops over and over, and
// their trigonometry and printing were much of a line's time.
struct PointFacts {
  common::PointTrig trig;
  std::string text;  // "lat,lon," compacted
};

// Valid until the next call on this thread.
const PointFacts& point_facts(const Point& p) {
  struct Slot {
    bool used = false;
    std::uint64_t key = 0;
    PointFacts facts;
  };
  thread_local std::array<Slot, 1024> cache;
  const std::uint64_t key = key_of(p);
  Slot& slot = cache[(key * 0x9E3779B97F4A7C15ull) >> 54];
  if (!slot.used || slot.key != key) {
    slot.used = true;
    slot.key = key;
    slot.facts.trig = common::point_trig(p.lat, p.lon);
    slot.facts.text.clear();
    append_compact_number(slot.facts.text, p.lat, 11, 6);
    slot.facts.text += ',';
    append_compact_number(slot.facts.text, p.lon, 11, 6);
    slot.facts.text += ',';
  }
  return slot.facts;
}

// Miles between two points, remembered per thread: the lines of a part
// measure the same stop pairs and zone pairs again and again.
double miles(const Point& a, const Point& b) {
  struct Slot {
    bool used = false;
    std::uint64_t a = 0, b = 0;
    double miles = 0.0;
  };
  thread_local std::array<Slot, 4096> cache;
  const std::uint64_t ka = key_of(a), kb = key_of(b);
  Slot& slot = cache[((ka * 0x9E3779B97F4A7C15ull) ^ (kb * 0xC2B2AE3D27D4EB4Full)) >> 52];
  if (!slot.used || slot.a != ka || slot.b != kb) {
    const common::PointTrig from = point_facts(a).trig;
    slot = {true, ka, kb, common::LL2D(from, point_facts(b).trig)};
  }
  return slot.miles;
}

// A station's name between quotes.
template <class Line>
void put_station(Line& line, const RunState& r, std::int64_t n) {
  line.text("\"");
  line.quoted(station_name(r, n));
  line.text("\"");
}

// A ride's route type, route and trip, each with its comma.
template <class Line>
void put_trip(Line& line, const RunState& r, const gtfs::TripRecord& tr) {
  line.integer(tr.route_type, 2, 2);
  line.text(",");
  line.field(csv_safe(route_text(r, tr)));
  line.text(",");
  line.field(csv_safe(common::trim(gtfs::orig_name(r.tables, tr.trip_code))));
  line.text(",");
}

// A stop's code and its comma.
template <class Line>
void put_stop_code(Line& line, const RunState& r, std::int64_t n) {
  line.field(stop_code_text(r, n));
  line.text(",");
}

// A skim line goes to a sink piece by piece: `head` for the first 29
// columns (access type and zone keys), `field` for the text of one field
// outside quotes, `number` and `integer` for Fw.d and Iw.m fields, `point`
// for a latitude and longitude (F11.6) with their commas, `trip`,
// `stop_code` and `station` for the fields of a ride's trip, a stop's code
// and a quoted station name, `quoted` for the text between a pair of quotes
// and `text` for the separators.

// The line as edited, before compaction.
struct EditedLine {
  std::string& out;
  void head(std::string_view s) { out += s; }
  void text(std::string_view s) { out += s; }
  void field(std::string_view s) { out += s; }
  void quoted(std::string_view s) { out += s; }
  void number(double v, int w, int d) { out += fmt_f(v, w, d); }
  void integer(std::int64_t v, int w, int m = 0) { out += common::format_i(v, w, m); }
  void point(const Point& p) {
    out += fmt_f(p.lat, 11, 6);
    out += ',';
    out += fmt_f(p.lon, 11, 6);
    out += ',';
  }
  void trip(const RunState& r, std::int64_t, const gtfs::TripRecord& tr) { put_trip(*this, r, tr); }
  void stop_code(const RunState& r, std::int64_t n) { put_stop_code(*this, r, n); }
  void station(const RunState& r, std::int64_t n) { put_station(*this, r, n); }
};

// The line compacted as it is written, field by field, without building the
// edited line (most of a part's time with comma-separated skims went to
// building and compacting it). That gives CONDENSESKIMOUT's text only while
// no field holds a comma or a quote and the head only its three commas;
// `fits` tells whether that held.
struct CompactLine {
  std::string& out;
  SkimLineTexts* texts = nullptr;  // kept trip and stop texts, if any
  bool fits = true;
  static bool plain(std::string_view s) {
    return std::none_of(s.begin(), s.end(), [](char ch) { return ch == ',' || ch == '"'; });
  }
  void head(std::string_view s) {
    out += s;
    fits = fits && s.find('"') == std::string_view::npos && std::count(s.begin(), s.end(), ',') == 3;
  }
  void text(std::string_view s) { out += s; }
  void field(std::string_view s) {
    fits = fits && plain(s);
    append_condensed_field(out, s);
  }
  void quoted(std::string_view s) {
    fits = fits && s.find('"') == std::string_view::npos;
    out += s;
  }
  void number(double v, int w, int d) { append_compact_number(out, v, w, d); }
  void integer(std::int64_t v, int w, int m = 0) {
    char buf[24];
    common::format_i_to(buf, v, w, m);
    append_condensed_field(out, std::string_view(buf, static_cast<std::size_t>(w)));
  }
  void point(const Point& p) { out += point_facts(p).text; }
  void trip(const RunState& r, std::int64_t n, const gtfs::TripRecord& tr) {
    remembered(texts ? &texts->trip : nullptr, n, [&] { put_trip(*this, r, tr); });
  }
  void stop_code(const RunState& r, std::int64_t n) {
    remembered(texts ? &texts->stop : nullptr, n, [&] { put_stop_code(*this, r, n); });
  }
  void station(const RunState& r, std::int64_t n) {
    remembered(texts ? &texts->station : nullptr, n, [&] { put_station(*this, r, n); });
  }
  // Appends what `write` writes; for number n, from the run's earlier lines
  // once it has been written.
  template <class Write>
  void remembered(std::vector<std::string>* kept, std::int64_t n, Write write) {
    std::string* slot = nullptr;
    if (kept && n >= 1) {
      if (kept->size() < static_cast<std::size_t>(n)) kept->resize(static_cast<std::size_t>(n));
      slot = &(*kept)[static_cast<std::size_t>(n - 1)];
      if (!slot->empty()) {
        out += *slot;
        return;
      }
    }
    const std::size_t from = out.size();
    write();
    if (slot && fits) slot->assign(out, from);
  }
};

template <class Line>
void put_leg(Line& line, RunState& r, int leg, const SkimElement& e) {
  const auto i = static_cast<std::size_t>(leg - 1);
  const std::int64_t trip = e.ride_trip[i];
  const gtfs::TripRecord* tr = trip > 0 ? trip_of(r, trip) : nullptr;
  std::int64_t board = 0, alight = 0;
  line.text(",");
  if (!tr) {
    line.field("-1");
    line.text(",,,");
  } else {
    board = e.board_stop[i];
    alight = e.alight_stop[i];
    line.trip(r, trip, *tr);
  }
  line.stop_code(r, board);
  line.stop_code(r, alight);
  // Seven columns in every case, so that readers by position stay aligned.
  if (board > 0 && alight > 0) {
    const auto [window, day] = pair_counts(r, leg, board, alight);
    line.integer(window, 3);
    line.text(",");
    line.integer(day, 3);
  } else {
    line.text(",");
  }
}

// Characters 8-19 of the centroid's stop name, blank-padded.
void put_zone_key(char* out, const RunState& r, std::int64_t centroid) {
  const auto* st = stop_of(r, centroid);
  const std::string_view name = st ? std::string_view(st->stop_name) : std::string_view();
  const std::size_t have = name.size() > 7 ? std::min<std::size_t>(name.size() - 7, 12) : 0;
  if (have > 0) std::memcpy(out, name.data() + 7, have);
  std::memset(out + have, ' ', 12 - have);
}

}  // namespace

int sample_for_pair(int nsamples, std::int64_t o, std::int64_t j) {
  if (nsamples < 2) return 1;
  const std::int64_t x = 10 * ((o + j) % 10) + ((o + j / 10) % 10);
  return static_cast<int>(static_cast<float>(nsamples) * (static_cast<float>(x) / 100.0f) + 1.0f);
}

std::string csv_safe(std::string text) {
  std::replace(text.begin(), text.end(), '"', '?');
  std::replace(text.begin(), text.end(), ',', '?');
  return text;
}

std::string zone_key(const RunState& r, std::int64_t centroid) {
  std::string key(12, ' ');
  put_zone_key(key.data(), r, centroid);
  return key;
}

SKIMRECORD make_skim_record(const RunState& r, int k, std::int64_t izone, std::int64_t jzone, const SkimElement& e) {
  SKIMRECORD rec;
  rec.MODE = static_cast<std::int16_t>(k);
  rec.ITAZ = zone_key(r, izone);
  rec.JTAZ = zone_key(r, jzone);
  rec.ACC_TIME = e.access;
  rec.XFW_TIME = e.transfer_walk;
  rec.EGR_TIME = e.egress;
  rec.WT1_TIME = e.first_wait;
  rec.WTX_TIME = e.transfer_wait;
  float fg = 0.0f;
  for (std::size_t t = 0; t < e.in_vehicle_by_type.size(); ++t)
    if (t != 3) fg += e.in_vehicle_by_type[t];
  rec.FG__TIME = fg;
  rec.BUS_TIME = e.in_vehicle_by_type[3];
  rec.N__BOARD = static_cast<float>(e.boardings);
  rec.PROJECTFLG = e.project;
  rec.FARE = e.fare;
  for (std::size_t i = 0; i < 4; ++i) {
    rec.LEGMODE[i] = -1;
    const gtfs::TripRecord* tr = e.ride_trip[i] > 0 ? trip_of(r, e.ride_trip[i]) : nullptr;
    if (!tr) continue;
    rec.LEGMODE[i] = static_cast<std::int16_t>(tr->route_type);
    rec.TRIP_NO[i] = static_cast<std::int32_t>(e.ride_trip[i]);
    if (e.board_stop[i] <= 0) continue;
    const auto* bs = stop_of(r, e.board_stop[i]);
    const auto* as = stop_of(r, e.alight_stop[i]);
    // Zone centroids are no boarding stops of the merged tables.
    const char b0 = bs && !bs->stop_id.empty() ? bs->stop_id[0] : '\0';
    const char a0 = as && !as->stop_id.empty() ? as->stop_id[0] : '\0';
    rec.ISTOP_NO[i] = b0 == 'Z' || b0 == '\0' ? 0 : static_cast<std::int32_t>(e.board_stop[i]);
    rec.JSTOP_NO[i] = a0 == '\0' ? 0 : static_cast<std::int32_t>(e.alight_stop[i]);
  }
  return rec;
}

namespace {

template <class Line>
void put_skim_line(Line& line, RunState& r, int k, std::int64_t izone, std::int64_t jzone, const SkimElement& e) {
  char head[29];
  std::memcpy(head, fmt_i(k, 2).data(), 2);
  head[2] = ',';
  put_zone_key(head + 3, r, izone);
  head[15] = ',';
  put_zone_key(head + 16, r, jzone);
  head[28] = ',';
  line.head(std::string_view(head, sizeof head));
  const auto add = [&line](double v, int w, int d) {
    line.number(v, w, d);
    line.text(",");
  };
  for (float v : {e.access, e.transfer_walk, e.egress, e.first_wait, e.transfer_wait, e.in_vehicle}) add(v, 8, 2);
  for (float v : e.in_vehicle_by_type) add(v, 8, 2);
  line.integer(e.boardings, 2);
  line.text(",");
  add(e.early_departure, 8, 2);
  line.field(common::format_a(common::rtrim_view(std::string_view(e.modes.data(), e.modes.size())), 20));
  for (int leg = 1; leg <= 5; ++leg) put_leg(line, r, leg, e);
  line.text(",");
  line.station(r, e.board_stop[4]);
  line.text(",");
  line.station(r, e.alight_stop[4]);
  line.text(",");

  // Coordinates and distances in travel order: the trip's origin zone first.
  const Point from = point_of(r, izone), to = point_of(r, jzone);
  double path = 0.0;
  Point last = from;
  line.point(from);
  for (std::size_t i = 0; i < 4; ++i) {
    for (std::int64_t n : {e.board_stop[i], e.alight_stop[i]}) {
      const bool present = e.ride_trip[i] > 0 && n > 0;
      const Point p = present ? point_of(r, n) : Point{};
      line.point(p);
      if (present && n != jzone) {
        path += miles(last, p);
        last = p;
      }
    }
  }
  path += miles(last, to);
  const double od = miles(from, to);
  const double circ = od > 0.0 ? path / od : -99.0;
  line.point(to);
  add(od, 6, 2);
  add(path, 6, 2);
  add(circ, 6, 2);
  line.text("$,");
  line.number(e.fare, 8, 2);
}

}  // namespace

std::string skim_csv_line(RunState& r, int k, std::int64_t izone, std::int64_t jzone, const SkimElement& e) {
  std::string out;
  out.reserve(1024);  // one allocation for a whole line
  EditedLine line{out};
  put_skim_line(line, r, k, izone, jzone, e);
  return out;
}

void compact_skim_csv_line(RunState& r, int k, std::int64_t izone, std::int64_t jzone, const SkimElement& e,
                           std::string& out, SkimLineTexts* texts) {
  out.clear();
  CompactLine line{out};
  line.texts = texts;
  put_skim_line(line, r, k, izone, jzone, e);
  // A comma or quote inside a field: the compaction of the whole line decides.
  if (!line.fits) out = CONDENSESKIMOUT(skim_csv_line(r, k, izone, jzone, e));
}

void write_skim_record(RunState& r, int k, std::string_view record) {
  if (r.settings.SKIMFORMAT == 1) {
    TextUnit& u = r.units.skimcsv;
    u.line(record);
    if (!u.good()) gtfs::fail(r.io, "***Error: unable to write skim file " + u.path());
  } else {
    BinaryUnit& u = r.units.skimbin[static_cast<std::size_t>(k - 1)];
    if (!u.write(record.data(), record.size()))
      gtfs::fail(r.io, "***Error: unable to write skim file " + u.path());
  }
}

void write_origin_skims(RunState& r, SearchContext& c) {
  const RUNSETTINGS& s = r.settings;
  const std::int64_t o = c.ICENT;
  const std::int64_t ncent = std::min<std::int64_t>(r.tables.NCENT, c.skims.centroids());
  const int nsamples = std::max(1, c.skims.samples());
  std::string record;  // one buffer for the origin's records
  for (int k = s.ACCESSTYPELOW; k <= s.ACCESSTYPEHIGH; ++k) {
    if (k < 1 || k > 5 || !traced_result_type(k, c.AT, c.arrival_based)) continue;
    for (std::int64_t j = 1; j <= ncent; ++j) {
      if (s.PERSON_TRIPS && j != (c.arrival_based ? o - 1 : o + 1)) continue;
      const int sample = std::clamp(sample_for_pair(s.NTIMESAMPLES, o, j), 1, nsamples);
      copy_listing(r, c, sample, k, j);
      const SkimElement& e = c.skims.at(sample, k, j);
      if (!(e.in_vehicle > 0.0f)) continue;
      const std::int64_t izone = c.arrival_based ? j : o, jzone = c.arrival_based ? o : j;
      if (s.SKIMFORMAT == 1) {
        compact_skim_csv_line(r, k, izone, jzone, e, record, &c.skim_texts);
      } else {
        const SkimBytes bytes = pack_skim_record(make_skim_record(r, k, izone, jzone, e));
        record.assign(reinterpret_cast<const char*>(bytes.data()),
                      s.FAREGIVEN ? kSkimRecordLengthWithFare : kSkimRecordLength);
      }
      // A search thread hands the record to the main thread, which writes
      // the origins in order.
      if (!gtfs::hold_record(k, record)) write_skim_record(r, k, record);
      ++c.skim_records_written;
    }
  }
}

}  // namespace pathbuilder::search
