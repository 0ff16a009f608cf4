// The district calibration reports of a calibrated purpose: the goals by
// district and calibration district, the factors behind them, the results
// with the raw and final constants, and the district-to-district constants.
#pragma once

#include "model/types.h"

namespace tarvo::model {

struct MODELCOMMON;

void write_district_calibration_reports(MODELCOMMON& mc, Scenario k, Purpose p);

}  // namespace tarvo::model
