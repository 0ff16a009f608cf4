// A small network for the path search built straight into a run's tables:
// zone centroids, stops placed by miles north on one meridian, trips as stop
// lists with minutes, and connectors; then one search from a centroid.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/shell.h"
#include "pathbuilder/gtfs/stop_times.h"
#include "pathbuilder/listings/trip_groups.h"
#include "pathbuilder/run/run_state.h"
#include "pathbuilder/search/link_search.h"
#include "pathbuilder/search/path_search.h"
#include "tests/support/run_error.h"

namespace search_test {

using namespace pathbuilder;
using namespace pathbuilder::search;
using gtfs::StopTime;

inline float north(float miles) { return 40.0f + miles / 69.16651f; }

struct SearchNet {
  common::SHELLGLOBALS g;
  std::unique_ptr<RunState> run = std::make_unique<RunState>(g);
  RunState& r = *run;
  gtfs::GtfsTables& t = r.tables;
  RUNSETTINGS& s = r.settings;
  std::vector<std::string> report, messages;
  SearchContext c;
  SearchWork w;

  SearchNet() {
    r.io.shell = nullptr;
    r.io.report = [this](std::string_view l) { report.emplace_back(l); };
    r.io.messages = [this](std::string_view l) { messages.emplace_back(l); };
    t.period_first = 0;
    t.period_last = 2880;
    s.FASTPATHS = 0;
    s.PERIODSTART = 470;
    s.MAXTRIPMIN = 180;
  }

  static std::string code(const std::string& id, char suffix = 'A') {
    std::string cd = id.substr(0, 9);
    cd.resize(9, ' ');
    return cd + suffix;
  }
  // Centroids first, then stops.
  int centroid(float miles) {
    gtfs::StopRecord st;
    const int n = static_cast<int>(t.STOP.size()) + 1;
    st.stop_id = code("Z" + std::to_string(n), '>');
    st.stop_name = "Zone - Z" + std::to_string(n);
    st.stop_lat = north(miles);
    st.stop_lon = -75.0f;
    t.STOP.push_back(st);
    t.NCENT = n;
    CENTROIDRECORD z;
    z.zonekey = "Z" + std::to_string(n);
    r.centroids.CENTROID.push_back(z);
    return n;
  }
  int stop(const std::string& id, float miles) {
    gtfs::StopRecord st;
    st.stop_id = code(id);
    st.stop_name = "Stop " + id;
    st.stop_lat = north(miles);
    st.stop_lon = -75.0f;
    st.ConnectingFlag = 1;
    t.STOP.push_back(st);
    return static_cast<int>(t.STOP.size());
  }
  int route(const std::string& id, int type = 3) {
    gtfs::RouteRecord rt;
    rt.code = code(id);
    rt.route_type = type;
    rt.feed = 1;
    t.ROUTE.push_back(rt);
    return static_cast<int>(t.ROUTE.size());
  }
  // A trip over stops at the given minutes (arrival = departure).
  int trip(const std::string& id, int route_no, const std::vector<int>& stops, const std::vector<float>& mins,
           const std::string& block = "") {
    gtfs::TripRecord tr;
    tr.trip_code = code(id);
    tr.route_no = route_no;
    tr.route_type = t.ROUTE[static_cast<std::size_t>(route_no - 1)].route_type;
    tr.block_code = block.empty() ? std::string(10, ' ') : code(block);
    t.TRIP.push_back(tr);
    const int n = static_cast<int>(t.TRIP.size());
    for (std::size_t k = 0; k < stops.size(); ++k) {
      StopTime st;
      st.trip_no = n;
      st.b_stop = stops[k];
      st.arr_tim = st.dep_nxt = mins[k];
      t.stoptm.push_back(st);
    }
    return n;
  }
  // Movements and the stop-time order; call after the last trip.
  void movements() { gtfs::complete_movements(t); }
  void connector(int a, int b, float minutes, int kind = -1) {
    StopTime st;
    st.trip_no = kind;
    st.a_stop = a;
    st.b_stop = b;
    st.dep_nxt = minutes;
    t.stoptm.push_back(st);
    if (kind == -1 && a <= t.NCENT) ++walk_from[a];
  }
  // Walk both ways.
  void walk(int a, int b, float minutes) {
    connector(a, b, minutes);
    connector(b, a, minutes);
  }
  std::vector<int> walk_from = std::vector<int>(100, 0);

  // Prepares the run's search work (after the network is complete).
  void prepare(std::int64_t link_capacity = 10000) {
    r.net.centroids_with_walk = std::count_if(walk_from.begin(), walk_from.end(), [](int n) { return n > 0; });
    c.arrival_based = s.ARRIVALTIME >= 1;
    prepare_search_work(r, w);
    c.link.reserve(static_cast<std::size_t>(link_capacity));
    c.NLINKMAX = link_capacity;
    c.dest.assign(static_cast<std::size_t>(t.NCENT), Destination{});
  }
  // One search from origin at T0.
  void search(std::int64_t origin, float T0, int at = 1) {
    c.ICENT = origin;
    c.AT = at;
    prepare_search(r, c, w, T0);
    run_link_search(r, c, w);
  }
  const Destination& dest(int j) const { return c.dest[static_cast<std::size_t>(j - 1)]; }
  const StopTime& rec(std::int64_t n) const { return t.stoptm[static_cast<std::size_t>(n - 1)]; }
  // The cheapest arrival at centroid j (cost 1e8 when none).
  Arrival best(int j) const {
    Arrival b{kUnreached, 0.0f, 0};
    for (const auto& a : dest(j).entries)
      if (a.cost < b.cost) b = a;
    return b;
  }
  // The links of the path ending at link n, root last.
  std::vector<Link> path(std::int64_t n) const {
    std::vector<Link> out;
    for (std::int64_t x = n; x >= 1; x = c.L(x).uplink) out.push_back(c.L(x));
    return out;
  }
  // Number of links whose record ends at stop b.
  int links_to(int b) const {
    int n = 0;
    for (const Link& l : c.link)
      if (l.istoptm >= 1 && rec(l.istoptm).b_stop == b) ++n;
    return n;
  }
  bool reported(std::string_view text) const {
    return std::any_of(report.begin(), report.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }) ||
           std::any_of(messages.begin(), messages.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
};

using tarvo_test::run_error;

}  // namespace search_test
