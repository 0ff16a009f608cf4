#include "pathbuilder/network/connectors.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <string>

#include "pathbuilder/gtfs/fixed_format.h"
#include "pathbuilder/gtfs/stops.h"
#include "pathbuilder/network/stop_grid.h"
#include "common/distance.h"

namespace pathbuilder::network {

using gtfs::fmt_f;
using gtfs::fmt_i;

namespace {

constexpr float kNoStreetPath = 997.89f;  // miles: no walk result over the street network
constexpr std::int32_t kWalk = -1, kKnr = -2, kPnr = -3;

struct Candidate {
  std::int32_t stop;
  float dist;
  bool keep = false;
};

// Stop-time records of the trips arriving at each stop, in record order.
struct ArrivalsByStop {
  std::vector<std::int64_t> first;  // NS + 2 entries
  std::vector<std::int32_t> trip;
  void build(const gtfs::GtfsTables& t) {
    const std::size_t ns = static_cast<std::size_t>(t.NS());
    first.assign(ns + 2, 0);
    for (const auto& st : t.stoptm)
      if (st.trip_no > 0 && st.b_stop >= 1 && static_cast<std::size_t>(st.b_stop) <= ns)
        ++first[static_cast<std::size_t>(st.b_stop) + 1];
    std::partial_sum(first.begin(), first.end(), first.begin());
    trip.assign(static_cast<std::size_t>(first.back()), 0);
    std::vector<std::int64_t> fill(first.begin(), first.end() - 1);
    for (const auto& st : t.stoptm)
      if (st.trip_no > 0 && st.b_stop >= 1 && static_cast<std::size_t>(st.b_stop) <= ns)
        trip[static_cast<std::size_t>(fill[static_cast<std::size_t>(st.b_stop)]++)] = st.trip_no;
  }
  template <class F>
  void each(std::int32_t stop, F&& f) const {
    for (std::int64_t k = first[static_cast<std::size_t>(stop)]; k < first[static_cast<std::size_t>(stop) + 1]; ++k)
      f(trip[static_cast<std::size_t>(k)]);
  }
};

class ConnectorBuilder {
 public:
  ConnectorBuilder(gtfs::GtfsIo& io, const RUNSETTINGS& s, gtfs::GtfsTables& t,
                   const std::vector<CENTROIDRECORD>& c, NetworkTables& net, const ConnectorLimits& lim)
      : io_(io), s_(s), t_(t), cent_(c), net_(net), lim_(lim), nc_(t.NCENT), ns_(t.NS()) {}

  void run();

 private:
  const gtfs::StopRecord& stop(std::int64_t n) const { return t_.STOP[static_cast<std::size_t>(n - 1)]; }
  bool centroid(std::int64_t n) const { return n >= 1 && n <= nc_; }
  bool pnr(std::int64_t n) const { return stop(n).stop_pnrtype != 0; }

  void sort_northings();
  bool band_start(std::int64_t i, std::size_t& start);
  void scan(std::int64_t i, std::size_t start, std::vector<Candidate>& walk, std::vector<Candidate>& knr);
  bool band_over(const gtfs::StopRecord& si, const gtfs::StopRecord& sj) const;
  void consider(std::int64_t i, std::int32_t j, std::vector<Candidate>& walk, std::vector<Candidate>& knr);
  void build_stop_index();
  bool indexed(std::int64_t i) const;
  std::size_t band_end(std::int64_t i, std::size_t start) const;
  void scan_indexed(std::int64_t i, std::size_t start, std::vector<Candidate>& walk, std::vector<Candidate>& knr);
  void add_candidate(std::vector<Candidate>& list, std::int32_t j, float d);
  void mark_kept(std::int64_t i, std::vector<Candidate>& list, float tolerance);
  void walk_connectors(std::int64_t i, const std::vector<Candidate>& list);
  void knr_connectors(std::int64_t i, const std::vector<Candidate>& list);
  void coded_transfers(std::int64_t i);
  void pnr_connectors();

