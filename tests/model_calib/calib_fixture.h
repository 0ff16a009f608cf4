// A model run state with a results report in a temporary folder, and the
// message a step ended the run with.
#pragma once

#include <string>

#include "model/model_common.h"
#include "model/model_error.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

namespace tarvo_test {

struct CalibFixture {
  TempFolder dir;
  tarvo::model::MODELCOMMON mc;
  CalibFixture() { mc.files.RESULTSREPORT.open(dir / "report.txt"); }
  std::vector<std::string> report() {
    mc.files.RESULTSREPORT.close();
    return read_lines(dir / "report.txt");
  }
};

// "" when the step ran through; the run's end message otherwise.
template <class F>
std::string run_end(F&& f) {
  try {
    f();
  } catch (const tarvo::model::ModelRunEnded& e) {
    return e.message;
  }
  return "";
}

}  // namespace tarvo_test
