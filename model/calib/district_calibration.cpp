/*
 * Adjusts the district constants of the transit choice until modelled shares approach the target
 * shares. At the end of a table pass the regional sums give target factors, the district sums of
 * both sides are gathered, and the constants of one side are updated and then put through the
 * low-share rules. Before each later step the trip tables are set back, so that its loads do not
 * add to those of the step before. Side 2 means productions and side 1 attractions throughout. The
 * factors, the toggle and the saved goal shares live in the calibration state and carry over
 * between calls.
 */
#include "model/calib/district_calibration.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "common/fortran_format.h"
#include "common/text.h"
#include "model/calib/calibration_listings.h"
#include "model/model_common.h"

namespace tarvo::model {
namespace {

using common::format_f;

District dist(int d) { return District{static_cast<std::int16_t>(d)}; }
Own own(int o) { return static_cast<Own>(o); }
Purpose purp(int p) { return static_cast<Purpose>(p); }

// Sizes the table only when it is empty, so constants from earlier steps survive. The first index
// is the side.
void size_constants(Table<float, int, Purpose, Own, District, District>& t) {
  if (t.empty())
    t.resize(axis<int>(2), axis<Purpose>(kPurposeSlots), axis<Own>(kOwnSlots), axis<District>(kCalDistricts),
             axis<District>(kCalDistricts));
}

// Zeroes the cells whose leading indices are `lead`; with the last index
// fastest they form one run of the flat array.
template <class T, class... Ix>
void clear_leading(Table<T, Ix...>& t, std::initializer_list<int> lead) {
  // Each leading index divides the run by its extent and moves the offset. In a table of 2 x 3 x 4
  // cells with indices from 1, lead {2, 3} gives a run of 4 and an offset of 1 * 3 + 2 = 5, so
  // cells 20 to 23 are cleared. An index outside the table clears nothing.
  if (t.empty()) return;
  std::size_t off = 0, run = t.size(), dim = 0;
  for (int v : lead) {
    if (v < t.lo(dim) || v > t.hi(dim)) return;
    const auto ext = static_cast<std::size_t>(t.hi(dim) - t.lo(dim) + 1);
    run /= ext;
    off = off * ext + static_cast<std::size_t>(v - t.lo(dim));
    ++dim;
  }
  std::fill_n(t.data() + off * run, run, T{});
}

// A district with no valid entry in an aggregation table stands for itself.
int clamp_district(int v, int d) { return v >= 1 && v <= kCalDistricts ? v : d; }

// The district sums of one side for the purpose, by calibration district.
void gather_side(const MODELCOMMON& mc, Scenario k, int p, int side, SideDistricts& out) {
  // The sums are rebuilt from zero at each call, which the += on the modelled trips below relies
  // on.
  out = SideDistricts{};
  const InputTripTables& it = mc.choice.intrips;
  const ControlSettings& c = mc.control;
  const bool prod = side == 2;
  const LoadTables& L = mc.loads;
  const TripMargin& margin = prod ? L.MODELROWSUM : L.MODELCOLSUM;
  for (int o = 1; o <= 3; ++o) {
    for (int d = 1; d <= kCalDistricts; ++d) {
      const auto oi = static_cast<std::size_t>(o - 1), di = static_cast<std::size_t>(d - 1);
      if (!it.empty()) {
        const auto& in = prod ? it.INTRIPDISTRICTP : it.INTRIPDISTRICTA;
        const auto& sp = prod ? it.INTRIPDISTRICTPSPEC : it.INTRIPDISTRICTASPEC;
        const auto& ct = prod ? it.INTRIPDISTRICTPCTPP : it.INTRIPDISTRICTACTPP;
        out.census[oi][di] = in(purp(p), own(o), dist(d), 3);
        out.allmode[oi][di] = in(purp(p), own(o), dist(d), 4);
        out.special[oi][di] = sp(purp(p), own(o), dist(d), 3);
        out.ctpp[oi][di] = ct(purp(p), own(o), dist(d), 3);
      }
      // Modelled transit trips of the district go to its calibration district.
      if (margin.empty() || d > margin.hi(5)) continue;
      const int cd = clamp_district(c.AGGREGATECALDIST(prod ? 1 : 2, dist(d)), d);
      double m = 0.0;
      for (int path = 1; path <= 3; ++path)
        for (int acc = 1; acc <= 3; ++acc)
          m += margin(k, purp(p), static_cast<Path>(path), static_cast<Access>(acc), own(o), dist(d));
      // Several districts can share one calibration district, so the trips are added up. If
      // district 5 is assigned to 2, its nine path and access cells go into entry 2.
      out.modelled[oi][static_cast<std::size_t>(cd - 1)] += m;
    }
  }
}

// Reads the factors from the calibration state, so target_factors must have been run for this
// purpose first. The takeover list uses other aggregation entries, 3 and 4, than the 1 and 2 that
// group the modelled trips.
DistrictRuleSettings rule_settings(const MODELCOMMON& mc, int p, int side) {
  const ControlSettings& c = mc.control;
  const DistrictCalibrationState& st = mc.calib.district;
  DistrictRuleSettings s;
  s.application_type = c.APPLICATIONTYPE;
  s.weight = st.weight;
  s.target_own = st.factors.own;
  s.F = st.factors.F;
  const bool prod = side == 2;
  for (int o = 1; o <= 3; ++o) {
    const auto oi = static_cast<std::size_t>(o - 1);
    s.low_share_own[oi] = prod ? c.DISTRICTCONSTLOWSHAREP(own(o)) : c.DISTRICTCONSTLOWSHAREA(own(o));
    s.min_const[oi] = c.MINCONST(purp(p), own(o));
    s.max_const[oi] = c.MAXCONST(purp(p), own(o));
  }
  s.low_share = c.DISTRICTCONSTLOWSHARE;
  s.low_trip = c.DISTRICTCONSTLOWTRIP;
  s.min_trip = c.DISTRICTCONSTMINTRIP;
  s.low_factor = prod ? c.DISTRICTCONSTLOWSHFACP : c.DISTRICTCONSTLOWSHFACA;
  for (int d = 1; d <= kCalDistricts; ++d)
    s.takeover[static_cast<std::size_t>(d - 1)] = clamp_district(c.AGGREGATECALDIST(prod ? 3 : 4, dist(d)), d);
  return s;
}

// Prints the factors and sums that end_of_table_pass has just stored in the calibration state, so
// it must come after them.
void initial_statistics(MODELCOMMON& mc, Scenario k, int p) {
  TextFile& out = mc.files.RESULTSREPORT;
  const DistrictCalibrationState& st = mc.calib.district;
  const TargetFactors& f = st.factors;
  const std::string A(PURPNAME(purp(p)));
  out.line(" Initial Calibration Statistics - PURPOSE " + A);
  out.line(" Regional CTPP all-mode trips (converted to trips):" + format_f(f.M, 20, 2));
  out.line(" Regional CTPP transit trips (converted to trips):" + format_f(f.C, 12, 2));
  out.line(" Transit boarding target" + format_f(static_cast<double>(mc.control.TARGETRIDERSHIP(k)), 12, 2));
  out.line(" " + A + " Linked trip target            " + format_f(f.T, 12, 2) +
           " (Input, if entered by user. Otherwise inferred from unlinked trips)");
  out.line(" " + A + " Adj CTPP linked transit trips " + format_f(f.C, 12, 2) +
           " (CTPP adjusted by special market/transit trip inputs, if any)");
  for (int o = 1; o <= 3; ++o) {
    const auto oi = static_cast<std::size_t>(o - 1);
    out.line(" Auto ownership: " + std::string(OWNNAME(own(o))));
    out.line(" " + A + " Input linked trip target  " + format_f(st.target_own_inputs[oi], 12, 2) +
             " (Input, if entered by user. Otherwise zero)");
    out.line(" " + A + " CTPP linked transit trips " + format_f(st.census_own[oi], 12, 2) +
             " (CTPP adjusted by special market/transit trip inputs, if any)");
  }
  out.line(" CTPP adjustment factor " + format_f(f.F, 12, 4));
}

}  // namespace

TargetFactors target_factors(const TargetInputs& in) {
  TargetFactors r;
  for (std::size_t o = 0; o < 3; ++o) {
    r.C += in.census[o];
    r.S += in.special[o];
  }
  r.M = in.allmode;
  r.T = purpose_linked_target(in.purpose, in.target, in.target_boards, in.unlinked_to_linked);
  // Special-market trips are taken out of both target and census, as the factor scales only the
  // rest. With T = 1000, C = 700 and S = 200, F is 800 / 500 = 1.6. The lower bound of 0.0001
  // keeps the factor positive when special trips exceed the target.
  if (r.T > 0.0 && r.C - r.S > 0.0) r.F = std::max(0.0001, (r.T - r.S) / (r.C - r.S));
  // The factor is used for density only while special trips are under a quarter of the target.
  r.density_factor = 4.0 * r.S < r.T;
  // An ownership group gets its own factor only with a target of its own and census trips left
  // after the special ones; otherwise its default stands.
  for (std::size_t o = 0; o < 3; ++o)
    if (in.target_own[o] > 0.0 && in.census[o] - in.special[o] > 0.0)
      r.own[o] = std::max(0.0001, (in.target_own[o] - in.special[o]) / (in.census[o] - in.special[o]));
  return r;
}

// Returns a reference into the table, so callers change the constant in place. The constants of a
// side vary along one district axis only, and the other axis is held at 1.
float& district_constant(Table<float, int, Purpose, Own, District, District>& K, int side, int purpose, int o,
                         int d) {
  return side == 2 ? K(2, purp(purpose), own(o), dist(d), dist(1)) : K(1, purp(purpose), own(o), dist(1), dist(d));
}

int update_district_constants(Table<float, int, Purpose, Own, District, District>& K, int side, int purpose,
                              const SideDistricts& in, const DistrictRuleSettings& s,
                              std::array<std::array<float, kCalDistricts>, 3>& goal_save,
                              std::array<std::array<double, 3>, 4>& use_factor) {
  size_constants(K);
  int moved = 0;
  for (int d = 1; d <= kCalDistricts; ++d)
    for (int o = 1; o <= 3; ++o) {
      const auto oi = static_cast<std::size_t>(o - 1), di = static_cast<std::size_t>(d - 1);
      const double M = in.modelled[oi][di], A = in.allmode[oi][di];
      // Without census, all-mode or modelled trips there is no share to compare, and the constant
      // stays as it was.
      if (!(in.census[oi][di] > 0.0 && A > 0.0 && M > 0.0)) continue;
      const double f = s.target_own[oi] > 0.0 ? s.target_own[oi] : s.F;
      use_factor[static_cast<std::size_t>(purpose - 1)][oi] = f;
      // The goal share is special trips plus factored census trips over all-mode trips, capped at
      // 0.8. With 20 special and 112.5 census trips, f = 1.6 and 1000 all-mode trips, it is 200 /
      // 1000 = 0.2.
      const float G = static_cast<float>(std::min(0.8, (in.special[oi][di] + f * in.ctpp[oi][di]) / A));
      // Only purpose 1 stores its goal shares, so low_share_rule tests the other purposes against
      // the shares of purpose 1 as well.
      if (purpose == 1) goal_save[oi][di] = G;
      const float S = static_cast<float>(M / A);
      // The logarithm below is finite only while both shares lie strictly between 0 and 1.
      if (!(G > 0.0f && G < 1.0f && S > 0.0f && S < 1.0f)) continue;
      float& k = district_constant(K, side, purpose, o, d);
      // The step is the difference of the two logits, times the weight. For a goal of 0.2 and a
      // modelled share of 0.1 it is ln(0.18 / 0.08) = ln 2.25, about 0.81; a modelled share above
      // the goal lowers the constant.
      k += std::log(G * (1.0f - S) / ((1.0f - G) * S)) * s.weight;
      ++moved;
      // With application type 0, purposes 2 and 3 take over the constant found for purpose 1.
      if (s.application_type == 0 && purpose == 1)
        for (int q = 2; q <= 3; ++q) district_constant(K, side, q, o, d) = k;
    }
  return moved;
}

void low_share_rule(Table<float, int, Purpose, Own, District, District>& K,
                    Table<float, int, Purpose, Own, District, District>& raw, int side, int purpose,
                    const SideDistricts& in, const std::array<std::array<float, kCalDistricts>, 3>& goal_share,
                    const DistrictRuleSettings& s, std::array<double, 3>& average) {
  size_constants(K);
  size_constants(raw);
  // The constants are copied before any rule touches them, so raw keeps the values as the update
  // left them.
  for (int o = 1; o <= 3; ++o)
    for (int d = 1; d <= kCalDistricts; ++d)
      district_constant(raw, side, purpose, o, d) = district_constant(K, side, purpose, o, d);
  for (int o = 1; o <= 3; ++o) {
    const auto oi = static_cast<std::size_t>(o - 1);
    const double T = s.low_share_own[oi] > 0.0 ? s.low_share_own[oi] : s.low_share;
    // A district weighs as much as the smaller of its census and modelled trips, so it needs both
    // to count.
    auto w_of = [&](std::size_t di) { return std::min(in.census[oi][di], in.modelled[oi][di]); };
    double trips = 0.0, sum = 0.0;
    for (int d = 1; d <= kCalDistricts; ++d) {
      const auto di = static_cast<std::size_t>(d - 1);
      // Only districts whose goal share is below the threshold enter the average, and of these
      // only the ones with more than low_trip trips.
      if (!(T > goal_share[oi][di])) continue;
      const double w = w_of(di);
      if (w > s.low_trip) {
        trips += w;
        sum += w * district_constant(K, side, purpose, o, d);
      }
    }
    // With no such district the average becomes -99.99 when the minimum-trip rule is on, and keeps
    // its earlier value when it is off.
    if (trips > 0.0) average[oi] = sum / trips;
    else if (s.min_trip > 0.0) average[oi] = -99.99;
    if (s.min_trip > 0.0) {
      const double avg = average[oi];
      // A factor below 1 lowers the constant whatever its sign: with 0.5, an average of 1.0
      // becomes 0.5 and one of -1.0 becomes -2.0.
      const double adjusted = avg > 0.0 ? avg * s.low_factor : avg / s.low_factor;
      for (int d = 1; d <= kCalDistricts; ++d)
        if (w_of(static_cast<std::size_t>(d - 1)) < s.min_trip)
          district_constant(K, side, purpose, o, d) = static_cast<float>(adjusted);
    }
    // The limits come after the averaging, so an extreme replacement such as the one built from
    // -99.99 is brought back into range too.
    for (int d = 1; d <= kCalDistricts; ++d) {
      float& k = district_constant(K, side, purpose, o, d);
      if (k < s.min_const[oi]) k = static_cast<float>(s.min_const[oi]);
      if (k > s.max_const[oi]) k = static_cast<float>(s.max_const[oi]);
    }
    // Takeover comes last so that it passes on limited values. It works in place in ascending
    // order: if 2 takes from 1 and 3 takes from 2, district 3 also ends with the constant of 1.
    for (int d = 1; d <= kCalDistricts; ++d) {
      const int from = s.takeover[static_cast<std::size_t>(d - 1)];
      if (from >= 1 && from != d) district_constant(K, side, purpose, o, d) = district_constant(K, side, purpose, o, from);
    }
  }
}

// Updates are made in the first iteration only, and only with a positive weight, which
// begin_district_calibration sets.
bool district_calibration_runs(const MODELCOMMON& mc, Purpose p) {
  const int pi = number(p);
  return mc.calib.ITER == 1 && mc.calib.district.weight > 0.0f && pi >= 1 && pi <= kRunPurposes &&
         mc.control.APPLICATIONTYPE < 4;
}

void end_of_table_pass(MODELCOMMON& mc, Scenario k, Purpose pp, int STEP) {
  const ControlSettings& c = mc.control;
  DistrictCalibrationState& st = mc.calib.district;
  const int p = number(pp);
  if (p < 1 || p > kRunPurposes) return;
  // With application type 0 only scenario 1 is compared and calibrated.
  if (!(c.APPLICATIONTYPE != 0 || number(k) == 1)) return;

  // Regional comparison with the targets.
  TargetInputs in;
  in.purpose = p;
  const InputTripTables& it = mc.choice.intrips;
  if (!it.empty()) {
    const int nd = it.INTRIPDISTRICTPA.hi(2);
    for (int o = 1; o <= 3; ++o)
      for (int pd = 1; pd <= nd; ++pd)
        for (int ad = 1; ad <= nd; ++ad) {
          in.census[static_cast<std::size_t>(o - 1)] += it.INTRIPDISTRICTPA(purp(p), own(o), dist(pd), dist(ad), 1);
          in.allmode += it.INTRIPDISTRICTPA(purp(p), own(o), dist(pd), dist(ad), 2);
          in.special[static_cast<std::size_t>(o - 1)] += it.INTRIPDISTRICTPASPEC(purp(p), own(o), dist(pd), dist(ad), 1);
        }
  }
  if (!c.TARGETLINKEDTRIPS.empty()) {
    in.target = c.TARGETLINKEDTRIPS(k, purp(p), Own::All);
    for (int o = 1; o <= 3; ++o) in.target_own[static_cast<std::size_t>(o - 1)] = c.TARGETLINKEDTRIPS(k, purp(p), own(o));
  }
  in.target_boards = static_cast<double>(c.TARGETRIDERSHIP(k));
  in.unlinked_to_linked = c.UNLTOLNKRATIO;
  // The factors are stored before anything else runs, because initial_statistics and rule_settings
  // both read them from the state.
  st.factors = target_factors(in);
  st.target_own_inputs = in.target_own;
  st.census_own = in.census;
  st.special_own = in.special;
  if (st.factors.density_factor) mc.choice.transit.TARGETFACTORFORDENSITY(pp) = st.factors.F;

  // The start-up listings are printed at the first pass that gets here, so the statistics show
  // that pass's purpose. The flag is set even when no report is open.
  if (!st.initial_done) {
    st.initial_done = true;
    if (mc.files.RESULTSREPORT.is_open()) {
      write_route_count_listings(mc);
      write_density_detail(mc);
      initial_statistics(mc, k, p);
    }
  }

  // Between the steps of a calibrated purpose: the constant update of one side.
  if (!district_calibration_runs(mc, pp) || STEP >= c.NCALDISTCONST) return;
  // The toggle flips at each update. With CTPPCALIBFLAG 1 the steps alternate between productions
  // and attractions; with any other value each step updates the attractions.
  st.toggle = st.toggle == 1 ? 0 : 1;
  const int side = c.CTPPCALIBFLAG == 1 && st.toggle == 1 ? 2 : 1;
  // Both sides are summed at every step, whichever side the step updates:
  // the results report shows the modelled trips of both.
  gather_side(mc, k, p, 2, st.prod);
  gather_side(mc, k, p, 1, st.attr);
  SideDistricts& sd = side == 2 ? st.prod : st.attr;
  const DistrictRuleSettings s = rule_settings(mc, p, side);
  auto& goal = side == 2 ? st.PCTTARGETSAVEP : st.PCTTARGETSAVEA;
  update_district_constants(mc.choice.DISTRICTCONST, side, p, sd, s, goal, st.USEFACTORREPORT);
  // The attraction goal shares of purpose 1 are also copied to the transit tables, where the
  // choice side keeps its own set.
  if (side == 1 && p == 1)
    for (int o = 1; o <= 3; ++o)
      for (int d = 1; d <= kCalDistricts; ++d)
        mc.choice.transit.PCTTARGETSAVE(own(o), dist(d)) = goal[static_cast<std::size_t>(o - 1)][static_cast<std::size_t>(d - 1)];
  if (c.APPLICATIONTYPE <= 3)
    low_share_rule(mc.choice.DISTRICTCONST, st.RAWDISTRICTCONST, side, p, sd, goal, s,
                   st.LOWSHARECONST[static_cast<std::size_t>(side - 1)]);
}

void begin_calibration_step(MODELCOMMON& mc, Scenario k, Purpose p, int STEP) {
  DistrictCalibrationState& st = mc.calib.district;
  const int pi = number(p), s = number(k);
  // The input-trip tables are not kept by scenario: only the purpose's own
  // steps change them, so the copy of the first step is what each later one
  // starts from. Tables of an earlier pass are cleared by the first step
  // itself (and may not be sized yet): then there is nothing to keep.
  if (STEP == mc.calib.FIRSTSTEP && STEP < mc.control.NCALDISTCONST)
    st.step_base = mc.choice.intrips_pass == mc.calib.ITER ? mc.choice.intrips : InputTripTables{};
  // The first step has no earlier step to undo, so it leaves the tables alone.
  if (STEP <= mc.calib.FIRSTSTEP) return;
  InputTripTables& it = mc.choice.intrips;
  if (!st.step_base.empty()) {
    // The whole set is put back, not just this purpose; the clearing in the other branch touches
    // this purpose's cells only.
    it = st.step_base;
  } else {
    for (auto* t : {&it.INTRIPDISTRICTP, &it.INTRIPDISTRICTA, &it.INTRIPDISTRICTPSPEC, &it.INTRIPDISTRICTASPEC,
                    &it.INTRIPDISTRICTPCTPP, &it.INTRIPDISTRICTACTPP})
      clear_leading(*t, {pi});
    for (auto* t : {&it.INTRIPDISTRICTPA, &it.INTRIPDISTRICTPASPEC, &it.INTRIPDISTRICTPACTPP}) clear_leading(*t, {pi});
  }
  LoadTables& L = mc.loads;
  // Only the cells of this scenario and purpose are cleared, and other loads stay. The tables are
  // split over three loops because a braced list needs pointers of one type.
  for (auto* t : {&L.MODELTRIPDATA, &L.MODELTRIPDATAKYZ, &L.PMTTRIPDATA}) clear_leading(*t, {s, pi});
  for (auto* t : {&L.MODELROWSUM, &L.MODELCOLSUM, &L.MODELROWSUMKYZ, &L.MODELCOLSUMKYZ, &L.PMTROWSUM, &L.PMTCOLSUM})
    clear_leading(*t, {s, pi});
  for (auto* t : {&L.MODELTOTSUM, &L.MODELTOTSUMKYZ, &L.PMTTOTSUM}) clear_leading(*t, {s, pi});
}

}  // namespace tarvo::model
