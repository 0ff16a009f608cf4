#include "model/run/passes.h"

#include <algorithm>

#include "common/fortran_format.h"
#include "common/text.h"
#include "model/calib/calibration_listings.h"
#include "model/calib/district_calibration.h"
#include "model/calib/district_factors.h"
#include "model/calib/mode_shares.h"
#include "model/calib/station_groups.h"
#include "model/calib/district_reports.h"
#include "model/inputs/work_arrays.h"
#include "model/model_common.h"
#include "model/output/rollup.h"
#include "model/output/summary_files.h"
#include "model/report/report_sections.h"
#include "model/run/startup.h"
#include "model/stations/path_stations.h"

namespace tarvo::model {
namespace {

bool target_given(const ControlSettings& c) {
  for (int s = 1; s <= kMaxScenarios; ++s)
    if (c.TARGETRIDERSHIP(Scenario{static_cast<std::int16_t>(s)}) >= 1) return true;
  return false;
}

double observed_boardings(const MODELCOMMON& mc) {
  double sum = 0.0;
  for (const ScenarioStations& city : mc.inputs.stations.city)
    for (const StationRecord& st : city.stations) sum += st.STATIONBOARDINGS;
  return sum;
}

// The station look-up lists of a scenario: one list per GTFS stop field of
// the station file, each entry the 25-character identifier and the station
// number in six columns.
void build_station_lookup(MODELCOMMON& mc, Scenario k) {
  StationLookup& look = mc.market.station_lookup;
  const ScenarioStations& city = mc.inputs.stations.city[static_cast<std::size_t>(number(k) - 1)];
  const std::size_t n = city.stations.size();
  for (int f = 0; f < 4; ++f) {
    look.C[f].assign(n, std::string());
    look.I[f].assign(n, 0);
    for (std::size_t i = 0; i < n; ++i)
      look.C[f][i] = common::pad(city.stations[i].STATIONGTFSTOP[static_cast<std::size_t>(f)], 25) +
                     common::format_i(static_cast<std::int64_t>(i + 1), 6);
  }
}

// The head of a pass: the accumulators that every pass starts from zero
// (the pass's totals, the PNR adjustment extremes, the circuity sums, the
// project trips, the station boardings by access, the trip tables with their
// all-scenario slot and the station-group matrix). Those tables come with the
// zone-pair body and live in LoadTables; the station-group tables by
// district and the group-for-group trips are cleared in calibration passes
// only, so the application pass starts from the last calibration pass's.
void clear_pass_tables(MODELCOMMON& mc) {
  clear_load_tables(mc, mc.calib.ITER < mc.calib.NITER + 1);
  mc.market.census.reset(std::max(mc.scenarios(), mc.all_slot()));
  clear_output_tables(mc.outputs);
}

void run_scenario(MODELCOMMON& mc, Scenario k) {
  const ControlSettings& c = mc.control;
  mc.calib.k = number(k);
  // The application pass of the existing scenario completes the second
  // special-market base file.
  if (mc.calib.ITER == mc.calib.NITER + 1 && number(k) == 1 && base_files_named(mc))
    open_special_market_base_file(mc, mc.calib.district.base);
  build_station_lookup(mc, k);
  prepare_station_lookup(mc);
  mc.message("+Reading CTPP Data and Estimating Trips for iter" + common::format_i(mc.calib.ITER, 3) + ", Scenario " +
             common::format_i(number(k), 2) + ": " + common::format_a(common::pad(c.CITYNAME(k), 25), 25));
  const int last_purpose = c.APPLICATIONTYPE == 1 || c.APPLICATIONTYPE == 3 ? 1 : kRunPurposes;
  for (Purpose p : each<Purpose>(1, last_purpose)) {
    mc.calib.PURP = number(p);
    const int first = district_calibration_runs(mc, p) ? 1 : c.NCALDISTCONST;
    mc.calib.FIRSTSTEP = first;
    for (int STEP = first; STEP <= c.NCALDISTCONST; ++STEP) {
      mc.calib.STEP = STEP;
      const bool key_scan = g4g_key_scan(mc) && mc.inputs.work.g4g_allocated;
      benefits::begin_user_benefit_pass(mc, number(k), number(p));
      begin_calibration_step(mc, k, p, STEP);
      read_zone_pair_table(mc, k, p, STEP);
      // The keys of the scan, collected in table order, become the sorted
      // list the later look-ups search.
      if (key_scan) collapse_g4g_store(mc.inputs.work);
      benefits::end_user_benefit_pass(mc, number(k));
      end_of_table_pass(mc, k, p, STEP);
    }
    if (district_calibration_runs(mc, p)) write_district_calibration_reports(mc, k, p);
  }
  roll_up_totals(mc, k);
  if (mc.calib.ITER == mc.calib.NITER + 1 && number(k) == 1) rerun_special_market_growth(mc, mc.calib.district.base);
}

}  // namespace

int calibration_passes(int group_calibration_type, double observed) {
  if (observed == 0.0) return 1;
  return group_calibration_type == 7 || group_calibration_type == 8 ? 5 : 1;
}

bool pass_runs(int app, int ITER, int NITER, bool station_calibration, bool target) {
  if ((app == 1 || app == 2) && ITER >= 2 && ITER <= NITER) return false;
  if (app == 0) return true;
  if (ITER < NITER + 1) return true;
  return station_calibration || target;
}

bool is_last_pass(int app, int ITER, int NITER, bool station_calibration, bool target) {
  if (target || station_calibration) return ITER == NITER + 1;
  if (app == 3 || app == 4) return ITER == NITER;
  if (app != 0) return ITER == 1;
  return ITER == NITER + 1;
}

bool scenario_runs(int app, int ITER, int NITER, int k, int calibration_city_flag) {
  if (app == 0 && ITER != NITER + 1 && k > 1) return false;
  if (app >= 3 && ITER < NITER && calibration_city_flag == 0) return false;
  return true;
}

std::string pass_label(int ITER, int NITER) {
  const std::string n = common::trim(common::format_i(ITER, 6));
  if (ITER == 1) return "Calibration Iteration (iteration " + n + ")";
  if (ITER >= NITER + 1) return "Model Application AFTER Station Boarding Calibration";
  return "District/Group Calibration Iteration (iteration " + n + ")";
}

void begin_passes(MODELCOMMON& mc) {
  mc.message(" Reading CTPP Data and Estimating Trips");
  mc.calib.NITER = calibration_passes(mc.control.G4GTYPE, observed_boardings(mc));
  list_calibration_passes(mc);
  begin_district_calibration(mc);
}

void run_passes(MODELCOMMON& mc) {
  const ControlSettings& c = mc.control;
  CalibrationState& cs = mc.calib;
  const bool target = target_given(c);
  for (int ITER = 1; ITER <= cs.NITER + 1; ++ITER) {
    cs.ITER = ITER;
    if (!pass_runs(c.APPLICATIONTYPE, ITER, cs.NITER, c.STATIONCALIBRATION, target)) continue;
    // Pass head.
    cs.LASTFLAG = is_last_pass(c.APPLICATIONTYPE, ITER, cs.NITER, c.STATIONCALIBRATION, target) ? 1 : 0;
    cs.ITERLABEL = pass_label(ITER, cs.NITER);
    if (ITER < 3 || ITER == cs.NITER + 1) mc.message(cs.ITERLABEL);
    mc.message(" ");
    cs.passes_run.push_back(ITER);
    clear_pass_tables(mc);

    for (int s = 1; s <= c.NCITY; ++s) {
      const Scenario k{static_cast<std::int16_t>(s)};
      if (!scenario_runs(c.APPLICATIONTYPE, ITER, cs.NITER, s, c.CALIBRATIONCITYFLAG(k))) continue;
      run_scenario(mc, k);
    }
    // After the scenarios: the all-scenario sums and the mode-share analysis
    // of calibration set-ups, the district factors and the station-group step.
    all_city_totals(mc);
    mode_share_analysis(mc);
    district_factor_step(mc);
    station_group_step(mc);
  }
  // After a final last pass: the total-purpose, gain and loss and condensed
  // output tables.
  if (cs.LASTFLAG == 1) write_summary_outputs(mc);
  write_report_sections(mc);
  // (Then the end of the run.)
}

}  // namespace tarvo::model
