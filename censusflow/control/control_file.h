// The control file of the run: its two groups, read into the control values.
#pragma once

#include <string>
#include <vector>

#include "censusflow/control/namelist.h"
#include "censusflow/run/setup.h"

namespace censusflow {

struct CenflowRun;

std::vector<NamelistItem> inputfiles_items(ControlValues& c);
std::vector<NamelistItem> parms_items(ControlValues& c);

// "Cenflow.ctl", with the prefix, in the project's Scratch folder.
std::string control_file_name(const std::string& PATH, const std::string& SCEN);

// Opens the control file, reads INPUTFILES and PARMS, closes it and
// upper-cases the geography type. A fault ends the run with its message.
void read_control_file(CenflowRun& run);

}  // namespace censusflow
