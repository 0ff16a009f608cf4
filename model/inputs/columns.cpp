#include "model/inputs/columns.h"

#include "platform/files.h"
#include "platform/paths.h"

namespace tarvo::model {

std::ifstream open_input(const std::string& name) {
  std::ifstream in;
  const std::string trimmed = common::trim(name);
  const std::string path = trimmed.empty() ? std::string() : platform::find_input(trimmed);
  // A folder opens as a stream on Linux but is no input.
  if (!path.empty() && platform::file_exists(path)) in.open(path, std::ios::binary);
  if (!in.is_open()) in.setstate(std::ios::failbit);
  return in;
}

}  // namespace tarvo::model
