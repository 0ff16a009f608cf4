// The station-group end of a pass: balancing of each scenario's matrix of
// trips between station groups to the goals its counts give, the boardings
// and factor report, and the group-for-group step that fits the trips of
// each combination of station and route-count groups to their counts. Also
// the calibration values these steps carry from pass to pass.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/summaries/g4g_balance.h"
#include "model/summaries/group_district_sums.h"
#include "model/summaries/station_group_balance.h"
#include "model/types.h"

namespace tarvo::model {

struct MODELCOMMON;

inline constexpr std::string_view kNoG4GDebug = "***NOG4GDEBUG***";

// District factors by (purpose 1..4, path 1..5, access 1..4, ownership 1..4,
// district 1..99); every factor starts at 1.
class DistrictFactors {
 public:
  DistrictFactors() : v_(static_cast<std::size_t>(4 * 5 * 4 * 4 * 99), 1.0f) {}
  float& operator()(int p, int t, int a, int o, int d) { return v_[at(p, t, a, o, d)]; }
  float operator()(int p, int t, int a, int o, int d) const { return v_[at(p, t, a, o, d)]; }

 private:
  static std::size_t at(int p, int t, int a, int o, int d) {
    return ((((static_cast<std::size_t>(p - 1) * 5 + static_cast<std::size_t>(t - 1)) * 4 +
              static_cast<std::size_t>(a - 1)) * 4 + static_cast<std::size_t>(o - 1)) * 99) +
           static_cast<std::size_t>(d - 1);
  }
  std::vector<float> v_;
};

// The factor of a district end of a cell; a district outside 1..99 (none
// known) takes 1.
inline float district_factor(const DistrictFactors& F, int p, int t, int a, int o, int d) {
  return d >= 1 && d <= 99 ? F(p, t, a, o, d) : 1.0f;
}

// What the calibration gives the planner to doubt it by: a sentence and the
// items it names (groups, factors, targets), said in the log and at the head
// of the calibration summary.
struct CalibrationWarning {
  std::string text;
  std::vector<std::string> items;
  bool operator==(const CalibrationWarning&) const = default;
};

// The lines of a warning, each of at most width characters where its words
// allow: lead and the text, then the items separated by ", " and never
// split; lines after the first start with indent.
std::vector<std::string> warning_lines(const CalibrationWarning& w, std::string_view lead, std::string_view indent,
                                       std::size_t width);

// The warning in the log (a message per line, in the message list's width)
// and kept for the head of the summary.
void say_warning(MODELCOMMON& mc, CalibrationWarning w);

// What the station-group steps keep between passes.
struct GroupCalibrationState {
  // Sums and targets of the group-for-group step; its keys and trips live in
  // the run's work arrays and are lent to the balancing for the call.
  summaries::G4GCALIBRATION g4g;
  // Key of the entry that covers the zone pair chosen for debugging, by
  // period and scenario ([period][scenario]).
  std::array<std::array<std::string, 3>, 2> DEBUGG4GKEY{{{std::string(kNoG4GDebug), std::string(kNoG4GDebug),
                                                          std::string(kNoG4GDebug)},
                                                         {std::string(kNoG4GDebug), std::string(kNoG4GDebug),
                                                          std::string(kNoG4GDebug)}}};
  DistrictFactors DISTGFACTORP, DISTGFACTORA;
  float GROUPGOALTOTAL = 0.0f;
  // Distance of the counted groups' two-way boardings from their goals after
  // each district-factor pass: (pass, distance).
  std::vector<std::pair<int, std::int64_t>> goal_distance;
  // What the calibration gives the planner to doubt it by (passes that moved
  // away from the counts, factors far from 1, targets missed, trips the cap
  // took): the head of its summary.
  std::vector<CalibrationWarning> warnings;
  // Goal-scaled trips of the side being updated (one side per pass), made
  // when first needed.
  std::unique_ptr<summaries::GroupDistrictArray> DP2;
  std::unique_ptr<summaries::GroupDistrictTotals> DP2T;
};

// Bounds column 2 of the targets of groups first..last from column 1: a
// target above 0.001 is lowered to at most bound x the group's modelled
// trips, then raised to at least trips / bound (so the lower bound wins
// when bound < 1); a smaller target marks a group without a count and stays.
template <class Targets, class Sums>
void bound_group_targets(Targets& target, const Sums& sum, int first, int last, float bound) {
  for (int i = first; i <= last; ++i) {
    float t = target(i, 1);
    if (t > 0.001f) {
      t = std::min(t, bound * sum(1, i));
      t = std::max(t, sum(1, i) / bound);
    }
    target(i, 2) = t;
  }
}

// A two-way factor in 7 columns: two decimals below 9999.999, one below
// 100000, none below 1000000, an integer beyond.
std::string factor_field(float f);

// The group-for-group step of scenario s (group calibration types 10-12):
// bounded targets, balancing, the debug listing and the summary tables.
// GROUPSUMG4G(1, s, ...) must have run.
void group_for_group_step(MODELCOMMON& mc, int s);
// The number of tables group_for_group_step writes for the type (0 for a
// type without the group-for-group step); the table of contents counts on it.
int group_for_group_tables(int group_calibration_type);

// The station-group step that ends every pass.
void station_group_step(MODELCOMMON& mc);

// The station-group pairs of scenario s whose two-way factor (balanced
// against modelled trips of both directions) lies above 10 or below 0.1,
// each as "NAME1/NAME2" and the factor.
std::vector<std::string> extreme_group_factors(const summaries::StationGroupMatrix& M,
                                               const summaries::StationGroupRanges& g,
                                               const std::array<std::string, kStationGroupSlots + 1>& names,
                                               int s);

}  // namespace tarvo::model
