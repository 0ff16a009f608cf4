/*
 * Takes a run from the command line to its completion message. RUNIT connects the run's message
 * hooks to the shell, checks the arguments and calls grow, which runs the phases in a fixed order
 * over one shared GrowthRun. A phase gives up by throwing Fatal, which RUNIT alone catches here
 * and turns into the error exit.
 */
#include "growth/run.h"

#include "common/zonepair/fixed_field.h"
#include "growth/cloning.h"
#include "growth/closest_zones.h"
#include "growth/control_file.h"
#include "growth/district_summary.h"
#include "growth/goals.h"
#include "growth/pass1.h"
#include "growth/pass2.h"
#include "growth/special_markets.h"
#include "growth/table_files.h"
#include "growth/text_lines.h"
#include "growth/zone_inputs.h"
#include "platform/files.h"
#include "platform/ui.h"

namespace growth {
namespace fx = common::zonepair::fixed;

// Needs the clone records and the dictionary names, so grow calls it after read_clone_records and
// prepare_table_names. The report it opens stays open for the later phases.
void write_report_header(GrowthRun& run) {
  const ControlValues& c = run.c;
  if (!run.report.open(rtrimmed(c.PRINTFILE)))
    throw Fatal{platform::with_cause(" output print file not valid :" + rtrimmed(c.PRINTFILE), run.report.error()), {}};
  Report& rp = run.report;
  std::string special = "NONE";
  if (c.DOSPECIALMKTS) {
    special = c.SPECIALMKTSINFILENAME;
    special.resize(600, ' ');
  }
  rp.line("Yearscale Report");
  rp.line("Program version:     " + fx::format_a(PROGRAMTITLE, 40));
  rp.line("Control file:        " + rtrimmed(run.PARMFILENAME));
  rp.line("Input Data File:     " + rtrimmed(c.INPUTZONE2ZONEFILENAME));
  rp.line("Input Dict. File:    " + rtrimmed(run.t.InputDictName));
  rp.line("Output Data File:    " + rtrimmed(c.OUTPUTZONE2ZONEFILENAME));
  rp.line("Output Dict. File:   " + rtrimmed(run.t.OutputDictName));
  rp.line("Special Market File: " + special);
  rp.line("Home-end Aggregation District File: " + rtrimmed(c.HOMEDISTRICTFILENAME));
  rp.line("Work-end Aggregation District File: " + rtrimmed(c.WORKDISTRICTFILENAME));
  rp.line("Balance Type (1=prod, 2=attr, 3= both)=" + fx::format_i(c.BALANCE, 2));
  rp.line("Proportion of Auto Delay to apply to bus times=" + fx::format_f(c.AUTODELAYBUSADJFRAC, 10, 4));
  rp.line("Factor Level (1=TAZ, 2=District)=" + fx::format_i(c.FACTORLEVEL, 2));
  rp.line("Run Year Option (1=Current, 2=Opening Year, 3=10 year, 4=20 year)=" + fx::format_i(c.RUNYEAROPTION, 2));
  rp.line();
  rp.line("Number of cloned Zones" + fx::format_i(static_cast<long long>(run.clones.size()), 5));
  if (!run.clones.empty()) {
    rp.line("    #    From TAZ     To TAZ     ");
    rp.line(" ====== ============ ============");
    for (std::size_t i = 0; i < run.clones.size(); ++i)
      rp.line(fx::format_i(static_cast<long long>(i + 1), 7) + " " + run.clones[i].CloneText + " " + run.clones[i].CloneZone);
  }
  rp.line(" ");
  rp.line();
  rp.line();
}

void grow(GrowthRun& run) {
  read_control_file(run);
  require_file_names(run);
  refuse_outputs_over_inputs(run);
  remove_leftover_temporaries(run);
  read_clone_records(run);
  prepare_table_names(run);
  write_report_header(run);
  open_tables(run);
  read_growth_factors(run);
  form_clone_groups(run);
  read_district_files(run);
  // A run for special markets only skips both passes, though the tables, factors and districts
  // above are still read.
  if (!run.c.SPECIALMKTSONLY) {
    // The first pass smooths flows at this same factor level, so the closest zones are found ahead
    // of it.
    if (run.c.FACTORLEVEL == 1) find_closest_zones(run);
    renumber_districts(run);
    run_pass1(run);
    clone_zones(run);
    set_goals(run);
    balance_and_factor(run);
    write_district_summaries(run);
    run_pass2(run);
  }
  if (run.c.DOSPECIALMKTS) {
    SpecialMarkets sm;
    open_special_markets(run, sm);
    run_special_markets(run, sm);
  }
  // Failed line writes are remembered by the report and surface here, so a run with an incomplete
  // report does not end as successful.
  if (!run.report.close())
    throw Fatal{platform::with_cause(" output print file not valid :" + rtrimmed(run.c.PRINTFILE), run.report.error()), {}};
}

void RUNIT(common::SHELLGLOBALS& g) {
  GrowthRun run;
  // The hooks hold g by reference, so it must outlive the run.
  run.hooks.message = [&g](std::string_view text) { common::WRITEMESSAGE(g, text); };
  run.hooks.log_line = [&g](std::string_view line) { g.log.write_line(line); };
  run.hooks.warning = [&g](std::string_view text) { common::warning_box(g, text, "Error"); };
  try {
    run.message(PROGRAMTITLE);
    // The program name counts as one, so a single control file name gives 2.
    const std::size_t count = g.args.size() + 1;
    if (count != 2) {
      throw Fatal{" Need 2 arguments, got " + fx::format_i(static_cast<long long>(count), 4),
                  "Usage: Yearscale.exe ctlfilename", true};
    }
    std::string name = g.arg(1);
    std::size_t len = fx::rtrim(name).size();
    // A question mark stands for a blank in the file name: my?run.ctl opens "my run.ctl".
    for (std::size_t i = 0; i < len; ++i)
      if (name[i] == '?') name[i] = ' ';
    run.PARMFILENAME = name;
    g.PARMFILENAME = name;
    grow(run);
  } catch (const Fatal& f) {
    g.show_usage = f.usage;
    // A two-part error shows its first text as a message and in a box, then passes the second to
    // fatal_error. That call must not return, as the success lines follow the catch.
    if (!f.second.empty()) {
      common::WRITEMESSAGE(g, f.text);
      platform::ui::backend().message_box("Error", f.text, platform::ui::Icon::Error, platform::ui::Buttons::Ok);
      common::fatal_error(g, f.second);
    }
    common::fatal_error(g, f.text);
  }
  run.message("Yearscale Successful");
  g.RUNSTATUS = 0;
}

}  // namespace growth
