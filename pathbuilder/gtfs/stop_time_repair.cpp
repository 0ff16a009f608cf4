/*
 * Makes the buffered stop times of one feed complete and ordered in time within each trip. It
 * works through a sorted list of positions, so the entries stay in their buffered order. A forward
 * sweep repairs times past midnight and notes for each stop the distance from, and departure at,
 * the last timed stop before it. A backward sweep then carries the next timed stop's arrival and
 * gap length back to fill the blanks. The forward sweep must finish first, since the second relies
 * on repaired times and on its distances.
 */
#include "pathbuilder/gtfs/stop_time_repair.h"

#include <algorithm>
#include <map>
#include <string>
#include <numeric>

#include "pathbuilder/gtfs/date_time.h"
#include "pathbuilder/gtfs/fixed_format.h"
#include "pathbuilder/gtfs/stops.h"

namespace pathbuilder::gtfs {

namespace {

// Lies below any real time, so the first given time of a trip is never taken as earlier than a
// previous one, and a negative value tells that no timed stop came before.
constexpr float kNoTime = -9999.0f;
constexpr float kMinutesPerMile = 5.0f;  // where a time has to be extrapolated

}  // namespace

void repair_and_interpolate(GtfsIo& io, const GtfsLoadSettings& s, GtfsTables& t,
                            std::vector<StopTimeEntry>& entries) {
  const std::size_t n = entries.size();
  // Trip, then stop_sequence as an unsigned number, then the line order.
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    const StopTimeEntry& a = entries[x];
    const StopTimeEntry& b = entries[y];
    if (a.trip != b.trip) return a.trip < b.trip;
    if (a.sequence != b.sequence) return a.sequence < b.sequence;
    return x < y;
  });
  // Both are indexed by entry, not by sorted position. At a timed stop dist holds the whole gap
  // back to the previous timed stop.
  std::vector<float> dist(n, 0.0f), lasttime(n, 0.0f);
  // Stop and trip numbers count from 1, hence the minus one.
  auto lat = [&](const StopTimeEntry& e) { return t.STOP[static_cast<std::size_t>(e.stop - 1)].stop_lat; };
  auto lon = [&](const StopTimeEntry& e) { return t.STOP[static_cast<std::size_t>(e.stop - 1)].stop_lon; };
  auto trip_code = [&](std::int32_t trip) { return t.TRIP[static_cast<std::size_t>(trip - 1)].trip_code; };

  // Forward sweep: next-day repair and distance from the last stop with a time.
  float P = kNoTime, A = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t k = order[i];
    StopTimeEntry& e = entries[k];
    if (i > 0 && entries[order[i - 1]].trip == e.trip) {
      const StopTimeEntry& prev = entries[order[i - 1]];
      // A given time earlier than the previous one: the trip ran past
      // midnight. 00:00:00 counts as given like any other time.
      if (e.has_time && std::max(e.arrival, e.departure) < P) {
        const std::string values = fmt_a(trip_code(e.trip), 20) + fmt_i(e.sequence, 7) + " " +
                                   MIN2TIME(P) + " " + MIN2TIME(e.arrival) + " " +
                                   MIN2TIME(e.departure);
        // Only times before 04:00 (240 minutes) are taken as next day. After 23:55 (1435), a stop
        // at 00:05 (5) becomes 1445; that becomes the new P, so a following 00:10 is shifted to
        // 1450 as well.
        if (std::max(e.arrival, e.departure) < 240.0f) {
          io.to_report(
              "***Next day time improperly coded, adding 24 hours to time "
              "(trip,seq,previous_time,current_arrivetime,current_departtime):" +
              values);
          e.arrival += 1440.0f;
          e.departure += 1440.0f;
        } else {
          io.to_report(
              "***ERROR: Unfixable stop time error "
              "(trip,seq,previous_time,current_arrivetime,current_departtime):" +
              values);
          // The sweep goes on after the error so that later ones are reported too; the run ends
          // after the loop.
          io.INPUTOK = 0;
        }
      }
      const float D = ll2d(lat(prev), lon(prev), lat(e), lon(e));
      dist[k] = D + A;
      lasttime[k] = P;
      if (e.has_time) {
        // The gap starts at the departure here and ends at the next arrival, so waiting time at a
        // stop is not spread over the stops between.
        P = e.departure;
        A = 0.0f;
      } else {
        A += D;
      }
    } else {
      dist[k] = 0.0f;
      A = 0.0f;
      P = e.has_time ? e.departure : kNoTime;
      lasttime[k] = P;
    }
  }

  if (io.INPUTOK != 1)
    fail(io,
         "***Time errors in input stop file-- times out of order and could not be fixed by "
         "assuming trip continues to next day. See GTF report file for details.",
         {.report = true, .box = true});

  // Backward sweep: times for the stops without one. Trip ends without a
  // time are made up at the walking-pace rate; each such trip is reported.
  struct MadeUp {
    bool first = false, last = false;
    float first_time = 0.0f, last_time = 0.0f;
  };
  std::map<std::int32_t, MadeUp> made_up;
  float N = 0.0f, L = 0.0f;
  for (std::size_t i = n; i-- > 0;) {
    const std::size_t k = order[i];
    StopTimeEntry& e = entries[k];
    const bool last_of_trip = i + 1 == n || entries[order[i + 1]].trip != e.trip;
    if (e.has_time) {
      // The last stop of each trip sets N and L, here or by extrapolation below, so values of
      // another trip are never used.
      N = e.arrival;
      L = dist[k];
      continue;
    }
    float last = lasttime[k];
    if (!last_of_trip) {
      // Guards the division by L below.
      if (L > 0.0f) {
        if (last < 0.0f) {
          // Stops before the first given time count back from it: 2 miles before 480 gives a start
          // of 470, never below 0. N and L stay the same for all of them, so each finds the same
          // start.
          last = std::max(N - kMinutesPerMile * L, 0.0f);
          MadeUp& m = made_up[e.trip];
          m.first = true;
          m.first_time = last;
        }
        // Shares the time out by distance: from 480 to 490 over 2 miles, a stop at 0.5 miles gets
        // 482.5.
        const float est = last + (N - last) * dist[k] / L;
        e.arrival = e.departure = est;
      }
    } else {
      if (last < 0.0f) {
        const std::string msg = "***ERROR Trip with no timepoints coded:" + trip_code(e.trip);
        fail(io, msg);
      }
      // With no later time to aim for, the last stop is extrapolated: 1.5 miles after 500 gives
      // 507.5. It then serves as the end point for the blank stops before it.
      const float est = kMinutesPerMile * dist[k] + last;
      e.arrival = e.departure = est;
      N = est;
      L = dist[k];
      MadeUp& m = made_up[e.trip];
      m.last = true;
      m.last_time = est;
    }
  }
  if (!made_up.empty()) {
    for (const auto& [trip, m] : made_up) {
      std::string line = "***Warning: stop time made up at 5 minutes a mile for trip " + trip_code(trip) + ":";
      if (m.first) line += " first stop " + MIN2TIME(m.first_time);
      if (m.last) line += std::string(m.first ? "," : "") + " last stop " + MIN2TIME(m.last_time);
      io.to_report(line);
    }
    io.message("***Warning: " + std::to_string(made_up.size()) +
               " trip(s) had a first or last stop time made up at 5 minutes a mile; see the report");
  }

  if (s.DEBUG >= 1) {
    io.to_report(" stop time iterpolation analysis");
    io.to_report(
        "tripid     itrip seq timea   timed   ?   lat         lon      recordno cum.dist  lasttime  "
        "(?=1 if real time, 0 otherwise)");
    io.to_report(
        "========== ===== === ======= ======= + ========== ========== ========= ========= =========");
    // Listed in buffered order; recordno is the position in the buffer, not the line in the file.
    for (std::size_t k = 0; k < n; ++k) {
      const StopTimeEntry& e = entries[k];
      io.to_report(trip_code(e.trip) + fmt_i(e.trip, 6) + fmt_i(e.sequence, 4) +
                   fmt_f(e.arrival, 8, 3) + fmt_f(e.departure, 8, 3) + " " + fmt_i(e.has_time, 1) +
                   fmt_f(lat(e), 11, 6) + fmt_f(lon(e), 11, 6) + fmt_i(static_cast<std::int64_t>(k) + 1, 10) +
                   fmt_f(dist[k], 10, 3) + fmt_f(lasttime[k], 10, 3));
    }
  }
}

}  // namespace pathbuilder::gtfs
