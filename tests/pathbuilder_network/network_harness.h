// A small network built straight into the tables: zone centroid stops, park
// and ride facilities and GTFS stops placed by miles north of latitude 40 on
// one meridian, and trips given as stop lists with minutes.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pathbuilder/control/run_settings.h"
#include "pathbuilder/control/zone_centroids.h"
#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/gtfs/gtfs_tables.h"
#include "pathbuilder/network/network_tables.h"
#include "tests/support/test_files.h"
#include "tests/support/run_error.h"

namespace network_test {

namespace fs = std::filesystem;

using tarvo_test::TempDir;
inline std::vector<std::string> read_lines(const std::string& path) { return tarvo_test::read_crlf_lines(path); }
using namespace pathbuilder;
using gtfs::GtfsTables;
using gtfs::StopTime;

// Miles along a meridian as degrees of latitude (Earth radius 3963 miles).
inline float north(float miles) { return 40.0f + miles / 69.16651f; }

struct Net {
  gtfs::GtfsIo io;
  RUNSETTINGS s;
  GtfsTables t;
  std::vector<CENTROIDRECORD> cent;
  network::NetworkTables net;
  std::vector<std::string> report, messages;

  Net() {
    io.report = [this](std::string_view l) { report.emplace_back(l); };
    io.messages = [this](std::string_view l) { messages.emplace_back(l); };
    t.period_first = 0;
    t.period_last = 2880;
  }

  static std::string code(const std::string& id, char suffix = 'A') {
    std::string c = id.substr(0, 9);
    c.resize(9, ' ');
    return c + suffix;
  }
  // Stops must be added centroids first, then facilities, then GTFS stops.
  int centroid(float miles, float east = 0.0f) {
    const int n = static_cast<int>(t.STOP.size()) + 1;
    gtfs::StopRecord st;
    st.stop_id = code(std::to_string(n), '>');
    st.stop_lat = north(miles);
    st.stop_lon = -75.0f + east / 53.0f;
    t.STOP.push_back(st);
    t.NCENT = n;
    CENTROIDRECORD c;
    c.zonekey = "Z" + std::to_string(n);
    c.zonekey.resize(12, ' ');
    c.walkfactor = 1.0f;
    cent.push_back(c);
    return n;
  }
  int stop(const std::string& id, float miles, int pnrtype = 0, float east = 0.0f) {
    gtfs::StopRecord st;
    st.stop_id = code(id, pnrtype ? '^' : 'A');
    st.stop_name = "Stop " + id;
    st.stop_lat = north(miles);
    st.stop_lon = -75.0f + east / 53.0f;
    st.stop_pnrtype = pnrtype;
    st.gtfs_set = pnrtype ? 0 : 1;
    st.stop_suffix = pnrtype ? ' ' : 'A';
    t.STOP.push_back(st);
    return static_cast<int>(t.STOP.size());
  }
  int route(const std::string& id, const std::string& short_name, const std::string& long_name = "") {
    gtfs::RouteRecord r;
    r.code = code(id);
    r.short_name = short_name;
    r.long_name = long_name;
    r.route_type = 3;
    r.suffix = 'A';
    t.ROUTE.push_back(r);
    return static_cast<int>(t.ROUTE.size());
  }
  // A trip over stops at the given minutes (arrival = departure).
  int trip(const std::string& id, int route_no, const std::vector<int>& stops, const std::vector<float>& mins,
           const std::string& block = "") {
    gtfs::TripRecord tr;
    tr.trip_code = code(id);
    tr.route_no = route_no;
    tr.route_code = t.ROUTE[static_cast<std::size_t>(route_no - 1)].code;
    tr.block_code = block.empty() ? std::string(10, ' ') : code(block);
    t.TRIP.push_back(tr);
    const int n = static_cast<int>(t.TRIP.size());
    for (std::size_t k = 0; k < stops.size(); ++k) {
      StopTime st;
      st.trip_no = n;
      st.b_stop = stops[k];
      st.arr_tim = st.dep_nxt = mins[k];
      t.stoptm.push_back(st);
      t.TRIP.back().first_min = std::min(t.TRIP.back().first_min, mins[k]);
      t.TRIP.back().last_min = std::max(t.TRIP.back().last_min, mins[k]);
    }
    return n;
  }
  // Connector records (trip below 0) from a to b.
  // kind 0: every kind.
  std::vector<StopTime> links(int a, int b, int kind = 0) const {
    std::vector<StopTime> out;
    for (const auto& st : t.stoptm)
      if (st.trip_no < 0 && st.a_stop == a && st.b_stop == b && (kind == 0 || st.trip_no == kind)) out.push_back(st);
    return out;
  }
  bool reported(std::string_view text) const {
    return std::any_of(report.begin(), report.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
};

using tarvo_test::run_error;

}  // namespace network_test
