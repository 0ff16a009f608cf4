// District calibration of the existing scenario: the regional factors that
// scale census transit trips to the linked-trip targets, and the district
// transit constants moved step by step by the log of the odds ratio between
// goal share and modelled share, with the low-share, bound and take-over
// rules that follow every update.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "model/calib/special_market_base.h"
#include "model/choice/choice_results.h"
#include "model/types.h"

namespace tarvo::model {

struct MODELCOMMON;

inline constexpr int kCalDistricts = 99;
inline constexpr float kGoalShareCap = 0.8f;

// The regional comparison of one purpose with its targets.
struct TargetInputs {
  int purpose = 1;                      // 1..3
  std::array<double, 3> census{};       // census transit trips by ownership
  std::array<double, 3> special{};      // special-market transit trips by ownership
  double allmode = 0.0;                 // census all-mode trips (reported only)
  double target = 0.0;                  // purpose-wide linked-trip target (0: none)
  std::array<double, 3> target_own{};   // linked-trip targets by ownership (0: none)
  double target_boards = 0.0;           // transit boarding target of the scenario
  double unlinked_to_linked = 1.4;
};
struct TargetFactors {
  double T = 0.0;  // the target used (given or inferred from boardings)
  double C = 0.0, S = 0.0, M = 0.0;
  double F = 1.0;  // purpose-wide factor
  std::array<double, 3> own{-99.0, -99.0, -99.0};
  bool density_factor = false;  // F also becomes the purpose's density factor
};
TargetFactors target_factors(const TargetInputs& in);

// Districts of one side for the purpose being calibrated, indexed
// [ownership 0..2][calibration district 0..98].
struct SideDistricts {
  using Grid = std::array<std::array<double, kCalDistricts>, 3>;
  Grid census{};    // census transit trips (calibration district)
  Grid allmode{};   // all-mode trips (calibration district)
  Grid special{};   // special-market transit trips
  Grid ctpp{};      // census transit trips entering the goal
  Grid modelled{};  // modelled transit trips
};

// Settings of the district constant update and the rule after it.
struct DistrictRuleSettings {
  int application_type = 0;
  float weight = 1.0f;
  std::array<double, 3> target_own{-99.0, -99.0, -99.0};  // TARGETOWNFACTOR
  double F = 1.0;
  std::array<double, 3> low_share_own{};  // the side's per-ownership thresholds
  double low_share = 0.0, low_trip = 0.0, min_trip = 0.0, low_factor = 1.0;
  std::array<double, 3> min_const{}, max_const{};  // bounds by ownership for the purpose
  std::array<int, kCalDistricts> takeover{};        // district whose constant d takes (1-based; 0 = itself)
};

// The calibration values carried through the run.
struct DistrictCalibrationState {
  int toggle = 0;                  // flips at every update
  bool initial_done = false;       // first end-of-table point reached
  float weight = 0.0f;             // 1.0 once any linked-trip target is given
  // (side 1 attraction / 2 production, purpose, ownership, i, j); the
  // constants as they stood before the last low-share rule of the side.
  Table<float, int, Purpose, Own, District, District> RAWDISTRICTCONST{"RAWDISTRICTCONST"};
  // Goal shares of the home-based work production districts [o][d].
  std::array<std::array<float, kCalDistricts>, 3> PCTTARGETSAVEP{};
  std::array<std::array<float, kCalDistricts>, 3> PCTTARGETSAVEA{};
  std::array<std::array<double, 3>, 4> USEFACTORREPORT{};  // [purpose][own]
  std::array<std::array<double, 3>, 2> LOWSHARECONST{};    // [side 0 attraction, 1 production][own]
  TargetFactors factors;             // of the last end-of-table point
  std::array<double, 3> target_own_inputs{};  // ownership targets of that point
  std::array<double, 3> census_own{}, special_own{};
  SideDistricts prod, attr;          // of the last update
  // The input-trip tables as the purpose's first calibration step found
  // them (what earlier scenarios of the pass left); each later step of the
  // purpose starts from them again.
  InputTripTables step_base;
  SpecialMarketBaseFile base;        // second special-market base file (application pass)
  bool density_written = false;
  // Names of the route groups (20 characters), filled while the routes are listed.
  std::array<std::string, kMaxRouteGroups + 1> ROUTE_GROUP_NAME{};
};

// The constant cell of district d (1-based) on a side (1 attraction, 2 production).
float& district_constant(Table<float, int, Purpose, Own, District, District>& K, int side, int purpose, int own,
                         int d);

// One log-odds update of a side's constants for the purpose; returns the
// number of constants moved. Goal shares of purpose 1 land in goal_save.
int update_district_constants(Table<float, int, Purpose, Own, District, District>& K, int side, int purpose,
                              const SideDistricts& in, const DistrictRuleSettings& s,
                              std::array<std::array<float, kCalDistricts>, 3>& goal_save,
                              std::array<std::array<double, 3>, 4>& use_factor);

// The low-share, low-data, bound and take-over rule of a side for the purpose.
void low_share_rule(Table<float, int, Purpose, Own, District, District>& K,
                    Table<float, int, Purpose, Own, District, District>& raw, int side, int purpose,
                    const SideDistricts& in, const std::array<std::array<float, kCalDistricts>, 3>& goal_share,
                    const DistrictRuleSettings& s, std::array<double, 3>& average);

// Whether purpose p runs its district-calibration steps from 1 in this pass.
bool district_calibration_runs(const MODELCOMMON& mc, Purpose p);

// End of a table pass of scenario k, purpose p, step STEP: the regional
// factors (every pass), the pre-calibration listings at the first such
// point, and between steps of a calibrated purpose the constant update.
void end_of_table_pass(MODELCOMMON& mc, Scenario k, Purpose p, int STEP);

// Before a district-calibration step after the purpose's first: the purpose's
// district sums of scenario k (census input trips, modelled transit trips and
// person-miles by district) start again from where the first step found
// them, so that each step's update
// compares the goals with that step's application alone and the sums left
// after the last step are those of one application, as for a purpose that is
// not calibrated.
void begin_calibration_step(MODELCOMMON& mc, Scenario k, Purpose p, int STEP);

}  // namespace tarvo::model
