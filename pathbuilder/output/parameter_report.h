// The parameter block of a run: the settings it runs with, as labelled lines.
#pragma once

#include <string>
#include <vector>

#include "pathbuilder/control/run_settings.h"
#include "pathbuilder/gtfs/gtfs_io.h"

namespace pathbuilder {

// One line of the block; `wide` marks the two nine-value lines, which are
// written without trailing blanks instead of at 120 characters.
struct ParameterLine {
  std::string text;
  bool wide = false;
};

std::vector<ParameterLine> parameter_block(const RUNSETTINGS& s);

// Writes the block to unit 6 (report) or 13 (path listing) as records of 120
// characters; any other unit shows the lines in the message list.
void WRITEPARM(gtfs::GtfsIo& io, const RUNSETTINGS& s, int unit);

}  // namespace pathbuilder
