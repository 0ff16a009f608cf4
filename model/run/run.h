// The model run from its control file to the end of its last built step.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/shell.h"
#include "model/model_common.h"

namespace platform {
class StagingSet;
}

namespace tarvo::model {

inline constexpr std::string_view PROGRAMTITLE = "TARVO-v2.52 - 12/12/2022";

// The shell's run routine: the whole run in one process.
void RUNIT(common::SHELLGLOBALS& g);

// The run on a prepared MODELCOMMON (PARMFILENAME set): start-up, the
// passes and the end; throws through the error convention. True when the
// run completed.
bool run_model(MODELCOMMON& mc);

// The last report section: its header and the user-benefit analysis.
void user_benefit_section(MODELCOMMON& mc);

// Puts every staged output of the run in place. The previous results report
// goes first and the new one comes last, so a run killed between two renames
// leaves no report beside tables it did not write: either no report (the
// tables are part old, part new) or the new report over all new tables.
// Returns the names that could not be put in place.
std::vector<std::string> commit_outputs(platform::StagingSet& staged, const std::string& report);

// The run's last message: "TARVO successfully completed" when no step is
// still to come, else "TARVO run incomplete: " and the steps. True when the
// run completed.
bool end_of_run(MODELCOMMON& mc, std::string_view steps_to_come);

}  // namespace tarvo::model
