#include "model/run/run.h"

#include "common/text.h"
#include "model/control/control_file.h"
#include "model/market/census_flows.h"
#include "model/inputs/startup_steps.h"
#include "model/loads/load_tables.h"
#include "model/report/section1.h"
#include "model/run/model_error.h"
#include "model/run/passes.h"
#include "model/run/startup.h"

namespace tarvo::model {
namespace {

// What the run does not do yet, in run order; the end line names it.
constexpr std::string_view kStepsToCome =
    "mode choice of the zone pairs, outputs, report sections 2-18, user benefits";

void warn_unknown_keys(MODELCOMMON& mc) {
  const std::vector<std::string>& keys = mc.control.unknown_keys;
  if (keys.empty()) return;
  std::string text = "Warning: control file keys not recognised:";
  for (const std::string& k : keys) text += " " + k;
  mc.message(text);
}

void close_outputs(MODELCOMMON& mc) {
  RunFiles& f = mc.files;
  if (!f.RESULTSREPORT.close()) model_error(mc, "Unable to write output report file: " + f.RESULTSREPORT.path());
  if (!f.UTILITIES.close()) model_error(mc, "Unable to write output utilities file: " + f.UTILITIES.path());
  if (!f.DETAIL.close()) model_error(mc, "Unable to write output utility details file: " + f.DETAIL.path());
}

}  // namespace

void run_model(MODELCOMMON& mc) {
  // Start-up, once.
  start_run(mc);
  read_control_file(mc);
  warn_unknown_keys(mc);
  open_run_files(mc);
  read_trip_group_inputs(mc);
  write_section1_settings(mc);
  setup_special_market_inputs(mc);
  write_utilities_head(mc);
  write_section1_calibration(mc);
  read_zone_table_inputs(mc);
  read_zone_inputs(mc);
  read_station_inputs(mc);
  // Factor files of the existing and no-build scenarios are opened per pass
  // by the output step of the zone-pair body.
  read_survey_inputs(mc);
  // Census flow sums of the first binary table and the person-trip factor
  // adjustment to the linked-trip targets.
  init_trip_factors(mc);
  census_flow_prepass(mc);

  // Calibration passes.
  begin_passes(mc);
  allocate_work_arrays(mc);
  size_load_tables(mc);
  run_passes(mc);

  // The run's true end comes with the final outputs and user benefits;
  // until then it ends here, as incomplete.
  close_outputs(mc);
  mc.message("TARVO run incomplete: " + std::string(kStepsToCome));
}

void RUNIT(common::SHELLGLOBALS& g) {
  MODELCOMMON mc;
  mc.shell = &g;
  mc.PARMFILENAME = g.PARMFILENAME;
  run_model(mc);
  // An incomplete run is not a success: it ends as a failed run does, and
  // the program exits with status 1 once its window closes.
  g.RUNSTATUS = 9;
}

}  // namespace tarvo::model
