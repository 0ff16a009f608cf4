// The run report, the information file and the path listing: their names,
// header lines, run line and parameter blocks.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "pathbuilder/control/run_settings.h"
#include "pathbuilder/gtfs/gtfs_io.h"
#include "pathbuilder/output/output_units.h"

namespace pathbuilder {

// Header lines of the three files; the penalty line only for report and info.
std::vector<std::string> report_header_lines(const RUNSETTINGS& s, const std::string& banner,
                                             bool with_penalty_line);

// "Skednet Report - Run on: hh:mm:ss -- mm/dd/yyyy" for a local time.
std::string run_time_line(const std::tm& local);

// Opens report.prn and info.prn with their headers, sets the derived values,
// writes the run line and the parameter block. Fails through io.
void open_report_files(gtfs::GtfsIo& io, RUNSETTINGS& s, const std::string& banner, OutputUnits& units);

// Opens path.prn (when OutputPath) with its header and, unless TersePaths,
// the parameter block. Fails through io after closing the report and skims.
void open_path_file(gtfs::GtfsIo& io, const RUNSETTINGS& s, const std::string& banner, OutputUnits& units);

}  // namespace pathbuilder
