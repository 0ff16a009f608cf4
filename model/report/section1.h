// Report section 1 ("SUMMARY OF KEY INPUTS") and the head of the utilities
// file: the run's settings as read from the control file. The special-market
// block and the station listing print between the parts.
#pragma once

namespace tarvo::model {

struct MODELCOMMON;

// Section head, run parameters, model parameters and the run mode line.
void write_section1_settings(MODELCOMMON& mc);
// Completes the trip-rate lines of section 1 with the rates in force once
// the linked-trip targets have adjusted them.
void report_rates_in_force(MODELCOMMON& mc);
// The utilities file's head.
void write_utilities_head(MODELCOMMON& mc);
// Calibration settings, output switches, the scenario files and the
// built-in values chosen for open settings.
void write_section1_calibration(MODELCOMMON& mc);

}  // namespace tarvo::model
