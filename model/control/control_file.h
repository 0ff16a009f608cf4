// Reading the model's control file: key=value lines, read twice (model
// parameters, then run settings, files and scenario blocks), with the
// derived defaults set between the passes. A later line of the same key
// wins, so the planner's override lines appended by the menu take effect.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/control/control_settings.h"

namespace tarvo::model {

struct MODELCOMMON;

// The whole control-file phase on mc.PARMFILENAME into mc.control: presets,
// pass 1, derived defaults, pass 2, the checks that follow; ends the run
// through the error convention on a bad file or value.
void read_control_file(MODELCOMMON& mc);

// Every scenario of the run names its input files: a scenario block without
// them is a control file cut short. Ends the run naming the missing key.
void check_scenario_inputs_named(MODELCOMMON& mc);

// The single phases, for the tests and the start-up sequence.
void preset_control(ControlSettings& c);
void control_pass1(MODELCOMMON& mc, const std::vector<std::string>& lines);
void derive_defaults(ControlSettings& c);
void control_pass2(MODELCOMMON& mc, const std::vector<std::string>& lines);
// The population-employment years (YEARNAME, OPTIONYEAR) from the run-year keys.
void derive_years(ControlSettings& c);
// Coefficients that later divide or take logarithms, and the scenario limit
// of calibration set-ups.
void validate_control(MODELCOMMON& mc);

// Keys of the file that matched no setting of either pass and that the menu
// does not write as extras of its own, in file order, each once.
std::vector<std::string> unknown_control_keys(const std::vector<std::string>& lines);

// Built-in values of settings whose uses leave the value open: a neutral
// value each, printed in report section 1 where the control file gives none.
struct OpenPreset {
  std::string_view key;
  double value;
  std::string_view reason;
  void (*apply)(ControlSettings&, double);  // sets the settings the key names
  std::string_view given_by;                // beginnings of the keys that set them, '|' between
  double (*in_force)(const ControlSettings&);  // the value the run uses (its first setting)
  // Whether a key of the control file set any of the entry's settings.
  bool given(const ControlSettings& c) const;
};
const std::vector<OpenPreset>& open_presets();

}  // namespace tarvo::model
