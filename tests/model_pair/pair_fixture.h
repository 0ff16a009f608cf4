// A small model run set up in memory for the zone-pair pass: one scenario's
// zones and districts, a zone-to-zone table written with the shared writer
// (binary or text), and the results report in a temporary folder.
#pragma once

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/zonepair/zone2zone_record.h"
#include "model/inputs/zone_inputs.h"
#include "model/inputs/zone_table_lists.h"
#include "model/model_common.h"
#include "model/pair/pair_steps.h"
#include "model/model_error.h"
#include "model/run/passes.h"
#include "tests/support/temp_folder.h"

namespace model_pair_test {

namespace zp = common::zonepair;
using namespace tarvo::model;

struct Zone {
  std::string key;
  int district;
  float lat, lon;
  char exclude = ' ';
};

// The pair steps on the run's own market and stations, with their sums
// added at once, as the one-thread pass works them.
inline PairAdds adds_at_once(MODELCOMMON& mc) {
  PairAdds a;
  a.census_now = &mc.market.census;
  a.stops_now = &mc.inputs.survey.STATNOTFOUNDSTAT;
  a.seen_now = &mc.stations;
  return a;
}
inline void run_pair_auto_values(MODELCOMMON& mc, int k) {
  PairAdds adds = adds_at_once(mc);
  pair_auto_values(pair_inputs(mc), k, mc.market, adds);
}
inline void run_pair_summary_classes(MODELCOMMON& mc) { pair_summary_classes(pair_inputs(mc), mc.market); }
inline float run_segment_person_trips(MODELCOMMON& mc, int k, int PURP, int OWN, int period) {
  return segment_person_trips(pair_inputs(mc), mc.market, mc.stations, &mc.market.census, k, PURP, OWN, period);
}

inline zp::ZONE2ZONERECORD pair_record(const std::string& p, const std::string& a) {
  zp::ZONE2ZONERECORD r;
  zp::set_text(r.CITY_CODE, "EXST");
  zp::set_text(r.P_ZONE, p);
  zp::set_text(r.A_ZONE, a);
  return r;
}

// Census flows of class o (1..3): transit and all modes, with the class sums.
inline void set_flows(zp::ZONE2ZONERECORD& r, int o, float transit, float all) {
  r.INFLOAT1[static_cast<std::size_t>(24 + o - 1)] = transit;
  r.INFLOAT1[static_cast<std::size_t>(28 + o - 1)] = all;
  r.INFLOAT1[27] = r.INFLOAT1[24] + r.INFLOAT1[25] + r.INFLOAT1[26];
  r.INFLOAT1[31] = r.INFLOAT1[28] + r.INFLOAT1[29] + r.INFLOAT1[30];
}

struct PairRun {
  TempFolder dir;
  MODELCOMMON mc;
  std::string table;  // the name in the control file

  explicit PairRun(const std::vector<Zone>& zones) {
    ControlSettings& c = mc.control;
    c.NCITY = 1;
    c.NCALDISTCONST = 1;
    c.CITYNAME(Scenario::Existing) = "Existing";
    table = dir / "EXSTz2z.txt";
    c.INPUTCTPPSKIMFILENAME(Scenario::Existing) = table;
    mc.totals.PERSONTRIPFACTOR.fill(1.0f);
    mc.calib.ITER = 1;
    mc.calib.NITER = 1;
    mc.calib.k = 1;
    mc.calib.STEP = 1;
    ScenarioZones& z = mc.inputs.zones.city[0];
    for (const Zone& zz : zones) {
      ZoneRecord r;
      r.key = zz.key;
      r.TAZDISTRICT = static_cast<std::int16_t>(zz.district);
      r.TAZLAT = zz.lat;
      r.TAZLON = zz.lon;
      r.TAZEXCLUDE = zz.exclude;
      z.zones.push_back(r);
    }
    std::vector<std::pair<std::string, std::int32_t>> keys;
    for (std::size_t i = 0; i < z.zones.size(); ++i)
      keys.emplace_back(zone_search_key(1, z.zones[i].key), static_cast<std::int32_t>(i + 1));
    std::sort(keys.begin(), keys.end());
    for (auto& [k, r] : keys) {
      z.TAZNAME.push_back(k);
      z.TAZINDEX.push_back(r);
    }
    mc.inputs.zones.DISTRICTMAX = 99;
    mc.files.RESULTSREPORT.open(dir / "report.txt");
  }

  void write_binary(const std::vector<zp::ZONE2ZONERECORD>& recs, std::size_t cut = 0) {
    mc.inputs.list(1).Z2ZOLDORNEW = 2;
    std::FILE* f = std::fopen(binary_table_name(table).c_str(), "wb");
    for (const auto& r : recs) zp::write_binary(f, r);
    std::fclose(f);
    if (cut) std::filesystem::resize_file(binary_table_name(table), recs.size() * zp::kBinaryRecordLength - cut);
  }
  void write_text(const std::vector<zp::ZONE2ZONERECORD>& recs) {
    mc.inputs.list(1).Z2ZOLDORNEW = 1;
    std::ofstream out(table, std::ios::binary);
    for (const auto& r : recs) out << zp::format_text(r) << "\r\n";
  }

  // One purpose step of scenario 1; the error message when the run ended.
  std::string read(Purpose p = Purpose::HBW) {
    mc.market.census.reset(1);
    try {
      read_zone_pair_table(mc, Scenario::Existing, p, mc.calib.STEP);
    } catch (const ModelRunEnded& e) {
      return e.message;
    }
    return "";
  }

  std::vector<std::string> report() {
    mc.files.RESULTSREPORT.flush();
    std::ifstream in(dir / "report.txt");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }

  float P(int o, int d, int k) { return mc.market.census.CTPPDISTRICTP(Scenario::Existing, Own(o), District(d), k); }
  float A(int o, int d, int k) { return mc.market.census.CTPPDISTRICTA(Scenario::Existing, Own(o), District(d), k); }
  float PA(int o, int p, int a, int k) {
    return mc.market.census.CTPPDISTRICTPA(Scenario::Existing, Own(o), District(p), District(a), k);
  }
};

}  // namespace model_pair_test
