// The output data at the end of the last pass: the total-purpose scratch
// files merged from the three purposes, the gain and loss tables of the
// no-build to build comparison with their change classes, and the
// condensing of every scratch file into the fixed-column text table a
// planner opens (".asc", beside its ".dct").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/types.h"

namespace tarvo::model {

struct MODELCOMMON;

// The scenario file codes of the summary steps: "EXST", "NOBL", "BLD-",
// "PROJ" with application type 0, otherwise the number as four digits.
std::string summary_code(int application_type, int k);

// Merges the purpose files of each code 1..NCITY + 1 into the "TOT" file.
// A code without any purpose file is skipped with a log line.
void write_total_purpose_files(MODELCOMMON& mc);
// The "GAIN" and "LOSS" tables of every purpose and the change classes of
// the total purpose (runs with a no-build and a build scenario).
void write_gain_loss_tables(MODELCOMMON& mc);
// Every scratch file to its text table; scratch files this run did not
// write are skipped with a log line (a file an earlier run left is never
// passed off as this run's table).
void condense_output_files(MODELCOMMON& mc);
// All three, as the end of a run whose last pass was final runs them.
void write_summary_outputs(MODELCOMMON& mc);

// One text-table line: the 42-character head and the values, F10.d each.
std::string table_line(std::string_view head, const float* values, int n, int decimals);
// Decimals of a condensed line by the all-household total.
int condensed_decimals(double total);
// Decimals of a gain or loss line by the person trips.
int gain_loss_decimals(double total);

// Change class (1..8) of an ownership and access class from its all-transit
// no-build trips N and build trips B.
int change_class(bool gain_table, double N, double B);

}  // namespace tarvo::model
