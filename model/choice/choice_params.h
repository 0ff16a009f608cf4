// Settings of the auto and walk utilities and of the skim measures, formed
// once at start-up from the control settings.
#pragma once

#include "model/control/control_settings.h"
#include "model/choice/factor_curves.h"

namespace tarvo::model {

struct NonTransitParams {
  float IVTT = -0.025f;          // IVTTCOEFFICIENT
  float ACCESSWEIGHT = 1.5f;
  float NESTNT = 0.5f;           // NESTCOEFFICIENT-NONTRANSIT
  bool production_constants = false;  // CTPPCALIBRATIONTYPE "02" or "2"
  FactorCurve pedestrian{}, auto_density{}, walk_density{}, walk_long{};
  // Built-in scalars.
  float walk_speed = 3.0f;
  float parking_divisor = 40.0f, parking_threshold = 2.0f, parking_multiplier = 6.0f, parking_factor = 0.0f;
};
NonTransitParams make_nontransit_params(const ControlSettings& c);

struct MeasureParams {
  float AUTOOVTTTIME = 45.0f, AUTOOVTTFACT = 2.0f;  // drive-time transform
  int USEEXISTTIMEALWAYS = 0;
  float AUTOTIMEFACTOR = 1.0f;
  int NOFULLFG_IF_RT0 = 0;
};
MeasureParams make_measure_params(const ControlSettings& c);

}  // namespace tarvo::model
