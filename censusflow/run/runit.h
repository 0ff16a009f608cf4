// The census extraction run: the fixed sequence of phases from the command
// line to the zone-pair table output.
#pragma once

#include <string>

#include "common/shell.h"

namespace censusflow {

struct CenflowRun;

inline constexpr const char* kVersion = "v2.52";
inline constexpr const char* kBuildDate = "12/12/2022";

// "Cenflow-v2.52 - 12/12/2022" padded to 40 characters.
std::string program_banner();

// The run routine the shell calls.
void RUNIT(common::SHELLGLOBALS& g);

// The phases up to the loaded flow matrix and the missing-zone list.
void run_phases(CenflowRun& run);
// The end of a complete run: timers, normal-stop and end lines, closing.
void finish_run(CenflowRun& run);

// Posted, written to the report and log and shown when the table output
// returns without having written its tables: the run then must not end as
// complete.
inline constexpr const char* kNoOutputMessage =
    "Zone-pair table output is not available in this version of Cenflow: the census flows are "
    "loaded, but no zone summary or zone-to-zone table was written. Program abnormal stop.";

}  // namespace censusflow
