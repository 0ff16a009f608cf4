// The run's start-up around the control file: presets and first messages,
// the application label, the report, utilities and utility-detail files, the
// removal of old binary outputs and the report's table of contents.
#pragma once

#include <string>
#include <string_view>

namespace tarvo::model {

struct MODELCOMMON;

// The label of an application type (0 forecast, 1-4 calibration set-ups).
std::string_view application_label(int application_type);

// Presets, the '?'-to-blank control file name and the first messages
// (version, start date and time, control file, its folder).
void start_run(MODELCOMMON& mc);
// After the control file: label, output files, old outputs removed, and
// the table of contents when the run is a forecast application.
void open_run_files(MODELCOMMON& mc);
void write_table_of_contents(MODELCOMMON& mc);
// Once the passes are known (the station counts read): the contents lists
// section 2's tables for the passes that run, not those the group
// calibration type asks for when no station has a boarding count.
void list_calibration_passes(MODELCOMMON& mc);

}  // namespace tarvo::model
