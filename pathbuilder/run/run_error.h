// The common error exit of a run: after the phase has shown its messages,
// the run status becomes 9 and the run returns to the shell.
#pragma once

#include <string>
#include <string_view>

#include "pathbuilder/gtfs/gtfs_io.h"

namespace pathbuilder {

// For a phase that has already shown and written its messages.
[[noreturn]] inline void error_exit(gtfs::GtfsIo& io, std::string_view first_message) {
  if (io.shell) io.shell->RUNSTATUS = 9;
  throw gtfs::RunError{std::string(first_message)};
}

// A file the control file names without a folder lies in the control file's folder.
std::string in_control_dir(const std::string& name, const std::string& controldir);

}  // namespace pathbuilder
