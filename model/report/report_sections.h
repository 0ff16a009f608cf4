// The report sections written after the last pass: the project summaries,
// person-miles, station boardings, the trips by sub-mode, highway
// impedances, gains and losses and the detailed district and station tables,
// each opened by its numbered section header. They read the run's tables
// in MODELCOMMON and change nothing but the report and its numbering.
#pragma once

#include <functional>

#include "model/report/district_tables.h"
#include "model/report/station_tables.h"

namespace tarvo::model {

struct MODELCOMMON;

// Every report section after the passes, in report order.
void write_report_sections(MODELCOMMON& mc);

namespace report {

// The report context of a run: its report, numbering, scenario names and
// summary classes.
ReportContext report_context(MODELCOMMON& mc);

// Section 11's table of one purpose: model and survey trips by ownership,
// path and access for each scenario, the survey and all-scenario sums when
// the application type is not 0, and the project trips.
struct SubmodeTotals {
  int NCITY = 0;
  std::function<double(Scenario, Purpose, Path, Access, Own)> model, survey;
  std::function<double(Purpose, Path, Access, Own)> project;
  std::array<int, kMaxScenarios> SURVEYFILEFLAG{};
  std::string APPLICATIONNAME, run_label;
};
void write_submode_table(const ReportContext& rc, Purpose p, const SubmodeTotals& t);

}  // namespace report
}  // namespace tarvo::model
