// The model run from its control file to the end of its last built step.
#pragma once

#include <string_view>

#include "common/shell.h"
#include "model/model_common.h"

namespace tarvo::model {

inline constexpr std::string_view PROGRAMTITLE = "TARVO-v2.52 - 12/12/2022";

// The shell's run routine: the whole run in one process.
void RUNIT(common::SHELLGLOBALS& g);

// The run on a prepared MODELCOMMON (PARMFILENAME set): start-up, the
// passes and the end; throws through the error convention.
void run_model(MODELCOMMON& mc);

}  // namespace tarvo::model
