// A one-feed scenario written from text, loaded through every step in the
// run's order, for the stop-time tests.
#pragma once

#include <string>
#include <vector>

#include "gtfs_harness.h"
#include "pathbuilder/gtfs/feed_file.h"

namespace gtfs_test {

// Miles along a meridian as degrees of latitude (Earth radius 3963 miles).
inline float north(float miles) { return 40.0f + miles / 69.16651f; }

struct Scenario {
  Harness h;
  std::string root;
  Bands bands{};

  // Feed "a" with suffix A, service "S" named by a DayType line, route R1 (bus)
  // and R2 (rail), and the given trips ("T1,R1" ...) and stops ("S1,miles" ...).
  Scenario(const std::vector<std::string>& trips, const std::vector<std::string>& stops) {
    root = h.add_feed("a", 'A');
    h.s.DAYTYPE = {"S"};
    h.s.DAYTYPESUFFIX = {'A'};
    h.s.PROCFULLDAY = 1;
    h.write(root, "routes.txt", "route_id,route_short_name,route_long_name,route_type\nR1,1,One,3\nR2,2,Two,2\n");
    std::string t = "route_id,service_id,trip_id\n";
    for (const auto& tr : trips) {
      auto comma = tr.find(',');
      t += tr.substr(comma + 1) + ",S," + tr.substr(0, comma) + "\n";
    }
    h.write(root, "trips.txt", t);
    std::string s = "stop_id,stop_name,stop_lat,stop_lon\n";
    for (const auto& st : stops) {
      auto comma = st.find(',');
      s += st.substr(0, comma) + ",Stop," + std::to_string(north(std::stof(st.substr(comma + 1)))) +
           ",-75.0\n";
    }
    h.write(root, "stops.txt", s);
  }
  void file(const std::string& name, const std::string& text) { h.write(root, name, text); }

  void load() {
    GtfsIo& io = h.io;
    GtfsTables& t = h.t;
    read_edit_lists(io, h.s, t);
    read_service_days(io, h.s, t);
    compute_period_window(io, h.s, t);
    read_routes(io, h.s, t);
    sort_not_operated(io, t);
    read_trips(io, h.s, t);
    read_frequencies(io, h.s, t);
    read_transfers(io, h.s, t);
    build_trip_index(io, t);
    expand_frequency_trips(io, h.s, t);
    build_stop_table(io, h.s, t, {});
    resolve_transfer_stops(io, t);
    load_stop_times(io, h.s, t, bands);
    generate_frequency_stop_times(io, h.s, t);
  }
  std::string load_error() { return run_error([&] { load(); }); }

  // The loaded stop times of a trip (by GTFS id) as (stop id, arrival, departure).
  struct Time {
    std::string stop;
    float arr, dep;
  };
  std::vector<Time> times(const std::string& trip_code) const {
    std::vector<Time> out;
    for (const StopTime& st : h.t.stoptm) {
      if (h.t.TRIP[static_cast<std::size_t>(st.trip_no - 1)].trip_code != trip_code) continue;
      out.push_back({std::string(rtrim(h.t.STOP[static_cast<std::size_t>(st.b_stop - 1)].stop_id.substr(0, 9))),
                     st.arr_tim, st.dep_nxt});
    }
    return out;
  }
  std::vector<float> arrivals(const std::string& trip_code) const {
    std::vector<float> out;
    for (const auto& x : times(trip_code)) out.push_back(x.arr);
    return out;
  }
};

inline std::string stop_times(const std::vector<std::string>& rows) {
  std::string s = "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n";
  for (const auto& r : rows) s += r + "\n";
  return s;
}

}  // namespace gtfs_test
