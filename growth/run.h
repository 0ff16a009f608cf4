// The growth run from its control file to the completion line.
#pragma once

#include "common/shell.h"
#include "growth/growth_run.h"

namespace growth {

inline constexpr std::string_view PROGRAMTITLE = "Yearscale-v2.52 - 12/12/2022";

// Every phase after the command line, in run order; throws Fatal.
void grow(GrowthRun& run);
// The report header.
void write_report_header(GrowthRun& run);
// The shell's run routine: command line, the run, the completion line, and
// the fatal-error exit.
void RUNIT(common::SHELLGLOBALS& g);

}  // namespace growth
