// Names of the project files, and opening and closing the run's outputs.
#pragma once

#include <string>

#include "censusflow/run/setup.h"

namespace censusflow {

struct CenflowRun;

// The project folder as used in names: '\' becomes '/', a '?' a blank, and
// a closing separator is added when missing. Blank stays blank.
std::string project_folder(std::string argument);

// Builds every file name of the run from the folder, prefix, geography type
// and scenario labels; sets SKIPFILE from the extract items.
void name_project_files(const ControlValues& c, ProjectFiles& f);

// Takes the start stamp, posts the banner and stamp, opens the run log, the
// report and the print file and writes their headers.
void open_run_files(CenflowRun& run);

// Removes the temporary files of the run's staged outputs that a killed
// earlier run left behind (only those names, only in their folders).
void remove_leftover_temporaries(CenflowRun& run);

// Closes what the run has open, in the closing order, with log lines.
void close_run_files(CenflowRun& run);

}  // namespace censusflow
