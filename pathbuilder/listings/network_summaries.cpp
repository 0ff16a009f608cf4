/*
 * Formats the tables of the built network as fixed-width text and sends it through GtfsIo as
 * report, information or message lines. Each listing writer puts out its headings, then loops over
 * record numbers from 1 and has a line function build the row. Route, trip and stop numbers stored
 * in the records are range-checked, and one that names nothing becomes blank text instead of
 * ending the listing. The number handed to a line function is not checked, so callers must keep it
 * within the table. Headings and rows hold their widths separately and have to change together.
 */
#include "pathbuilder/listings/network_summaries.h"

#include <string>

#include "pathbuilder/gtfs/date_time.h"
#include "pathbuilder/gtfs/fixed_format.h"
#include "pathbuilder/listings/orig_id.h"

namespace pathbuilder::listings {

using gtfs::fmt_a;
using gtfs::fmt_f;
using gtfs::fmt_i;

namespace {

const std::string kBlank10(10, ' ');

// Table numbers count from 1, so trip 1 is element 0; zero, negative and too large numbers give
// nullptr, which the caller must test.
const gtfs::TripRecord* trip_of(const gtfs::GtfsTables& t, std::int64_t trip) {
  return trip >= 1 && trip <= t.NTRIP() ? &t.TRIP[static_cast<std::size_t>(trip - 1)] : nullptr;
}

const gtfs::StopRecord* stop_of(const gtfs::GtfsTables& t, std::int64_t stop) {
  return stop >= 1 && stop <= t.NS() ? &t.STOP[static_cast<std::size_t>(stop - 1)] : nullptr;
}

// Falls back to ten blanks so that the route column keeps its width when route_no names no route.
std::string route_code_of(const gtfs::GtfsTables& t, const gtfs::TripRecord& tr) {
  if (tr.route_no >= 1 && tr.route_no <= t.NROUTE()) return t.ROUTE[static_cast<std::size_t>(tr.route_no - 1)].code;
  return kBlank10;
}

// A time column of the trip listing: an always blank character, then the
// clock text in eight columns.
std::string clock8(float minutes) { return "  " + gtfs::MIN2TIME(minutes).substr(0, 8); }

}  // namespace

void report_stop_time_count(gtfs::GtfsIo& io, const gtfs::GtfsTables& t) {
  io.to_report("Number of In-Region/In-Time-Period Stop_tm records (after frequency processing):    " +
               fmt_i(static_cast<std::int64_t>(t.stoptm.size()), 10));
}

void report_walk_result_count(gtfs::GtfsIo& io, const network::NetworkTables& net) {
  const auto n = static_cast<std::int64_t>(net.walk.keys.size());
  if (n > 0) io.message("Finished printing centroid summary-- # of records= " + fmt_i(n, 9));
}

std::string trip_listing_line(const gtfs::GtfsTables& t, std::int64_t trip) {
  const gtfs::TripRecord& tr = t.TRIP[static_cast<std::size_t>(trip - 1)];
  // The route type takes 7 columns and 4 blanks follow, 11 in all, which matches a separating
  // blank and the ten-character heading.
  std::string l = " " + fmt_i(trip, 6) + " " + fmt_a(route_code_of(t, tr), 10) + " " + fmt_a(tr.route_code, 10) + " " +
                  fmt_a(tr.trip_code, 10) + " " + fmt_a(tr.block_code, 10) + fmt_i(tr.route_type, 7) + "    ";
  // The order must follow the headings Earliest, Latest, RepBeg, RepEnd, TrpBeg and TrpEnd;
  // swapping two entries would mislabel the times without any error.
  for (float m : {tr.first_min, tr.last_min, tr.EditTime1, tr.EditTime2, tr.begin_bound, tr.end_bound}) l += clock8(m);
  l += " " + gtfs::orig_name_padded(t, route_code_of(t, tr), 25);
  l += " " + gtfs::orig_name_padded(t, tr.trip_code, 25);
  return l;
}

void write_trip_listing(gtfs::GtfsIo& io, const gtfs::GtfsTables& t) {
  io.to_report(
      " itrip  route_id   service_id  trip_id   block_id   route_typed Earliest   Latest    RepBeg    RepEnd    "
      "TrpBeg    TrpEnd   long route_id             long_trip_id");
  io.to_report(
      " ====== ========== ========== ========== ========== ========== ========= ========= ========= ========= "
      "========= ========= ========================= =========================");
  for (std::int64_t n = 1; n <= t.NTRIP(); ++n) io.to_report(trip_listing_line(t, n));
}

std::string stop_time_listing_line(const gtfs::GtfsTables& t, std::int64_t record) {
  const gtfs::StopTime& st = t.stoptm[static_cast<std::size_t>(record - 1)];
  // A record may lack a valid trip or stop, as connectors do; the null pointers become empty
  // strings below, so the row keeps its columns.
  const gtfs::TripRecord* tr = st.trip_no > 0 ? trip_of(t, st.trip_no) : nullptr;
  const gtfs::StopRecord* a = st.a_stop > 0 ? stop_of(t, st.a_stop) : nullptr;
  const gtfs::StopRecord* b = st.b_stop > 0 ? stop_of(t, st.b_stop) : nullptr;
  // Trip and stop numbers are printed as stored, even when they name nothing in the tables. A
  // status1 of 0, the "0=est." of the heading, is also flagged with "!!".
  std::string l = " " + fmt_i(record, 7) + " " + fmt_i(st.trip_no, 7) + " " +
                  fmt_a(tr ? route_code_of(t, *tr) : std::string(), 9) + " " + fmt_i(st.a_stop, 7) + fmt_i(st.pu_a, 3) +
                  " " + fmt_f(st.dep_tim, 7, 2) + " " + fmt_i(st.b_stop, 7) + fmt_i(st.do_b, 3) + " " +
                  fmt_f(st.arr_tim, 7, 2) + fmt_f(st.dep_nxt, 7, 2) + " " + fmt_i(st.status1, 3) +
                  (st.status1 == 0 ? "!!" : "  ") + "  ";
  l += fmt_a(tr ? std::string(tr->trip_code) : std::string(), 10);
  l += fmt_a(a ? std::string(a->stop_id) : std::string(), 10);
  l += fmt_a(b ? std::string(b->stop_id) : std::string(), 10);
  l += " " + gtfs::MIN2TIME(st.dep_tim).substr(0, 9) + " - " + gtfs::MIN2TIME(st.arr_tim).substr(0, 9) + " ";
  l += fmt_a(b ? b->stop_name : std::string(), 30);
  return l;
}

void write_stop_time_listing(gtfs::GtfsIo& io, const RUNSETTINGS& s, const gtfs::GtfsTables& t) {
  // Values other than 1 and 2 return before even the title is written.
  if (s.DEBUG != 1 && s.DEBUG != 2) return;
  io.to_report("Processed Stop Time Listing");
  io.to_report(
      " istoptm trip_no  route    a_stop  Typ dep_tim b_stop Typ arr_tim dep_nxt 0=est. "
      "trip/stop/deptim/arrtim/station(debug)");
  io.to_report(" ======= ======= ========= ======= === ======= ====== === ======= ======= ====== ======================");
  const auto n = static_cast<std::int64_t>(t.stoptm.size());
  for (std::int64_t r = 1; r <= n; ++r) io.to_report(stop_time_listing_line(t, r));
}

std::string stop_id_listing_line(const gtfs::GtfsTables& t, std::int64_t stop, const char* kind) {
  const gtfs::StopRecord& st = t.STOP[static_cast<std::size_t>(stop - 1)];
  // A blank suffix must take the plain form: suffixed_id would overwrite the last character of the
  // id and append an ampersand.
  const std::string id = st.stop_suffix != ' ' ? suffixed_id(t, st.stop_id, st.stop_suffix) : plain_id(t, st.stop_id);
  return fmt_a(kind, 4) + std::string(7, ' ') + fmt_a(st.stop_id, 10) + " " + fmt_a(st.stop_name, 40) +
         fmt_f(st.stop_lat, 13, 6) + fmt_f(st.stop_lon, 13, 6) + " " + fmt_a(id, 25);
}

void write_stop_id_listing(gtfs::GtfsIo& io, const gtfs::GtfsTables& t) {
  io.to_info(" ");
  io.to_info("Listing of Stop IDs - Fixed Guideway followed by bus");
  io.to_info(" ");
  io.to_info(
      "FG or Bus? STOP_ID    Name                                     Latitude     Longitude    Original Stop_ID "
      "(25char)");
  io.to_info(
      "========== ========== ======================================== ============ ============ "
      "=========================");
  // Two passes over the same table produce the order; stops with stop_usedFG equal to 1 appear in
  // this pass only.
  for (std::int64_t s = 1; s <= t.NS(); ++s)
    if (t.STOP[static_cast<std::size_t>(s - 1)].stop_usedFG == 1) io.to_info(stop_id_listing_line(t, s, "  FG"));
  for (std::int64_t s = 1; s <= t.NS(); ++s) {
    const gtfs::StopRecord& st = t.STOP[static_cast<std::size_t>(s - 1)];
    // The tenth character of the code can tag a stop to be left out of the bus pass; shorter codes
    // count as untagged. The first pass does not look at the tag.
    const char tag = st.stop_id.size() >= 10 ? st.stop_id[9] : ' ';
    if (tag != '>' && tag != '^' && st.stop_usedFG != 1) io.to_info(stop_id_listing_line(t, s, " Bus"));
  }
}

}  // namespace pathbuilder::listings
