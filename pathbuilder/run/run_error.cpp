/*
 * Gives a bare file name the control file's folder, joined as it stands without adding a
 * separator.
 */
#include "pathbuilder/run/run_error.h"

#include "pathbuilder/control/control_file.h"

namespace pathbuilder {

std::string in_control_dir(const std::string& name, const std::string& controldir) {
  const PathParts p = split_path(name);
  if (!p.drive.empty() || !p.folder.empty()) return name;
  return controldir + name;
}

}  // namespace pathbuilder