  float walk_time(std::int64_t a, std::int64_t b, float d) const;
  float skim_speed(std::int64_t from, std::int64_t to, float fallback) const;
  float override_time(std::int64_t a, std::int64_t b, float time);
  void append(std::int32_t kind, std::int64_t a, std::int64_t b, float minutes, const char* limit_message);
  [[noreturn]] void candidate_overflow(const std::string& first, std::int64_t limit);

  gtfs::GtfsIo& io_;
  const RUNSETTINGS& s_;
  gtfs::GtfsTables& t_;
  const std::vector<CENTROIDRECORD>& cent_;
  NetworkTables& net_;
  const ConnectorLimits& lim_;
  const std::int64_t nc_, ns_;

  float lmax_ = 0;
  std::vector<std::int64_t> north_key_;    // by stop - 1
  std::vector<std::int64_t> sorted_key_;   // latitude order
  std::vector<std::int32_t> sorted_stop_;
  ArrivalsByStop arrivals_;
  std::vector<std::uint8_t> serves_i_;
  std::vector<float> nearest_;
  std::vector<std::int32_t> touched_;
  std::multimap<std::pair<std::int64_t, std::int64_t>, std::size_t> xfer_by_pair_;
  std::multimap<std::int64_t, std::size_t> xfer_by_from_;
  std::vector<std::int64_t> parent_;       // parent station stop of each stop, 0 = none

  // The stop index: the stops that may lie within reach of a stop, so that
  // a stop's candidates need not be looked for among all stops of its band.
  std::vector<std::size_t> position_;      // latitude-order position of each stop (by stop - 1)
  std::vector<SpherePoint> point_;         // by stop - 1
  StopGrid stop_grid_, centroid_grid_;     // the GTFS stops and facilities, by the transfer and the centroid reach
  double stop_chord_ = 0, centroid_chord_ = 0;  // NaN: the reach is too far for the index
  std::vector<std::int32_t> unplaced_;     // stops without a location: at distance 0 from every stop
  LatitudeSpans lat_spans_;
  std::vector<std::size_t> found_;
};

void ConnectorBuilder::sort_northings() {
  north_key_.resize(static_cast<std::size_t>(ns_));
  std::vector<std::int32_t> order(static_cast<std::size_t>(ns_));
  for (std::int64_t i = 1; i <= ns_; ++i) {
    north_key_[static_cast<std::size_t>(i - 1)] = northing_key(stop(i).stop_lat, stop(i).stop_lon);
    order[static_cast<std::size_t>(i - 1)] = static_cast<std::int32_t>(i);
  }
  // Equal northings keep stop order, as the fixed-width keys sort.
  std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
    return north_key_[static_cast<std::size_t>(a - 1)] < north_key_[static_cast<std::size_t>(b - 1)];
  });
  sorted_stop_ = order;
  sorted_key_.resize(order.size());
  for (std::size_t p = 0; p < order.size(); ++p)
    sorted_key_[p] = north_key_[static_cast<std::size_t>(order[p] - 1)];
}

// The first position of the band: the lowest northing within it, at the
// first of a run of equal keys.
bool ConnectorBuilder::band_start(std::int64_t i, std::size_t& start) {
  const gtfs::StopRecord& si = stop(i);
  const float n = gtfs::ll2d(0.1f, si.stop_lon, si.stop_lat, si.stop_lon);
  const float b1 = 10.0f * (n - 1.1f * lmax_);
  const float b2 = 10.0f * (n + 1.1f * lmax_);
  const double steps = std::floor(static_cast<double>(b2) - static_cast<double>(b1));
  const double lo = std::round(static_cast<double>(b1));
  if (steps >= 0) {
    auto it = std::lower_bound(sorted_key_.begin(), sorted_key_.end(), static_cast<std::int64_t>(lo));
    if (it != sorted_key_.end() && static_cast<double>(*it) <= lo + steps) {
      start = static_cast<std::size_t>(it - sorted_key_.begin());
      return true;
    }
  }
  io_.to_report(" no connecting stop within the latitude search band");
  io_.to_report("    istop,kstop=" + fmt_i(i, 6) + fmt_i(0, 6));
  io_.to_report("    ldist 1 and 2 " + fmt_f(static_cast<double>(b1) + std::max(steps, -1.0) + 1.0, 10, 0) +
                fmt_f(b2, 10, 0));
  return false;
}

