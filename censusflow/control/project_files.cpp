/*
 * Works out the names of a run's files, clears temporaries left by a stopped run, and opens and
 * closes the outputs. name_project_files fills ProjectFiles from the folder, prefix and control
 * values, and the other run functions take their names from there, so it has to come first. The
 * three scenarios are held in parallel arrays, where one index stands for the same scenario
 * throughout.
 */
#include "censusflow/control/project_files.h"

#include <algorithm>
#include <array>
#include <vector>

#include "censusflow/files/fileop.h"
#include "censusflow/util/fixed_columns.h"
#include "censusflow/util/tesksubs.h"
#include "common/file_name_part.h"
#include "common/text.h"
#include "platform/staged_file.h"

namespace censusflow {

std::string project_folder(std::string argument) {
  // Blanks are made before the trim, so a "?" at the end goes away with the trailing blanks.
  // "C:\My?Data" becomes "C:/My Data/".
  std::replace(argument.begin(), argument.end(), '?', ' ');
  std::replace(argument.begin(), argument.end(), '\\', '/');
  std::string folder = common::rtrim(argument);
  // Returning here also keeps back() from being called on an empty text.
  if (folder.find_first_not_of(' ') == std::string::npos) return {};
  if (folder.back() != '/') folder += '/';
  return folder;
}

void name_project_files(const ControlValues& c, ProjectFiles& f) {
  const std::string geo = common::trim(c.GEOGRAPHYTYPE);
  const std::string& pre = f.SCEN;
  // The prefix goes in front of the file name, not the folder: folder "P/", prefix "S1" and
  // "Cenflow.log" give "P/Reports/S1Cenflow.log". With an empty PATH the subfolder is left out
  // too, giving "S1Cenflow.log".
  auto in = [&](const char* folder, const std::string& base) {
    const std::string name = pre + base;
    return f.PATH.empty() ? name : f.PATH + folder + name;
  };
  // The name carries no prefix, so runs with different prefixes in one project use the same
  // scratch file.
  f.scratch_flow = f.PATH.empty() ? "CenflowTemp.dat" : f.PATH + "Scratch/CenflowTemp.dat";
  f.log = in("Reports/", "Cenflow.log");
  f.report = in("Reports/", "Cenflow.rpt");
  f.print = in("OutputData/", "VDLM-S2S.prn");
  f.zone_data = in("OutputData/", geo + "_ZoneData.asc");
  f.district = in("Inputs/", geo + "_District.asc");
  f.station = in("OutputData/", "StationData.asc");
  f.zonesum_dictionary = in("OutputData/", geo + "_ZoneSum.dct");
  f.zonesum_table = in("OutputData/", geo + "_ZoneSum.asc");
  // Labels, extract items and kScenarioCodes must keep the same order, because k picks from all
  // three.
  const std::array<const std::string*, 3> labels{&c.SCENARIOLABELB, &c.SCENARIOLABELX,
                                                 &c.SCENARIOLABELN};
  const std::array<std::int32_t, 3> extract{c.EXTRACTBUILD, c.EXTRACTCURRENT, c.EXTRACTNOBUILD};
  for (int k = 0; k < 3; ++k) {
    const std::string stem = geo + "_" + common::trim(*labels[k]) + "_Zone2Zone" + kScenarioCodes[k];
    f.dictionary[k] = in("OutputData/", stem + ".dcb");
    f.ZONEZONEFILEDATA[k] = in("OutputData/", stem + ".bin");
    f.TEMPZONEZONEDATA[k] = in("OutputData/", stem + ".asc");
    // The sense is reversed: an extract item of 0 sets the skip mark, and any other value clears
    // it.
    f.SKIPFILE[k] = extract[k] == 0 ? 1 : 0;
  }
  // Clip names have no prefix either, and their number has at least two digits: k = 0 gives
  // "Clip1f01.clp".
  auto clip = [&](const char* stem, int n) {
    char num[16];
    std::snprintf(num, sizeof num, "%02d", n);
    const std::string name = std::string(stem) + num + ".clp";
    return f.PATH.empty() ? name : f.PATH + "Reports/" + name;
  };
  for (int k = 0; k < kCtpp12Files; ++k) {
    f.CLIP1FILE[k] = clip("Clip1f", k + 1);
    f.CLIP2FILE[k] = clip("Clip2f", k + 1);
  }
  for (int k = 0; k < kCtpp3Files; ++k) f.CLIP3FILE[k] = clip("Clip3f", k + 1);
}

void remove_leftover_temporaries(CenflowRun& run) {
  const ProjectFiles& f = run.s.files;
  const ControlValues& c = run.s.control;
  // These are the final output names, not those of the temporaries; remove_staged_leftovers is
  // given each one and its result is added to the count.
  std::vector<std::string> names = {f.zonesum_dictionary, f.zonesum_table};
  for (const auto* clips : {&f.CLIP1FILE, &f.CLIP2FILE}) names.insert(names.end(), clips->begin(), clips->end());
  names.insert(names.end(), f.CLIP3FILE.begin(), f.CLIP3FILE.end());
  const std::array<const std::string*, 3> labels{&c.SCENARIOLABELB, &c.SCENARIOLABELX, &c.SCENARIOLABELN};
  for (int k = 0; k < 3; ++k) {
    // A label that could lead out of the project is refused later; its names are not touched.
    const std::string label = common::trim(*labels[k]);
    // A blank label is passed over as well, since it gives no scenario files of its own.
    if (label.empty() || !common::file_name_part_problem(label).empty()) continue;
    for (const auto* n : {&f.dictionary[k], &f.ZONEZONEFILEDATA[k], &f.TEMPZONEZONEDATA[k]}) names.push_back(*n);
  }
  const std::string special = common::rtrim(c.SPECIALMKTSOUTFILENAME);
  // The endings are joined directly to the name, so "X" gives "Xfieldstatus.txt". A blank name
  // would leave only the bare endings and is skipped.
  if (!common::trim(special).empty())
    for (const char* end : {".dcb", "fieldstatus.txt", ".bin"}) names.push_back(special + end);
  int removed = 0;
  for (const std::string& n : names) removed += platform::remove_staged_leftovers(n);
  if (removed > 0)
    run.log("Removed " + std::to_string(removed) + " temporary file(s) left by an earlier run that was stopped");
}

void open_run_files(CenflowRun& run) {
  SETUP& s = run.s;
  s.start_stamp.assign(35, ' ');
  // The stamp is taken once, so the posted lines, the log and the report all show the same time.
  DATE_TIME(s.start_stamp);
  run.post(s.banner);
  run.post(s.start_stamp);
  auto header = [&](int unit) {
    run.units.write_line(unit, "");
    run.units.write_line(unit, s.banner);
    run.units.write_line(unit, s.start_stamp);
    run.units.write_line(unit, "");
    run.units.write_line(unit, "");
  };
  // The log is opened first because the FILEOP calls for the report and the print file name kLog
  // among their units; its own call can name only kStderr.
  FILEOP(run, s.files.log, kLog, kOpenWrite, {kStderr});
  header(kLog);
  FILEOP(run, s.files.report, kReport, kOpenWrite, {kStderr, kLog});
  header(kReport);
  // Nothing is written to the print file; it is opened as the menu expects it.
  FILEOP(run, s.files.print, kPrint, kOpenWrite, {kStderr, kLog});
}

void close_run_files(CenflowRun& run) {
  const ProjectFiles& f = run.s.files;
  // The flow trace first, while the report and the log can still take the
  // message of a trace that was not completely written.
  if (run.units.is_open(kFlowTrace)) FILEOP(run, f.scratch_flow, kFlowTrace, kClose);
  // The report is closed while the log is still open and can be named in the call. After the log
  // is closed, the calls below name kStderr alone.
  FILEOP(run, f.report, kReport, kClose, {kLog, kStderr});
  FILEOP(run, f.log, kLog, kClose, {kStderr});
  // A run may end before these units were opened, so each is tested first.
  for (int unit : {kPrint, kZoneSumDictionary, kZoneSumTable})
    if (run.units.is_open(unit)) FILEOP(run, run.units.path(unit), unit, kClose, {kStderr});
  for (int k = 0; k < 3; ++k) {
    // Each scenario has a pair of units: 29 and 30 for k = 0, 31 and 32 for k = 1, 33 and 34 for k
    // = 2. The even unit needs no test, since closing a unit that is not open does nothing.
    const int dictionary_unit = 29 + 2 * k;
    if (run.units.is_open(dictionary_unit))
      FILEOP(run, f.dictionary[k], dictionary_unit, kClose, {kStderr});
    run.units.close(30 + 2 * k);
  }
}

}  // namespace censusflow
