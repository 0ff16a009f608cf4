// Hand-built link trees over small tables: centroids and stops, trips with
// their route types, stop-time records and links appended as a search would,
// so that tracing and skim output can be tested without running a search.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/fortran_format.h"
#include "common/shell.h"
#include "pathbuilder/run/run_state.h"
#include "pathbuilder/search/path_search.h"

namespace trace_test {

using namespace pathbuilder;
using namespace pathbuilder::search;

struct Tree {
  common::SHELLGLOBALS g;
  RunState r{g};
  SearchContext c;
  std::vector<std::string> report, messages, path;

  explicit Tree(int ncent = 3) {
    r.io.shell = nullptr;
    r.io.report = [this](std::string_view l) { report.emplace_back(l); };
    r.io.messages = [this](std::string_view l) { messages.emplace_back(l); };
    r.io.path = [this](std::string_view l) { path.emplace_back(l); };
    r.settings.ACCESSTYPELOW = 1;
    r.settings.ACCESSTYPEHIGH = 1;
    for (int i = 1; i <= ncent; ++i) {
      const std::string key = "0600100" + common::format_i(i, 5, 5);
      add_stop("Zone - " + key, "Z" + common::format_i(i, 8, 8) + ">", 40.0f + 0.01f * i, -75.0f);
      CENTROIDRECORD cr;
      cr.zonekey = key;
      cr.lat = 40.0f + 0.01f * i;
      cr.lon = -75.0f;
      r.centroids.CENTROID.push_back(cr);
    }
    r.tables.NCENT = ncent;
    c.dest.assign(static_cast<std::size_t>(ncent), Destination{});
    c.link.push_back(Link{});  // the root
    c.ICENT = 1;
    c.AT = 1;
    c.sample = 1;
    c.T0[1] = 470.0f;
    c.link[0].time = c.T0[1];
    c.NLINK = 1;
    c.NLINKMAX = 1000;
  }

  int add_stop(const std::string& name, const std::string& id, float lat, float lon) {
    gtfs::StopRecord st;
    st.stop_name = name;
    st.stop_id = common::format_text(id, 10);
    st.stop_lat = lat;
    st.stop_lon = lon;
    r.tables.STOP.push_back(st);
    return static_cast<int>(r.tables.STOP.size());
  }
  int add_stop(const std::string& name, float lat = 40.0f, float lon = -75.0f) {
    return add_stop(name, name.substr(0, 9) + "A", lat, lon);
  }

  // A trip on its own route; ids are "R<n>" and "T<n>".
  int add_trip(int route_type) {
    const int n = static_cast<int>(r.tables.TRIP.size()) + 1;
    gtfs::RouteRecord ro;
    ro.code = common::format_text("R" + std::to_string(n), 9) + "A";
    ro.short_name = "Route " + std::to_string(n);
    ro.route_type = route_type;
    r.tables.ROUTE.push_back(ro);
    gtfs::TripRecord tr;
    tr.route_no = static_cast<std::int64_t>(r.tables.ROUTE.size());
    tr.route_code = ro.code;
    tr.trip_code = common::format_text("T" + std::to_string(n), 9) + "A";
    tr.route_type = route_type;
    r.tables.TRIP.push_back(tr);
    return n;
  }

  std::int64_t add_record(int trip_no, int a, int b, float dep = 0.0f, float arr = 0.0f, float minutes = 0.0f) {
    gtfs::StopTime st;
    st.trip_no = trip_no;
    st.a_stop = a;
    st.b_stop = b;
    st.dep_tim = dep;
    st.arr_tim = arr;
    st.dep_nxt = minutes;
    r.tables.stoptm.push_back(st);
    return static_cast<std::int64_t>(r.tables.stoptm.size());
  }

  std::int64_t add_link(std::int64_t rec, std::int64_t up, float prev, float time, float cost, float wait = 0.0f) {
    Link l;
    l.istoptm = rec;
    l.uplink = up;
    l.previous_time = prev;
    l.time = time;
    l.cost = cost;
    l.wait = wait;
    const auto& st = r.tables.stoptm[static_cast<std::size_t>(rec - 1)];
    const Link& u = c.L(up);
    l.Brds = static_cast<std::int8_t>(u.Brds + (st.trip_no >= 0 ? 1 : 0));
    l.last_route_type = st.trip_no >= 1 ? static_cast<std::int8_t>(r.tables.TRIP[st.trip_no - 1].route_type)
                                        : u.last_route_type;
    l.fare = u.fare;
    c.link.push_back(l);
    c.NLINK = static_cast<std::int64_t>(c.link.size());
    return c.NLINK;
  }

  void arrive(std::int64_t j, std::int64_t link) {
    Destination& d = c.dest[static_cast<std::size_t>(j - 1)];
    d.entries.push_back({c.L(link).cost, c.L(link).time, link});
    d.count = static_cast<std::int16_t>(d.entries.size());
  }

  void allocate_skims() { c.skims.allocate(r.settings.NTIMESAMPLES, r.tables.NCENT); }
};

// The fixture network: zones 1-3, stops S1..S3 (4-6), a bus trip S1->S2
// and a metro trip S2->S3. From zone 1 at 7:50: walk to S1 (5 min), bus at
// 8:00 to S2 (10 min), walk to zone 2 (3 min); or stay on at S2 and take the
// metro at 8:15 to S3 (10 min) and walk to zone 3 (5 min).
struct BasicTree : Tree {
  int s1 = 0, s2 = 0, s3 = 0, bus = 0, metro = 0;
  std::int64_t walk_in = 0, ride1 = 0, walk_out = 0, ride2 = 0, walk_out3 = 0;

  BasicTree() {
    s1 = add_stop("S1 Main, \"North\"", 40.02f, -75.01f);
    s2 = add_stop("S2 Market", 40.03f, -75.02f);
    s3 = add_stop("S3 Harbor", 40.04f, -75.03f);
    bus = add_trip(3);
    metro = add_trip(1);
    const auto r_walk = add_record(-1, 1, s1, 0, 0, 5);
    const auto r_bus = add_record(bus, s1, s2, 480, 490);
    const auto r_egress = add_record(-1, s2, 2, 0, 0, 3);
    const auto r_metro = add_record(metro, s2, s3, 495, 505);
    const auto r_egress3 = add_record(-1, s3, 3, 0, 0, 5);
    walk_in = add_link(r_walk, 1, 470, 475, 5);
    ride1 = add_link(r_bus, walk_in, 480, 490, 25, 5);
    walk_out = add_link(r_egress, ride1, 490, 493, 28);
    ride2 = add_link(r_metro, ride1, 495, 505, 45, 5);
    walk_out3 = add_link(r_egress3, ride2, 505, 510, 50);
    c.link[static_cast<std::size_t>(ride2 - 1)].project = 1;
    arrive(2, walk_out);
    arrive(3, walk_out3);
    c.dest[0].count = -1;  // the origin
    allocate_skims();
  }
};

}  // namespace trace_test