void ConnectorBuilder::candidate_overflow(const std::string& first, std::int64_t limit) {
  gtfs::fail_lines(io_, {first + fmt_i(limit, 8),
                         "     This can happen when one or more stops has a missing latitude or longitude.",
                         "     Open the path report file in the skims\\ subdirectory and search for "
                         "***Unread lat or lon",
                         "     to find the stop(s) with missing coordinates."});
}

void ConnectorBuilder::add_candidate(std::vector<Candidate>& list, std::int32_t j, float d) {
  if (list.size() >= lim_.candidates)
    candidate_overflow("***Error: Number of candidate stop times exceeds program dimensions",
                       static_cast<std::int64_t>(lim_.candidates));
  list.push_back({j, d, false});
}

// The scan of every stop in the band, in latitude order: what the index
// below must find, and the search for a stop the index cannot place.
void ConnectorBuilder::scan(std::int64_t i, std::size_t start, std::vector<Candidate>& walk,
                            std::vector<Candidate>& knr) {
  const gtfs::StopRecord& si = stop(i);
  for (std::size_t p = start; p < sorted_stop_.size(); ++p) {
    const std::int32_t j = sorted_stop_[p];
    if (band_over(si, stop(j))) break;
    consider(i, j, walk, knr);
  }
}

// The band ends at a stop too far north or south of i on i's meridian,
// beyond i's own latitude (a j too far on the other side is left to the
// limit test).
bool ConnectorBuilder::band_over(const gtfs::StopRecord& si, const gtfs::StopRecord& sj) const {
  const float ns = gtfs::ll2d(si.stop_lat, si.stop_lon, sj.stop_lat, si.stop_lon);
  return ns > 1.1f * lmax_ && std::fabs(sj.stop_lat) > std::fabs(si.stop_lat);
}

void ConnectorBuilder::consider(std::int64_t i, std::int32_t j, std::vector<Candidate>& walk,
                                std::vector<Candidate>& knr) {
  if (j <= i) return;
  const bool ci = centroid(i), cj = centroid(j);
  if (ci && cj) return;
  if ((ci && pnr(j)) || (cj && pnr(i))) return;
  const gtfs::StopRecord& si = stop(i);
  const gtfs::StopRecord& sj = stop(j);
  const float straight = gtfs::ll2d(si.stop_lat, si.stop_lon, sj.stop_lat, sj.stop_lon);
  if (ci) {
    float d = straight;
    if (s_.WALKSHAPEGIVEN) {
      const auto w = net_.walk.find(static_cast<std::int32_t>(i), j);
      d = w ? *w : kNoStreetPath;
    }
    if (d <= s_.WALKLIMIT) add_candidate(walk, j, d);
    if (straight <= s_.KNRLIMIT) add_candidate(knr, j, straight);
  } else if (straight <= s_.XFERLIMIT) {
    add_candidate(walk, j, straight);
  }
}

