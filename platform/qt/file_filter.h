// The open-file dialog's filter, given as "Name|pattern|Name|pattern||",
// as name filters of the Qt file dialog.
#pragma once

#include <QStringList>
#include <string>

namespace platform::ui::qt {

// Each pair becomes "Name (patterns)"; patterns separated by ';' become
// blank-separated, and "*.*" (every file) becomes "*", since on Linux many
// files have no extension. A pair without a pattern is dropped; the list
// ends at the first empty name. No pair at all gives "All files (*)".
// The pattern kExecutableFiles becomes "*" there, and the filter lists
// only the files the user may run (executable_name_filters names them).
QStringList name_filters(const std::string& filter);
QStringList executable_name_filters(const std::string& filter);

}  // namespace platform::ui::qt
