/*
 * Forms the density constant of a transit alternative and, for park-and-ride, the circuity and
 * backtrack factor that goes with it. The park-and-ride work is split so that its arithmetic
 * touches no shared table: pnr_density_cells reads what is needed, pnr_density_value computes from
 * that, and note_pnr_density records statistics and saved measures. Steps that density_fresh
 * accepts form the measure and save it, by zone or as district sums; the other steps read it back,
 * so they depend on a fresh step having run before.
 */
#include "model/choice/transit_density.h"

#include <algorithm>
#include <cmath>

#include "common/distance.h"

namespace tarvo::model {

// The first axis is a zone number, or a district number when RDENSITY2SAVETYPE is 1, so kMaxZones
// has to cover both ranges.
void DensitySaves::reset() {
  const auto S = axis<int>(kMaxZones);
  const auto P = axis<Purpose>(kPurposeSlots);
  for (auto* t : {&RDENSITY2SAVE, &RDENSITY2SAVEDEN, &RDENSITY2SAVEPCT, &RDENSITY2SAVEFAC, &RDENSITY2SAVEEMP})
    t->resize(S, P);
  RDENSITY2SAVEFLG.resize(S, P);
}

// The flags must be cleared together with the sums: a zone still flagged would not be saved again
// and its measure would stay empty.
void DensitySaves::clear() {
  for (auto* t : {&RDENSITY2SAVE, &RDENSITY2SAVEDEN, &RDENSITY2SAVEPCT, &RDENSITY2SAVEFAC, &RDENSITY2SAVEEMP})
    t->clear();
  RDENSITY2SAVEFLG.clear();
}

void TransitTables::reset() {
  saves.reset();
  RDENSITYSTATS.resize(axis<int>(kMaxZones), axis<int>(9));
  max_density = max_share = 0.0f;
  MINIMUMPNRADJ.resize(axis<Scenario>(kMaxScenarios), axis<District>(kDistrictOther));
  MAXIMUMPNRADJ.resize(axis<Scenario>(kMaxScenarios), axis<District>(kDistrictOther));
  // The start values lie outside the range of the adjustment, so the first value noted replaces
  // both. A pair still at 999 and -999 means that the district had none.
  std::fill(MINIMUMPNRADJ.data(), MINIMUMPNRADJ.data() + MINIMUMPNRADJ.size(), 999.0f);
  std::fill(MAXIMUMPNRADJ.data(), MAXIMUMPNRADJ.data() + MAXIMUMPNRADJ.size(), -999.0f);
  backtrack_cases = 0;
  CONSTANTSTATSTRANSIT.resize(axis<int>(9), axis<Purpose>(kRunPurposes), axis<Path>(kRunPaths),
                              axis<Access>(kRunAccess), axis<Own>(kRunOwn), axis<District>(kDistrictOther));
}

// True for the existing scenario and first purpose, outside the final pass, in the early steps:
// with NCALDISTCONST at 8, steps up to 5 qualify.
bool density_fresh(int scenario, int purpose, int ITER, int NITER, int STEP, int NCALDISTCONST) {
  return scenario == 1 && purpose == 1 && ITER != NITER + 1 && STEP <= NCALDISTCONST - 3;
}

// Park-and-ride gets 0 here because its constant comes from pnr_density_value.
float density_constant(const TransitParams& p, Access a, float x) {
  switch (a) {
    case Access::Walk: return setfactor(x, p.walk_density);
    case Access::KNR: return setfactor(x, p.knr_density);
    default: return 0.0f;
  }
}

void pnr_circuity(const ControlSettings& c, const AltMeasures& alt, const PnrDensityInput& in, PnrCircuity& o) {
  const float autotime = in.AUTOTIME;
  // Excess of the drive over the auto time it may take; no weighted auto
  // time to measure against counts as the full excess.
  const float W = std::max(0.0f, autotime - static_cast<float>(c.PNRXSAUTO(2))) *
                  static_cast<float>(c.PNRAUTOTIMEFACT) * static_cast<float>(c.PNRXSAUTO(1));
  // Example: auto time 40, PNRXSAUTO(2) 10, time factor 2 and PNRXSAUTO(1) 1.5 give W = 30 x 2 x
  // 1.5 = 90; a drive of 108 then has an excess of 18 / 90 = 0.2.
  o.excess = autotime > 0.0f && W > 0.0f ? std::max(0.0f, alt.pnr - W) / W : 1.0f;
  o.f = c.PNRFUTUREYEARFLAG == 1 && c.USEEXISTTIMEALWAYS != 1 ? in.AUTOTIMERATIO : 1.0f;
  const float weighted_auto =
      static_cast<float>(c.CIRCUITYAUTOTIMEFACTOR) * static_cast<float>(c.PNRAUTOTIMEFACT) * autotime;
  // Adds up the weighted drive to the lot and the transit ride, then takes off the weighted auto
  // time; what remains is the cost of going by way of the lot.
  float v = (alt.pnr + static_cast<float>(c.PNRACCTIMEADD)) * static_cast<float>(c.PNRCIRCPNRTIMEFACTOR) * o.f;
  v += static_cast<float>(c.PNRCIRCPNRTIMECONSTANT);
  v += (alt.fg_ivtt + alt.bus_ivtt + 0.0f) * static_cast<float>(c.PNRCIRCTRANTIMEFACTOR);
  v -= weighted_auto;
  // A path quicker than the auto trip counts as having no circuity, not a negative one.
  o.pnrcircuityabs = std::max(0.0f, v);
  o.pnrcircuitypct = autotime > 0.0f && weighted_auto > 0.0f ? o.pnrcircuityabs / weighted_auto : 1.0f;
  // The weights 0 and 1 make the result the relative measure alone.
  o.pnrcircuity = 0.0f * o.pnrcircuityabs + 1.0f * o.pnrcircuitypct;
  const float cmin = static_cast<float>(c.CIRCUITYMINIMUM), cthr = static_cast<float>(c.CIRCUITYTHRESHOLD);
  o.rlongtimeshr = std::max(0.0f, 0.3f - std::max(0.0f, o.excess));
  // The share is full up to the threshold and falls to 0 at CIRCUITYMINIMUM, which must therefore
  // be the larger of the two. With 0.8 and 0.3, a circuity of 0.5 leaves 0.3.
  o.rcircuityshr = std::max(0.0f, cmin - std::max(o.pnrcircuitypct, cthr));
  // Both shares are scaled to 0..1 and the stricter one holds. An excess of 0.2 gives 0.1 / 0.3 =
  // 0.33, the circuity above gives 0.3 / 0.5 = 0.6, so the result is 0.33.
  o.HOLDPNRADJ = std::min(o.rlongtimeshr / 0.3f, o.rcircuityshr / (cmin - cthr));
}

// Needs HOLDPNRADJ in o, so pnr_circuity must have run on the same o. When no direction can be
// measured, B stays 0 and M depends on circuity alone.
void pnr_backtrack(const ControlSettings& c, const AltMeasures& alt, const PnrDensityInput& in, PnrCircuity& o) {
  o.B = 0.0f;
  o.backtrack = false;
  const float matters = static_cast<float>(c.BACKTRACKMATTERSFACTOR);
  // An unknown lot, or a lot on the attraction zone, gives no direction to measure.
  const bool lot_known = in.LLAT != 0.0f || in.LLON != 0.0f;
  if (matters > 0.0f && alt.pnr > 0.0f && lot_known) {
    const double DLA = common::LL2D(in.LLAT, in.LLON, in.ALAT, in.ALON);
    if (DLA > 0.0) {
      o.backtrack = true;
      // m1 and b1 describe the line from lot to attraction, with longitude as x. A line running
      // due north would divide by zero, so a very steep slope takes its place; the perpendicular
      // m2 is treated likewise.
      o.m1 = std::fabs(in.ALON - in.LLON) <= 1e-7f ? 1e10f : (in.ALAT - in.LLAT) / (in.ALON - in.LLON);
      o.b1 = in.ALAT - o.m1 * in.ALON;
      o.m2 = std::fabs(o.m1) <= 1e-7f ? 1e10f : -1.0f / o.m1;
      o.b2 = in.PLAT - o.m2 * in.PLON;
      // X, Y is the foot of the perpendicular from the production zone onto that line. With
      // latitude and longitude, lot 0, 0, attraction 1, 1 and production 2, 0 give m1 = 1, m2 =
      // -1, b2 = 2 and the foot 1, 1.
      o.X = (o.b2 - o.b1) / (o.m1 - o.m2);
      o.Y = o.m1 * o.X + o.b1;
      // Negative when the foot lies nearer the attraction than the lot does, so the drive to the
      // lot leads away from the destination. In the example the foot is the attraction itself and
      // forward is -DLA.
      o.forward = static_cast<float>(common::LL2D(o.Y, o.X, in.ALAT, in.ALON) - DLA);
      o.sideways = static_cast<float>(common::LL2D(o.Y, o.X, in.PLAT, in.PLON));
      const float dla = static_cast<float>(DLA);
      const float side = std::max(0.0f, std::fabs(o.sideways) - static_cast<float>(c.BACKTRACKSIDEALLOWANCE)) / dla;
      // Sideways and backward distance count relative to the lot's distance, each beyond its
      // allowance. With no side part, forward / dla of -0.5, an allowance of 0.2 and a shape of 2,
      // K is 0.6.
      const float K = static_cast<float>(c.BACKTRACKSIDESHAPE) *
                          std::pow(side, static_cast<float>(c.BACKTRACKSIDEEXPONENT)) +
                      (-(o.forward / dla) - static_cast<float>(c.BACKTRACKALLOWANCE)) *
                          static_cast<float>(c.BACKTRACKSHAPE);
      const float soft = static_cast<float>(c.BACKTRACKSOFTNESS);
      // Limits the result to 0..1: K of 0.6 with a softness of 1.5 gives 0.4, and K at or above
      // the softness gives 1.
      o.B = std::max(0.0f, std::min(K, soft)) / soft;
    }
  }
  const float cm = static_cast<float>(c.CIRCUITYMATTERSFACTOR);
  // With B 0.4, matters 0.5, HOLDPNRADJ 0.6 and cm 0.25, M is 0.8 x 0.9 = 0.72. A cm of 0 switches
  // the circuity part off.
  o.M = (1.0f - o.B * matters) * (o.HOLDPNRADJ * cm + 1.0f - cm);
}

PnrDensityCells pnr_density_cells(const TransitTables& t, const TransitParams& p, const InputTripTables& intrips,
                                  const PnrDensityInput& in) {
  PnrDensityCells c;
  const Purpose purp{static_cast<std::int16_t>(in.purpose)};
  const bool district_ok = in.ADIST >= 1 && in.ADIST <= kDistrictOther;
  // District 1 only keeps the index valid when ADIST is out of range; the lookups that use it are
  // skipped then.
  const District ad{district_ok ? in.ADIST : std::int16_t{1}};
  if (district_ok && !intrips.empty()) {
    // The work purpose's cells are read whatever the purpose of the segment.
    c.cell1 = intrips.INTRIPDISTRICTA(Purpose::HBW, Own::One, ad, 1);
    c.cell2 = intrips.INTRIPDISTRICTA(Purpose::HBW, Own::TwoPlus, ad, 1);
    c.n1 = intrips.INTRIPDISTRICTA(Purpose::HBW, Own::One, ad, 2);
    c.n2 = intrips.INTRIPDISTRICTA(Purpose::HBW, Own::TwoPlus, ad, 2);
  }
  c.factor = in.purpose >= 1 && in.purpose <= 3 ? t.TARGETFACTORFORDENSITY(purp) : 1.0;
  const DensitySaves& sv = t.saves;
  const bool zone_ok = in.zone >= 1 && in.zone <= kMaxZones && !sv.RDENSITY2SAVE.empty();
  if (in.fresh) {
    c.saved_R = 0.0f;
  } else if (p.RDENSITY2SAVETYPE == 1) {
    if (district_ok && zone_ok) {
      const float emp = sv.RDENSITY2SAVEEMP(in.ADIST, Purpose::HBW);
      // The district tables hold sums weighted by employment, so this gives the weighted mean:
      // measures 2 and 5 with employment 300 and 100 yield 1100 / 400 = 2.75.
      if (emp > 0.0f) c.saved_R = sv.RDENSITY2SAVE(in.ADIST, Purpose::HBW) / emp;
    }
  } else {
    c.saved_R = zone_ok ? sv.RDENSITY2SAVE(in.zone, Purpose::HBW) : 0.0f;
  }
  return c;
}

void pnr_density_value(const TransitParams& p, const ControlSettings& c, const PnrDensityCells& cells,
                       const AltMeasures& alt, const PnrDensityInput& in, PnrDensity& o) {
  const bool district_ok = in.ADIST >= 1 && in.ADIST <= kDistrictOther;
  const District ad{district_ok ? in.ADIST : std::int16_t{1}};
  const float x = in.x;

  // 1. Work transit share of the attraction district (1 and 2+ cars).
  o.cell1 = cells.cell1;
  o.cell2 = cells.cell2;
  o.T = static_cast<float>(static_cast<double>(o.cell1 + o.cell2) * cells.factor *
                           static_cast<double>(p.PNRDENSITYSCALE));
  o.N = cells.n1 + cells.n2;
  // With no trips on either side the share is 0, which avoids the division; T 30 and N 200 give
  // 0.15.
  o.s = o.T > 0.0f && o.N > 0.0f ? o.T / o.N : 0.0f;

  // 3. Circuity adjustment.
  pnr_circuity(c, alt, in, o.circ);

  // 4. Fresh or saved measure.
  o.saved = 0;
  const float share_factor = district_ok ? static_cast<float>(c.PNRDENSTRNSHAREFACTOR(ad)) : 1.0f;
  o.capped_x = std::min(x, p.PNRDENSITYCAP);
  // The cap applies after the district factor: a share of 0.15 with factor 2 and cap 0.25 becomes
  // 0.25. o.s itself stays uncapped for the statistics.
  o.capped_s = std::min(o.s * share_factor, p.PNRTRANSHRCAP);
  o.R = in.fresh ? o.capped_x * o.capped_s : cells.saved_R;

  // 6. The constant over the PNR curve; 7. the backtrack factor that scales it.
  o.TranDenConst = setfactor(o.R, p.pnr_density);
  pnr_backtrack(c, alt, in, o.circ);
}

// Call it after pnr_density_value on the same o, and in record order: the first segment to reach a
// zone in a fresh step fixes that zone's saved measure.
void note_pnr_density(TransitTables& t, const TransitParams& p, const PnrDensityInput& in, PnrDensity& o) {
  const Purpose purp{static_cast<std::int16_t>(in.purpose)};
  const bool district_ok = in.ADIST >= 1 && in.ADIST <= kDistrictOther;
  const District ad{district_ok ? in.ADIST : std::int16_t{1}};
  const float x = in.x;
  t.max_share = std::max(t.max_share, o.s);
  t.max_density = std::max(t.max_density, x);

  // 2. Statistics of the attraction zone.
  if (in.zone >= 1 && in.zone <= kMaxZones && !t.RDENSITYSTATS.empty()) {
    const std::size_t i = t.RDENSITYSTATS.index(in.zone, 1);
    int n = 0;
    // The list order is the column order, T in column 1 to mpo_emp_current in column 9. Values are
    // overwritten, so the last segment noted for the zone stands.
    for (float v : {o.T, o.N, o.s, x, in.area, in.census_emp, in.census_empden, in.mpo_emp_census, in.mpo_emp_current})
      t.RDENSITYSTATS.at(t.RDENSITYSTATS.step(i, 1, 1, ++n)) = v;
  }

  // 4. A fresh measure is saved once per zone and purpose.
  DensitySaves& sv = t.saves;
  const bool by_district = p.RDENSITY2SAVETYPE == 1;
  const bool zone_ok = in.zone >= 1 && in.zone <= kMaxZones && !sv.RDENSITY2SAVE.empty();
  // The flag goes by zone even when the sums go by district, so a zone reached from many
  // productions enters its district's sum once.
  if (in.fresh && zone_ok && (!by_district || district_ok) && sv.RDENSITY2SAVEFLG(in.zone, purp) == 0) {
    sv.RDENSITY2SAVEFLG(in.zone, purp) = 1;
    const float E = in.employment;
    const double factor = in.purpose >= 1 && in.purpose <= 3 ? t.TARGETFACTORFORDENSITY(purp) : 1.0;
    const float tf = static_cast<float>(factor);
    if (by_district) {
      const int d = in.ADIST;
      sv.RDENSITY2SAVE(d, purp) += o.R * E;
      sv.RDENSITY2SAVEDEN(d, purp) += x * E;
      sv.RDENSITY2SAVEPCT(d, purp) += o.s * E;
      sv.RDENSITY2SAVEFAC(d, purp) += E * tf;
      sv.RDENSITY2SAVEEMP(d, purp) += E;
    } else {
      // The flag admits one addition per zone after a clear, so the sum here is simply that one
      // value.
      sv.RDENSITY2SAVE(in.zone, purp) += o.R;
      sv.RDENSITY2SAVEDEN(in.zone, purp) += x;
      sv.RDENSITY2SAVEPCT(in.zone, purp) += o.s;
      sv.RDENSITY2SAVEFAC(in.zone, purp) += tf;
      sv.RDENSITY2SAVEEMP(in.zone, purp) += E;
    }
    o.saved = 1;
  }

  // 5. Running extremes of the circuity adjustment.
  if (district_ok && in.scenario >= 1 && in.scenario <= kMaxScenarios && !t.MINIMUMPNRADJ.empty()) {
    const Scenario s{static_cast<std::int16_t>(in.scenario)};
    float& lo = t.MINIMUMPNRADJ(s, ad);
    float& hi = t.MAXIMUMPNRADJ(s, ad);
    lo = std::min(lo, o.circ.HOLDPNRADJ);
    hi = std::max(hi, o.circ.HOLDPNRADJ);
  }
}

void pnr_density_constant(TransitTables& t, const TransitParams& p, const ControlSettings& c,
                          const InputTripTables& intrips, const AltMeasures& alt, const PnrDensityInput& in,
                          PnrDensity& o) {
  // The cells are read before anything is noted, so the value does not depend on what this same
  // call saves.
  pnr_density_value(p, c, pnr_density_cells(t, p, intrips, in), alt, in, o);
  note_pnr_density(t, p, in, o);
}

}  // namespace tarvo::model
