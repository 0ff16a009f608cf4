// The roll-up of the total classes: after the last purpose of a scenario,
// every total cell (purpose 4, path 4 all transit, path 5 fixed guideway =
// paths 1 and 2, ownership 4, access 4) of the trip, station and project
// tables is rebuilt from the detailed cells it covers.
#pragma once

#include <cstddef>

#include "model/types.h"

namespace tarvo::model {

struct MODELCOMMON;

// The class block of one table: axes purpose, path, access, ownership in this
// order (each with its lowest index and extent), then `tail` values per cell.
struct ClassBlock {
  int lo[4];
  int n[4];
  std::size_t tail;
};

// Rebuilds every total cell of a block at `base` from its detailed cells
// (purpose, path and ownership 1..3; access from the block's lowest to 3).
void roll_up_block(float* base, const ClassBlock& b);

// Every table of scenario k; the project tables only in the build scenario.
void roll_up_totals(MODELCOMMON& mc, Scenario k);
// The survey tables of scenario k, once its survey is read: the survey gives
// purposes, paths, access modes and car classes 1..3, and the mode-share
// analysis compares its totals (all transit, all access) with the model's.
struct SurveyInputs;
void roll_up_survey(SurveyInputs& survey, int k);

}  // namespace tarvo::model