// Every stop the band scan could make a candidate lies within a limit of i
// (its straight line, or with a street network a centroid's walk result),
// or has no location: the index holds the stops within the reach of a
// transfer and of a centroid, and the stops without a location apart.
// Zone centroids are left out: they pair with no centroid, and a GTFS stop
// or facility only with stops numbered after it.
void ConnectorBuilder::build_stop_index() {
  position_.assign(static_cast<std::size_t>(ns_), 0);
  for (std::size_t p = 0; p < sorted_stop_.size(); ++p)
    position_[static_cast<std::size_t>(sorted_stop_[p] - 1)] = p;
  std::vector<float> lat(sorted_stop_.size());
  for (std::size_t p = 0; p < sorted_stop_.size(); ++p) lat[p] = stop(sorted_stop_[p]).stop_lat;
  lat_spans_.build(lat);
  point_.assign(static_cast<std::size_t>(ns_), SpherePoint{});
  std::vector<SpherePoint> points;
  std::vector<std::int32_t> items;
  unplaced_.clear();
  for (std::int64_t j = 1; j <= ns_; ++j) {
    const gtfs::StopRecord& sj = stop(j);
    const bool placed = common::has_location(sj.stop_lat, sj.stop_lon);
    if (placed) point_[static_cast<std::size_t>(j - 1)] = sphere_point(sj.stop_lat, sj.stop_lon);
    if (centroid(j)) continue;
    if (!placed) {
      unplaced_.push_back(static_cast<std::int32_t>(j));
      continue;
    }
    points.push_back(point_[static_cast<std::size_t>(j - 1)]);
    items.push_back(static_cast<std::int32_t>(j));
  }
  stop_chord_ = chord_for_miles(s_.XFERLIMIT);
  // With a street network a centroid's walk candidates are its walk results;
  // a limit past the distance of a stop without one takes every stop.
  const bool street = s_.WALKSHAPEGIVEN;
  centroid_chord_ = street && !(s_.WALKLIMIT < kNoStreetPath)
                        ? std::numeric_limits<double>::quiet_NaN()
                        : chord_for_miles(std::max(street ? s_.KNRLIMIT : s_.WALKLIMIT, s_.KNRLIMIT));
  if (std::isfinite(stop_chord_)) stop_grid_.build(points, items, stop_chord_);
  if (std::isfinite(centroid_chord_)) centroid_grid_.build(points, items, centroid_chord_);
}

bool ConnectorBuilder::indexed(std::int64_t i) const {
  if (lim_.all_pairs) return false;
  const gtfs::StopRecord& si = stop(i);
  // A stop without a location is at distance 0 from every stop: its band
  // never ends and every later stop is its candidate, as the scan finds.
  if (!common::has_location(si.stop_lat, si.stop_lon)) return false;
  return std::isfinite(centroid(i) ? centroid_chord_ : stop_chord_);
}

// The first position at or after start where the band scan of i ends: the
// first stop beyond i's latitude whose distance north or south of i exceeds
// the band. Only stops at least a little less than that far from i's
// latitude can end it; the spans find the first, and the band's own test
// decides.
std::size_t ConnectorBuilder::band_end(std::int64_t i, std::size_t start) const {
  const gtfs::StopRecord& si = stop(i);
  constexpr double kPi4 = static_cast<double>(3.14159f);  // LL2D's pi
  const double miles_per_degree = 2.0 * kPi4 * common::kShellEarthRadiusMiles / 360.0;
  const double reach = std::max(0.0, static_cast<double>(1.1f * lmax_) / miles_per_degree * 0.999 - 1.0e-5);
  const double lat = si.stop_lat, above = std::fabs(lat);
  const double hi = std::max(lat + reach, above), lo = std::min(lat - reach, -above);
  for (std::size_t p = lat_spans_.first_beyond(start, lo, hi); p != LatitudeSpans::npos;
       p = lat_spans_.first_beyond(p + 1, lo, hi))
    if (band_over(si, stop(sorted_stop_[p]))) return p;
  return sorted_stop_.size();
}

