// Step buttons, the dispatcher and the status pass.
#include <map>

#include "common/text.h"
#include "mainmenu/menu/menu.h"
#include "common/parmfile/read_parameter_file.h"
#include "resources/main_menu.h"

namespace tarvomenu {

namespace {

// One row ties a step button to the flag that DOCOMMANDS finds raised, the question asked first,
// and the scenario number the step sees.
struct StepRow {
  Step step;
  const char* question;  // nullptr: the step runs on the press
  // A pointer to member, so run_flagged can raise and lower the right flag without a switch. The
  // three GTFS tests share BATCHFLAG with the batch step and differ only in scenario, 1 to 3
  // against 0.
  bool TARVOMENUGLOBALS::*flag;
  int scenario;  // GTFS tests: BATCHTESTSCEN
};

const StepRow& row_of(Step step) {
  static const StepRow rows[] = {
      {Step::EditParm, nullptr, &TARVOMENUGLOBALS::EDITPARMFLAG, 0},
      {Step::ListInputs, nullptr, &TARVOMENUGLOBALS::LISTINPUTSFLAG, 0},
      {Step::DefineYears, nullptr, &TARVOMENUGLOBALS::DEFINEYEARSFLAG, 0},
      {Step::GtfsPlan, nullptr, &TARVOMENUGLOBALS::GTFSPLANFLAG, 0},
      {Step::GtfsTestExst, "OK to run the GTFS Test for the Existing Scenario?", &TARVOMENUGLOBALS::BATCHFLAG, 1},
      {Step::GtfsTestNobl, "OK to run the GTFS Test for the No-Build Scenario?", &TARVOMENUGLOBALS::BATCHFLAG, 2},
      {Step::GtfsTestBld, "OK to run the GTFS Test for the Build Scenario?", &TARVOMENUGLOBALS::BATCHFLAG, 3},
      {Step::SpecStatLoc, nullptr, &TARVOMENUGLOBALS::SPECSTATLOCFLAG, 0},
      {Step::StationBuffers, "OK to run the Station Buffer step?", &TARVOMENUGLOBALS::STATIONBUFFERSFLAG, 0},
      {Step::GenServPlan, nullptr, &TARVOMENUGLOBALS::GENSERVPLANFLAG, 0},
      {Step::DefineDistricts, "OK to run the Define Districts step?", &TARVOMENUGLOBALS::DEFINEDISTRICTSFLAG, 0},
      {Step::ZoneMatch, "OK to run the MPO-TAZ Equivalency Step?", &TARVOMENUGLOBALS::ZONEMATCHFLAG, 0},
      {Step::PrepareBlock, "OK to run the Pedestrian Environment step?", &TARVOMENUGLOBALS::PREPAREBLOCKFLAG, 0},
      {Step::Batch, "OK to run selected Batch steps?", &TARVOMENUGLOBALS::BATCHFLAG, 0},
      {Step::Report, nullptr, &TARVOMENUGLOBALS::REPORTFLAG, 0},
      {Step::MapOutput, nullptr, &TARVOMENUGLOBALS::MAPOUTPUTFLAG, 0},
      {Step::MapOutputUb, nullptr, &TARVOMENUGLOBALS::MAPOUTPUTUBFLAG, 0},
  };
  for (const StepRow& r : rows)
    if (r.step == step) return r;
  // A step without a row gets the EditParm row, so a new Step value needs its own row above.
  return rows[0];
}

// The inner block matters: its locals are destroyed in reverse order, so the flag, scenario and
// trip-factor mark drop first, then the guard restores the controls, and only then is the closing
// message written. Both destructors also run if RUNIT throws.
void run_flagged(TARVOMENUGLOBALS& m, const StepRow& r) {
  {
    StepGuard guard(m);
    m.*(r.flag) = true;
    m.BATCHTESTSCEN = r.scenario;
    struct Lower {
      TARVOMENUGLOBALS& m;
      bool TARVOMENUGLOBALS::*flag;
      ~Lower() {
        m.*flag = false;
        m.BATCHTESTSCEN = 0;
        m.keep_trip_factors = false;
      }
    } lower{m, r.flag};
    RUNIT(m);
  }
  CLEARMESSAGE(m, "TARVO Returned to Main Menu");
}

}  // namespace

// Greys out the window for the length of a step, remembering each control's state so that one
// already disabled stays so afterwards. Exit stays as it was, and without a dialog only
// step_running is set.
StepGuard::StepGuard(TARVOMENUGLOBALS& m) : m_(m) {
  m_.step_running = true;
  if (!m_.dialog) return;
  for (const auto& c : resources::main_menu_window().controls) {
    if (c.id < 0 || c.id == resources::menu::kExit) continue;
    if (c.kind == platform::ui::ControlKind::GroupBox || c.kind == platform::ui::ControlKind::Static) continue;
    was_[c.id] = m_.dialog->enabled(c.id);
    m_.dialog->set_enabled(c.id, false);
  }
}

StepGuard::~StepGuard() {
  m_.step_running = false;
  if (!m_.dialog) return;
  for (const auto& [control, on] : was_) m_.dialog->set_enabled(control, on);
}

// Batch goes its own way because its trip factors must be checked between the question and the
// run. For the others, a press during a running step is dropped before any question appears.
void run_step_button(TARVOMENUGLOBALS& m, Step step) {
  if (step == Step::Batch) {
    RUNRUNBATCHSTEPS2(m);
    return;
  }
  if (m.step_running) return;
  const StepRow& r = row_of(step);
  if (r.question) {
    m.TEXTMESSAGE = r.question;
    if (!ask_yes_no(m.TEXTMESSAGE, true)) return;
  }
  run_flagged(m, r);
}

// Compares text, not numbers: "1.3200" with blanks around it matches, "1.32" does not. All three
// must match.
bool has_old_trip_factors(const parmfile::PARAMETERSET& p) {
  return common::trim(p.PARMTARVOHBWGEN1) == "1.3200" && common::trim(p.PARMTARVOHBOGEN1) == "1.7760" &&
         common::trim(p.PARMTARVONHBGEN1) == "0.5400";
}

// Changes only the set in memory. Values are padded to kNumberWidth so the members keep their
// fixed width.
void replace_old_trip_factors(parmfile::PARAMETERSET& p) {
  const auto set = [](std::string& member, const char* value) { member = common::pad(value, parmfile::kNumberWidth); };
  set(p.PARMTARVOHBWGEN1, "1.6400");
  set(p.PARMTARVOHBWGEN2, "1.4300");
  set(p.PARMTARVOHBWGEN3, "1.5400");
  set(p.PARMTARVOHBOGEN1, "6.5800");
  set(p.PARMTARVOHBOGEN2, "5.6500");
  set(p.PARMTARVOHBOGEN3, "6.0400");
  set(p.PARMTARVONHBGEN1, "3.4500");
  set(p.PARMTARVONHBGEN2, "3.2600");
  set(p.PARMTARVONHBGEN3, "3.6800");
}

void RUNRUNBATCHSTEPS2(TARVOMENUGLOBALS& m) {
  if (m.step_running) return;
  m.TEXTMESSAGE = "OK to run selected Batch steps?";
  if (!ask_yes_no(m.TEXTMESSAGE, true)) return;

  // The factors as the parameter file holds them now, not as a step read
  // them earlier: the planner may have edited the file in between.
  if (!common::trim(m.CTLFILENAME).empty() && file_present(m.CTLFILENAME)) {
    parmfile::PARAMETERSET now;
    parmfile::ReadOutcome read = parmfile::TARVOREADCTLSUB(now, common::trim(m.CTLFILENAME), [](const parmfile::ReaderMessage&) {});
    // Reading into a separate set means a failed read leaves the earlier parameters whole.
    if (read.ok()) m.parms = std::move(now);
  }
  bool keep = false;
  if (has_old_trip_factors(m.parms)) {
    const std::string question =
        std::string("You are using a parameter file with person trip factors from an earlier version that are not "
                    "compatible with the current version. TARVO will use current defaults--HBW (1.64, 1.43 & 1.54 "
                    "trips/JTW record), HBO (6.58, 5.65 & 6.04 trips/JTW record) and NHB (3.45, 3.26 & 3.68 "
                    "trips/JTW record). ") +
        "If this is not OK, then click NO and update the parameter file estimates of trips per JTW record to the "
        "desired value. " +
        "This warning will only appear if the old defaults for 0 car JTW trips exactly equal 1.3200 for HBW trips, "
        "1.7760 for HBO trips and 0.5400 for NHB trips. " +
        "OK to proceed with the NEW default values?";
    // A No ends the batch before any factor is replaced or flag raised.
    if (!ask_yes_no(question, true)) return;
    replace_old_trip_factors(m.parms);
    keep = true;
  }
  const StepRow& r = row_of(Step::Batch);
  // Set only after the last question, since nothing but the end of run_flagged lowers it again.
  m.keep_trip_factors = keep;
  run_flagged(m, r);
}

void DOCOMMANDS(TARVOMENUGLOBALS& m) {
  if (m.step_actions) m.step_actions(m);
  else default_step_actions(m);
}

// The first pass does the work. If the step raised REFRESHFLAG, a second pass follows with
// DOITFLAG down, while the step's own flag is still up.
void RUNIT(TARVOMENUGLOBALS& m) {
  m.DOITFLAG = true;
  m.REFRESHFLAG = false;
  DOCOMMANDS(m);
  if (m.REFRESHFLAG) {
    m.DOITFLAG = false;
    DOCOMMANDS(m);
  }
}

// A status pass alone, with DOITFLAG down from the start; ignored while a step runs.
void REFRESH(TARVOMENUGLOBALS& m) {
  if (m.step_running) return;
  StepGuard guard(m);
  m.REFRESHFLAG = true;
  m.DOITFLAG = false;
  DOCOMMANDS(m);
}

}  // namespace tarvomenu
