// The segment's person trips split into auto, walk, transit and
// unclassified trips by district pair, and the person trips carried to the
// outputs.
#include <algorithm>
#include <array>

#include "common/fortran_format.h"
#include "common/text.h"
#include "model/choice/choice_results.h"
#include "model/choice/segment_choice.h"
#include "model/loads/accumulate.h"
#include "model/loads/segment_loads.h"
#include "model/model_common.h"
#include "model/pair/pair_steps.h"

namespace tarvo::model {

namespace {

// The four (purpose, ownership) index pairs a segment adds to: its own, and
// the purpose and ownership totals.

std::string f(double v, int w, int d) { return common::format_f(v, w, d); }

bool special_market_pair(const LoadSteps& run, const SegmentContext& c) {
  const std::string& T = run.market.special_type(run.reads.control.SPECIALMKTSTYPE);
  const bool pm = (*c.P_ZONE)[5] == '$', am = (*c.A_ZONE)[5] == '$';
  return (T == "SPECIAL" && (pm || am)) || (T == "TYPE2 SPEC" && pm && am);
}

}  // namespace

FactorBounds factor_bounds(int type) {
  switch (type) {
    case 6:
    case 9:
      return {1.0f, 1.0f, 0.0001f, 1000.0f};
    case 7:
      return {0.5f, 2.0f, 1.0f, 1.0f};
    case 8:
      return {0.2f, 5.0f, 1.0f, 1.0f};
    default:
      return {};
  }
}

LoadPass load_pass(const ControlSettings& ctl, const CalibrationState& calib, const ChoiceResults& ch,
                   const LoadTableSizes& sizes) {
  LoadPass p;
  p.districts = sizes.districts;
  p.final_pass = calib.LASTFLAG == 1;
  p.calib_pass = calib.ITER < calib.NITER + 1;
  p.last_step = calib.STEP >= ctl.NCALDISTCONST;
  p.t = ctl.G4GTYPE;
  p.APPLICATIONTYPE = ctl.APPLICATIONTYPE;
  p.key_zone = &ch.key_zone;
  p.key_scenario = ch.key_scenario;
  p.group = &calib.group;
  p.IVTTCOEFFICIENT = ctl.IVTTCOEFFICIENT;
  p.NESTCOEFFTRANSIT = ctl.NESTCOEFFTRANSIT;
  return p;
}

LoadPair load_pair(const ControlSettings& c, const PairMarket& m, const PathStations& ps) {
  return load_pair_of(m, ps, true, is_debug_pair(c, m.record));
}

SegmentContext segment_context(const LoadPass& pass, const LoadPair& m, int k, int PURP, int OWN, int period) {
  SegmentContext c;
  c.k = k;
  c.PURP = PURP;
  c.OWN = OWN;
  c.period = period;
  c.s = Scenario{static_cast<std::int16_t>(k)};
  c.p = Purpose{static_cast<std::int16_t>(PURP)};
  c.o = Own{static_cast<std::int16_t>(OWN)};
  const int nd = pass.districts;
  c.districts = m.PDIST >= 1 && m.PDIST <= nd && m.ADIST >= 1 && m.ADIST <= nd;
  c.P = District{std::max<std::int16_t>(m.PDIST, 1)};
  c.A = District{std::max<std::int16_t>(m.ADIST, 1)};
  c.a_record = m.a_record;
  // Both zones their districts' key zones, as the mode choice finds them.
  const auto key = [&](std::int32_t r) {
    const std::vector<std::int8_t>& z = *pass.key_zone;
    return r >= 1 && static_cast<std::size_t>(r) <= z.size() && z[static_cast<std::size_t>(r - 1)] == 1;
  };
  c.key_pair = pass.key_scenario == k && key(m.p_record) && key(m.a_record);
  c.final_pass = pass.final_pass;
  c.calib_pass = pass.calib_pass;
  c.last_step = pass.last_step;
  c.t = pass.t;
  c.kglobal = pass.APPLICATIONTYPE == 0 ? 1 : std::clamp(k, 1, kMaxScenarios);
  c.G = m.GLOBALFACT[static_cast<std::size_t>(c.kglobal - 1)];
  c.PT = m.PT;
  c.PTMARKET = m.PTMARKET;
  c.debug = PURP == 1 && m.debug_pair;
  c.P_ZONE = m.P_ZONE;
  c.A_ZONE = m.A_ZONE;
  c.records = m.records;
  c.stations = m.stations;
  return c;
}

SplitAmounts split_amounts(const LoadPass& pass, const LoadPair& pair, const SegmentContext& c,
                           const SegmentChoice& sc) {
  SplitAmounts s;
  if (!c.districts) return s;
  const quad PT = platform::to_quad(c.PT);
  const quad X = sc.EXPNONTRANSIT, A = sc.EXPAUTO, W = sc.EXPWALK, AW = sc.EXPAUTOWALK, T = sc.EXPTRANSIT;
  const bool transit = sc.UTILACCESSTOTAL != 0;
  // The amounts reach the district tables in the purpose's last
  // district-calibration step only (add_split): the steps before it skip
  // their quotients, all but the auto ratio whose line every step reports.
  const bool added = c.last_step;
  // The library's operations in the same order, without its calls.
  using platform::quad_add, platform::quad_div, platform::quad_mul;
  quad autos = 0, walks = 0, trans = 0, unknown = 0;
  if (transit && X != 0) {
    if (added) {
      const quad N = quad_div(X, quad_add(X, T));
      if (AW != 0) {
        autos = quad_mul(quad_div(quad_mul(N, A), AW), PT);
        walks = quad_mul(quad_div(quad_mul(N, W), AW), PT);
      }
      trans = quad_mul(sc.PCTTRANSIT, PT);
    }
  } else if (!transit && AW != 0) {
    const quad ratio = quad_div(A, AW);
    if (added) {
      autos = quad_mul(ratio, PT);
      walks = quad_mul(quad_div(W, AW), PT);
    }
    if (ratio > 1) {
      s.ratio_line = true;
      s.A = static_cast<double>(A);
      s.AW = static_cast<double>(AW);
      s.ratio = static_cast<double>(ratio);
    }
  } else if (!transit) {
    unknown = PT;
  } else {
    trans = PT;
  }
  s.autos = widen(autos);
  s.walks = widen(walks);
  s.transit = widen(trans);
  s.unknown = widen(unknown);
  s.persons = widen(PT);

  // Key-zone logsums: work trips in the peak, the others off-peak.
  if (!c.key_pair || !((c.PURP == 1 && c.period == 1) || (c.PURP != 1 && c.period == 2))) return s;
  s.logsums = true;
  const quad ivtt = pass.IVTTCOEFFICIENT;
  s.autotime = pair.AUTOTIME;
  s.autoutil = X > 0 ? static_cast<float>(platform::quad_log(X) / ivtt) : 0.0f;
  s.transitutil =
      sc.UTILACCESSTOTAL > 0
          ? static_cast<float>(static_cast<quad>(pass.NESTCOEFFTRANSIT) * platform::quad_log(sc.UTILACCESSTOTAL) / ivtt)
          : 0.0f;
  return s;
}

std::array<std::size_t, 4> district_cells(const DistrictTable& t, const SegmentContext& c) {
  const std::size_t i = t.index(c.s, c.p, c.o, c.P, c.A);
  const std::size_t all_p = t.step(i, 1, number(c.p), number(Purpose::All));
  return {i, all_p, t.step(i, 2, number(c.o), number(Own::All)), t.step(all_p, 2, number(c.o), number(Own::All))};
}

void note_split(TextFile& report, const SegmentContext& c, const SplitAmounts& s) {
  if (c.districts && s.ratio_line && report.is_open())
    report.line(" auto ms error ratio/ transit util=0:" + common::format_f(s.A, 20, 6) + common::format_f(s.AW, 20, 6) +
                common::format_f(s.ratio, 20, 6));
}

void add_split(LoadTables& t, TextFile& report, const SegmentContext& c, const SplitAmounts& s) {
  note_split(report, c, s);
  add_split_tables(t, c, s);
}

void add_split_tables(LoadTables& t, const SegmentContext& c, const SplitAmounts& s) {
  if (!c.districts) return;
  const wide wa = s.autos, ww = s.walks, wt = s.transit, wu = s.unknown, wpt = s.persons;
  if (!c.last_step && !(c.key_pair && s.logsums)) return;
  // Every district table has one shape: the segment's four cells are at the
  // same positions in each.
  const std::array<std::size_t, 4> cells = district_cells(t.MODELAUTO, c);
  const auto add_all = [&](DistrictTable& au, DistrictTable& wk, DistrictTable& tr, DistrictTable& to,
                           DistrictTable& un) {
    expect_same_shape(t.MODELAUTO, au, wk, tr, to, un);
    for (std::size_t i : cells) {
      if (wa != 0 || ww != 0) {
        add_to(au.at(i), wa);
        add_to(wk.at(i), ww);
      }
      if (wt != 0) add_to(tr.at(i), wt);
      if (wu != 0) add_to(un.at(i), wu);
      add_to(to.at(i), wpt);
    }
  };
  // Report tables: the purpose's last district-calibration step only, as
  // the boardings (the earlier steps are trial applications).
  if (c.last_step) add_all(t.MODELAUTO, t.MODELWALK, t.MODELTRANSIT, t.MODELTOTAL, t.MODELUNKNOWN);
  if (!c.key_pair) return;
  if (c.last_step) add_all(t.MODELAUTOKYZ, t.MODELWALKKYZ, t.MODELTRANSITKYZ, t.MODELTOTALKYZ, t.MODELUNKNOWNKYZ);
  if (!s.logsums) return;
  expect_same_shape(t.MODELAUTO, t.DISTRICTKEYAUTOTIME, t.DISTRICTKEYAUTOUTIL, t.DISTRICTKEYTRANSITUTIL);
  for (std::size_t i : cells) {
    t.DISTRICTKEYAUTOTIME.at(i) = s.autotime;
    t.DISTRICTKEYAUTOUTIL.at(i) = s.autoutil;
    t.DISTRICTKEYTRANSITUTIL.at(i) = s.transitutil;
  }
}

void person_trips_out(const LoadSteps& run, const SegmentContext& c, quad persons_factor) {
  LoadTables& t = run.tables.loads;
  float& out = t.PERSONTRIPSOUT(c.o);
  float& out2 = t.PERSONTRIPSOUT2(c.o);
  const wide PT = c.PT;
  const CellFactors& f = t.cell;
  // The user benefits compare no-build and build over one market: the
  // person trips before any scenario's calibration factors.
  add_to(t.PERSONTRIPSMARKET(c.o), static_cast<wide>(c.PTMARKET));
  if (c.calib_pass) {
    add_to(out, PT);
    add_to(out2, PT);
  } else if (c.t < 10) {
    // The segment's transit trips carry each cell's own factors; the person
    // trips take their trip-weighted mean. The factors of one cell (the last
    // loaded) would leave a pair whose other cells carry larger factors with
    // more transit trips than travellers.
    const wide v = persons_factor >= 0 ? PT * widen(persons_factor)
                                       : PT * f.G * (static_cast<wide>(f.F1) + f.F2) * 0.5L;
    add_to(out, v);
    add_to(out2, v);
  } else {
    add_to(out, f.F2 * PT);
    add_to(out2, special_market_pair(run, c) ? PT : f.F2 * PT);
    if (c.debug) {
      using common::format_i;
      trace_line(run.report, run.trace,
                 "Debug-SPEC Debug special markets 84" + format_i(run.reads.calib.ITER, 5) + format_i(c.PURP, 5) +
                     format_i(c.OWN, 5));
      std::string line = "Debug-SPEC Debug  PersonTrips, adjs2, *, persontripsout2: ";
      for (double v :
           {static_cast<double>(c.PT), static_cast<double>(f.F1), static_cast<double>(f.F2), static_cast<double>(f.G),
            static_cast<double>(f.F2 * c.PT), static_cast<double>(out), static_cast<double>(out2)})
        line += common::format_f(v, 10, 3);
      trace_line(run.report, run.trace, line);
    }
  }
}

void trace_split(TextFile& report, std::vector<std::string>& trace, const SegmentContext& c, const SegmentChoice& sc) {
  if (!c.debug || !c.final_pass) return;
  const auto put = [&](const std::string& line) { trace_line(report, trace, line); };
  using common::format_i;
  put("debug ipurp/iown/iacc/iper " + format_i(c.PURP, 3) + format_i(c.OWN, 3) + format_i(kRunAccess, 3) +
      format_i(c.period, 3));
  put(" AutoUtil" + std::string(18, ' ') + f(static_cast<double>(sc.EXPNONTRANSIT), 20, 10));
  put(" WalkTransitUtil(without station adjustment) " + f(static_cast<double>(sc.UTILACCESS(Access::Walk)), 20, 10));
  put(" KNRTransitUtil(without station adjustment)  " + f(static_cast<double>(sc.UTILACCESS(Access::KNR)), 20, 10));
  put(" PNRTransitUtil(without station adjustment)  " + f(static_cast<double>(sc.UTILACCESS(Access::PNR)), 20, 10));
  put(" TransitUtil (with station adj)(pre ln-exp-nest) " + f(static_cast<double>(sc.UTILACCESSTOTAL), 20, 10));
  put(" PersonTrips/" + std::string(14, ' ') + f(c.PT, 20, 10));
  std::string pct = " Pct transit" + std::string(15, ' ') + f(static_cast<double>(sc.PCTTRANSIT), 10, 4);
  for (Access a : each(Access::Walk, Access::PNR)) pct += f(static_cast<double>(sc.PCTACCESS(a)), 10, 4);
  put(pct);
}

}  // namespace tarvo::model
