// Special-market set-up at start-up: the calibration-year and horizon-year
// special-market files counted and summed by purpose and car ownership, the
// empty mode-share files (and their dictionaries) the zone-pair passes
// rewrite, and the special-market block of report section 1.
#pragma once

#include "platform/staged_file.h"

#include <array>
#include <string>

#include "model/inputs/input_error.h"
#include "model/inputs/startup_inputs.h"

namespace tarvo::model {

struct SpecialMarketSettings {
  bool option_on = false;   // SPECIALMKTSFILENAME1 was given
  std::string type;         // SPECIALMKTSTYPE, upper-cased
  std::array<std::string, kMaxScenarios> file_names;  // ".bin" names; (2), (3) may be blank
  std::string stem;         // SPECIALMKTSFILENAME1 without ".bin"
  std::string calibration_year_name, application_year_name;  // YEARNAME(1), YEARNAME(2)
  platform::StagingSet* staging = nullptr;  // the run's outputs: the mode-share files join them
};

// The mode-share file of purpose p (1..3) and its dictionary.
std::string mode_share_name(const std::string& stem, int purpose);
std::string mode_share_dictionary_name(const std::string& stem, int purpose);

// Runs the set-up and writes its report block; raises NCALDISTCONST from 9
// to 11 when the calibration-year file has transit trips without totals.
// Failures end the program (InputError with InputEnd::ProgramEnd).
void setup_special_markets(const SpecialMarketSettings& s, SpecialMarketInputs& out, int& NCALDISTCONST,
                           const InputSink& sink);

}  // namespace tarvo::model
