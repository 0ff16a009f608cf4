#include "censusflow/run/runit.h"

#include <fstream>
#include <iterator>
#include <new>

#include "censusflow/clipping/ctpp12_clip.h"
#include "censusflow/clipping/ctpp3_clip.h"
#include "censusflow/control/control_file.h"
#include "censusflow/control/project_files.h"
#include "censusflow/counties/fips_list.h"
#include "censusflow/files/fileop.h"
#include "censusflow/geography/control_echo.h"
#include "censusflow/matrix/flow_loading.h"
#include "censusflow/output/output.h"
#include "censusflow/run/cenflow_run.h"
#include "censusflow/stations/stations.h"
#include "censusflow/util/fixed_columns.h"
#include "censusflow/util/tesksubs.h"
#include "censusflow/zones/zone_readers.h"
#include "censusflow/zones/zone_table.h"
#include "common/text.h"
#include "platform/files.h"

namespace censusflow {

std::string program_banner() {
  return common::pad(std::string("Cenflow-") + kVersion + " - " + common::pad(kBuildDate, 12), 40);
}

namespace {

void read_arguments(CenflowRun& run) {
  const std::size_t count = run.g.args.size() + 1;  // the program's own name included
  if (count != 2 && count != 3) {
    run.IOSTATUS = kArgumentCountCode;
    run.g.show_usage = true;
    fatal_box(run,
              "Incorrect program call. Proper call: CENFLOW path [scenario]. Hit OK to return to menu.");
  }
  run.s.files.PATH = project_folder(run.g.arg(1));
  run.s.files.SCEN = common::trim(run.g.arg(2));
}

}  // namespace

void run_phases(CenflowRun& run) {
  SETUP& s = run.s;
  s.banner = program_banner();
  STOPWATCH_CONSTRUCT(run.stopwatch);
  // The flow cells are taken as pairs arrive, up to the fixed capacity.
  run.post("Allocated matrix space for " + fmt_i(s.matrix.MAXCELLS, 9) + " CTPP records");
  read_arguments(run);
  read_control_file(run);
  name_project_files(s.control, s.files);
  open_run_files(run);
  remove_leftover_temporaries(run);
  echo_control_and_check_geography(run);
  GETFIPS_PHASE(run);
  const bool jump = s.control.JUMPSTARTFLAG;
  if (!jump) clip_part3_files(run);
  read_zone_table(run);
  read_district_table(run);
  if (!jump) {
    clip_part12_files(run, Ctpp12Part::One);
    clip_part12_files(run, Ctpp12Part::Two);
  }
  read_clipped_part12(run);
  read_stations_and_nearest(run);
  load_clipped_flows(run);
  list_missing_zones(run);
  // Lines that leave the area are seen only while clipping: a jump start
  // reads back this program's own complete clipped files.
  if (!jump) check_part3_homes(run);
}

namespace {

// The report's header: an empty line, the banner, the start stamp, two empty lines.
constexpr int kReportHeaderLines = 5;

// The report is written as the run goes; a warning found on the way is
// copied to its head, after the header, once the report is complete, so that
// a planner opening it sees first what the run went on without.
void put_warnings_at_report_head(const std::string& report, const std::vector<std::string>& warnings) {
  if (warnings.empty() || report.empty()) return;
  std::string text;
  {
    std::ifstream in(report, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::size_t at = 0;
  for (int line = 0; line < kReportHeaderLines && at != std::string::npos; ++line) {
    at = text.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  if (at == std::string::npos) return;
  std::string block = "Warnings (" + std::to_string(warnings.size()) + "), also in the log:\r\n";
  for (const std::string& w : warnings) block += w + "\r\n";
  block += "\r\n";
  platform::AtomicOutput out(report, true);
  if (!out.is_open()) return;
  out.stream() << text.substr(0, at) << block << text.substr(at);
  out.commit();  // a failed rewrite leaves the report as written, the warnings in it where they arose
}

}  // namespace

void finish_run(CenflowRun& run) {
  SETUP& s = run.s;
  STOPWATCH_REPORT(run.stopwatch, [&](std::string_view l) { run.log(l); });
  STOPWATCH_DESTRUCT(run.stopwatch);
  s.end_stamp.assign(35, ' ');
  DATE_TIME(s.end_stamp);
  run.post("Program normal stop.");
  run.both("");
  run.both("Program normal stop.");
  const std::string start = "Start: " + s.start_stamp;
  const std::string end = "End  : " + s.end_stamp;
  for (int unit : {kReport, kLog}) {
    run.units.write_line(unit, start);
    run.units.write_line(unit, end);
    run.units.write_line(unit, "");
  }
  const std::string report = run.units.path(kReport);
  close_run_files(run);
  put_warnings_at_report_head(report, run.warnings);
  run.g.RUNSTATUS = 0;
  // The end line is the last one posted: the menu takes it as the sign of success.
  run.post(start);
  run.post(end);
}

void RUNIT(common::SHELLGLOBALS& g) {
  CenflowRun run(g);
  try {
    run_phases(run);
    run.post("Writing output tables...");
    run.log("Writing output tables...");
    if (!OUTPUT(run)) {
      run.post(kNoOutputMessage);
      run.both(kNoOutputMessage);
      close_run_files(run);
      fatal_box(run, kNoOutputMessage);
    }
    finish_run(run);
  } catch (const DamagedLine& d) {
    const std::string msg = "Error reading " + d.message + ". Abnormal Stop!";
    fatal_box(run, msg);
  } catch (const std::bad_alloc&) {
    error_box(run, "Unable to allocate memory for CTPP matrix processing, Contact KVO for assistance",
              "Cenflow Error");
    end_program(run);
  }
}

}  // namespace censusflow
