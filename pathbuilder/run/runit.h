// The path builder's run routine and its steps.
#pragma once

#include "common/shell.h"
#include "pathbuilder/run/run_state.h"

namespace pathbuilder {

// The whole run of one part; returns to the shell after a failed run with
// RUNSTATUS 9.
void RUNIT(common::SHELLGLOBALS& g);

// Start-up: control-file path, banner, folder, defaults. False when the
// control file cannot be opened or read (already reported).
bool start_run(RunState& r);
// Reads the control file and resolves the roots (throws RunError).
void read_control_file(RunState& r);
// The phases after the control file, up to the end of what the run builds.
void run_phases(RunState& r);

}  // namespace pathbuilder
