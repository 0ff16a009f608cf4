#include "pathbuilder/search/skim_records.h"

#include <algorithm>
#include <string>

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

// The trip counts of a leg's stop pair from the stop-to-stop index.
std::string pair_counts(RunState& r, int leg, std::int64_t board, std::int64_t alight) {
  const auto& s2s = r.net.s2s;
  const bool arrival = r.settings.ARRIVALTIME >= 1;
  const std::int64_t a = arrival ? alight : board, b = arrival ? board : alight;
  const std::int64_t pos = s2s.find(static_cast<std::int32_t>(a), static_cast<std::int32_t>(b));
  if (pos < 1) return fmt_i(0, 3) + "," + fmt_i(0, 3);
  const std::int64_t rec = s2s.stop2stopkey2[static_cast<std::size_t>(pos - 1)];
  if (rec < 1 || rec > s2s.size() || rec > static_cast<std::int64_t>(s2s.window_byte.size()) ||
      rec > static_cast<std::int64_t>(s2s.day_byte.size())) {
    const std::string msg = "***Error: bad s2skey-path string 1 part 1 " + fmt_i(rec, 6) + ">" +
                            fmt_a(fmt_i(a, 6) + fmt_i(b, 6), 20) + "<" + fmt_i(leg, 1) + "-" +
                            stop_code_text(r, board) + stop_code_text(r, alight);
    gtfs::fail(r.io, msg);
  }
  const int day = r.settings.PROCFULLDAY ? s2s.day_count(pos) : 0;
  return fmt_i(s2s.window_count(pos), 3) + "," + fmt_i(day, 3);
}

std::string leg_text(RunState& r, int leg, const SkimElement& e) {
  const auto i = static_cast<std::size_t>(leg - 1);
  const std::int64_t trip = e.ride_trip[i];
  const gtfs::TripRecord* tr = trip > 0 ? trip_of(r, trip) : nullptr;
  std::string out;
  std::int64_t board = 0, alight = 0;
  if (!tr) {
    out = ",-1,,,";
  } else {
    board = e.board_stop[i];
    alight = e.alight_stop[i];
    out = "," + common::format_i(tr->route_type, 2, 2) + "," + csv_safe(route_text(r, *tr)) + "," +
          csv_safe(common::trim(gtfs::orig_name(r.tables, tr->trip_code))) + ",";
  }
  out += stop_code_text(r, board) + ",";
  out += stop_code_text(r, alight) + ",";
  // Seven columns in every case, so that readers by position stay aligned.
  if (board > 0 && alight > 0)
    out += pair_counts(r, leg, board, alight);
  else
    out += ",";
  return out;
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
  const auto* st = stop_of(r, centroid);
  return fmt_a(st ? st->stop_name : std::string(), 19).substr(7, 12);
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

std::string skim_csv_line(RunState& r, int k, std::int64_t izone, std::int64_t jzone, const SkimElement& e) {
  std::string line;
  line.reserve(1024);  // one allocation for a whole line
  line += fmt_i(k, 2) + "," + zone_key(r, izone) + "," + zone_key(r, jzone) + ",";
  const auto add = [&line](const std::string& field) {
    line += field;
    line += ',';
  };
  for (float v : {e.access, e.transfer_walk, e.egress, e.first_wait, e.transfer_wait, e.in_vehicle}) add(fmt_f(v, 8, 2));
  for (float v : e.in_vehicle_by_type) add(fmt_f(v, 8, 2));
  line += fmt_i(e.boardings, 2) + ",";
  line += fmt_f(e.early_departure, 8, 2) + ",";
  line += common::format_a(common::rtrim(std::string(e.modes.begin(), e.modes.end())), 20);
  for (int leg = 1; leg <= 5; ++leg) line += leg_text(r, leg, e);
  line += ",\"" + station_name(r, e.board_stop[4]) + "\",\"" + station_name(r, e.alight_stop[4]) + "\"";
  line += ",";

  // Coordinates and distances in travel order: the trip's origin zone first.
  const Point from = point_of(r, izone), to = point_of(r, jzone);
  double path = 0.0;
  Point last = from;
  add(fmt_f(from.lat, 11, 6));
  add(fmt_f(from.lon, 11, 6));
  for (std::size_t i = 0; i < 4; ++i) {
    for (std::int64_t n : {e.board_stop[i], e.alight_stop[i]}) {
      const bool present = e.ride_trip[i] > 0 && n > 0;
      const Point p = present ? point_of(r, n) : Point{};
      add(fmt_f(p.lat, 11, 6));
      add(fmt_f(p.lon, 11, 6));
      if (present && n != jzone) {
        path += common::LL2D(last.lat, last.lon, p.lat, p.lon);
        last = p;
      }
    }
  }
  path += common::LL2D(last.lat, last.lon, to.lat, to.lon);
  const double od = common::LL2D(from.lat, from.lon, to.lat, to.lon);
  const double circ = od > 0.0 ? path / od : -99.0;
  add(fmt_f(to.lat, 11, 6));
  add(fmt_f(to.lon, 11, 6));
  add(fmt_f(od, 6, 2));
  add(fmt_f(path, 6, 2));
  add(fmt_f(circ, 6, 2));
  line += "$,";
  line += fmt_f(e.fare, 8, 2);
  return line;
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
  for (int k = s.ACCESSTYPELOW; k <= s.ACCESSTYPEHIGH; ++k) {
    if (k < 1 || k > 5 || !traced_result_type(k, c.AT, c.arrival_based)) continue;
    for (std::int64_t j = 1; j <= ncent; ++j) {
      if (s.PERSON_TRIPS && j != (c.arrival_based ? o - 1 : o + 1)) continue;
      const int sample = std::clamp(sample_for_pair(s.NTIMESAMPLES, o, j), 1, nsamples);
      copy_listing(r, c, sample, k, j);
      const SkimElement& e = c.skims.at(sample, k, j);
      if (!(e.in_vehicle > 0.0f)) continue;
      const std::int64_t izone = c.arrival_based ? j : o, jzone = c.arrival_based ? o : j;
      std::string record;
      if (s.SKIMFORMAT == 1) {
        record = CONDENSESKIMOUT(skim_csv_line(r, k, izone, jzone, e));  // ends without blanks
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