// The band scan's candidates, in its order, from the stops the index finds.
void ConnectorBuilder::scan_indexed(std::int64_t i, std::size_t start, std::vector<Candidate>& walk,
                                    std::vector<Candidate>& knr) {
  found_.clear();
  const bool ci = centroid(i);
  auto take = [&](std::int32_t j) { found_.push_back(position_[static_cast<std::size_t>(j - 1)]); };
  const SpherePoint& p = point_[static_cast<std::size_t>(i - 1)];
  if (ci) {
    centroid_grid_.near(p, centroid_chord_, take);
    if (s_.WALKSHAPEGIVEN) {
      const auto& keys = net_.walk.keys;
      const std::uint64_t first = static_cast<std::uint64_t>(i) << 32;
      for (auto it = std::lower_bound(keys.begin(), keys.end(), first);
           it != keys.end() && (*it >> 32) == static_cast<std::uint64_t>(i); ++it) {
        const std::int64_t j = static_cast<std::int64_t>(*it & 0xffffffffu);
        if (j > nc_ && j <= ns_) take(static_cast<std::int32_t>(j));
      }
    }
  } else {
    stop_grid_.near(p, stop_chord_, take);
  }
  for (std::int32_t j : unplaced_) take(j);
  std::sort(found_.begin(), found_.end());
  found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
  if (found_.empty() || found_.back() < start) return;
  const std::size_t end = band_end(i, start);
  for (std::size_t at : found_)
    if (at >= start && at < end) consider(i, sorted_stop_[at], walk, knr);
}

// Keeps a candidate when some trip that does not already pass stop i stops
// there within the tolerance of that trip's nearest candidate.
void ConnectorBuilder::mark_kept(std::int64_t i, std::vector<Candidate>& list, float tolerance) {
  if (list.empty()) return;
  if (!centroid(i))
    arrivals_.each(static_cast<std::int32_t>(i), [&](std::int32_t trip) {
      if (!serves_i_[static_cast<std::size_t>(trip)]) touched_.push_back(trip);
      serves_i_[static_cast<std::size_t>(trip)] = 1;
    });
  std::vector<std::pair<std::size_t, std::int32_t>> pairs;
  for (std::size_t e = 0; e < list.size(); ++e) {
    if (centroid(list[e].stop)) {
      list[e].keep = true;
      continue;
    }
    arrivals_.each(list[e].stop, [&](std::int32_t trip) {
      if (serves_i_[static_cast<std::size_t>(trip)]) return;
      if (pairs.size() >= lim_.pairs)
        candidate_overflow("***Error: Number of candidate stop links exceeds program dimensions",
                           static_cast<std::int64_t>(lim_.pairs));
      pairs.emplace_back(e, trip);
      float& near = nearest_[static_cast<std::size_t>(trip)];
      if (near == 999999.0f) touched_.push_back(trip);
      near = std::min(near, list[e].dist);
    });
  }
  for (const auto& [e, trip] : pairs)
    if (list[e].dist <= nearest_[static_cast<std::size_t>(trip)] + tolerance) list[e].keep = true;
  for (std::int32_t trip : touched_) {
    serves_i_[static_cast<std::size_t>(trip)] = 0;
    nearest_[static_cast<std::size_t>(trip)] = 999999.0f;
  }
  touched_.clear();
}

float ConnectorBuilder::walk_time(std::int64_t a, std::int64_t b, float d) const {
  float speed = s_.WALKSPEED;
  for (std::int64_t end : {a, b})
    if (centroid(end) && static_cast<std::size_t>(end) <= cent_.size()) {
      const float f = cent_[static_cast<std::size_t>(end - 1)].walkfactor;
      if (f > 0) speed /= f;
    }
  float pen = 0;
  if (centroid(a) || centroid(b)) {
    pen = stop(centroid(a) ? b : a).walk_pen;
  } else if (stop(a).gtfs_set == stop(b).gtfs_set) {
    pen = stop(a).same_xfer + stop(b).same_xfer;
  } else {
    pen = stop(a).diff_xfer + stop(b).diff_xfer;
  }
  return std::max(0.01f, s_.WALKCONSTANT + pen + 60.0f * d / speed);
}

