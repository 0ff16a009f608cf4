#include "model/inputs/columns.h"

#include "platform/files.h"
#include "platform/paths.h"

namespace tarvo::model {

std::ifstream open_input(const std::string& name) {
  std::ifstream in;
  const std::string trimmed = common::trim(name);
  if (trimmed.empty()) return in;
  const std::string path = platform::find_input(trimmed);
  // A folder opens as a stream on Linux but is no input.
  if (platform::file_exists(path)) in.open(path, std::ios::binary);
  return in;
}

}  // namespace tarvo::model
