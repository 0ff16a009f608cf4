#include "model/run/run.h"

#include "model/run/model_error.h"

namespace tarvo::model {

void run_model(MODELCOMMON& mc) {
  // Filled in by the start-up, pass and end phases.
}

void RUNIT(common::SHELLGLOBALS& g) {
  MODELCOMMON mc;
  mc.shell = &g;
  mc.PARMFILENAME = g.PARMFILENAME;
  run_model(mc);
}

}  // namespace tarvo::model