// Driving speed from the auto skim between the zones nearest to two stops;
// the fallback when no record applies or the skim speed is below 0.5 mph.
float ConnectorBuilder::skim_speed(std::int64_t from, std::int64_t to, float fallback) const {
  const AutoSkim& sk = net_.autoskim;
  if (!sk.is_open() || sk.N <= 0 || net_.nearest_centroid.empty()) return fallback;
  const std::int32_t c1 = net_.nearest_centroid[static_cast<std::size_t>(from - 1)];
  const std::int32_t c2 = net_.nearest_centroid[static_cast<std::size_t>(to - 1)];
  auto zone = [&](std::int32_t c) -> std::int32_t {
    return c >= 1 && static_cast<std::size_t>(c) <= net_.skim_zone.size()
               ? net_.skim_zone[static_cast<std::size_t>(c - 1)]
               : 0;
  };
  const std::int32_t z1 = zone(c1), z2 = zone(c2);
  // A zone the skim does not hold has no record.
  if (z1 < 1 || z2 < 1 || z1 > sk.N || z2 > sk.N) return fallback;
  const auto rec = sk.record(static_cast<std::int64_t>(z1 - 1) * sk.N + z2);
  if (!rec || !(rec->SKIMTIME > 0)) return fallback;
  const float speed = std::min(60.0f, 60.0f * rec->X_Y_DIST / rec->SKIMTIME);
  return speed < 0.5f ? fallback : speed;
}

float ConnectorBuilder::override_time(std::int64_t a, std::int64_t b, float time) {
  const std::int64_t pa = parent_[static_cast<std::size_t>(a - 1)];
  const std::int64_t pb = parent_[static_cast<std::size_t>(b - 1)];
  const std::pair<std::int64_t, std::int64_t> searches[4] = {{pa, pb}, {pa, b}, {a, pb}, {a, b}};
  for (const auto& key : searches) {
    if (key.first == 0 || key.second == 0) continue;
    auto [lo, hi] = xfer_by_pair_.equal_range(key);
    for (auto it = lo; it != hi; ++it) {
      gtfs::TransferRecord& x = t_.XFER[it->second];
      if (x.transfer_type == 2 && x.min_time > 0.5f) {
        time = x.min_time / 60.0f;
        x.used = 1;
        io_.to_report(" transfer override " + gtfs::fmt_a(x.from_code, 10) + "-" + gtfs::fmt_a(x.to_code, 10) +
                      fmt_f(time, 10, 2));
      } else if (x.transfer_type == 3) {
        time = 180.0f;
      }
    }
  }
  return time;
}

void ConnectorBuilder::append(std::int32_t kind, std::int64_t a, std::int64_t b, float minutes,
                              const char* limit_message) {
  if (static_cast<std::int64_t>(t_.stoptm.size()) >= lim_.stop_times)
    gtfs::fail(io_, std::string(limit_message) + fmt_i(lim_.stop_times, 8));
  gtfs::StopTime st;
  st.trip_no = kind;
  st.a_stop = static_cast<std::int32_t>(a);
  st.b_stop = static_cast<std::int32_t>(b);
  st.dep_tim = st.arr_tim = 0.0f;
  st.dep_nxt = minutes;
  st.pu_a = st.do_b = st.pu_b = 0;
  st.status1 = 0;
  st.feed = 0;
  st.status2 = 1;
  st.recno = 0;
  t_.stoptm.push_back(st);
  if (kind == kKnr)
    ++net_.centroid_knr;
  else if (kind == kPnr)
    ++net_.centroid_pnr;
  else if (centroid(a) || centroid(b))
    ++net_.centroid_walk;
  else if (pnr(a) || pnr(b))
    ++net_.pnr_stop;
  else
    ++net_.transfer;
}

