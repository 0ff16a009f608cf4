// A small run set up in memory for the segment loadings: three zones in
// four districts, five stations in two groups, three routes, trip lists
// whose skim sets number their trips differently, trip groups with their
// stops, and a segment whose shares are set directly.
#pragma once

#include <string>
#include <vector>

#include "common/zonepair/zone2zone_record.h"
#include "model/choice/choice_results.h"
#include "model/inputs/work_arrays.h"
#include "model/inputs/zone_table_lists.h"
#include "model/loads/segment_loads.h"
#include "model/stations/path_stations.h"
#include "model/model_common.h"
#include "model/model_error.h"

namespace model_loads_test {

using namespace tarvo::model;
namespace zp = common::zonepair;

inline constexpr int kDistricts = 4;

struct LoadRun {
  MODELCOMMON mc;

  // Route keys (sorted) and the route of each trip: the FG set's trip n
  // runs route "FG-n", the other sets' trip n route "BUS-n".
  static std::string route_key(int set, int n) { return (set == 2 ? "FG-" : "BUS-") + std::to_string(n); }

  explicit LoadRun(int ncity = 1, bool group_districts = false) {
    ControlSettings& c = mc.control;
    c.NCITY = ncity;
    c.NCALDISTCONST = 1;
    c.IVTTCOEFFICIENT = -0.025;
    c.NESTCOEFFTRANSIT = 0.7;
    mc.calib.ITER = 1;
    mc.calib.NITER = 1;
    mc.calib.STEP = 1;
    mc.calib.k = 1;

    for (int k = 1; k <= ncity; ++k) {
      ScenarioZones& z = mc.inputs.zones.city[static_cast<std::size_t>(k - 1)];
      for (int i = 1; i <= 3; ++i) {
        ZoneRecord r;
        r.key = "06001000010" + std::to_string(i);
        r.TAZDISTRICT = static_cast<std::int16_t>(i);
        z.zones.push_back(r);
      }
      // Stations 1-2 new (group 1), 3-4 existing (group 2), 5 existing without a sequence slot.
      ScenarioStations& st = mc.inputs.stations.city[static_cast<std::size_t>(k - 1)];
      const char eon[5] = {'N', '1', '2', 'E', 'E'};
      for (int i = 1; i <= 5; ++i) {
        StationRecord r;
        r.STATIONNAME = "Station " + std::to_string(i);
        r.STATIONGROUP = i <= 2 ? 1 : 2;
        r.STATIONEXISTING_OR_NEW = eon[i - 1];
        r.STATIONSEQSLOT = static_cast<std::int16_t>(i <= 3 ? i : 4);
        st.stations.push_back(r);
      }
      st.NSEQN = 4;  // 1-3 project stations, 4 the others
      st.HIIGRP = st.HIJGRP = 2;
      st.SURVEYSTOTAL.assign(5, 0.0f);
      // Trip lists: three trips in each of the six fields.
      ScenarioLists& l = mc.inputs.list(k);
      l.Z2ZOLDORNEW = 2;
      for (int set = 1; set <= 3; ++set)
        for (int p = 1; p <= 2; ++p)
          for (int n = 1; n <= 3; ++n) {
            TripEntry e;
            e.TRIP_ROUTEID = route_key(set, n);
            e.TRIP_MODE = static_cast<std::int8_t>(set == 2 ? 2 : 3);
            l.trips[static_cast<std::size_t>(list_field(set, p) - 1)].push_back(e);
          }
      // Trip groups: trip n in group n; trip 1 runs on as trip 2.
      for (int p = 1; p <= 2; ++p) {
        PeriodSchedule& s = mc.inputs.trip_groups.at(k, p);
        s.NTRIPS = 3;
        s.NTRIPGROUPS = 3;
        s.groups.resize(3);
        s.TRIPGROUPNO = {1, 2, 3};
        s.TRIPNEXTTRIPINBLOCK = {2, 0, 0};
        // (group, stop): group 1 stops 10, 11; group 2 stops 11, 12; group 3 stop 13.
        for (auto [g, n] : {std::pair{1, 10}, {1, 11}, {2, 11}, {2, 12}, {3, 13}}) {
          TripGroupStop r;
          r.TGRPSTOPSGRPNO = g;
          r.TGRPSTOPSSTOPNO = n;
          s.stops.push_back(r);
        }
        s.NTRIPGROUPSTOPS = static_cast<std::int32_t>(s.stops.size());
      }
    }
    // Zones 1 and 2 are their districts' key zones.
    mc.choice.key_zone = {1, 1, 0};
    for (int set = 1; set <= 3; ++set)
      for (int n = 1; n <= 3; ++n) enter_route(mc.inputs.routes, route_key(set, n), "");
    allocate_s2s_arrays(mc.inputs.work, mc.inputs.stations, ncity, InputSink{});
    LoadTableSizes z;
    z.scenario_slots = ncity;
    z.districts = kDistricts;
    z.zones = 3;
    z.stations = 5;
    z.routes = static_cast<int>(mc.inputs.routes.NROUTEKEY());
    z.route_groups = 2;
    z.stop_records = 5;
    z.trip_groups = 3;
    z.group_districts = group_districts;
    size_load_tables(mc, z);

    pair(1, 2);
    mc.market.PT = 100.0f;
    mc.market.AUTODIST = 10.0f;
    mc.market.AUTOTIME = 20.0f;
    shares();
  }

