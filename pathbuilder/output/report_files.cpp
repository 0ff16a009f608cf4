/*
 * Opens the report, the information file and the path listing and writes what stands at their top.
 * open_report_files comes first, because it sets the derived values and because open_path_file
 * uses the report for its own failure message. The parameter block goes through io, not through
 * the unit directly, so the unit has to be open by then.
 */
#include "pathbuilder/output/report_files.h"

#include "common/fortran_format.h"
#include "common/text.h"
#include "pathbuilder/output/parameter_report.h"

namespace pathbuilder {

namespace {

std::string file_name(const RUNSETTINGS& s, const char* name) {
  return common::rtrim(s.OUTPUTPREFIX) + name;
}


}  // namespace

std::vector<std::string> report_header_lines(const RUNSETTINGS& s, const std::string& banner,
                                             bool with_penalty_line) {
  std::vector<std::string> lines = {
      common::pad(banner, 40),
      "System Name: " + common::rtrim(s.SYSTEMNAME),
      "Run Name:    " + common::rtrim(s.RUNNAME),
      "Path Name:   " + common::rtrim(s.PATHNAME),
  };
  // Needs both the caller's consent and a penalty file in the settings.
  if (with_penalty_line && s.PENALTYGIVEN)
    lines.push_back("Project-Penalty File: " + common::rtrim(s.STOP_PROJECT_PENALTY));
  return lines;
}

// std::tm counts months from 0 and years from 1900, so month 0 of year 124 prints as 1 and 2024.
std::string run_time_line(const std::tm& t) {
  return "Skednet Report - Run on: " + common::format_i(t.tm_hour, 2) + ":" + common::format_i(t.tm_min, 2, 2) +
         ":" + common::format_i(t.tm_sec, 2, 2) + " -- " + common::format_i(t.tm_mon + 1, 2) + "/" +
         common::format_i(t.tm_mday, 2, 2) + "/" + common::format_i(t.tm_year + 1900, 4, 4);
}

void open_report_files(gtfs::GtfsIo& io, RUNSETTINGS& s, const std::string& banner, OutputUnits& units) {
  const std::string report = file_name(s, "report.prn");
  if (!units.report.open(report))
    gtfs::fail(io, "Unable to open print file:" + report, {.report = false});
  for (const auto& l : report_header_lines(s, banner, true)) units.report.line(l);

  const std::string info = file_name(s, "info.prn");
  if (!units.info.open(info))
    gtfs::fail(io, "Unable to open info print file:" + info, {.report = false});
  for (const auto& l : report_header_lines(s, banner, true)) units.info.line(l);

  // Has to precede WRITEPARM, which prints the settings as they stand.
  set_derived_values(s);

  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  units.report.line(run_time_line(local));
  WRITEPARM(io, s, 6);
}

void open_path_file(gtfs::GtfsIo& io, const RUNSETTINGS& s, const std::string& banner, OutputUnits& units) {
  if (!s.OUTPUTPATH) return;
  const std::string path = file_name(s, "path.prn");
  if (!units.path.open(path)) {
    const std::string msg = "Unable to open path file:" + path;
    // Written while the report is still open; after the close, fail is told to leave the report
    // out.
    io.to_report(msg);
    units.report.close();
    units.close_skims();
    gtfs::fail(io, msg, {.report = false});
  }
  for (const auto& l : report_header_lines(s, banner, false)) units.path.line(l);
  if (!s.TERSEPATHS) WRITEPARM(io, s, 13);
}

}  // namespace pathbuilder
