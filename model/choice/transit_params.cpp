/*
 * Converts the control settings into the parameters the transit choice step works with, mostly by
 * narrowing doubles to 32-bit floats and combining factors once so they need not be formed again.
 * Curve tables pass through two stages: points absent from the control file are filled from
 * built-in ones, then the completed table is copied into a FactorCurve. curves_in_force exposes
 * the first stage by itself, and make_transit_params uses the same function, so both give the same
 * tables. The remaining values are worked out per purpose, access mode or scenario.
 */
#include "model/choice/transit_params.h"

#include <algorithm>

namespace tarvo::model {
namespace {

// The built-in points of a curve table: rows 1..rows, then row 99.
struct BuiltinPoints {
  // Slots 0 to rows - 1 belong to table rows 1 to rows, and slot number rows belongs to row 99. A
  // three-row curve therefore uses four of the seven slots.
  int rows;
  std::array<float, 7> bp, val;
};

// The empty value list makes every built-in constant 0, so KNR density has an effect only through
// values given in the control table.
BuiltinPoints knr_density_points() {
  return {6, {20000, 40000, 50000, 75000, 150000, 250000, 250000}, {}};
}
BuiltinPoints pnr_density_points(const ControlSettings& c) {
  const float S = static_cast<float>(c.PNRDENSITYSCALE);
  // The values are negative multiples of FI, so a negative in-vehicle time coefficient makes them
  // positive. With a factor of 1 and a coefficient of -0.02, they rise from 1.3 in row 1 to 2.0
  // from row 4 on.
  const float FI = static_cast<float>(c.PNRDENSITYFACTOR) * static_cast<float>(c.IVTTCOEFFICIENT);
  return {6,
          {S, 1000 * S, 3600 * S, 4000 * S, 15000 * S, 25000 * S, 25000 * S},
          {-65 * FI, -70 * FI, -80 * FI, -100 * FI, -100 * FI, -100 * FI, -100 * FI}};
}
// Access 1 walk, 2 KNR, 3 PNR.
BuiltinPoints short_ivtt_points(const ControlSettings& c, int access) {
  const float I = static_cast<float>(c.IVTTCOEFFICIENT);
  if (access == 1) return {3, {5, 15, 30, 30}, {0, 0, 0, 0}};
  if (access == 2) return {3, {5, 15, 30, 30}, {60 * I, 0, 0, 0}};
  return {3, {5, 10, 30, 30}, {20 * I, 0, 0, 0}};
}

// A control table with every point it did not give (kNotGiven) replaced by
// the built-in one.
CurveTable resolved(const CurveTable& t, const BuiltinPoints& b) {
  // Breakpoint and value are filled independently, so a row may pair a given breakpoint with a
  // built-in value. Rows between b.rows and 99 are copied as they are and may still hold
  // kNotGiven.
  CurveTable r = t;
  auto take = [&](int row, int slot) {
    if (r(row, 1) == kNotGiven) r(row, 1) = b.bp[static_cast<std::size_t>(slot)];
    if (r(row, 2) == kNotGiven) r(row, 2) = b.val[static_cast<std::size_t>(slot)];
  };
  for (int i = 1; i <= b.rows; ++i) take(i, i - 1);
  take(99, b.rows);
  return r;
}

// The curve of rows 1..rows and 99 of a resolved table (column 1 breakpoint,
// column 2 value). Points between the last row and 99 stay 0.
FactorCurve table_curve(const CurveTable& t, int rows) {
  // The table must have been through resolved with the same row count, or kNotGiven would be
  // copied into the curve as a number.
  FactorCurve f{};
  auto take = [&](int row) {
    curve_point(f, row) = static_cast<float>(t(row, 1));
    curve_value(f, row) = static_cast<float>(t(row, 2));
  };
  for (int i = 1; i <= rows; ++i) take(i);
  take(99);
  return f;
}

}  // namespace

CurvesInForce curves_in_force(const ControlSettings& c) {
  CurvesInForce k;
  k.knr_density = resolved(c.DENSITYCONSTANTKNRACC, knr_density_points());
  k.pnr_density = resolved(c.PCTDENSITYCONSTANTPNRACC, pnr_density_points(c));
  k.short_ivtt[0] = resolved(c.WLKTRANSITSHORTIVTT, short_ivtt_points(c, 1));
  k.short_ivtt[1] = resolved(c.KNRTRANSITSHORTIVTT, short_ivtt_points(c, 2));
  k.short_ivtt[2] = resolved(c.PNRTRANSITSHORTIVTT, short_ivtt_points(c, 3));
  return k;
}

float direct_exponent(float type0, float other) {
  // Flooring both parts at 0.05 avoids a zero divisor, and the minimum keeps the ratio at or below
  // 1. Discounts of 0.6 and 0.8 give 0.75, while 0.9 and 0.8 give 1. The second floor matters when
  // other is large: 0.01 and 2 give 0.025, raised to 0.05.
  const float r = std::max(std::min(other, type0), 0.05f) / std::max(other, 0.05f);
  return std::max(r, 0.05f);
}

TransitParams make_transit_params(const ControlSettings& c) {
  TransitParams p;
  const float I = static_cast<float>(c.IVTTCOEFFICIENT);
  p.IVTT = I;
  p.NESTT = static_cast<float>(c.NESTCOEFFTRANSIT);

  // Walk density has no control table here: its constant is 0 at every point.
  p.walk_density = make_curve({20000.0f, 40000.0f, 75000.0f}, {0.0f, 0.0f, 0.0f}, 75000.0f, 0.0f);
  const CurvesInForce k = curves_in_force(c);
  p.knr_density = table_curve(k.knr_density, 6);
  p.pnr_density = table_curve(k.pnr_density, 6);
  for (std::size_t a = 0; a < 3; ++a) p.short_ivtt[a] = table_curve(k.short_ivtt[a], 3);
  p.wait_weight = make_curve({7.5f, 15.0f}, {0.0f, 1.0f}, 15.0f, 1.0f);
  const double waits[] = {2.5, 1.25, 0.75, 0.75, 0.75};
  for (int k = 1; k <= 5; ++k) {
    // The setting caps the built-in weight and the minimum is applied last, so the minimum wins if
    // the two conflict. With a cap of 2 and a minimum of 1, the weights 2.5, 1.25 and 0.75 become
    // 2, 1.25 and 1.
    p.WAITFACT[k] = std::max(std::min(waits[k - 1], c.GTFWAITCOST), c.MINWAITCOST);
    p.XWTFACT[k] = std::max(std::min(waits[k - 1], c.GTFWAIT2COST), c.MINWAIT2COST);
  }

  // Transfer penalties; a boarding cost from the control file replaces all nine.
  p.XFPEN = {{{0.0f, 0.0f, 0.0f}, {0.0f, 5.0f, 5.0f}, {0.0f, 5.0f, 10.0f}}};
  // One nonzero entry is enough to switch tables, and the zeros beside it then become real zero
  // penalties. A table of zeros counts as not given and keeps the built-in values.
  bool board_cost = false;
  for (int a = 1; a <= 3; ++a)
    for (int o = 1; o <= 3; ++o) board_cost = board_cost || c.GTFBOARDCOST(a, o) != 0.0;
  if (board_cost)
    for (int a = 1; a <= 3; ++a)
      for (int o = 1; o <= 3; ++o)
        p.XFPEN[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(o - 1)] =
            static_cast<float>(c.GTFBOARDCOST(a, o));

  p.ACCESSWEIGHT = static_cast<float>(c.ACCESSWEIGHT);
  p.EGRESSWEIGHT = static_cast<float>(c.EGRESSWEIGHT);
  p.fare_weight = static_cast<float>(c.COSTFACTOR);

  for (Purpose pu : each<Purpose>(1, 3))
    for (Own o : each<Own>(1, 3))
      for (Access a : each<Access>(1, 3)) {
        // The extra factor scales the bias of PNR cells alone; walk and KNR are multiplied by 1.
        const double pnr = a == Access::PNR ? c.PNRBUSPENFACTOR : 1.0;
        p.KBUSBIAS(pu, o, a) = c.RAWBUSBIAS(pu, o, a) * c.FGBIASMULTIPLIER * pnr * I;
        p.KBUSFGBIAS(pu, o, a) = c.RAWFGBBIAS(pu, o, a) * c.FGBIASMULTIPLIER * pnr * I;
      }
  for (int o = 0; o < 3; ++o) {
    p.PCTTARGETFACTOR[static_cast<std::size_t>(o)] = static_cast<float>(c.TRNSHRFGBIASREDUCE.v[static_cast<std::size_t>(o)]);
    p.TRNSHRFGBIASKEEP[static_cast<std::size_t>(o)] = static_cast<float>(c.TRNSHRFGBIASKEEP.v[static_cast<std::size_t>(o)]);
  }
  p.MINFGIVTT1 = static_cast<float>(c.MINFGIVTTFGSETTING1);
  p.MINFGIVTT2 = static_cast<float>(c.MINFGIVTTFGSETTING2);
  for (auto& row : p.DISTCALIBMIN) row.fill(-99.99f);
  p.CAPSUMTRANSITCONSTANT = static_cast<float>(c.CAPSUMTRANSITCONSTANT);
  {
    // Blanks around the code are trimmed on a copy, so " 2 " and "02" both turn the production
    // constants on.
    std::string t = c.CTPPCALIBRATIONTYPE;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    while (!t.empty() && t.front() == ' ') t.erase(t.begin());
    p.production_constants = t == "02" || t == "2";
  }
  p.NOFULLFG_IF_RT0 = c.NOFULLFG_IF_RT0;

  // The order walk, KNR, PNR must match the access index of NESTAADJ and divisor.
  const double nest[] = {c.NESTCOEFFWALKTRANSIT, c.NESTCOEFFKNRTRANSIT, c.NESTCOEFFPNRTRANSIT};
  for (int s = 1; s <= kMaxScenarios; ++s) {
    const Scenario k{static_cast<std::int16_t>(s)};
    const auto si = static_cast<std::size_t>(s - 1);
    const float t0 = static_cast<float>(c.KFGDISCOUNTTYPE0(k)), ot = static_cast<float>(c.KFGDISCOUNTOTHER(k));
    p.KFGDISCOUNTTYPE0[si] = t0;
    p.KFGDISCOUNTOTHER[si] = ot;
    p.KPNRADDPEN[si] = static_cast<float>(c.KPNRADDPEN(k));
    p.direct_exponent[si] = direct_exponent(t0, ot);
    for (int a = 0; a < 3; ++a) {
      // The same 0.05 floor as in direct_exponent keeps the coefficient from vanishing when the
      // discount is zero. A discount of 0.8 and a nest coefficient of 0.5 give 0.4.
      const float n = static_cast<float>(std::max(static_cast<double>(ot), 0.05) * nest[a]);
      p.NESTAADJ[si][static_cast<std::size_t>(a)] = n;
      // This is the access coefficient times the ratio from direct_exponent, without that
      // function's final floor. With t0 = 0.6, ot = 0.8 and n = 0.4 it is 0.6 x 0.4 / 0.8 = 0.3,
      // which equals 0.75 x 0.4.
      p.divisor[si][static_cast<std::size_t>(a)] = std::max(std::min(ot, t0), 0.05f) * n / std::max(ot, 0.05f);
    }
  }

  p.PNRDENSITYCAP = static_cast<float>(c.PNRDENSITYCAP);
  p.PNRTRANSHRCAP = static_cast<float>(c.PNRTRANSHRCAP);
  // The same scale multiplies the built-in PNR breakpoints in pnr_density_points, but breakpoints
  // given in the control table are used as written and must already include it.
  p.PNRDENSITYSCALE = static_cast<float>(c.PNRDENSITYSCALE);
  p.RDENSITY2SAVETYPE = c.RDENSITY2SAVETYPE;
  return p;
}

}  // namespace tarvo::model
