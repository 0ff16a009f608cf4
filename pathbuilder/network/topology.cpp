/*
 * Works out which stops matter as connecting points and writes a flag of 0, 1 or 2 on each.
 * Stop-time rows are first reduced to at most ten neighbour slots per stop, zero-time hops that
 * lead nowhere new are then marked as not counting, and the remaining slots are counted. The steps
 * share the slots and marks held in the stop records, so all hops have to be recorded before any
 * is discounted.
 */
#include "pathbuilder/network/topology.h"

#include <cmath>

#include "pathbuilder/gtfs/fixed_format.h"

namespace pathbuilder::network {

using gtfs::fmt_f;
using gtfs::fmt_i;

namespace {

constexpr int kSlots = 10;
constexpr std::int32_t kFree = -999;

// Slots fill from the front without gaps, which lets known stop at the first free one. When all
// ten are taken the hop is dropped.
void store(gtfs::StopRecord& a, std::int32_t b, float d) {
  for (int k = 0; k < kSlots; ++k)
    if (a.next_stop[static_cast<std::size_t>(k)] == kFree) {
      a.next_stop[static_cast<std::size_t>(k)] = b;
      a.next_time[static_cast<std::size_t>(k)] = d;
      return;
    }
}

bool known(const gtfs::StopRecord& a, std::int32_t b, float d) {
  for (int k = 0; k < kSlots; ++k) {
    const std::int32_t n = a.next_stop[static_cast<std::size_t>(k)];
    if (n == kFree) return false;
    // A neighbour counts as known when the times differ by at most one minute: after a hop of 5.0,
    // one of 5.8 adds nothing, but one of 7.0 takes a second slot.
    if (n == b && std::fabs(a.next_time[static_cast<std::size_t>(k)] - d) <= 1.0f) return true;
  }
  return false;
}

void record_hops(gtfs::GtfsTables& t) {
  const std::int64_t nc = t.NCENT, ns = t.NS();
  const std::size_t n = t.stoptm.size();
  for (std::size_t r = 0; r < n; ++r) {
    const gtfs::StopTime& st = t.stoptm[r];
    const std::int32_t a = st.a_stop, b = st.b_stop, trip = st.trip_no;
    if (a >= 1 && a <= ns && b >= 1 && b <= ns && a != b) {
      gtfs::StopRecord& sa = t.STOP[static_cast<std::size_t>(a - 1)];
      // Rows with a trip number below 1 have no running time here and are recorded as zero-time
      // hops.
      const float d = trip >= 1 ? st.arr_tim - st.dep_tim : 0.0f;
      if (!known(sa, b, d)) {
        if (trip >= 1) {
          if (b > nc) store(sa, b, d);
        } else if (a <= nc) {
          sa.zone_link = 1;
          if (b > nc) store(sa, b, d);
        } else if (b > nc) {
          store(sa, b, d);
        } else if (trip != -2) {
          sa.zone_link = 1;
        }
      }
    }
    // Rows of one trip are taken to lie together, so a different trip number in the next row makes
    // b the last stop of this trip.
    if (r + 1 < n && trip >= 1 && b >= 1 && b <= ns && t.stoptm[r + 1].trip_no != trip)
      t.STOP[static_cast<std::size_t>(b - 1)].trip_end = 1;
  }
}

// Whether s is reached from x in one or two hops of positive time.
bool leads_back(const gtfs::GtfsTables& t, std::int32_t x, std::int32_t s) {
  const std::int64_t ns = t.NS();
  auto hop_to = [&](std::int32_t from, std::int32_t to) {
    if (from < 1 || from > ns) return false;
    const gtfs::StopRecord& f = t.STOP[static_cast<std::size_t>(from - 1)];
    for (int k = 0; k < kSlots; ++k)
      if (f.next_stop[static_cast<std::size_t>(k)] == to && f.next_time[static_cast<std::size_t>(k)] > 0.0f) return true;
    return false;
  };
  if (hop_to(x, s)) return true;
  const gtfs::StopRecord& sx = t.STOP[static_cast<std::size_t>(x - 1)];
  for (int k = 0; k < kSlots; ++k) {
    const std::int32_t y = sx.next_stop[static_cast<std::size_t>(k)];
    if (y != kFree && hop_to(y, s)) return true;
  }
  return false;
}

// A zero-time hop from s to j keeps its value only if j runs on, in positive time, to some other
// stop x that does not lead back to s. If j goes only to stop 12 and 12 returns to s in positive
// time, the hop gets -9.9, which the later count ignores.
void discount_zero_hops(gtfs::GtfsTables& t) {
  const std::int64_t ns = t.NS();
  for (std::int64_t s = 1; s <= ns; ++s) {
    for (int k = 0; k < kSlots; ++k) {
      gtfs::StopRecord& ss = t.STOP[static_cast<std::size_t>(s - 1)];
      if (ss.next_time[static_cast<std::size_t>(k)] != 0.0f) continue;
      const std::int32_t j = ss.next_stop[static_cast<std::size_t>(k)];
      if (j < 1 || j > ns) continue;
      const gtfs::StopRecord& sj = t.STOP[static_cast<std::size_t>(j - 1)];
      bool onward = false;
      for (int m = 0; m < kSlots && !onward; ++m) {
        const std::int32_t x = sj.next_stop[static_cast<std::size_t>(m)];
        if (x == s || !(sj.next_time[static_cast<std::size_t>(m)] > 0.0f) || x < 1 || x > ns) continue;
        onward = !leads_back(t, x, static_cast<std::int32_t>(s));
      }
      // Later passes are not disturbed by this change, since the time tests for onward hops accept
      // only values above 0, and neither 0 nor -9.9 is.
      if (!onward) ss.next_time[static_cast<std::size_t>(k)] = -9.9f;
    }
  }
}

}  // namespace

void analyse_stop_topology(gtfs::GtfsIo& io, const RUNSETTINGS& s, gtfs::GtfsTables& t) {
  record_hops(t);
  discount_zero_hops(t);
  std::int64_t skipped = 0, retained = 0;
  for (std::size_t k = 0; k < t.STOP.size(); ++k) {
    gtfs::StopRecord& st = t.STOP[k];
    int c = 0;
    for (int m = 0; m < kSlots; ++m)
      if (st.next_stop[static_cast<std::size_t>(m)] >= 0 && st.next_time[static_cast<std::size_t>(m)] >= 0.0f) ++c;
    const bool protect = static_cast<std::int64_t>(k) < t.NCENT || st.stop_pnrtype != 0 || st.zone_link == 1 ||
                         st.trip_end == 1;
    // With fewer than two usable slots a protected stop still gets 1, so only unprotected ones end
    // up as 0 and are reported as skipped.
    st.ConnectingFlag = c >= 2 ? 2 : protect ? 1 : 0;
    (st.ConnectingFlag == 0 ? skipped : retained) += 1;
  }
  io.to_report(" ");
  io.to_report(" Stop topology analysis");
  const std::string skip_text = " Number of stops skipped due to 2 or fewer connected stops/centroids/pnrs: ";
  io.to_report(skip_text + fmt_i(skipped, 10));
  io.to_report(gtfs::fmt_a(" Number of stops retained:", skip_text.size()) + fmt_i(retained, 10));
  if (s.DEBUG != 2) return;
  std::string header = "stopn,stopid,latitude,longitude,ConnectingFlag,flags";
  for (int k = 1; k <= kSlots; ++k) {
    const std::string kk = (k < 10 ? "0" : "") + std::to_string(k);
    header += ",stopn" + kk + ",stop_id" + kk + ",stoptm" + kk;
  }
  io.to_report(header);
  for (std::size_t k = 0; k < t.STOP.size(); ++k) {
    const gtfs::StopRecord& st = t.STOP[k];
    std::string l = fmt_i(static_cast<std::int64_t>(k) + 1, 6) + "," + gtfs::fmt_a(st.stop_id, 10) + "," +
                    fmt_f(st.stop_lat, 12, 6) + "," + fmt_f(st.stop_lon, 12, 6) + "," + fmt_i(st.ConnectingFlag, 2) +
                    "," + fmt_i(st.zone_link, 1) + fmt_i(st.trip_end, 1);
    for (int m = 0; m < kSlots; ++m) {
      const std::int32_t n = st.next_stop[static_cast<std::size_t>(m)];
      // A free slot holds -999, which must not be used as an index; it is listed with an empty
      // stop id and a time of zero.
      const bool used = n > 0 && n <= t.NS();
      l += "," + fmt_i(n, 10) + "," + gtfs::fmt_a(used ? t.STOP[static_cast<std::size_t>(n - 1)].stop_id : "", 10) +
           "," + fmt_f(n > 0 ? st.next_time[static_cast<std::size_t>(m)] : 0.0f, 6, 2);
    }
    io.to_report(l);
  }
  io.to_report("endlist");
}

}  // namespace pathbuilder::network