void ConnectorBuilder::walk_connectors(std::int64_t i, const std::vector<Candidate>& list) {
  static const char* kPseudo = "***Error: Number of Pseudo stop times exceeds program dimensions";
  bool counted = false;
  for (const Candidate& c : list) {
    if (!c.keep) continue;
    if (centroid(i) && !counted) {
      ++net_.centroids_with_walk;
      counted = true;
    }
    const std::int64_t j = c.stop;
    if (!pnr(j)) append(kWalk, i, j, override_time(i, j, walk_time(i, j, c.dist)), kPseudo);
    if (!pnr(i)) append(kWalk, j, i, override_time(j, i, walk_time(j, i, c.dist)), kPseudo);
  }
}

void ConnectorBuilder::knr_connectors(std::int64_t i, const std::vector<Candidate>& list) {
  static const char* kPseudo = "***Error: Number of Pseudo stop times exceeds program dimensions";
  for (const Candidate& c : list) {
    if (!c.keep) continue;
    const std::int64_t j = c.stop;
    // Both directions use the skim record of (zone of i, zone of j).
    const float speed = skim_speed(i, j, s_.KNRSPEED);
    const float pen = stop(centroid(i) ? j : i).knr_pen;
    const float minutes = std::max(0.01f, s_.KNRCONSTANT + pen + 60.0f * c.dist / speed);
    if (!pnr(j)) append(kKnr, i, j, minutes, kPseudo);
    if (!pnr(i)) append(kKnr, j, i, minutes, kPseudo);
  }
}

void ConnectorBuilder::coded_transfers(std::int64_t i) {
  auto [lo, hi] = xfer_by_from_.equal_range(i);
  for (auto it = lo; it != hi; ++it) {
    const gtfs::TransferRecord& x = t_.XFER[it->second];
    if (x.transfer_type != 2 || x.used || x.to_stop <= 0 || x.to_stop > ns_) continue;
    const float minutes = x.min_time / 60.0f;
    append(kWalk, i, x.to_stop, minutes,
           "***Error: Number of coded transfer stop times exceeds program dimensions");
    io_.to_report(" Adding coded transfer: " + fmt_i(i, 7) + "-" + x.from_code + "-to-" + fmt_i(x.to_stop, 7) +
                  "-" + x.to_code + " time=" + fmt_f(minutes, 10, 2));
  }
}

void ConnectorBuilder::pnr_connectors() {
  const std::int64_t end = static_cast<std::int64_t>(t_.stoptm.size());
  for (std::int64_t r = net_.first_connector; r < end; ++r) {
    const gtfs::StopTime rec = t_.stoptm[static_cast<std::size_t>(r)];
    if (rec.a_stop < 1 || rec.a_stop > ns_) continue;
    const gtfs::StopRecord& fac = stop(rec.a_stop);
    const int type = fac.stop_pnrtype;
    if (type < 1 || type > 4) continue;
    const std::int64_t b = rec.b_stop;
    if (b < 1 || b > ns_) continue;
    for (std::int64_t c = 1; c <= nc_; ++c) {
      if (c == b) continue;
      const float d = gtfs::ll2d(stop(c).stop_lat, stop(c).stop_lon, fac.stop_lat, fac.stop_lon);
      if (d > s_.PNRLIMIT[static_cast<std::size_t>(type - 1)]) continue;
      const float speed = skim_speed(c, b, s_.PNRSPEED);
      const float minutes = s_.PNRCONSTANT + fac.stop_pnrcost + stop(b).pnr_pen + 60.0f * d / speed;
      append(kPnr, c, b, minutes, "***Error: Number of PNR stop times exceeds program dimensions");
      append(kPnr, b, c, minutes, "***Error: Number of PNR stop times exceeds program dimensions");
    }
  }
}

