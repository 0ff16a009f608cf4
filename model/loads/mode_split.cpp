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
std::array<std::pair<Purpose, Own>, 4> index_pairs(const SegmentContext& c) {
  return {{{c.p, c.o}, {Purpose::All, c.o}, {c.p, Own::All}, {Purpose::All, Own::All}}};
}

std::string f(double v, int w, int d) { return common::format_f(v, w, d); }

bool special_market_pair(MODELCOMMON& mc) {
  PairMarket& m = mc.market;
  const std::string& T = m.special_type(mc.control.SPECIALMKTSTYPE);
  const bool pm = m.record.P_ZONE[5] == '$', am = m.record.A_ZONE[5] == '$';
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

SegmentContext segment_context(MODELCOMMON& mc, int k, int PURP, int OWN, int period) {
  SegmentContext c;
  c.k = k;
  c.PURP = PURP;
  c.OWN = OWN;
  c.period = period;
  c.s = Scenario{static_cast<std::int16_t>(k)};
  c.p = Purpose{static_cast<std::int16_t>(PURP)};
  c.o = Own{static_cast<std::int16_t>(OWN)};
  const PairMarket& m = mc.market;
  const int nd = mc.loads.sizes.districts;
  c.districts = m.PDIST >= 1 && m.PDIST <= nd && m.ADIST >= 1 && m.ADIST <= nd;
  c.P = District{std::max<std::int16_t>(m.PDIST, 1)};
  c.A = District{std::max<std::int16_t>(m.ADIST, 1)};
  c.key_pair = key_zone_pair(mc, k);
  c.final_pass = mc.calib.LASTFLAG == 1;
  c.calib_pass = mc.calib.ITER < mc.calib.NITER + 1;
  c.last_step = mc.calib.STEP >= mc.control.NCALDISTCONST;
  c.t = mc.control.G4GTYPE;
  c.kglobal = mc.control.APPLICATIONTYPE == 0 ? 1 : std::clamp(k, 1, kMaxScenarios);
  c.G = mc.stations.GLOBALFACT[static_cast<std::size_t>(c.kglobal - 1)];
  c.PT = m.PT;
  c.PTMARKET = m.PTMARKET;
  c.debug = PURP == 1 && is_debug_pair(mc);
  return c;
}

void split_segment(MODELCOMMON& mc, const SegmentContext& c, const SegmentChoice& sc) {
  if (!c.districts) return;
  LoadTables& t = mc.loads;
  const quad PT = c.PT;
  const quad X = sc.EXPNONTRANSIT, A = sc.EXPAUTO, W = sc.EXPWALK, AW = sc.EXPAUTOWALK, T = sc.EXPTRANSIT;
  const bool transit = sc.UTILACCESSTOTAL != 0;
  quad autos = 0, walks = 0, trans = 0, unknown = 0;
  if (transit && X != 0) {
    const quad N = X / (X + T);
    if (AW != 0) {
      autos = N * A / AW * PT;
      walks = N * W / AW * PT;
    }
    trans = sc.PCTTRANSIT * PT;
  } else if (!transit && AW != 0) {
    const quad ratio = A / AW;
    autos = ratio * PT;
    walks = W / AW * PT;
    if (ratio > 1 && mc.files.RESULTSREPORT.is_open())
      mc.files.RESULTSREPORT.line(
          " auto ms error ratio/ transit util=0:" + common::format_f(static_cast<double>(A), 20, 6) +
          common::format_f(static_cast<double>(AW), 20, 6) + common::format_f(static_cast<double>(ratio), 20, 6));
  } else if (!transit) {
    unknown = PT;
  } else {
    trans = PT;
  }

  const wide wa = widen(autos), ww = widen(walks), wt = widen(trans), wu = widen(unknown), wpt = widen(PT);
  const auto add_all = [&](DistrictTable& au, DistrictTable& wk, DistrictTable& tr, DistrictTable& to,
                           DistrictTable& un) {
    for (const auto& [p, o] : index_pairs(c)) {
      if (wa != 0 || ww != 0) {
        add_to(au(c.s, p, o, c.P, c.A), wa);
        add_to(wk(c.s, p, o, c.P, c.A), ww);
      }
      if (wt != 0) add_to(tr(c.s, p, o, c.P, c.A), wt);
      if (wu != 0) add_to(un(c.s, p, o, c.P, c.A), wu);
      add_to(to(c.s, p, o, c.P, c.A), wpt);
    }
  };
  // Report tables: the purpose's last district-calibration step only, as
  // the boardings (the earlier steps are trial applications).
  if (c.last_step) add_all(t.MODELAUTO, t.MODELWALK, t.MODELTRANSIT, t.MODELTOTAL, t.MODELUNKNOWN);
  if (!c.key_pair) return;
  if (c.last_step) add_all(t.MODELAUTOKYZ, t.MODELWALKKYZ, t.MODELTRANSITKYZ, t.MODELTOTALKYZ, t.MODELUNKNOWNKYZ);

  // Key-zone logsums: work trips in the peak, the others off-peak.
  if (!((c.PURP == 1 && c.period == 1) || (c.PURP != 1 && c.period == 2))) return;
  const ControlSettings& cs = mc.control;
  const quad ivtt = cs.IVTTCOEFFICIENT;
  const float autotime = mc.market.AUTOTIME;
  const float autoutil = X > 0 ? static_cast<float>(platform::quad_log(X) / ivtt) : 0.0f;
  const float transitutil =
      sc.UTILACCESSTOTAL > 0
          ? static_cast<float>(static_cast<quad>(cs.NESTCOEFFTRANSIT) * platform::quad_log(sc.UTILACCESSTOTAL) / ivtt)
          : 0.0f;
  for (const auto& [p, o] : index_pairs(c)) {
    t.DISTRICTKEYAUTOTIME(c.s, p, o, c.P, c.A) = autotime;
    t.DISTRICTKEYAUTOUTIL(c.s, p, o, c.P, c.A) = autoutil;
    t.DISTRICTKEYTRANSITUTIL(c.s, p, o, c.P, c.A) = transitutil;
  }
}

void person_trips_out(MODELCOMMON& mc, const SegmentContext& c) {
  LoadTables& t = mc.loads;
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
    const wide v = PT * f.G * (static_cast<wide>(f.F1) + f.F2) * 0.5L;
    add_to(out, v);
    add_to(out2, v);
  } else {
    add_to(out, f.F2 * PT);
    add_to(out2, special_market_pair(mc) ? PT : f.F2 * PT);
    if (c.debug) {
      using common::format_i;
      trace_line(mc, "Debug-SPEC Debug special markets 84" + format_i(mc.calib.ITER, 5) + format_i(c.PURP, 5) +
                         format_i(c.OWN, 5));
      std::string line = "Debug-SPEC Debug  PersonTrips, adjs2, *, persontripsout2: ";
      for (double v :
           {static_cast<double>(c.PT), static_cast<double>(f.F1), static_cast<double>(f.F2), static_cast<double>(f.G),
            static_cast<double>(f.F2 * c.PT), static_cast<double>(out), static_cast<double>(out2)})
        line += common::format_f(v, 10, 3);
      trace_line(mc, line);
    }
  }
}

