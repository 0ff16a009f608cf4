// The growth control file: every key that the run recognises, with the
// special-market field status file that a non-blank input stem brings in.
#pragma once

#include <string>

#include "growth/growth_run.h"

namespace growth {

// Reads the control file named by run.PARMFILENAME into run.c; throws Fatal.
void read_control_file(GrowthRun& run);
// Ends the run, naming the control file, when a file name the run reads is blank.
void require_file_names(const GrowthRun& run);
// Handles one line of a control file (comments and lines without a key are skipped).
void apply_control_line(GrowthRun& run, const std::string& line);
// Reads the 72 statuses of "<stem>fieldstatus.txt"; throws Fatal.
void read_field_status(GrowthRun& run, const std::string& stem);

}  // namespace growth
