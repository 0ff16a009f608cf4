/*
 * Writes the run's settings and census file names to the report and the log, and stops the run
 * when they cannot be used. On the way it changes the settings: file names are completed in place,
 * and NUMCTPP12, NUMCTPP3 and GEOINDEX are set from them. The checks come last, so the echo
 * already shows the values that made a run stop.
 */
#include "censusflow/geography/control_echo.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "censusflow/files/fileop.h"
#include "censusflow/run/cenflow_run.h"
#include "censusflow/util/fixed_columns.h"
#include "common/fortran_format.h"
#include "common/text.h"

namespace censusflow {

int geography_index(const char* code2) {
  // Positions are one-based so that 0 can mean no match; only the first two characters are
  // compared.
  int index = 0;
  for (int k = 1; k <= kGeographies; ++k)
    if (std::strncmp(GEOID[k - 1].GEOCODE, code2, 2) == 0) index = k;
  return index;
}

namespace {

// A census input name: left-adjusted and placed in the project's Inputs folder.
std::string complete_input_name(const std::string& folder, const std::string& name) {
  // A blank folder or a name starting with a slash leaves the name as given. The folder must end
  // in its separator: "/p/" and "a.txt" give "/p/Inputs/a.txt".
  std::string n = common::trim(name);
  if (folder.empty() || (!n.empty() && n[0] == '/')) return n;
  return folder + "Inputs/" + n;
}

int count_nonblank(const std::string* names, int n) {
  int count = 0;
  for (int i = 0; i < n; ++i)
    if (!common::trim(names[i]).empty()) ++count;
  return count;
}

}  // namespace

void echo_control_and_check_geography(CenflowRun& run) {
  SETUP& s = run.s;
  ControlValues& c = s.control;
  const std::string title = common::trim(c.RUNTITLE);
  std::printf("\n%s\n\n", title.c_str());
  // Flushed at once, since standard output to a pipe or file is otherwise held back.
  std::fflush(stdout);
  run.both("");
  run.both(title);
  run.both("");
  run.both("    GeographyType=" + common::pad(c.GEOGRAPHYTYPE, 2));
  run.both("    ScaleFac=" + fmt_f(c.SCALEFAC, 10, 4));
  run.both("    DensityThreshold=" + fmt_i(c.DENSITYTHRESHOLD, 6));
  run.report(std::string("    JumpStartFlag=") + common::format_a(c.JUMPSTARTFLAG ? "T" : "F", 6));
  run.log("    JumpStartFlag=" + fmt_i(c.JUMPSTARTFLAG ? -1 : 0, 6));

  const std::string& folder = s.files.PATH;
  // The second list alone sets the count for both lists. The loops take the first NUMCTPP12
  // entries, so names must fill the lists from the start without gaps.
  s.NUMCTPP12 = count_nonblank(c.CTPP2FILE.data(), kCtpp12Files);
  run.both("");
  run.both("Number of CTPP 1 and 2 files=" + fmt_i(s.NUMCTPP12, 3));
  for (int k = 1; k <= s.NUMCTPP12; ++k) {
    c.CTPP1FILE[k - 1] = complete_input_name(folder, c.CTPP1FILE[k - 1]);
    run.both("    CTPP1File" + fmt_i(k, 2) + "=" + common::pad(c.CTPP1FILE[k - 1], 1000));
  }
  for (int k = 1; k <= s.NUMCTPP12; ++k) {
    c.CTPP2FILE[k - 1] = complete_input_name(folder, c.CTPP2FILE[k - 1]);
    run.both("    CTPP2File" + fmt_i(k, 2) + "=" + common::pad(c.CTPP2FILE[k - 1], 1000));
  }
  s.NUMCTPP3 = count_nonblank(c.CTPP3FILE.data(), kCtpp3Files);
  run.both("");
  run.both("Number of CTPP3 files=" + fmt_i(s.NUMCTPP3, 3));
  for (int k = 1; k <= s.NUMCTPP3; ++k) {
    // Stored back, since check_part3_homes later names these files from the control values.
    c.CTPP3FILE[k - 1] = complete_input_name(folder, c.CTPP3FILE[k - 1]);
    run.both("    CTPP3File" + fmt_i(k, 2) + "=" + common::pad(c.CTPP3FILE[k - 1], 1000));
  }

  run.report("");
  run.report("Special Markets");
  run.report("Special Market Type: " + common::pad(c.SPECIALMKTSTYPE, 11));
  if (!common::trim(c.SPECIALMKTSFILENAME).empty()) {
    run.report("    SpecialMktsFilename=" + common::trim(c.SPECIALMKTSFILENAME));
    run.report("    SpecialMkts Output Data Filename=" + common::trim(c.SPECIALMKTSOUTFILENAME));
  } else {
    run.report("    NO Special Markets File");
  }

  // fatal_box does not return, so past this test GEOINDEX lies in 1..kGeographies.
  s.GEOINDEX = geography_index(c.GEOGRAPHYTYPE.c_str());
  if (s.GEOINDEX == 0) {
    const std::string msg = "Error! GeographyType not TR, BG, TZ, AC, or A2. Program abnormal stop.";
    run.both(msg);
    fatal_box(run, msg);
  }
  // The county rows exist for Part 3 file numbers 1..10 only.
  if (s.NUMCTPP3 > kMaxPart3Rows) {
    const std::string msg = "Error! Too many CTPP Part 3 files (" + std::to_string(s.NUMCTPP3) +
                            "), Limit=" + std::to_string(kMaxPart3Rows) +
                            ". Program abnormal stop.";
    run.both(msg);
    fatal_box(run, msg);
  }
}

}  // namespace censusflow
