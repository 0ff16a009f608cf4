// The message a failing path-builder step ended the run with.
#pragma once

#include <string>

#include "pathbuilder/gtfs/gtfs_io.h"

namespace tarvo_test {

// "" when the step did not fail; "<empty>" for a failure without a message.
template <class F>
std::string run_error(F&& f) {
  try {
    f();
  } catch (const pathbuilder::gtfs::RunError& e) {
    return e.message.empty() ? "<empty>" : e.message;
  }
  return "";
}

}  // namespace tarvo_test
