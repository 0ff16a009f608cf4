// The mode-share analysis of calibration set-ups: per purpose and car
// ownership, the modelled transit shares of the calibration cities against
// their surveys, with the logit-ratio step that moves the access, auto and
// walk-mode constants towards the survey; and the trip summary by city.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tarvo::model {

struct MODELCOMMON;

// Working constants of one purpose and ownership block.
struct ShareConstants {
  float W = 0.0f, K = 0.0f, P = 0.0f, A = 0.0f, M = 0.0f;  // walk, KNR, PNR, auto, walk mode
};

// Survey and model sums of one statistic: numerator and denominator.
struct ShareSums {
  float Sn = 0.0f, Sd = 0.0f, Mn = 0.0f, Md = 0.0f;
};

// The scenario terms of the constant step.
struct ShareStepTerms {
  bool recalibrate = false;       // application types 3 and 4
  float fg_discount = 0.0f;       // KFGDISCOUNTTYPE0
  float nest = 0.7f;              // NESTCOEFFICIENT-TRANSIT
  std::array<float, 3> access_nest{{1.0f, 1.0f, 1.0f}};  // NESTAADJ by access
};

// The ten statistics of a block (sums in table order) and their report
// lines; the working constants step as the analysis prescribes. Returns the
// lines written after the heading, the recalibration line included.
std::vector<std::string> analyse_share_block(ShareConstants& k, const std::array<ShareSums, 10>& sums,
                                             const ShareStepTerms& t);

// After the scenarios of a pass in calibration set-ups: the analysis of
// every purpose with its city table, then the attractions table.
void mode_share_analysis(MODELCOMMON& mc);

// The all-cities slot of the trip tables: the sums over the scenarios.
void all_city_totals(MODELCOMMON& mc);

}  // namespace tarvo::model
