/*
 * Computes the exponentiated utility of one transit path and access mode, and feeds the run-level
 * statistics from it. apply_fg_discount comes first: it shortens the measures in place and leaves
 * fg_weight and bias_kept in the terms. transit_path_utility then reads the PNR density cells, has
 * transit_path_value form the terms and the utility, and has note_transit_path record the outcome
 * in the tables. Each step relies on what the one before it left in the segment or the detail.
 */
#include "model/choice/transit_utility.h"

#include <algorithm>
#include <cmath>

#include "model/choice/quad_memo.h"

namespace tarvo::model {
namespace {

// Turns a number counted from 1 into an array position; 0 would wrap to a huge index.
inline std::size_t ix(int n) { return static_cast<std::size_t>(n - 1); }

// An unfilled table or a district outside 1..kDistrictOther gives 0, which adds nothing, so
// callers need no test of their own.
double district_value(const Table<double, District, District>& t, std::int16_t i, std::int16_t j) {
  if (t.empty() || i < 1 || j < 1 || i > kDistrictOther || j > kDistrictOther) return 0.0;
  return t(District{i}, District{j});
}

double district_value(const Fixed<double, District, 1, 99>& t, std::int16_t d) {
  return d >= 1 && d <= kDistrictOther ? t(District{d}) : 0.0;
}

}  // namespace

// Picks a weight from the scenario's two discounts by the flags, then phases it in over the FG
// time: with limits 5 and 15, 10 minutes give half of it, less than 5 none, and 15 or more all of
// it.
float fg_discount_weight(const TransitParams& p, int scenario, Path path, std::int8_t direct, std::int8_t indirect,
                         const std::array<std::int8_t, 2>& mixed, float fg_ivtt) {
  const float t0 = p.KFGDISCOUNTTYPE0[ix(scenario)], ot = p.KFGDISCOUNTOTHER[ix(scenario)];
  float D;
  // The order of the tests matters: mixed[1] equal to 1 wins whatever mixed[0] holds. In the other
  // branch the two discounts add up if both flags are set.
  if (p.NOFULLFG_IF_RT0 == 1 || (p.NOFULLFG_IF_RT0 == 2 && path == Path::FGO))
    D = mixed[1] == 1 ? t0 : (mixed[0] == 0 ? 0.0f : ot);
  else
    D = static_cast<float>(indirect) * t0 + static_cast<float>(direct) * ot;
  if (p.MINFGIVTT1 > 0.0f) {
    if (fg_ivtt < p.MINFGIVTT1)
      D = 0.0f;
    else if (fg_ivtt < p.MINFGIVTT2 && p.MINFGIVTT2 - p.MINFGIVTT1 > 0.0f)
      D = D * (fg_ivtt - p.MINFGIVTT1) / (p.MINFGIVTT2 - p.MINFGIVTT1);
  }
  return D;
}

// Base 1.0, factor 2.0 and a saved share of 0.3 keep 0.4; a floor of 0.5 lifts that to 0.5. The
// cap of 1 comes last and so also limits the floor.
float bias_kept(const TransitParams& p, int own, float pcttargetsave) {
  const std::size_t o = ix(own);
  return std::min(1.0f, std::max(p.PCTTARGETBASE[o] - pcttargetsave * p.PCTTARGETFACTOR[o], p.TRNSHRFGBIASKEEP[o]));
}

// Changes alt in place, so run it once per alternative and before transit_path_value, which works
// with the shortened times. A second run would discount them again.
void apply_fg_discount(const TransitParams& p, const UtilitySegment& s, Path path, std::int8_t direct,
                       std::int8_t indirect, const std::array<std::int8_t, 2>& mixed, AltMeasures& alt,
                       AltTerms& terms) {
  const float D = fg_discount_weight(p, s.scenario, path, direct, indirect, mixed, alt.fg_ivtt);
  const float A = bias_kept(p, s.own, s.pcttargetsave);
  const float off = 1.0f - p.FGDISCOUNT[ix(s.own)];
  // FGDISCOUNT 0.8 with A 1 and D 1 gives full 0.8, so 20 minutes of FG time become 16. FGO walks
  // also take 0.8, FGB walks 0.9, and BUS walks stay unchanged.
  const float full = 1.0f - off * A * D;
  alt.fg_ivtt = alt.fg_ivtt * full;
  if (path == Path::FGO) {
    alt.walk = alt.walk * full;
    alt.egress_walk = alt.egress_walk * full;
  } else if (path == Path::FGB) {
    const float half = 1.0f - off * A * 0.5f * D;
    alt.walk = alt.walk * half;
    alt.egress_walk = alt.egress_walk * half;
  }
  // The weight once more, its phase-in now seeing the discounted FG time.
  terms.fg_weight = fg_discount_weight(p, s.scenario, path, direct, indirect, mixed, alt.fg_ivtt);
  terms.bias_kept = A;
}

// Blends a flat weighting (h 0) with a segmented one (h 1). With breaks 0, 0.01, 7.5 and 15, a
// wait of 10 splits into 0.01, 7.49 and 2.5; weights 2, 2 and 1 give 17.5 against a flat 20, and h
// 0.5 gives 18.75.
double weighted_wait(double h, float wait, const std::array<double, 6>& breaks, const std::array<double, 6>& weights) {
  const double w = wait;
  double seg = 0.0;
  for (int k = 1; k <= 5; ++k) {
    // A segment starting beyond the wait gives a negative part and is skipped. Minutes past the
    // last break add nothing to seg.
    const double part = std::min(w - breaks[static_cast<std::size_t>(k - 1)],
                                 breaks[static_cast<std::size_t>(k)] - breaks[static_cast<std::size_t>(k - 1)]);
    if (part > 0.0) seg += weights[static_cast<std::size_t>(k)] * part;
  }
  return (1.0 - h) * w * weights[1] + h * seg;
}

namespace {
PnrDensityInput pnr_input(const UtilityInputs& in, const UtilitySegment& s, const SegmentChoice& seg, Path path) {
  PnrDensityInput pin = in.pnr;
  pin.scenario = s.scenario;
  pin.purpose = s.purpose;
  pin.path = path;
  pin.ADIST = s.ADIST;
  pin.x = seg.RDENSITY;
  pin.AUTOTIME = s.AUTOTIME;
  return pin;
}
}  // namespace

// Expects fg_weight and bias_kept from apply_fg_discount already in the terms. For a path that
// does not exist, detail.den and detail.weighted are left as they were, so test exists before
// reading them.
void transit_path_value(const UtilityInputs& in, const PnrDensityCells& cells, const UtilitySegment& s,
                        SegmentChoice& seg, Path path, Access acc, DensityDetail& detail) {
  const TransitParams& p = *in.p;
  const ControlSettings& c = *in.c;
  const ModeConstants& K = *in.k;
  AltMeasures& alt = seg.ALT(path, acc);
  AltTerms& t = seg.TERMS(path, acc);
  const Purpose purp{static_cast<std::int16_t>(s.purpose)};
  const Own own{static_cast<std::int16_t>(s.own)};
  const std::size_t si = ix(s.scenario), ai = ix(number(acc)), oi = ix(s.own), pi = ix(number(path));
  const float x = seg.RDENSITY;

  // Density constant; for park-and-ride with its circuity and backtracking.
  float M = 1.0f;
  t.pnrcircuity = 0.0f;
  if (acc == Access::PNR) {
    PnrDensity& d = detail.pnr;
    pnr_density_value(p, c, cells, alt, pnr_input(in, s, seg, path), d);
    seg.HOLDPNRADJ(path) = d.circ.HOLDPNRADJ;
    M = d.circ.M;
    t.pnrcircuity = d.circ.pnrcircuity;
    t.TranDenConst = d.TranDenConst;
  } else {
    t.TranDenConst = density_constant(p, acc, x);
  }
  detail.before_factor = t.TranDenConst;
  detail.dP = seg.distconstP;
  detail.dA = seg.distconstA;

  // Existence: FG only, FG and bus, bus only.
  seg.UTIL(path, acc) = 0;
  const bool fg = alt.fg_ivtt > 0.0f, bus = alt.bus_ivtt > 0.0f;
  const bool exists = path == Path::FGO ? fg && !bus : path == Path::FGB ? fg && bus : !fg && bus;
  t.exists = exists ? 1 : 0;
  if (!exists) {
    // M is applied here because the return skips the later scaling, and the trace prints this
    // constant for absent paths too.
    t.TranDenConst *= M;
    t.AdjTranDenConst = 0.0f;
    t.cap_excess = t.Kacc = t.KMode = t.shortivttcost = t.xpen1 = t.xpen2 = 0.0f;
    t.distcalib = t.wait_term = t.xfer_wait_term = 0.0;
    return;
  }

  const float D = t.fg_weight, A = t.bias_kept;
  const auto& mult = c.ACCPATHCONSTMULTIPLIER;
  // The multiplier slides from the PNR entry at D 0 to the mode's own at D 1: D 0.25, m3 1 and a
  // walk entry of 2 give 1.25.
  const float m3 = static_cast<float>(mult(Access::PNR, path));

  // Access constant.
  switch (acc) {
    case Access::Walk:
      t.Kacc = ((1.0f - D) * m3 + D * static_cast<float>(mult(Access::Walk, path))) * K.KWLK(purp, own);
      break;
    case Access::KNR:
      t.Kacc = ((1.0f - D) * m3 + D * static_cast<float>(mult(Access::KNR, path))) * K.KKNR(purp, own);
      break;
    default:
      t.Kacc = m3 * K.KPNR(purp, own) + static_cast<float>(district_value(c.PNRKADJ, s.PDIST, s.ADIST)) +
               p.KPNRADDPEN[si] * p.IVTT;
      break;
  }

  // Mode bias.
  const float kb = static_cast<float>(p.KBUSBIAS(purp, own, acc));
  const float kfg = static_cast<float>(p.KBUSFGBIAS(purp, own, acc));
  // At D 1, FGO loses the bus bias entirely and FGB has traded it for the FG bias; BUS keeps it
  // whatever D is.
  if (path == Path::FGO) t.KMode = A * (1.0f - D) * kb;
  else if (path == Path::FGB) t.KMode = A * (D * kfg + (1.0f - D) * kb);
  else t.KMode = A * kb;
  float dP = seg.distconstP, dA = seg.distconstA;
  if (acc == Access::Walk) {
    // The upper limit is tested first: with limit 2 and factor 0.5, constants 1.5 and 1.0 sum to
    // 2.5 and halve KMode.
    const float S = dP + dA;
    if (S > p.MINKMODE[0]) t.KMode *= p.MINKMODE[2];
    else if (p.MINKMODE[1] > S) t.KMode *= p.MINKMODE[3];
  }

  // Transfer penalties.
  const float P = p.XFPEN[ai][oi];
  const float Mx = p.fg_xfer_mult[ai];
  // One first and one further transfer at penalty 5 and multiplier 0.5 cost 2.5 + 2.5 minutes on
  // FGO, 2.5 + 5 on FGB and 5 + 5 on BUS.
  const float F1 = path == Path::BUS ? 1.0f : Mx, F2 = path == Path::FGO ? Mx : 1.0f;
  t.xpen1 = alt.first_xfer * P * F1;
  t.xpen2 = alt.further_xfers * P * F2;

  // Short in-vehicle-time cost.
  float X = alt.fg_ivtt + alt.bus_ivtt;
  if (acc == Access::PNR) X += static_cast<float>(district_value(c.PNRSHORTIVTTADJ, s.PDIST, s.ADIST));
  // Must follow the sum, since the auto time replaces X whole, district adjustment included.
  if (c.USEAUTOTIMEFORSHORTIVTT) X = s.AUTOTIME;
  t.shortivttcost = setfactor(X, p.short_ivtt[ai]);

  // PNR user adjustment; both density constants take the circuity factor once.
  t.AdjTranDenConst = 0.0f;
  if (acc == Access::PNR)
    t.AdjTranDenConst = static_cast<float>(district_value(c.TRANSITPNRADDCONSPDIST, s.PDIST) +
                                           district_value(c.TRANSITPNRADDCONSADIST, s.ADIST) +
                                           district_value(c.TRANSITPNRADDCONSPADIST, s.PDIST, s.ADIST));
  t.TranDenConst *= M;
  t.AdjTranDenConst *= M;

  // District constants (PNR clamped) and the calibration term.
  const float rawP = dP, rawA = dA;
  if (acc == Access::PNR) {
    const auto pc = static_cast<Purpose>(s.purpose);
    dP = std::min(std::max(dP, static_cast<float>(c.MINCONSTPNRATTR(pc, own))), static_cast<float>(c.MAXCONSTPNRATTR(pc, own)));
    dA = std::min(std::max(dA, static_cast<float>(c.MINCONSTPNRPROD(pc, own))), static_cast<float>(c.MAXCONSTPNRPROD(pc, own)));
  }
  const float floor = p.DISTCALIBMIN[pi][oi];
  // The floor holds for the sum: floor -1 with constants -0.8 and -0.7 gives -1, though each alone
  // lies above it.
  t.distcalib = std::max(static_cast<double>(floor), static_cast<double>(dP) + static_cast<double>(dA));

  // Weighted waits.
  const double h = setfactor(s.AUTODIST, p.wait_weight);
  t.wait_term = weighted_wait(h, alt.init_wait, p.WAITBREAK, p.WAITFACT);
  t.xfer_wait_term = weighted_wait(h, alt.xfer_wait, p.WAITBREAK, p.XWTFACT);

  // Cap of the summed PNR constants: takes off at most the density bonus.
  t.cap_excess = 0.0f;
  if (acc == Access::PNR) {
    const float H = p.KPNRADDPEN[si] * p.IVTT + K.KPNR(purp, own) * static_cast<float>(mult(Access::PNR, Path::FGO)) +
                    static_cast<float>(district_value(c.PNRKADJ, s.PDIST, s.ADIST)) + std::max(floor, rawP) + t.KMode +
                    t.TranDenConst - seg.AUTODENCONST - K.KAUTO(purp, own) + std::max(floor, rawA);
    // With TranDenConst 0.8 and a limit of 3, H 3.5 takes off 0.5 and H 5 takes off 0.8, not 2. A
    // negative density constant loses nothing.
    t.cap_excess = std::min(std::max(t.TranDenConst, 0.0f), std::max(0.0f, H - p.CAPSUMTRANSITCONSTANT));
  }

  // The utility, in quadruple precision and in this order.
  const auto Q = [](auto v) { return platform::to_quad(v); };  // exact, see to_quad
  using platform::quad_add;
  using platform::quad_mul;
  quad U = quad_add(quad_add(quad_add(quad_add(Q(t.shortivttcost), Q(t.AdjTranDenConst)),
                                      platform::quad_sub(Q(t.TranDenConst), Q(t.cap_excess))),
                             Q(t.Kacc)),
                    Q(t.KMode));
  // Left to right as the model sums them. A product of two 32-bit values is
  // exact in 64 bits, and adding an exact zero changes nothing, so both
  // shortcuts leave every bit of the sum as the plain quad computation has it.
  const double xw = p.xfer_walk_weight;
  // One factor is widened first because a float product would be rounded to 24 bits; the exact one
  // needs at most 48 and fits the 53 of a double.
  quad T = quad_mul(Q(static_cast<double>(p.ACCESSWEIGHT) * seg.WALKFACTOR), Q(alt.walk));
  const auto add = [&T](quad term) {
    if (!platform::quad_is_zero(term)) T = quad_add(T, term);
  };
  add(Q(static_cast<double>(p.knr_weight) * alt.knr));
  add(Q(static_cast<double>(p.pnr_weight) * alt.pnr));
  add(quad_mul(Q(xw * seg.TRANSFERFACTOR), Q(alt.xfer_walk)));
  add(quad_mul(Q(static_cast<double>(p.EGRESSWEIGHT) * seg.EGRESSFACTOR), Q(alt.egress_walk)));
  add(Q(alt.fg_ivtt));
  add(Q(static_cast<double>(p.fare_weight) * alt.fare));
  add(Q(alt.bus_ivtt));
  add(Q(xw * alt.walk_circuity));
  add(Q(static_cast<double>(p.pnr_circuity_coeff) * t.pnrcircuity));
  add(Q(t.xpen1));
  add(Q(t.xpen2));
  add(Q(t.wait_term));
  add(Q(t.xfer_wait_term));
  U = quad_add(quad_add(U, quad_mul(Q(p.IVTT), T)), Q(t.distcalib));
  // Both divisors are 32-bit reals: the short quotient, see quad_div.
  U = platform::quad_div(U, Q(p.NESTT));
  // A sum of -1.4 over NESTT 0.7 is -2; a divisor of 0.5 makes it -4, stored as exp(-4), about
  // 0.018.
  U = platform::quad_div(U, Q(p.divisor[si][ai]));
  // Each thread keeps its own memo between calls, so parallel callers need no lock for it.
  static thread_local QuadMemo memo_util;
  seg.UTIL(path, acc) = memo_util(U, [](quad x) { return platform::quad_exp(x); });

  detail.dP = dP;
  detail.dA = dA;
  const double trips = s.PT;
  const double den = static_cast<double>(t.TranDenConst) - static_cast<double>(t.cap_excess);
  detail.den = den;
  detail.weighted = {den * trips, static_cast<double>(t.Kacc) * trips, static_cast<double>(t.KMode) * trips,
                     static_cast<double>(std::max(floor, dP)) * trips, static_cast<double>(std::max(floor, dA)) * trips};
}

// Needs the detail that transit_path_value filled for this alternative. The PNR density is noted
// even for an absent path. The statistics are plain additions, so calls sharing one TransitTables
// must not overlap.
void note_transit_path(TransitTables& tables, const UtilityInputs& in, const UtilitySegment& s,
                       const SegmentChoice& seg, Path path, Access acc, DensityDetail& detail) {
  const TransitParams& p = *in.p;
  if (acc == Access::PNR) {
    PnrDensityInput pin = pnr_input(in, s, seg, path);
    note_pnr_density(tables, p, pin, detail.pnr);
  }
  if (!seg.TERMS(path, acc).exists) return;
  // Trip-weighted statistics of the constants (existing scenario).
  if (s.scenario == 1 && !tables.CONSTANTSTATSTRANSIT.empty()) {
    const Purpose purp{static_cast<std::int16_t>(s.purpose)};
    const Own own{static_cast<std::int16_t>(s.own)};
    const double trips = s.PT;
    const double den = detail.den;
    auto& st = tables.CONSTANTSTATSTRANSIT;
    // Trips count at both ends: 5 trips within district 12 raise its statistic 6 by 10.
    for (std::int16_t d : {s.PDIST, s.ADIST}) {
      if (d < 1 || d > kDistrictOther) continue;
      // The nine statistics lie along the first index.
      const std::size_t i = st.index(1, purp, path, acc, own, District{d});
      const auto stat = [&](int n) -> double& { return st.at(st.step(i, 0, 1, n)); };
      for (int n = 1; n <= 5; ++n) stat(n) += detail.weighted[static_cast<std::size_t>(n - 1)];
      stat(6) += trips;
      double& big = stat(7);
      // Compared by magnitude but stored with its sign: 0.4 gives way to -0.6.
      if (std::fabs(den) > std::fabs(big)) big = den;
      double& lo = stat(8);
      double& hi = stat(9);
      lo = std::min(lo, den);
      hi = std::max(hi, den);
    }
  }
}

// The cells are read before the note step, so the value rests on the tables as they stood before
// this alternative. Without a caller's detail, a local one links the steps.
void transit_path_utility(const UtilityInputs& in, const UtilitySegment& s, SegmentChoice& seg, Path path,
                          Access acc, DensityDetail* detail) {
  DensityDetail local;
  DensityDetail& d = detail ? *detail : local;
  PnrDensityCells cells;
  if (acc == Access::PNR) cells = pnr_density_cells(*in.tables, *in.p, *in.intrips, pnr_input(in, s, seg, path));
  transit_path_value(in, cells, s, seg, path, acc, d);
  note_transit_path(*in.tables, in, s, seg, path, acc, d);
}

}  // namespace tarvo::model
