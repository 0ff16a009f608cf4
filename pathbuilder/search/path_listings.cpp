/*
 * Turns a traced path into readable text in two forms: a listing for a traced zone pair and an
 * itinerary block for the test pair. list_traced_path stores the listing lines in c.pathprint,
 * where they wait until copy_listing sends those of one chosen sample to the path output; the
 * itinerary goes straight to the run report. Storing and copying both ask listed_destination for
 * the slot, so c.ICENT must still be the same origin when the lines are copied.
 * allocate_path_listings has to run first, because without the store both steps quietly do
 * nothing. Both forms share the helpers that put zones, links and end stops in travel order.
 */
#include "pathbuilder/search/path_listings.h"

#include <algorithm>
#include <new>
#include <string>

#include "common/text.h"
#include "pathbuilder/gtfs/date_time.h"
#include "pathbuilder/gtfs/fixed_format.h"
#include "pathbuilder/run/run_error.h"

namespace pathbuilder::search {

using gtfs::fmt_a;
using gtfs::fmt_f;
using gtfs::fmt_i;

namespace {

// Longest line kept, in characters: anything beyond is cut from the end of a listing line, and
// likewise at the narrower width below for a report line.
constexpr std::size_t kListingWidth = 220;
constexpr std::size_t kReportWidth = 120;
// Indexed by k - 1, so the order must match the result access types 1 to 5.
constexpr const char* kAccessLabel[] = {"Walk", "KNR Access", "PNR Access", "KNR Egress", "PNR Egress"};
const char* const kTooManyPrintZones =
    "***Error: Too many zones in the district file with a non-blank district name.  TARVO requires you to have "
    "just one zone with a non-blank district name in each district . This coding identifies zones for generating "
    "path traces.  Please update your district file and try again.";

// An unknown stop number gives an empty name, so the listing shows a blank field instead of
// failing.
std::string stop_name(const RunState& r, std::int64_t n) {
  const auto* st = stop_of(r, n);
  return st ? st->stop_name : std::string();
}

std::string name18(const RunState& r, std::int64_t n) { return fmt_a(stop_name(r, n), 18); }

// The zones of the trip in travel order: an arrival-based search starts at
// the trip's destination.
std::int64_t trip_from(const SearchContext& c, std::int64_t j) { return c.arrival_based ? j : c.ICENT; }
std::int64_t trip_to(const SearchContext& c, std::int64_t j) { return c.arrival_based ? c.ICENT : j; }

// The stop where a link ends in travel order.
// The node where a link ends in travel order. An arrival-based search grows
// the path from the destination back, so a link ends (in travel order) at the
// node it started from in the search. For a connector that is its record's
// a_stop; a ride may pass several stops, and its record is only the trip's
// last segment in search order (from the stop after the boarding stop), so
// the stop where the rider alights is the node of the link it continues.
std::int64_t travel_end_node(const RunState& r, const SearchContext& c, const PathEntry& en,
                             const gtfs::StopTime& st) {
  // A departure-based search grows the path in travel order, so the record's own b_stop is already
  // the end.
  if (!c.arrival_based) return st.b_stop;
  if (is_ride(st)) {
    const Link& lk = c.L(en.link);
    if (lk.uplink >= 1 && lk.uplink <= c.NLINK) {
      // The stop is taken from the link itself when it was copied there, otherwise from the link's
      // record. A ride hung directly below the root finds neither, since the root has no record,
      // and falls through to a_stop.
      const Link& up = c.L(lk.uplink);
      if (up.copied) return up.b_stop;
      if (up.istoptm >= 1) return record_of(r, up.istoptm).b_stop;
    }
  }
  return st.a_stop;
}

std::string clock8(float minutes) { return gtfs::MIN2TIME(minutes).substr(0, 8); }

// Any trip_no other than -2 and -3 counts as walking, so this may be called only for connectors,
// after is_ride has ruled out a ride.
const char* connector_kind(std::int32_t trip_no) {
  return trip_no == -2 ? "KNR to" : trip_no == -3 ? "PNR to" : "Walk to";
}

const char* connector_word(std::int32_t trip_no) { return trip_no == -2 ? "KNR " : trip_no == -3 ? "PNR " : "walk"; }

const gtfs::RouteRecord* route_of(const RunState& r, const gtfs::TripRecord& tr) {
  if (tr.route_no < 1 || tr.route_no > r.tables.NROUTE()) return nullptr;
  return &r.tables.ROUTE[static_cast<std::size_t>(tr.route_no - 1)];
}

// Works back from the wait to a number of departures, taking the wait as half the gap between
// them: a 10 minute wait in the 120 minute period gives 120 / 10 * 0.5 = 6. Fractions are dropped,
// so 7 minutes gives 8. A wait of zero shows 0 and avoids the division, and the cap of 1.0e9 keeps
// a tiny wait from overflowing the integer conversion.
std::string frequency_text(const RUNSETTINGS& s, float wait) {
  if (s.WAITCALCTYPE == 0) return "frequency: N/A";
  const double period = s.DAILYFREQUENCY ? s.DAILYFREQUENCYMINUTES : 120.0;
  std::int64_t n = 0;
  if (wait > 0.0f) n = static_cast<std::int64_t>(std::min(period / wait * 0.5, 1.0e9));
  return std::string(s.DAILYFREQUENCY ? "24-hr frequency: " : "2-hr frequency: ") + fmt_i(n, 4);
}

std::string cut(std::string line, std::size_t width) {
  if (line.size() > width) line.resize(width);
  return line;
}

// Entries in travel order with their position from 1.
template <class F>
void in_travel_order(const SearchContext& c, const TracedPath& p, F f) {
  // The entries run from the last link of the search back to its first. For a departure-based path
  // of three links, positions 1, 2, 3 therefore take entries 2, 1, 0; an arrival-based search
  // already ran against travel, so its entries are taken as 0, 1, 2.
  const std::size_t m = p.entries.size();
  for (std::size_t v = 0; v < m; ++v) f(static_cast<int>(v + 1), c.arrival_based ? p.entries[v] : p.entries[m - 1 - v]);
}

}  // namespace

void allocate_path_listings(RunState& r, SearchContext& c) {
  if (!r.settings.OUTPUTPATH) return;
  try {
    c.pathprint.allocate();
  } catch (const std::bad_alloc&) {
    gtfs::fail(r.io, "Unable to allocate memory for path listings, Contact KVO for assistance");
  }
}

// Both numbers are range checked before they index the centroid table, so a caller may pass any j.
// The origin's print flag is tested before the destination's number, so a number above the limit
// ends the run only when reached from a printed origin.
int listed_destination(RunState& r, const SearchContext& c, std::int64_t j) {
  const RUNSETTINGS& s = r.settings;
  const auto& cent = r.centroids.CENTROID;
  const std::int64_t o = c.ICENT;
  if (!s.OUTPUTPATH || o < 1 || j < 1 || o > static_cast<std::int64_t>(cent.size()) ||
      j > static_cast<std::int64_t>(cent.size()))
    return 0;
  if (cent[static_cast<std::size_t>(o - 1)].printorigin != 1) return 0;
  const int t = cent[static_cast<std::size_t>(j - 1)].printdest;
  if (t < 1) return 0;
  // The store has room for exactly this many destinations per sample and access type. A larger
  // number would land in a neighbour's slot: 101 under access type 1 has the same index, 100, as
  // destination 1 under access type 2.
  if (t > kMaxTracedDestinations) gtfs::fail(r.io, kTooManyPrintZones, {.report = true, .box = true});
  if (s.PERSON_TRIPS) {
    // One person trip: both ends carry the trip's id (its first 8 characters).
    if (fmt_a(cent[static_cast<std::size_t>(o - 1)].FIPS, 8) != fmt_a(cent[static_cast<std::size_t>(j - 1)].FIPS, 8))
      return 0;
    // CFN tells the two ends of a person trip apart. An arrival-based search starts at the trip's
    // destination, so its origin centroid must carry 2 and the other end 3 - 2 = 1; a
    // departure-based search needs 1 and 2.
    const int origin_end = c.arrival_based ? 2 : 1;
    if (cent[static_cast<std::size_t>(o - 1)].CFN != origin_end ||
        cent[static_cast<std::size_t>(j - 1)].CFN != 3 - origin_end)
      return 0;
  }
  return t;
}

// Neither k nor the zone numbers are checked here: k must be 1 to 5, and both c.ICENT and j must
// be valid centroids, which a nonzero result of listed_destination guarantees.
std::vector<std::string> path_listing_lines(const RunState& r, const SearchContext& c, int k, std::int64_t j,
                                            const TracedPath& p, const SkimElement& e) {
  const RUNSETTINGS& s = r.settings;
  const auto& cent = r.centroids.CENTROID;
  const std::int64_t from = trip_from(c, j), to = trip_to(c, j);
  const CENTROIDRECORD& cf = cent[static_cast<std::size_t>(from - 1)];
  const CENTROIDRECORD& ct = cent[static_cast<std::size_t>(to - 1)];
  std::vector<std::string> out;
  // Terse listings carry neither this header nor the closing lines, leaving just one
  // comma-separated line per link.
  if (!s.TERSEPATHS) {
    const std::string coords = " - Org " + fmt_f(cf.lat, 11, 6) + "," + fmt_f(cf.lon, 11, 6) + " - Dest " +
                               fmt_f(ct.lat, 11, 6) + "," + fmt_f(ct.lon, 11, 6);
    const std::string label = kAccessLabel[k - 1];
    const float t0 = c.T0[static_cast<std::size_t>(c.sample)];
    std::string target = "No Target Time";
    if (c.arrival_based) {
      target = clock8(e.target_arrival_time);
      out.push_back(label + " Path for record " + name18(r, from) + "-to-" + name18(r, to) + " to arrive at " +
                    target + coords);
    } else {
      out.push_back(label + " Path for record " + name18(r, from) + " at " + clock8(t0) + coords);
    }
    out.push_back("  Time sample " + fmt_i(c.sample, 3) + ", departure time: " + clock8(e.departure_time) +
                  ", arrival time: " + clock8(e.arrival_time) + ", TARGET arrival time: " + target);
    out.push_back("Final link count " + fmt_i(c.NLINK, 7) + " out of " + fmt_i(c.NLINKMAX, 10));
  }
  // The fixed width of 23 lets the terse lines take substr from position 8 even when the name is
  // empty; on a shorter string substr would throw. Connector lines use all 15 remaining
  // characters, ride lines the first 9.
  const std::string from_name = fmt_a(stop_name(r, from), 23), to_name = fmt_a(stop_name(r, to), 23);
  in_travel_order(c, p, [&](int pos, const PathEntry& en) {
    const gtfs::StopTime& st = record_of(r, en.istoptm);
    const std::int64_t node = travel_end_node(r, c, en, st);
    // The cost printed from the link is the total from the start of the search up to that link,
    // not the link's own share. In an arrival-based listing it therefore falls from line to line
    // in travel order.
    const Link& lk = c.L(en.link);
    const gtfs::StopRecord* ns = stop_of(r, node);
    if (!is_ride(st)) {
      if (s.TERSEPATHS)
        out.push_back(from_name.substr(8, 15) + "," + to_name.substr(8, 15) + "," + fmt_i(pos, 3) + "," +
                      fmt_a(connector_kind(st.trip_no), 10) + "," + std::string(10, ' ') + "," +
                      fmt_a(ns ? ns->stop_id : "", 10) + "," + fmt_f(en.start, 7, 2) + "," + fmt_f(en.end, 7, 2));
      else
        out.push_back(fmt_i(pos, 3) + "," + fmt_a(connector_kind(st.trip_no), 10) + std::string(10, ' ') + "," +
                      std::string(10, ' ') + std::string(10, ' ') + "," + fmt_a(stop_name(r, node), 40) + "," +
                      clock8(en.start) + "-" + clock8(en.end) + std::string(19, ' ') + " (" + fmt_f(lk.cost, 7, 2) +
                      " wghtd min, link=" + fmt_i(en.link, 8) + ", bnode=" + fmt_i(node, 10) +
                      ", Fare=" + fmt_f(lk.fare, 6, 2) + ", rte_type=" + fmt_i(lk.last_route_type, 2) + ")");
      return;
    }
    // An unknown trip or route leaves its fields blank; the line is still written, so positions
    // stay consecutive.
    const gtfs::TripRecord* tr = trip_of(r, st.trip_no);
    const gtfs::RouteRecord* ro = tr ? route_of(r, *tr) : nullptr;
    const std::string trip_id = tr ? gtfs::orig_name(r.tables, tr->trip_code) : std::string();
    const std::string route_id = ro ? gtfs::orig_name(r.tables, ro->code) : std::string();
    if (s.TERSEPATHS) {
      const std::string stop_id = ns ? gtfs::orig_name(r.tables, ns->stop_id) : std::string();
      out.push_back(from_name.substr(8, 9) + "," + to_name.substr(8, 9) + "," + fmt_i(pos, 3) + "," +
                    fmt_a(trip_id, 10) + "," + fmt_a(route_id, 10) + "," + fmt_a(stop_id, 10) + "," +
                    fmt_f(en.start, 7, 2) + "," + fmt_f(en.end, 7, 2));
    } else {
      const std::string route_text = common::trim(route_id) + "~" + (ro ? ro->short_name : std::string());
      out.push_back(fmt_i(pos, 3) + "," + fmt_a(trip_id, 20) + "," + fmt_a(route_text, 20) + "," +
                    fmt_a(stop_name(r, node), 40) + "," + clock8(en.start) + "-" + clock8(en.end) +
                    " Wait=" + fmt_f(lk.wait, 6, 2) + "/" + fmt_f(lk.extra_wait, 6, 2) + " (" +
                    fmt_f(lk.cost, 7, 2) + " wghtd min, link " + fmt_i(en.link, 8) + ", bnode=" + fmt_i(node, 10) +
                    ", Fare=" + fmt_f(lk.fare, 6, 2) + ", rte_type=" + fmt_i(lk.last_route_type, 2) + ", " +
                    frequency_text(s, lk.wait) + ")");
    }
  });
  if (!s.TERSEPATHS) {
    std::string dots;
    for (int i = 0; i < 29; ++i) dots += ". ";
    out.push_back(dots);
    out.push_back(std::string(58, '-'));
  }
  for (auto& l : out) l = cut(std::move(l), kListingWidth);
  return out;
}

// A blank setting on either side means there is no test pair. Names are compared at 18 characters,
// of which "Zone - " takes 7, so only the first 11 characters of a zone's name count. The first
// setting is matched with the search origin, which in an arrival-based run is the trip's
// destination.
bool is_test_pair(const RunState& r, const SearchContext& c, std::int64_t j) {
  const RUNSETTINGS& s = r.settings;
  if (common::trim(s.TESTICENT).empty() || common::trim(s.TESTJCENT).empty()) return false;
  return name18(r, c.ICENT) == fmt_a("Zone - " + s.TESTICENT, 18) &&
         name18(r, j) == fmt_a("Zone - " + s.TESTJCENT, 18);
}

// The heading shows the start time from the run settings, not the start time of the sample that
// was searched. As in the listing, c.ICENT and j must be valid centroids.
std::vector<std::string> report_path_block(const RunState& r, const SearchContext& c, std::int64_t j,
                                           const TracedPath& p, const SkimElement& e) {
  const RUNSETTINGS& s = r.settings;
  const auto& cent = r.centroids.CENTROID;
  const std::int64_t from = trip_from(c, j), to = trip_to(c, j);
  const CENTROIDRECORD& cf = cent[static_cast<std::size_t>(from - 1)];
  const CENTROIDRECORD& ct = cent[static_cast<std::size_t>(to - 1)];
  std::vector<std::string> out;
  out.push_back(" Path results starting at " + name18(r, from) + " at " + fmt_i(s.STARTHR, 2) + ":" +
                gtfs::fmt_i0(s.STARTMIN, 2) + " and ending at " + name18(r, to));
  out.push_back(" Begin " + fmt_f(cf.lat, 12, 6) + "," + fmt_f(cf.lon, 12, 6));
  out.push_back(" Begin " + fmt_f(ct.lat, 12, 6) + "," + fmt_f(ct.lon, 12, 6));
  in_travel_order(c, p, [&](int, const PathEntry& en) {
    const gtfs::StopTime& st = record_of(r, en.istoptm);
    const std::string node_name = fmt_a(stop_name(r, travel_end_node(r, c, en, st)), 40);
    // The parenthesis stays open here because connector and ride lines close it with different
    // text.
    const std::string times = clock8(en.start) + "-" + clock8(en.end) + " (" + fmt_f(en.cost, 6, 2);
    if (!is_ride(st)) {
      out.push_back(times + " wghtd min) " + connector_word(st.trip_no) + " to " + node_name);
      return;
    }
    const gtfs::TripRecord* tr = trip_of(r, st.trip_no);
    out.push_back(times + " wghtd min):" + " Ride #" + fmt_a(tr ? tr->trip_code : "", 10) + ", Line " +
                  fmt_a(tr ? tr->route_code : "", 10) + " to " + node_name);
  });
  const std::string dashes(58, '-');
  out.push_back(dashes);
  out.push_back("Total Access Time   " + fmt_f(e.access, 10, 2));
  out.push_back("Total Transfer Walk Time " + fmt_f(e.transfer_walk, 10, 2));
  out.push_back("Total Egress Walk Time   " + fmt_f(e.egress, 10, 2));
  out.push_back("Total First Wait Time    " + fmt_f(e.first_wait, 10, 2));
  out.push_back("Total Transfer Wait Time " + fmt_f(e.transfer_wait, 10, 2));
  out.push_back("Total In-Vehicle Time    " + fmt_f(e.in_vehicle, 10, 2));
  out.push_back("Number of Boardings     " + fmt_i(e.boardings, 4));
  out.push_back("Early Departure Time     " + fmt_f(e.early_departure, 10, 2));
  out.push_back(dashes);
  // Trimming comes after the cut, since cutting can itself leave blanks at the new end.
  for (auto& l : out) l = common::rtrim(cut(std::move(l), kReportWidth));
  return out;
}

void list_traced_path(RunState& r, SearchContext& c, int k, std::int64_t j, const TracedPath& p,
                      const SkimElement& e) {
  // A walk-only path is neither listed nor reported.
  if (p.entries.empty() || !(e.in_vehicle > 0.0f)) return;
  // A slot holds 50 lines and later ones overwrite the last. A full listing has 3 header and 2
  // closing lines, so with 46 links it reaches 51 and the dashes replace the dotted line; longer
  // paths lose link lines as well.
  if (r.settings.OUTPUTPATH && c.pathprint.allocated()) {
    const int t = listed_destination(r, c, j);
    if (t > 0)
      for (auto& line : path_listing_lines(r, c, k, j, p, e)) c.pathprint.store(c.sample, k, t, std::move(line));
  }
  // Independent of the store: the test pair is reported even when path output is off.
  if (r.settings.DEBUG >= 1 && is_test_pair(r, c, j))
    for (const auto& line : report_path_block(r, c, j, p, e)) r.io.to_report(line);
}

// The slot is read without being emptied, and a pair for which nothing was stored writes nothing.
// Trailing blanks from the fixed-width fields are dropped only here, on the way out.
void copy_listing(RunState& r, SearchContext& c, int sample, int k, std::int64_t j) {
  if (!r.settings.OUTPUTPATH || !c.pathprint.allocated()) return;
  const int t = listed_destination(r, c, j);
  if (t < 1) return;
  for (const auto& line : c.pathprint.lines(sample, k, t)) r.io.to_path(common::rtrim(line));
}

}  // namespace pathbuilder::search