void ConnectorBuilder::run() {
  io_.checkpoint();
  io_.message("Building stop-to-stop links...");
  io_.message(" ");
  lmax_ = std::max({s_.XFERLIMIT, s_.KNRLIMIT, s_.WALKLIMIT});
  sort_northings();
  arrivals_.build(t_);
  const std::size_t ntrip = static_cast<std::size_t>(t_.NTRIP()) + 1;
  serves_i_.assign(ntrip, 0);
  nearest_.assign(ntrip, 999999.0f);
  parent_.assign(static_cast<std::size_t>(ns_), 0);
  for (std::int64_t i = 1; i <= ns_; ++i) {
    const std::string& p = stop(i).parent_sta;
    if (p.find_first_not_of(' ') != std::string::npos) parent_[static_cast<std::size_t>(i - 1)] = t_.STOPKEY.find(p);
  }
  for (std::size_t x = 0; x < t_.XFER.size(); ++x) {
    xfer_by_pair_.emplace(std::make_pair(t_.XFER[x].from_stop, t_.XFER[x].to_stop), x);
    xfer_by_from_.emplace(t_.XFER[x].from_stop, x);
  }
  net_.first_connector = static_cast<std::int64_t>(t_.stoptm.size());
  net_.centroids_with_walk = 0;
  build_stop_index();

  std::vector<Candidate> walk, knr;
  for (std::int64_t i = 1; i <= ns_; ++i) {
    io_.checkpoint();
    if (i == 1 || i % 100 == 0)
      io_.message("+ Processing stop " + fmt_i(i, 7) + " of " + fmt_i(ns_, 7) + ", no. links " +
                  fmt_i(static_cast<std::int64_t>(t_.stoptm.size()), 8));
    walk.clear();
    knr.clear();
    std::size_t start = 0;
    if (!band_start(i, start)) continue;
    if (indexed(i))
      scan_indexed(i, start, walk, knr);
    else
      scan(i, start, walk, knr);
    const bool ci = centroid(i);
    mark_kept(i, walk, ci ? s_.WALKTOLERANCE : s_.XFERTOLERANCE);
    walk_connectors(i, walk);
    coded_transfers(i);
    if (ci) {
      mark_kept(i, knr, s_.KNRTOLERANCE);
      knr_connectors(i, knr);
    }
  }
  pnr_connectors();
}

}  // namespace

std::int64_t northing_key(float lat, float lon) {
  const float n = gtfs::ll2d(0.1f, lon, lat, lon);
  return static_cast<std::int64_t>(std::llround(static_cast<double>(10.0f * n)));
}

void build_connectors(gtfs::GtfsIo& io, const RUNSETTINGS& s, gtfs::GtfsTables& t,
                      const std::vector<CENTROIDRECORD>& centroids, NetworkTables& net,
                      const ConnectorLimits& limits) {
  ConnectorBuilder(io, s, t, centroids, net, limits).run();
}

}  // namespace pathbuilder::network

namespace pathbuilder::network {

bool report_network_counts(gtfs::GtfsIo& io, const gtfs::GtfsTables& t, const NetworkTables& net) {
  const auto n = static_cast<std::int64_t>(t.stoptm.size());
  if (n <= 0) {
    const std::string msg = "***WARNING: Number of stop times equals zero-no paths to process";
    io.message(msg);
    io.to_report(msg);
    return false;
  }
  io.to_report(" Number of trips: " + fmt_i(t.NTRIP(), 6));
  io.to_report(" Number of transit stop times: " + fmt_i(net.first_connector, 8));
  io.to_report(" Number of centroid walk connectors: " + fmt_i(net.centroid_walk, 8));
  io.to_report(" Number of centroid knr connectors: " + fmt_i(net.centroid_knr, 8));
  io.to_report(" Number of centroid pnr connectors: " + fmt_i(net.centroid_pnr, 8));
  io.to_report(" Number of pnr-stop connectors: " + fmt_i(net.pnr_stop, 8));
  io.to_report(" Number of transfer connectors: " + fmt_i(net.transfer, 8));
  io.to_report(" Number of stop times: " + fmt_i(n, 8));
  return true;
}

}  // namespace pathbuilder::network
