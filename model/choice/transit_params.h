// Settings of the transit side of the mode choice, formed once at start-up
// from the control settings: the curves in utility units, the wait and
// transfer weights, the biases, the access-mode constants and the scenario
// terms of the nest. The segments read them millions of times, so nothing
// here is looked up by key or rebuilt per pair.
#pragma once

#include <array>
#include <cstdint>

#include "model/control/control_settings.h"
#include "model/choice/factor_curves.h"
#include "model/types.h"

namespace tarvo::model {

// Constants by purpose and ownership (1..4 each; 4 = totals, unused by the
// utilities). They start at 0; the access-constant recalibration moves them.
struct ModeConstants {
  Fixed2<float, Purpose, 1, 4, Own, 1, 4> KWLK{}, KKNR{}, KPNR{}, KAUTO{}, KWALKMODE{};
};

struct TransitParams {
  float IVTT = -0.025f;  // IVTTCOEFFICIENT
  float NESTT = 0.7f;    // NESTCOEFFICIENT-TRANSIT

  // Density constants: walk and KNR over the attraction density, PNR over
  // the composite density measure.
  FactorCurve walk_density{}, knr_density{}, pnr_density{};
  // Short in-vehicle-time costs by access mode (walk, KNR, PNR).
  std::array<FactorCurve, 3> short_ivtt{};
  // Weight of the segmented waits over the auto distance.
  FactorCurve wait_weight{};
  std::array<double, 6> WAITBREAK{{0.0, 0.01, 7.5, 15.0, 30.0, 120.0}};  // 0..5
  std::array<double, 6> WAITFACT{}, XWTFACT{};                          // 1..5 at 1..5

  // Transfer penalties in minutes (access 1..3, ownership 1..3) and the FG
  // transfer multiplier of each access mode.
  std::array<std::array<float, 3>, 3> XFPEN{};
  std::array<float, 3> fg_xfer_mult{{1.0f, 1.0f, 1.0f}};

  float ACCESSWEIGHT = 1.5f, EGRESSWEIGHT = 1.5f;
  float knr_weight = 1.0f, pnr_weight = 1.0f, xfer_walk_weight = 2.0f;
  float fare_weight = 5.0f;         // minutes per currency unit
  float pnr_circuity_coeff = 0.0f;  // weight of the PNR circuity in the utility

  // Mode biases in utility units (purpose, ownership, access 1..3 each).
  Bias3 KBUSBIAS, KBUSFGBIAS;
  // Amount of bias kept: base, factor and floor by ownership 1..3.
  std::array<float, 3> PCTTARGETBASE{{1.0f, 1.0f, 1.0f}}, PCTTARGETFACTOR{}, TRNSHRFGBIASKEEP{};
  std::array<float, 3> FGDISCOUNT{{0.8f, 0.8f, 0.8f}};
  float MINFGIVTT1 = 0.0f, MINFGIVTT2 = 0.0f;
  // Walk-access bias limits: (1) upper threshold of the district constant
  // sum, (2) lower threshold, (3) factor above the upper, (4) below the lower.
  std::array<float, 4> MINKMODE{{1.0e30f, -1.0e30f, 1.0f, 1.0f}};
  // Floor of the summed district constants by path 1..3 and ownership 1..3.
  std::array<std::array<float, 3>, 3> DISTCALIBMIN{};
  float CAPSUMTRANSITCONSTANT = 99.0f;
  bool production_constants = false;  // CTPPCALIBRATIONTYPE "02" or "2"
  int NOFULLFG_IF_RT0 = 0;

  // Per scenario 1..3: the direct exponent e of the split and the nest, the
  // access nest coefficients and the divisor of the path utility (32-bit).
  std::array<float, 3> direct_exponent{{1.0f, 1.0f, 1.0f}};
  std::array<std::array<float, 3>, 3> NESTAADJ{};   // [scenario][access]
  std::array<std::array<float, 3>, 3> divisor{};    // [scenario][access]
  std::array<float, 3> KFGDISCOUNTTYPE0{}, KFGDISCOUNTOTHER{}, KPNRADDPEN{};

  // The PNR density measure.
  float PNRDENSITYCAP = 4000.0f, PNRTRANSHRCAP = 0.1f, PNRDENSITYSCALE = 1.0f;
  int RDENSITY2SAVETYPE = 1;
};

// The density and short-time curve tables of the control settings as the
// utilities use them: every point the control file did not give is the
// built-in one. The PNR density curve is the one of PCTDENSITYCONSTANTPNRACC.
struct CurvesInForce {
  CurveTable knr_density, pnr_density;
  std::array<CurveTable, 3> short_ivtt;  // walk, KNR, PNR
};
CurvesInForce curves_in_force(const ControlSettings& c);

// The parameters of a run's control settings (after the derived defaults and
// both passes).
TransitParams make_transit_params(const ControlSettings& c);

// The direct exponent: r = max(min(other, type 0), 0.05) / max(other, 0.05)
// in 32-bit, e = max(r, 0.05).
float direct_exponent(float type0, float other);

}  // namespace tarvo::model
