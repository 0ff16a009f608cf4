#include "censusflow/control/control_file.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "censusflow/files/fileop.h"
#include "censusflow/util/fixed_columns.h"
#include "censusflow/util/tesksubs.h"
#include "common/text.h"

namespace censusflow {

std::vector<NamelistItem> inputfiles_items(ControlValues& c) {
  return {
      {"SPECIALMKTSFILENAME", &c.SPECIALMKTSFILENAME, 1, 1000},
      {"SPECIALMKTSOUTFILENAME", &c.SPECIALMKTSOUTFILENAME, 1, 1000},
      {"SPECIALMKTSTYPE", &c.SPECIALMKTSTYPE, 1, 11},
      {"CTPP1FILE", c.CTPP1FILE.data(), kCtpp12Files, 1000},
      {"CTPP2FILE", c.CTPP2FILE.data(), kCtpp12Files, 1000},
      {"CTPP3FILE", c.CTPP3FILE.data(), kCtpp3Files, 1000},
  };
}

std::vector<NamelistItem> parms_items(ControlValues& c) {
  return {
      {"DENSITYTHRESHOLD", &c.DENSITYTHRESHOLD},
      {"GEOGRAPHYTYPE", &c.GEOGRAPHYTYPE, 1, 2},
      {"SCENARIOLABELX", &c.SCENARIOLABELX, 1, 200},
      {"SCENARIOLABELN", &c.SCENARIOLABELN, 1, 200},
      {"SCENARIOLABELB", &c.SCENARIOLABELB, 1, 200},
      {"RUNTITLE", &c.RUNTITLE, 1, 150},
      {"SCALEFAC", &c.SCALEFAC},
      {"JUMPSTARTFLAG", &c.JUMPSTARTFLAG},
      {"DIRRTEMILES", &c.DIRRTEMILES},
      {"TRAINREVMILES", &c.TRAINREVMILES},
      {"TRAINREVHOURS", &c.TRAINREVHOURS},
      {"AVGSPEED", &c.AVGSPEED},
      {"TRAINSPERDAYPERDIRECTION", &c.TRAINSPERDAYPERDIRECTION},
      {"SUBURBCBDFLAG", &c.SUBURBCBDFLAG},
      {"HBWGEN", c.HBWGEN.data(), 3},
      {"TARGHBWTRNTRP", c.TARGHBWTRNTRP.data(), 4},
      {"EXTRACTBUILD", &c.EXTRACTBUILD},
      {"EXTRACTCURRENT", &c.EXTRACTCURRENT},
      {"EXTRACTNOBUILD", &c.EXTRACTNOBUILD},
  };
}

namespace {

// Text that a group read does not take (between or after the groups) but
// that is more than blanks and "!" comments.
bool holds_more_than_comments(std::string_view text) {
  bool comment = false;
  for (char ch : text) {
    if (ch == '\n') comment = false;
    else if (comment) continue;
    else if (ch == '!') comment = true;
    else if (ch != ' ' && ch != '\t' && ch != '\r') return true;
  }
  return false;
}

}  // namespace

std::string control_file_name(const std::string& PATH, const std::string& SCEN) {
  std::string name = SCEN + "Cenflow.ctl";
  if (!PATH.empty()) name = PATH + "Scratch/" + name;
  return name;
}

void read_control_file(CenflowRun& run) {
  ProjectFiles& f = run.s.files;
  ControlValues& c = run.s.control;
  f.control = control_file_name(f.PATH, f.SCEN);
  run.g.show_usage = true;  // a folder without the project's control file
  FILEOP(run, f.control, kInput, kOpenRead, {kStderr, kStderr});
  run.g.show_usage = false;
  // Read as a whole: the groups are searched forward through the text.
  std::string text, line;
  long lines = 0;
  while (run.units.read_line(kInput, line)) {
    text += line;
    text += '\n';
    ++lines;
  }
  // A file without a line is cut short. A last line without its end, as
  // editors leave it, is whole when the groups read take it in: a cut in a
  // group leaves the group open (an error of its read), and one after a
  // group leaves the start of the next outside every group read.
  require_records(run, run.units.path(kInput), lines, "line");
  const bool unended = run.units.last_line_unended(kInput);
  NamelistResult r = read_namelist(text, 0, "INPUTFILES", inputfiles_items(c));
  run.IOSTATUS = r.status;
  if (r.status > 0) {
    run.IOMESSAGE = r.message;
    error_box(run, "Error reading filename namelist (err 9992), Contact KVO for assistance",
              "Cenflow Error");
    DERR(run, run.IOSTATUS, run.IOFILENAME);
  }
  const std::size_t after_inputfiles = r.status == 0 ? r.next : 0;
  r = read_namelist(text, r.next, "PARMS", parms_items(c));
  run.IOSTATUS = r.status;
  if (r.status > 0) {
    run.IOMESSAGE = r.message;
    DERR(run, run.IOSTATUS, run.IOFILENAME);
  }
  const std::size_t after_groups = r.status == 0 ? r.next : after_inputfiles;
  if (unended && holds_more_than_comments(std::string_view(text).substr(std::min(after_groups, text.size()))))
    fatal_box(run, "Error reading " + run.units.path(kInput) + ": line " + std::to_string(lines) +
                       " has no line end and lies outside the groups read: the file is cut short. Abnormal Stop!");
  FILEOP(run, f.control, kInput, kClose, {kStderr, kStderr});
  c.GEOGRAPHYTYPE = common::pad(c.GEOGRAPHYTYPE, 2);
  UPCASE(c.GEOGRAPHYTYPE);
}

}  // namespace censusflow
