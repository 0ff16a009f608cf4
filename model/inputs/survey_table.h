// The on-board survey trip table of each scenario that has one, summed into
// the survey matrices by summary class pair; and the summary classes
// themselves, set up once after the district files.
#pragma once

#include <array>
#include <string>

#include "model/inputs/input_error.h"
#include "model/inputs/startup_inputs.h"

namespace tarvo::model {

// Class ranges and labels of every summary table of the run (slots
// 1..ncity, and ncity + 1 when the application type is not 0).
void setup_summary_classes(int summary_type, int ncity, int application_type, const ZoneInputs& zones,
                           SummaryClasses& out);

// The survey matrices sized to the class ranges (with a totals slot above).
void size_survey_tables(const SummaryClasses& classes, int slots, SurveyInputs& survey);

struct SurveySettings {
  int ncity = 1;
  int application_type = 0;
  int summary_type = 1;
  int ALTKNRFLAG = 1;
  std::array<std::string, kMaxScenarios> names;  // INPUTSURVEYFILENAME
  std::array<int, kMaxScenarios> flags{};        // SURVEYFILEFLAG
  // The linked transit trips each scenario's targets give (0: no target),
  // what its survey must expand to in a calibration set-up.
  std::array<double, kMaxScenarios> expand_to{};
};

// The linked transit trips of a scenario's targets: per purpose the
// purpose-wide target, or its share of the boarding target turned into
// linked trips; 0 when a purpose has neither.
double survey_expansion_target(const std::array<double, 3>& purpose_targets, double target_boards,
                               double unlinked_to_linked);

// The production (or attraction) class of a value under the class limits:
// limit k holds values up to it; above the last, the next class; a value
// that is not a number, the class after that ("Other").
int band(std::optional<double> value, std::initializer_list<double> limits);

// Reads the survey tables and ties their stops to the stations; with an
// application type other than 0 the all-scenario slot gets the sums.
void read_survey_tables(const SurveySettings& s, const ZoneInputs& zones, const StationInputs& stations,
                        const SummaryClasses& classes, SurveyInputs& survey, const InputSink& sink);

}  // namespace tarvo::model