void trace_split(MODELCOMMON& mc, const SegmentContext& c, const SegmentChoice& sc) {
  if (!c.debug || !c.final_pass) return;
  using common::format_i;
  trace_line(mc, "debug ipurp/iown/iacc/iper " + format_i(c.PURP, 3) + format_i(c.OWN, 3) + format_i(kRunAccess, 3) +
                     format_i(c.period, 3));
  trace_line(mc, " AutoUtil" + std::string(18, ' ') + f(static_cast<double>(sc.EXPNONTRANSIT), 20, 10));
  trace_line(mc, " WalkTransitUtil(without station adjustment) " +
                     f(static_cast<double>(sc.UTILACCESS(Access::Walk)), 20, 10));
  trace_line(
      mc, " KNRTransitUtil(without station adjustment)  " + f(static_cast<double>(sc.UTILACCESS(Access::KNR)), 20, 10));
  trace_line(
      mc, " PNRTransitUtil(without station adjustment)  " + f(static_cast<double>(sc.UTILACCESS(Access::PNR)), 20, 10));
  trace_line(mc,
             " TransitUtil (with station adj)(pre ln-exp-nest) " + f(static_cast<double>(sc.UTILACCESSTOTAL), 20, 10));
  trace_line(mc, " PersonTrips/" + std::string(14, ' ') + f(c.PT, 20, 10));
  std::string pct = " Pct transit" + std::string(15, ' ') + f(static_cast<double>(sc.PCTTRANSIT), 10, 4);
  for (Access a : each(Access::Walk, Access::PNR)) pct += f(static_cast<double>(sc.PCTACCESS(a)), 10, 4);
  trace_line(mc, pct);
}

}  // namespace tarvo::model
