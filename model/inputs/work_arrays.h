// The station-to-station matrices over the project station sequences and
// the station-group (G4G) calibration arrays: sized at run time, cleared at
// the head of each pass.
#pragma once

#include "model/inputs/input_error.h"
#include "model/inputs/startup_inputs.h"

namespace tarvo::model {

// S = the larger of the value held and the highest sequence count of the
// scenarios; both matrices zero-filled. An allocation failure ends the program.
void allocate_s2s_arrays(WorkArrays& w, const StationInputs& stations, int ncity, const InputSink& sink);

// Group calibration types 10, 11 and 12 keep the G4G key and trip records;
// they grow with the keys in use, up to kG4GRecords.
void allocate_g4g_arrays(WorkArrays& w, int group_calibration_type, const InputSink& sink);
bool uses_g4g(int group_calibration_type);

// The head of a pass: every station-to-station cell to 0.
void clear_s2s_arrays(WorkArrays& w);
// Before each use: the trips of the first 3 paths and 3 access modes of the
// keys in use to 0.
void clear_g4g_trips(WorkArrays& w, std::int64_t keys_in_use);

// Sorts the keys in use and removes duplicates as COLLAPSEG4G does, and moves
// the trips stored under each key in collection order along with it (the
// trips of duplicate keys are summed), so that trips loaded while the keys
// were still being collected stay with their keys.
void collapse_g4g_store(WorkArrays& w);

}  // namespace tarvo::model
