// The calibration passes and the scenario loop of each pass: which passes
// and scenarios run, the head of each pass, the per-scenario set-up before
// the zone-to-zone table is read, and the hand-over to the final outputs.
#pragma once

#include <string>

#include "model/types.h"

namespace tarvo::model {

struct MODELCOMMON;

// Calibration passes: 5 for group calibration types 7 and 8, otherwise 1;
// 1 whenever no station has observed boardings.
int calibration_passes(int group_calibration_type, double observed_boardings);
// Whether pass ITER of NITER + 1 runs.
bool pass_runs(int application_type, int ITER, int NITER, bool station_calibration, bool target_given);
// Whether the pass is the final one (outputs are condensed after it).
bool is_last_pass(int application_type, int ITER, int NITER, bool station_calibration, bool target_given);
// Whether scenario k is modelled in pass ITER.
bool scenario_runs(int application_type, int ITER, int NITER, int k, int calibration_city_flag);
// "Calibration Iteration (iteration 1)" and the like.
std::string pass_label(int ITER, int NITER);

// The one-time head: the first message and NITER.
void begin_passes(MODELCOMMON& mc);
// The pass loop ITER = 1 .. NITER + 1 with the scenario and purpose loops.
void run_passes(MODELCOMMON& mc);

// The zone-pair body of one purpose step of one scenario: the zone-to-zone
// table is read record by record and every pair is modelled (each request is
// also listed in CalibrationState::zone_table_reads).
// The mode choice's threads from TARVO_THREADS, read once (a value that is
// no whole number ends the run with its message).
int choice_threads(MODELCOMMON& mc);
void read_zone_pair_table(MODELCOMMON& mc, Scenario k, Purpose p, int STEP);

}  // namespace tarvo::model
