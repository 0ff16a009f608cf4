#include "model/run/run.h"

#include <sys/stat.h>
#include <unistd.h>

#include "common/text.h"
#include "model/benefits/user_benefits.h"
#include "model/calib/special_market_base.h"
#include "model/control/control_file.h"
#include "model/market/census_flows.h"
#include "model/inputs/startup_steps.h"
#include "model/loads/load_tables.h"
#include "model/report/section1.h"
#include "model/model_error.h"
#include "model/run/passes.h"
#include "model/run/startup.h"
#include "platform/files.h"
#include "platform/staged_file.h"

namespace tarvo::model {
namespace {

void warn_unknown_keys(MODELCOMMON& mc) {
  const std::vector<std::string>& keys = mc.control.unknown_keys;
  if (keys.empty()) return;
  std::string text = "Warning: control file keys not recognised:";
  for (const std::string& k : keys) text += " " + k;
  mc.message(text);
}

// The run is complete: what it left out goes to the log and to the head of
// the results report, and every output, written under a temporary name, is
// put in place, the results report last. A run that ends before this puts
// none in place.
void close_outputs(MODELCOMMON& mc) {
  RunFiles& f = mc.files;
  const std::vector<std::string> drops = drop_summary(mc);
  for (const std::string& line : drops) mc.message(line);
  std::vector<std::string> head = {"INPUT CHECK: what this run left out of its forecast, by kind"};
  head.insert(head.end(), drops.begin(), drops.end());
  head.push_back(std::string(96, '-'));
  // Each failure names the file and the system's cause (a full disk, a
  // folder that cannot be written).
  if (!f.UTILITIES.finish())
    model_error(mc, platform::with_cause("Unable to write output utilities file: " + f.UTILITIES.path(), f.UTILITIES.error()));
  if (!f.DETAIL.finish())
    model_error(mc, platform::with_cause("Unable to write output utility details file: " + f.DETAIL.path(), f.DETAIL.error()));
  if (!f.RESULTSREPORT.finish(head))
    model_error(mc, platform::with_cause("Unable to write output report file: " + f.RESULTSREPORT.path(),
                                         f.RESULTSREPORT.error()));
  if (const std::vector<std::string> failed = commit_outputs(f.staged, f.RESULTSREPORT.path()); !failed.empty())
    model_error(mc, platform::with_cause("Unable to write output file: " + failed.front(), f.staged.error_of(failed.front())));
}

}  // namespace

std::vector<std::string> commit_outputs(platform::StagingSet& staged, const std::string& report) {
  // The new report is staged last of all (it is written again whole, with
  // the head of what the run left out), so it is renamed last.
  struct stat st {};
  if (::stat(report.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(report.c_str());
  return staged.commit_all();
}

bool run_model(MODELCOMMON& mc) {
  // Start-up, once.
  start_run(mc);
  read_control_file(mc);
  // A re-grown special-market file that the forecast would not read is
  // refused now, not after the calibration.
  check_growth_rerun_files(mc);
  // The mode-choice threads: a refused TARVO_THREADS ends the run before any work.
  choice_threads(mc);
  warn_unknown_keys(mc);
  open_run_files(mc);
  check_scenario_inputs_named(mc);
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
  report_rates_in_force(mc);

  // Calibration passes.
  begin_passes(mc);
  allocate_work_arrays(mc);
  size_load_tables(mc);
  run_passes(mc);

  // The last report section: the user benefits.
  user_benefit_section(mc);
  close_outputs(mc);
  return end_of_run(mc, {});
}

void user_benefit_section(MODELCOMMON& mc) {
  RunFiles& f = mc.files;
  SECTIONHEADER(f.RESULTSREPORT, f.head, 1, "TRANSPORTATION SYSTEM USER BENEFITS");
  // The benefit tables open the section's table number themselves.
  f.head.SUBTABLENUMBER = 0;
  benefits::QMVQUORIX(mc);
}

bool end_of_run(MODELCOMMON& mc, std::string_view steps_to_come) {
  if (!steps_to_come.empty()) {
    mc.message("TARVO run incomplete: " + std::string(steps_to_come));
    return false;
  }
  // The menu recognises a completed model step by this last line.
  mc.message("TARVO successfully completed");
  return true;
}

void RUNIT(common::SHELLGLOBALS& g) {
  MODELCOMMON mc;
  mc.shell = &g;
  mc.PARMFILENAME = g.PARMFILENAME;
  // A run that is not complete is not a success: it ends as a failed run
  // does, and the program exits with status 1 once its window closes. A
  // completed run ends the program.
  g.RUNSTATUS = run_model(mc) ? 0 : 9;
}

}  // namespace tarvo::model
