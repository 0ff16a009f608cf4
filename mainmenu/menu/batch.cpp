// The batch run of step 11 and the GTFS tests: the checks before it, the
// choice of scenarios, and the census extraction, path builder, skim merge,
// growth and model steps in their order, each judged by its program's log.
#include <cstdio>
#include <fstream>

#include "common/fortran_format.h"
#include "common/text.h"
#include "mainmenu/menu/menu.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/timing.h"
#include "resources/main_menu.h"

namespace tarvomenu {

namespace {

namespace ui = platform::ui;
// Indexed by scenario, 0 to 2, like the SEL arrays; run_skim_merges passes the code to LOSMERGE as
// an argument.
const char* const kCode[3] = {"EXST", "NOBL", "BLD-"};

// Gives 2 as "02", the form used in the log names. The buffer holds three digits at most; callers
// pass 1 to 3.
std::string two_digits(int n) {
  char b[4];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

// The batch ends here: the caller refreshes the status.
void end_with_refresh(TARVOMENUGLOBALS& m) {
  // Zero means a full batch and 1 to 3 a test of one scenario, so a test choice does not carry
  // over into the next run.
  m.BATCHTESTSCEN = 0;
  m.REFRESHFLAG = true;
}

// Returns false in every case, so a step can report, end the batch and fail in one return
// statement. The box shows the whole text; only the copy in TEXTMESSAGE is cut.
bool stop(TARVOMENUGLOBALS& m, const std::string& text) {
  m.TEXTMESSAGE = cut(text, kMessageLength);
  error_box("Error", text);
  end_with_refresh(m);
  return false;
}

// The index counts from 0: a caller's 16 + n with n from 1 to 4 reads entries 17 to 20.
const std::string& yr(const TARVOMENUGLOBALS& m, int index0) { return m.YRDEFVAR[index0]; }

// Dialog 118; false when it was not closed with OK.
bool choose_scenarios(TARVOMENUGLOBALS& m) {
  auto d = ui::backend().create_dialog(resources::scenario_choice_dialog());
  // One step's line in the dialog. The earlier array tells which scenarios have results that can
  // be kept, and sel points to the menu array that receives the boxes, so rows must not outlive m.
  struct Row {
    int label;
    int boxes[3];
    const char* name;
    bool run;
    std::array<bool, 3> earlier;
    std::array<bool, 3>* sel;
  };
  std::array<bool, 3> extracted{}, paths{};
  for (int s = 0; s < 3; ++s) extracted[s] = file_present(m.ZONE2ZONEFILENAME[s]);
  paths = m.SCENPATHSOK;
  // Equal labels mean the same schedules: the results can be taken over.
  const auto same = [&](int a, int b) { return m.SCENARIOFILELABEL[a] == m.SCENARIOFILELABEL[b]; };
  // Scenario 2 may take over from either of the others, scenario 1 only from scenario 0. This
  // changes the local copy, not SCENPATHSOK.
  paths[1] = paths[1] || same(1, 0);
  paths[2] = paths[2] || same(2, 0) || same(2, 1);
  Row rows[4] = {{1105, {1121, 1122, 1123}, "Cenflow", m.DOEXTRACT, extracted, &m.SELEXTRACT},
                 {1106, {1110, 1111, 1112}, "Skednet", m.DOPATHS, paths, &m.SELPATHS},
                 {1107, {1113, 1114, 1115}, "Losmerge", m.DOSKIMMERGE, m.SCENSKIMMERGEOK, &m.SELSKIMMERGE},
                 {1108, {1116, 1117, 1118}, "Prepare Forecast Years", m.DOGROW, m.SCENGROWOK, &m.SELGROW}};
  for (const Row& r : rows) {
    d->set_text(r.label, std::string(r.name) + (r.run ? ": ** TO BE RUN **" : ": to be skipped"));
    for (int k = 0; k < 3; ++k) {
      // A step that runs starts with its three boxes checked, and a box can be cleared only where
      // earlier results exist. With SCENGROWOK true, false, true, the middle box stays checked and
      // disabled, so the scenario without results must be run. A skipped step has its boxes
      // cleared and disabled, so its selections come back false.
      d->set_checked(r.boxes[k], r.run);
      d->set_enabled(r.boxes[k], r.run && r.earlier[k]);
    }
  }
  d->set_text(1109, std::string("Run TARVO") + (m.DOMODEL ? ": ** TO BE RUN **" : ": to be skipped"));
  d->on(1119, [&](int) { d->end(1119); });
  d->on(1120, [&](int) { d->end(1120); });
  const int code = d->show_modal();
  // The boxes are copied back whichever button closed the dialog; the return value alone tells the
  // caller whether to go on.
  for (const Row& r : rows)
    for (int k = 0; k < 3; ++k) (*r.sel)[k] = d->checked(r.boxes[k]);
  return code == 1119;
}

// Dialog 120 and the confirmation; false to return without running.
enum class TestChoice { Run, Cancelled, Declined };
// Settles which zones, if any, a test traces. Cancelled comes from the dialog and Declined from
// the confirmation; step_batch keeps them apart because only Declined ends the batch with a
// refresh.
TestChoice choose_test_paths(TARVOMENUGLOBALS& m) {
  m.TESTPATHSFLAG = false;
  m.TESTORIGZONE = m.TESTDESTZONE = std::string(12, ' ');
  // Without a complete setup the dialog is skipped and both zones stay blank, which leads to the
  // non-path test below.
  if (m.SETUPOK) {
    auto d = ui::backend().create_dialog(resources::test_paths_dialog());
    static const char* const name[3] = {"Existing Scenario", "No-Build Scenario", "Build Scenario"};
    d->set_text(1065, name[m.BATCHTESTSCEN - 1]);
    if (m.dialog) {
      d->set_text(1124, common::pad(m.dialog->text(resources::menu::kFromZone), 12));
      d->set_text(1012, common::pad(m.dialog->text(resources::menu::kToZone), 12));
    }
    d->on(1125, [&](int) { d->end(1125); });
    d->on(1126, [&](int) { d->end(1126); });
    const int code = d->show_modal();
    m.TESTORIGZONE = common::pad(d->text(1124), 12);
    m.TESTDESTZONE = common::pad(d->text(1012), 12);
    if (code != 1125) return TestChoice::Cancelled;
  }
  // A test builds paths for its own scenario alone: BATCHTESTSCEN 2 selects index 1 and clears the
  // other two.
  for (int s = 0; s < 3; ++s) m.SELPATHS[s] = s == m.BATCHTESTSCEN - 1;
  // One zone is not enough; a path test needs both ends.
  m.TESTPATHSFLAG = !common::trim(m.TESTORIGZONE).empty() && !common::trim(m.TESTDESTZONE).empty();
  bool yes;
  if (m.TESTPATHSFLAG)
    yes = ask_yes_no("Test Paths From Zone> " + m.TESTORIGZONE + "<   to>" + m.TESTDESTZONE +
                         "< Hit Yes to continue or No to cancel",
                     false, "Confirm OD Selection for Paths");
  else
    yes = ask_yes_no(common::format_a("Non-Path GTFS Test. Hit Yes to continue or No to cancel", 99), false,
                     "Confirm Non-Path GTFS Test");
  return yes ? TestChoice::Run : TestChoice::Declined;
}

// ------------------------------------------------------- census extraction
bool run_census_extraction(TARVOMENUGLOBALS& m) {
  // Writes the control file, clears the earlier tables, runs CENFLOW and judges it by its log. The
  // control file comes first, so a failure to write it leaves the earlier tables in place.
  const std::vector<std::string> lines = cenflow_control_lines(m);
  const std::string ctl = project_folder(m, "Scratch") + "Cenflow.ctl";
  if (!write_control_file(ctl, lines)) return stop(m, "Unable to write the control file " + ctl);
  CLEARMESSAGE(m, "Step 11.1. Running Cenflow File ");
  const std::string base = common::trim(m.IMPORTOUTPUTNAME);
  for (const char* ext : {".bin", ".dcb"}) platform::delete_file(platform::find_input(base + ext));
  // Each defined year has its own pair of tables, named by the base and the year padded to four
  // characters. Blank entries are skipped, as padding them would give a name ending in four
  // blanks.
  for (int n = 1; n <= 4; ++n) {
    if (common::trim(yr(m, 16 + n)).empty()) continue;
    for (const char* ext : {".bin", ".dcb"})
      platform::delete_file(platform::find_input(base + common::pad(yr(m, 16 + n), 4) + ext));
  }
  // A program that is still running may not have finished its log, so the batch ends before the
  // log is judged.
  if (run_component(m, "CENFLOW", {no_blank_form(m.PROJECTFOLDER)}, "cenflow.log") == Launch::StillRunning) {
    end_with_refresh(m);
    return false;
  }
  if (log_completed(m, "cenflow.log", "End  :")) {
    // step_batch tests this flag before the later steps without another status refresh, so it must
    // be set here.
    m.EXTRACTOK = true;
    return true;
  }
  error_box("Error", "Cenflow did not complete. Hit OK to return to main menu");
  // Only the scenarios this run extracted lost their tables; the others keep theirs.
  for (int s = 0; s < 3; ++s)
    if (m.SELEXTRACT[s]) platform::delete_file(platform::find_input(m.ZONE2ZONEFILENAME[s]));
  end_with_refresh(m);
  return false;
}

// ---------------------------------------------------------- station table
bool run_station_table(TARVOMENUGLOBALS& m, const char* what) {
  // Set before the launch so that CATCHMAP can find it in its environment. The what argument
  // serves only to name the calling step in the error message.
  platform::set_env("TARVOStationOnly", "Y");
  if (run_component(m, "CATCHMAP", {" "}, "Catchmap.log") == Launch::StillRunning) {
    end_with_refresh(m);
    return false;
  }
  if (log_completed(m, "Catchmap.log", "Catchmap Successful")) return true;
  error_box("Error", std::string("Catchmap did not complete (as part of ") + what + "). Hit OK to return to main menu");
  platform::delete_file(platform::find_input(m.STATIONDATAFILENAME));
  end_with_refresh(m);
  return false;
}

// --------------------------------------------------------------- skim merge
bool run_skim_merges(TARVOMENUGLOBALS& m) {
  static const char* const message[3] = {"Step 11.3. Running Losmerge, Part 1 of 3 (Current Network)",
                                         "Step 11.3. Running Losmerge, Part 2 of 3 (No-Build)",
                                         "Step 11.3. Running Losmerge, Part 3 of 3 (Build)"};
  // Goes through all three scenarios, running LOSMERGE for the selected ones and checking the
  // saved log of the others. One failure ends the batch, so SKIMMERGEOK is set only when all three
  // have passed.
  const std::string P = no_blank_form(m.PROJECTFOLDER);
  CLEARMESSAGE(m, message[0]);
  for (int s = 0; s < 3; ++s) {
    const std::string nn = two_digits(s + 1);
    std::string log = "gtflosmerge" + nn + ".log", copy = "gtflosmerge" + nn + "c2.log";
    if (m.SELSKIMMERGE[s]) {
      if (run_component(m, "LOSMERGE",
                        {P, "Skims/", P, "OutputData/", "OutputData/", kCode[s], cut(common::pad(m.parms.PARMGEOGRAPHYTYPE, 2), 2),
                         left_adjusted(m.SCENARIOFILELABEL[s])},
                        "losmerge.log") == Launch::StillRunning) {
        end_with_refresh(m);
        return false;
      }
      // The order matters: copy takes the numbered name before log is replaced. For scenario 0, a
      // run judges losmerge.log with gtflosmerge01.log as the copy; a skipped one judges
      // gtflosmerge01.log with gtflosmerge01c2.log.
      copy = log;
      log = "losmerge.log";
    }
    if (!log_completed(m, log, "Losmerge Successful", true, copy)) {
      error_box("Error", "Losmerge (" + nn + ") did not complete. Hit OK to return to main menu");
      platform::delete_file(platform::find_input(m.LOSMERGESTATUSFILENAME[s]));
      end_with_refresh(m);
      return false;
    }
    // Announces the next part; the test keeps the index within the three messages.
    if (s < 2) CLEARMESSAGE(m, message[s + 1]);
  }
  m.SKIMMERGEOK = true;
  return true;
}

// ------------------------------------------------------------------ growth
bool write_grow_files(TARVOMENUGLOBALS& m, bool special) {
  // Writes the control files of all three scenarios, selected or not. The special set has its own
  // file names, so run_model does not overwrite the files run_growth wrote.
  for (int s = 0; s < 3; ++s) {
    const std::string& name = special ? m.GROWCTLSFILENAME[s] : m.GROWCTLFILENAME[s];
    if (!write_control_file(name, grow_control_lines(m, s, special)))
      return stop(m, "Unable to write the control file " + name);
  }
  return true;
}

// Follows the pattern of run_skim_merges: selected scenarios run YEARSCALE, the others must have a
// saved log that shows success, and GROWOK waits for all three.
bool run_growth(TARVOMENUGLOBALS& m) {
  run_component(m, "AREATAB", {" "});
  if (!write_grow_files(m, false)) return false;
  const std::string base = common::trim(m.IMPORTOUTPUTNAME);
  const auto remove_year = [&](const std::string& year) {
    for (const char* ext : {".bin", ".dcb"})
      platform::delete_file(platform::find_input(base + common::pad(year, 4) + ext));
  };
  if (m.SELGROW[0]) remove_year(yr(m, 17));
  // Scenarios 1 and 2 both map to the run year, so selecting either removes that year's tables.
  // This has to happen before the loop: inside it, scenario 2 could delete what scenario 1 had
  // just made.
  if (m.SELGROW[1] || m.SELGROW[2]) remove_year(m.RUNYEARNAME);
  CLEARMESSAGE(m, "Step 11.4. Running Batch Grow for year " + common::trim(m.RUNYEARNAME));
  for (int s = 0; s < 3; ++s) {
    const std::string nn = two_digits(s + 1);
    std::string log = "yearscale" + nn + ".log", copy = "yearscale" + nn + "c2.log";
    if (m.SELGROW[s]) {
      if (run_component(m, "YEARSCALE", {no_blank_form(m.GROWCTLFILENAME[s])}, "yearscale.log") ==
          Launch::StillRunning) {
        end_with_refresh(m);
        return false;
      }
      copy = log;
      log = "yearscale.log";
    }
    if (!log_completed(m, log, "Yearscale Successful", true, copy)) {
      error_box("Error", "Yearscale (" + nn + ") did not complete. Hit OK to return to main menu");
      platform::delete_file(platform::find_input(m.GROWNZ2ZFILENAME[s]));
      end_with_refresh(m);
      return false;
    }
  }
  m.GROWOK = true;
  return true;
}

// ------------------------------------------------------------------- model
void run_model(TARVOMENUGLOBALS& m) {
  // All control files are written before the first program starts. The helpers that return false
  // have already shown the error and ended the batch, so a plain return is enough here.
  if (!write_grow_files(m, true)) return;
  CLEARMESSAGE(m, "Step 11.5. Starting TARVO ");
  if (!write_control_file(m.TARVOCONTROLFILENAME, model_control_lines(m))) {
    stop(m, "Unable to write the control file " + m.TARVOCONTROLFILENAME);
    return;
  }
  if (!run_station_table(m, "TARVO")) return;
  WRITEMESSAGE(m, "Starting Areatab");
  platform::sleep_ms(1000);
  run_component(m, "AREATAB", {" "});
  platform::sleep_ms(1000);
  WRITEMESSAGE(m, "Starting TARVO.exe");
  if (run_component(m, "TARVO", {no_blank_form(m.TARVOCONTROLFILENAME), "run"}, "TARVO.log") ==
      Launch::StillRunning) {
    end_with_refresh(m);
    return;
  }
  WRITEMESSAGE(m, "Finished TARVO.exe");
  if (!log_completed(m, "TARVO.log", "TARVO successfully completed")) {
    error_box("Error", "TARVO did not complete. Hit OK to return to main menu");
    platform::delete_file(platform::find_input(m.TARVOOUTPUTREPORT));
    platform::delete_file(platform::find_input(m.TARVOOUTPUTUTILITIES));
  }
  // Reached after success and failure alike; a failed run has by then lost its report and
  // utilities files.
  end_with_refresh(m);
}

}  // namespace

// Looks for the VOT entry in the fare structure file. VOT stays at -1 when no number is found, and
// FAREFILEFOUND tells a file without the entry from one that could not be opened.
void read_value_of_time(TARVOMENUGLOBALS& m) {
  m.VOT = -1.0;
  m.FAREFILEFOUND = 0;
  const std::string native = platform::find_input(m.FARESTRUCTUREFILENAME);
  if (!platform::file_exists(native)) return;
  std::ifstream in(native, std::ios::binary);
  if (!in) return;
  m.FAREFILEFOUND = 1;
  std::string line;
  while (platform::read_line(in, line)) {
    line = line.substr(0, 5000);
    if (!line.empty() && (line[0] == '!' || line[0] == '*')) continue;
    const std::size_t eq = line.find('=');
    // A line needs at least one character before the equals sign to have a key.
    if (eq == std::string::npos || eq == 0) continue;
    std::string key;
    // Blanks and NULs are dropped and letters raised, so "Vot = 12.5" gives the key VOT and the
    // value 12.5.
    for (char c : line.substr(0, eq))
      if (c != ' ' && c != '\0') key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    key = cut(key, 100);
    const std::string value = cut(common::rtrim(line.substr(eq + 1)), 100);
    if (key.empty() || key[0] == '!' || key != "VOT") continue;
    const std::optional<double> v = common::read_f(cut(value, 10));
    if (!v) {
      warning_box("Warning", "Fare Structure has a non-numeric VOT:" + common::trim(value));
      // Reading stops at a bad number, and VOT keeps what it held before. After a good one the
      // loop goes on, so a later entry replaces an earlier one.
      break;
    }
    m.VOT = *v;
  }
}

// Checks the project, asks for the scenarios, then runs the steps in the order their results are
// needed. A check that fails returns before any program is started.
void step_batch(TARVOMENUGLOBALS& m) {
  // The flags of the project as it is on disk now.
  status_refresh(m);
  const std::size_t length = common::rtrim(m.TARVOOUTPUTDATANAME).size();
  if (length > 240) {
    warning_box("Warning", "Maximum file length is " + common::format_i(static_cast<long>(length), 5) +
                               " (limit is 240). Shorten name of TARVO directory and GTFS subdirectories");
    return;
  }
  // A test goes ahead with an incomplete setup; only the full batch is held to the whole list.
  if (m.BATCHTESTSCEN == 0 && !m.SETUPOK) {
    std::string list;
    const std::pair<bool, const char*> items[] = {
        {m.PARMFILEOK, "Parm"},     {m.TAZCTPPOK, " TAZCTPP"}, {m.STATIONSOK, " Stat"},
        {m.LINEFILEOK, " LineFrq"}, {m.GTFSOK, " GTFS"},       {m.EQUIVOK, " Equiv"},
        {m.BLOCKOK, " Block"},      {m.BUFFERSOK, " StatBuff"}, {m.DISTRICTSOK, " District"},
        {m.IMPORTFILEOK, " Import"}};
    // The words carry their own leading blanks, so a missing parameter file and missing GTFS data
    // read as "Parm GTFS".
    for (const auto& [ok, word] : items)
      if (!ok) list += word;
    // The parameter file's fault is one the planner cannot see in the window.
    const std::string why = m.PARMFILEOK ? std::string() : ". Parameter file: " + m.PARMFILEPROBLEM;
    stop(m, "Not ready to run batch steps (" + list + ")" + why + ", Hit OK to return to main menu");
    return;
  }
  if (m.DOGROW || m.DOMODEL) {
    for (int n = 1; n <= 4; ++n) {
      if (n != m.RUNYEAROPTION) continue;
      // Entries 0 to 2 are needed for every option, the other three depend on it: option 2 needs
      // 7, 8 and 18.
      for (int i : {0, 1, 2, 4 + 3 * (n - 1), 5 + 3 * (n - 1), 17 + (n - 1)})
        if (common::trim(yr(m, i)).empty()) {
          error_box("Error", "Must select a defined year when running Grow or TARVO Steps. Hit OK to return to main menu");
          return;
        }
    }
  }
  if (m.IMPORTMODE == 1 && file_present(m.IMPORTDEFAULTNAME)) {
    if (!ask_yes_no("Warning: The standard import trip file (" + m.IMPORTDEFAULTNAME +
                        ") exists but the TARVO mode is set to SYNTETHIC. OK to Continue?",
                    false))
      return;
  }
  read_value_of_time(m);
  if (m.BATCHTESTSCEN == 0) {
    // In a full batch the flag is true without any zones being named; choose_test_paths sets it
    // from the zones instead.
    m.TESTPATHSFLAG = true;
    if (!choose_scenarios(m)) return;
  } else {
    switch (choose_test_paths(m)) {
      case TestChoice::Cancelled: return;
      case TestChoice::Declined: end_with_refresh(m); return;
      case TestChoice::Run: break;
    }
  }
  // A step that returns false has already reported its failure and ended the batch, so nothing
  // more is done here.
  if (m.DOEXTRACT && !run_census_extraction(m)) return;
  if (m.DOPATHS) {
    // Each step requires the flags of the steps before it, whether they ran now or were already
    // complete. A test is let through without the extraction.
    if (!m.EXTRACTOK && m.BATCHTESTSCEN == 0) {
      stop(m, "Not ready to run Skednet, Hit OK to return to main menu");
      return;
    }
    // A non-path test skips the station table but still goes through the penalty file and the path
    // parts.
    if ((m.BATCHTESTSCEN == 0 || m.TESTPATHSFLAG) && !run_station_table(m, "SKEDNET")) return;
    if (!write_project_penalty_file(m)) return;
    if (!run_path_parts(m)) return;
  }
  if (m.DOSKIMMERGE) {
    if (!m.EXTRACTOK || !m.PATHSOK) {
      stop(m, "Not ready to run Losmerge, Hit OK to return to main menu");
      return;
    }
    if (!run_skim_merges(m)) return;
  }
  if (m.DOGROW) {
    if (!m.EXTRACTOK || !m.PATHSOK || !m.SKIMMERGEOK) {
      stop(m, "Not ready to prepare forecast years, Hit OK to return to main menu");
      return;
    }
    if (!run_growth(m)) return;
  }
  if (m.DOMODEL) {
    if (!m.EXTRACTOK || !m.PATHSOK || !m.SKIMMERGEOK || !m.GROWOK) {
      stop(m, "Not ready to run TARVO, Hit OK to return to main menu");
      return;
    }
    // run_model ends the batch on each of its own paths, so the closing call below is not needed
    // after it.
    run_model(m);
    return;
  }
  end_with_refresh(m);
}

}  // namespace tarvomenu
