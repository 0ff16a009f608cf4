#include "censusflow/control/control_file.h"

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

std::string control_file_name(const std::string& PATH, const std::string& SCEN) {
  std::string name = SCEN + "Cenflow.ctl";
  if (!PATH.empty()) name = PATH + "Scratch/" + name;
  return name;
}

void read_control_file(CenflowRun& run) {
  ProjectFiles& f = run.s.files;
  ControlValues& c = run.s.control;
  f.control = control_file_name(f.PATH, f.SCEN);
  FILEOP(run, f.control, kInput, kOpenRead, {kStderr, kStderr});
  // Read as a whole: the groups are searched forward through the text.
  std::string text, line;
  long lines = 0;
  while (run.units.read_line(kInput, line)) {
    text += line;
    text += '\n';
    ++lines;
  }
  // The menu writes the file whole: no line, or a last one without its end,
  // is a file cut short.
  require_records(run, run.units.path(kInput), lines, "line");
  require_ended_last_line(run, run.units.path(kInput), lines);
  NamelistResult r = read_namelist(text, 0, "INPUTFILES", inputfiles_items(c));
  run.IOSTATUS = r.status;
  if (r.status > 0) {
    run.IOMESSAGE = r.message;
    error_box(run, "Error reading filename namelist (err 9992), Contact KVO for assistance",
              "Cenflow Error");
    DERR(run, run.IOSTATUS, run.IOFILENAME);
  }
  r = read_namelist(text, r.next, "PARMS", parms_items(c));
  run.IOSTATUS = r.status;
  if (r.status > 0) {
    run.IOMESSAGE = r.message;
    DERR(run, run.IOSTATUS, run.IOFILENAME);
  }
  FILEOP(run, f.control, kInput, kClose, {kStderr, kStderr});
  c.GEOGRAPHYTYPE = common::pad(c.GEOGRAPHYTYPE, 2);
  UPCASE(c.GEOGRAPHYTYPE);
}

}  // namespace censusflow
