// The zone-pair pass of one purpose step of one scenario: the scenario's
// zone-to-zone table is read record by record, each pair's zones are found
// in the zone list, and every modelled pair gets its distances, classes,
// substituted paths, census summaries and segment person trips.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "common/fortran_format.h"
#include "common/text.h"
#include "model/inputs/zone_table_lists.h"
#include "model/loads/segment_loads.h"
#include "model/calib/special_market_base.h"
#include "model/choice/segment_choice.h"
#include "model/model_common.h"
#include "model/market/special_market_check.h"
#include "model/output/pair_output.h"
#include "model/pair/pair_steps.h"
#include "model/pair/special_market_pair.h"
#include "model/pair/zone_table_reader.h"
#include "model/run/model_error.h"
#include "model/run/passes.h"
#include "model/stations/path_stations.h"

namespace tarvo::model {

namespace zp = common::zonepair;

PersonTripSettings::PersonTripSettings() {
  for (int p = 0; p < 4; ++p)
    for (int o = 0; o < 4; ++o) {
      // Work trips in the peak, the others off-peak.
      PERIODFACTOR[0][p][o] = p == 0 ? 1.0f : 0.0f;
      PERIODFACTOR[1][p][o] = p == 0 ? 0.0f : 1.0f;
      NWLOCALADJBASE[p][o] = 1.0f;
      for (auto& city : NWLOCALADJ) city[p][o] = 1.0f;
    }
}

void CensusSummaries::reset(int slots) {
  const auto S = axis<Scenario>(slots);
  const auto O = axis<Own>(kRunOwn + 1);
  const auto D = axis<District>(kDistrictOther);
  CTPPDISTRICTPA.resize(S, O, D, D, axis<int>(2));
  CTPPDISTRICTP.resize(S, O, D, axis<int>(2));
  CTPPDISTRICTA.resize(S, O, D, axis<int>(2));
  CTPPSUMMARY.resize(S, O, axis<int>(kDistrictOther), axis<int>(5));
  CTPPSUMMARYTOTAL.resize(S, O, axis<int>(5));
  CTPPDISTRICTTOTAL.resize(S, O, axis<int>(2));
  CTPPDISTRICTINTRA.resize(S, O, axis<int>(2));
  HWYDATA.resize(axis<int>(6), S, D, D);
}

namespace {

std::string key_text(const std::array<char, 12>& k) { return std::string(k.data(), k.size()); }

std::string table_path(const MODELCOMMON& mc, int k, bool text) {
  const std::string& name = mc.control.INPUTCTPPSKIMFILENAME(Scenario{static_cast<std::int16_t>(k)});
  return text ? name : binary_table_name(name);
}

void trace(MODELCOMMON& mc, const std::string& line) { trace_line(mc, line); }

// Debug trace of the pair's market, once per purpose step.
void trace_pair(MODELCOMMON& mc, int k, int PURP) {
  const PairMarket& m = mc.market;
  using common::format_f;
  using common::format_i;
  trace(mc, "Debug: Zone pair market for " + key_text(m.record.P_ZONE) + " " + key_text(m.record.A_ZONE) +
                " iteration" + format_i(mc.calib.ITER, 3) + " scenario" + format_i(k, 2) + " purpose" +
                format_i(PURP, 2) + " step" + format_i(mc.calib.STEP, 3));
  trace(mc, "    districts (p,a)           " + format_i(m.PDIST, 10) + format_i(m.ADIST, 10));
  trace(mc, "    auto distance, time       " + format_f(m.AUTODIST, 10, 4) + format_f(m.AUTOTIME, 10, 4));
  trace(mc, "    air distance, time ratio  " + format_f(m.AIRDIST, 10, 4) + format_f(m.AUTOTIMERATIO, 10, 4));
  trace(mc, "    summary classes (p,a)     " + format_i(m.PCLASS, 10) + format_i(m.ACLASS, 10));
  std::string t = "    infloat1 25-28            ", a = "    infloat1 29-32            ";
  for (int i = 24; i < 28; ++i) t += format_f(m.record.INFLOAT1[static_cast<std::size_t>(i)], 10, 4);
  for (int i = 28; i < 32; ++i) a += format_f(m.record.INFLOAT1[static_cast<std::size_t>(i)], 10, 4);
  trace(mc, t);
  trace(mc, a);
}

[[noreturn]] void table_error(MODELCOMMON& mc, const ZoneTableReader& in, const std::string& what) {
  model_error(mc, what + in.path() + " record " + common::trim(common::format_i(in.record_number(), 12)));
}

SubstitutionSettings substitution_settings(const MODELCOMMON& mc) {
  const ControlSettings& c = mc.control;
  SubstitutionSettings s;
  s.ALTKNRFLAG = c.ALTKNRFLAG;
  s.ALTKNRFLAG2 = c.ALTKNRFLAG2;
  s.NOFULLFG_IF_RT0 = c.NOFULLFG_IF_RT0;
  s.ALTKNRFGFULLWEIGHT = c.ALTKNRFGFULLWEIGHT;
  s.ALTKNRFGPARTWEIGHT = c.ALTKNRFGPARTWEIGHT;
  s.EGRESSWEIGHT = c.EGRESSWEIGHT;
  s.XFPENKNR2 = mc.market.settings.XFPENKNR[1];
  return s;
}

// One modelled pair: distances, classes, and the ownership and period loops.
void work_pair(MODELCOMMON& mc, int k, int PURP, bool step_before_last, const SubstitutionSettings& subst,
               const ScenarioLists& lists) {
  PairMarket& m = mc.market;
  const bool debug = PURP == 1 && is_debug_pair(mc);
  pair_auto_values(mc, k);

  if (step_before_last) {
    // District totals for the district calibration: every class of the record.
    const bool intra = m.p_record == m.a_record;
    for (int slot : {k, mc.all_slot()}) {
      if (slot < 1 || slot > m.census.CTPPDISTRICTTOTAL.hi(0)) continue;
      const Scenario s{static_cast<std::int16_t>(slot)};
      for (int OWN = 1; OWN <= kRunOwn; ++OWN)
        for (Own o : {static_cast<Own>(OWN), Own::All})
          for (int kk = 1; kk <= 2; ++kk) {
            const float v = m.record.INFLOAT1[static_cast<std::size_t>(kk == 1 ? 24 + OWN - 1 : 28 + OWN - 1)];
            m.census.CTPPDISTRICTTOTAL(s, o, kk) += v;
            if (intra) m.census.CTPPDISTRICTINTRA(s, o, kk) += v;
          }
    }
  }

  const int g = mc.control.G4GTYPE;
  const bool g4g_keys = mc.calib.ITER == 1 && PURP == 1 && (g == 10 || g == 11 || g == 12);
  bool traced = false;
  for (int OWN = 1; OWN <= kRunOwn; ++OWN) {
    const float FA = m.record.INFLOAT1[static_cast<std::size_t>(28 + OWN - 1)];
    const bool key_pair = k == 1 && mc.inputs.zones.city[0].record(m.p_record).DISTRICTKEYZONE == 1 &&
                          mc.inputs.zones.city[0].record(m.a_record).DISTRICTKEYZONE == 1;
    if (FA == 0.0f && !key_pair && !g4g_keys) continue;
    for (int period = 1; period <= kPeriods; ++period) {
      if (!period_worked(mc, PURP, period)) continue;
      substitute_paths(m.record, m.text_form, period, subst, &lists, &m.path_lists);
      pair_summary_classes(mc);
      find_path_stations(mc, m.record, static_cast<Own>(OWN), static_cast<Period>(period));
      if (period == 1) add_census_summaries(mc, k, OWN, step_before_last);
      m.PT = segment_person_trips(mc, k, PURP, OWN, period);
      if (debug) {
        if (!traced) trace_pair(mc, k, PURP);
        traced = true;
        trace(mc, "    person trips own,period:  " + common::format_i(OWN, 3) + common::format_i(period, 3) +
                      common::format_f(m.PT, 14, 4));
      }
      if (!choose_segment(mc, k, PURP, OWN, period, debug)) continue;
      load_segment(mc, k, PURP, OWN, period);
      note_segment_outputs(mc, OWN);
    }
  }
  if (debug && !traced) trace_pair(mc, k, PURP);
}

}  // namespace

void read_zone_pair_table(MODELCOMMON& mc, Scenario ks, Purpose p, int STEP) {
  mc.calib.zone_table_reads.push_back({mc.calib.ITER, number(ks), number(p), STEP});
  const int k = number(ks), PURP = number(p);
  // The per-pair steps take scenario, purpose and step from the pass state.
  mc.calib.k = k;
  mc.calib.PURP = PURP;
  mc.calib.STEP = STEP;
  PairMarket& m = mc.market;
  const ScenarioLists& lists = mc.inputs.list(k);
  m.text_form = lists.Z2ZOLDORNEW == 1;
  if (m.census.CTPPDISTRICTP.empty()) m.census.reset(std::max(mc.scenarios(), mc.all_slot()));

  const std::string path = table_path(mc, k, m.text_form);
  ZoneTableReader in;
  if (!in.open(path, m.text_form)) model_error(mc, "Input CTPPSkim file not found: " + path);

  // Special markets apply to binary tables only.
  const bool special_on = mc.inputs.special_markets.on && !m.text_form;
  SpecialMarketFiles special;
  if (special_on) open_special_market_files(mc, k, PURP, special);
  begin_pair_outputs(mc, k, PURP, special_on);

  const bool step_before_last = STEP < mc.control.NCALDISTCONST;
  start_choice_step(mc, k, PURP, STEP);
  const SubstitutionSettings subst = substitution_settings(mc);
  const ScenarioZones& zones = mc.inputs.zones.city[static_cast<std::size_t>(k - 1)];
  const std::string cityname = common::pad(mc.control.CITYNAME(ks), 25).substr(0, 25);
  m.records = 0;
  m.dropped = 0;
  for (;;) {
    const ZoneTableReader::Status st = in.next(m.record);
    if (st == ZoneTableReader::Status::End) break;
    m.path_lists.reset();
    if (st == ZoneTableReader::Status::Short) table_error(mc, in, "Input CTPPSkim file cut short: ");
    if (st == ZoneTableReader::Status::BadField)
      table_error(mc, in, "Error reading CTPPSkim field " + in.bad_field() + " in ");
    const bool marked = special_on && (m.record.P_ZONE[5] == '$' || m.record.A_ZONE[5] == '$');
    if (marked) merge_special_market(mc, k, PURP, special);
    ++m.records;
    if (m.records % 10000 == 0)
      mc.message("+Reading CTPP data for Iter:" + common::format_i(mc.calib.ITER, 3) + ", Scenario " +
                 common::format_i(k, 2) + ": " + cityname + " Purpose: " + common::format_i(PURP, 1) +
                 " Record: " + common::format_i(m.records, 10));
    begin_pair_loads(mc);
    mc.stations.reset_group_factors();
    read_aligned_factors(mc, k);

    const std::string pk = key_text(m.record.P_ZONE), ak = key_text(m.record.A_ZONE);
    const std::optional<std::int32_t> pr = mc.inputs.zones.find_zone(k, pk);
    const std::optional<std::int32_t> ar = mc.inputs.zones.find_zone(k, ak);
    if (!pr || !ar) {
      ++m.dropped;
      if (mc.files.RESULTSREPORT.is_open())
        mc.files.RESULTSREPORT.line("Warning: dropping CTPP record " + zone_search_key(k, pk) + "-" +
                                    zone_search_key(k, ak));
      finish_unmodelled_pair(mc, k, PURP);
      continue;
    }
    m.p_record = *pr;
    m.a_record = *ar;
    const ZoneRecord& pz = zones.record(*pr);
    const ZoneRecord& az = zones.record(*ar);
    m.PDIST = pz.TAZDISTRICT;
    m.ADIST = az.TAZDISTRICT;
    m.PLAT = pz.TAZLAT;
    m.PLON = pz.TAZLON;
    m.ALAT = az.TAZLAT;
    m.ALON = az.TAZLON;
    if (pz.TAZEXCLUDE == 'Y' || az.TAZEXCLUDE == 'Y') {
      finish_unmodelled_pair(mc, k, PURP);
      continue;
    }
    work_pair(mc, k, PURP, step_before_last, subst, lists);
    // The forecast-year special markets start from this pair's modelled trips.
    if (marked) complete_special_market_base(mc, special.spec_records, pk, ak);
    finish_pair(mc, k, PURP);
  }
  in.close();
  end_pair_outputs(mc, k, PURP);
  if (special_on) {
    // (The mode shares of this step become the next step's input once the
    // output records write them.)
    special.close();
    check_special_market_read(mc, k, PURP, mc.calib.ITER);
  }
}

}  // namespace tarvo::model