  // The pair of zone records p and a (their districts are their numbers).
  void pair(int p, int a) {
    PairMarket& m = mc.market;
    m.p_record = p;
    m.a_record = a;
    m.PDIST = static_cast<std::int16_t>(p);
    m.ADIST = static_cast<std::int16_t>(a);
    zp::set_text(m.record.P_ZONE, "06001000010" + std::to_string(p));
    zp::set_text(m.record.A_ZONE, "06001000010" + std::to_string(a));
  }

  // Transit and non-transit present; transit share 0.3 spread over the nine
  // cells; every path boards once.
  void shares(double transit = 0.3) {
    SegmentChoice& s = mc.choice;
    s.EXPAUTO = 2;
    s.EXPWALK = 0.5;
    s.EXPAUTOWALK = 2.5;
    s.EXPNONTRANSIT = 1.2;
    s.PCTTRANSIT = transit;
    s.EXPTRANSIT = s.EXPNONTRANSIT * transit / (1 - transit);
    s.UTILACCESSTOTAL = 1.5;
    const double acc[3] = {0.5, 0.3, 0.2}, path[3] = {0.2, 0.3, 0.5};
    for (int a = 1; a <= 3; ++a) {
      s.PCTACCESS(Access(a)) = acc[a - 1];
      for (int p = 1; p <= 3; ++p) {
        s.PCTPATH(Path(p), Access(a)) = path[p - 1];
        const float cell = static_cast<float>(transit * acc[a - 1] * path[p - 1]);
        s.PCTTRAN2(Path(p), Access(a)) = cell;
        s.PCTTRAN4(Path(p), Access(a)) = cell;
        s.RBOARDS(Path(p), Access(a)) = 1.0f;
      }
    }
  }

  // Leg `leg` of cell (path, acc): trip, boarding and alighting station and stop.
  void leg(int path, int acc, int leg, int trip, int on, int off, int stop_on = 0, int stop_off = 0) {
    PathStations& ps = mc.stations;
    ps.IJTRIP(path, acc, leg) = trip;
    ps.IJMODE(path, acc, leg) = static_cast<std::int8_t>(trip > 0 ? 3 : -1);
    ps.IJSTOPN(path, acc, leg, 1) = on;
    ps.IJSTOPN(path, acc, leg, 2) = off;
    ps.IJSTOPGN(path, acc, leg, 1) = stop_on;
    ps.IJSTOPGN(path, acc, leg, 2) = stop_off;
    const auto group = [&](int n) { return n >= 1 ? mc.inputs.stations.city[0].stations[n - 1].STATIONGROUP : 0; };
    if (on >= 1 && off >= 1) {
      ps.STATIONSUSED(1, path, acc, leg) = on;
      ps.STATIONSUSED(2, path, acc, leg) = off;
      ps.STATIONGROUPSUSED(1, path, acc, leg) = static_cast<std::int16_t>(group(on));
      ps.STATIONGROUPSUSED(2, path, acc, leg) = static_cast<std::int16_t>(group(off));
    }
  }

  // The segment's loadings; the error message when the run ended.
  std::string load(int k = 1, int PURP = 1, int OWN = 1, int period = 1) {
    mc.calib.k = k;
    mc.choice.key_scenario = k;
    try {
      load_segment(load_steps(mc), load_pass(mc.control, mc.calib, mc.choice, mc.loads.sizes), mc.choice, k, PURP, OWN,
                   period);
    } catch (const ModelRunEnded& e) {
      return e.message;
    }
    return "";
  }

  // The same segment loaded as the threaded pass loads it: its amounts
  // worked out first with a view of the path stations, then its tables
  // added beside on the legs thread, which is drained before returning.
  std::string load_beside(int k = 1, int PURP = 1, int OWN = 1, int period = 1) {
    mc.calib.k = k;
    mc.choice.key_scenario = k;
    const LoadPass pass = load_pass(mc.control, mc.calib, mc.choice, mc.loads.sizes);
    PathStationsValues view;
    save_values(mc.stations, view);
    LoadPair pair = load_pair(mc.control, mc.market, mc.stations);
    pair.stations = &view;
    SegmentAmounts a;
    a.c = segment_context(pass, pair, k, PURP, OWN, period);
    segment_amounts(pass, pair, mc.choice, a);
    leg_checks(leg_reads(mc), a);
    LegLoadsScope legs(leg_reads(mc), {mc.loads, mc.inputs.work}, mc.legs);
    try {
      load_segment(load_steps(mc), mc.choice, a);
      legs.drain();
    } catch (const ModelRunEnded& e) {
      return e.message;
    }
    return "";
  }

  int route(int set, int n) const { return mc.inputs.routes.find_route(route_key(set, n)); }
  double cell_trips(int path, int acc) const {
    const SegmentChoice& s = mc.choice;
    return static_cast<double>(mc.market.PT * s.PCTTRANSIT * s.PCTACCESS(Access(acc)) *
                               s.PCTPATH(Path(path), Access(acc)));
  }
};

}  // namespace model_loads_test
