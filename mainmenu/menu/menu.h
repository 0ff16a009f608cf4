// The main menu: its shared state and the routines of its window, its
// dialogs, its status labels and its zone-to-zone query. Every routine takes
// the menu state; the main window is m.dialog.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/parmfile/parameter_set.h"
#include "platform/process.h"
#include "platform/ui.h"

namespace tarvomenu {

inline constexpr const char* kVersion = "v2.53";
inline constexpr const char* kVersionDate = "02/28/2024";
inline constexpr std::size_t kMessageLength = 120;   // TEXTMESSAGE
inline constexpr std::size_t kBoxTextLength = 380;   // texts of boxes that name a file
inline constexpr std::size_t kFileNameLength = 260;  // open-file dialog buffer
inline constexpr int kYearDefs = 26;

// Thrown to end the menu program from anywhere inside it (Exit, a fatal
// stop); run_menu() returns its code.
struct MenuEnd {
  int exit_code = 0;
};

struct TARVOMENUGLOBALS {
  // Start-up and the selections of the outside programs.
  std::string PROGRAMCWD;      // the menu folder: TARVOCOMPONENTS and DataTemplates lie in it
  std::string SETTINGSFOLDER;  // TARVOMENU.ctl and the menu log: the menu folder, or the planner's
                               // settings folder when the menu folder is not writable (empty: PROGRAMCWD)
  std::string GISFILENAME;
  std::string PYTHONFILENAME;
  int GISTYPE = 0;
  int PYTHONTYPE = 0;
  std::string CTLFILENAME;
  int AUTORUN = 0;
  int NPROCESSORS = 1;
  bool ZONEDETAILFLAG = false;

  // Message list and menu log.
  std::int32_t MESSAGECOUNT = 0;
  std::string TEXTMESSAGE;
  std::FILE* log = nullptr;  // "TARVOMENU.log", held under an exclusive lock
  platform::ui::Dialog* dialog = nullptr;

  // Dispatch.
  bool DOITFLAG = false;
  bool REFRESHFLAG = false;
  bool EDITPARMFLAG = false, LISTINPUTSFLAG = false, DEFINEYEARSFLAG = false, GTFSPLANFLAG = false,
       SPECSTATLOCFLAG = false, STATIONBUFFERSFLAG = false, GENSERVPLANFLAG = false,
       DEFINEDISTRICTSFLAG = false, ZONEMATCHFLAG = false, PREPAREBLOCKFLAG = false, BATCHFLAG = false,
       REPORTFLAG = false, MAPOUTPUTFLAG = false, MAPOUTPUTUBFLAG = false;
  int BATCHTESTSCEN = 0;
  bool step_running = false;      // no step runs inside another
  bool keep_trip_factors = false;  // the batch press replaced old trip factors

  // The parameter set as the step actions last read it.
  parmfile::PARAMETERSET parms;

  // Status flags (labels of the main window) and the per-scenario flags.
  std::string PARMFILEPROBLEM;  // why PARMFILEOK is false, for the planner
  bool PARMFILEOK = false, TAZCTPPOK = false, YEARSOK = false, STATIONSOK = false, LINEFILEOK = false,
       GTFSOK = false, EQUIVOK = false, BLOCKOK = false, BUFFERSOK = false, DISTRICTSOK = false,
       EXTRACTOK = false, PATHSOK = false, SKIMMERGEOK = false, GROWOK = false, MODELOK = false,
       RESULTSOK = false, IMPORTFILEOK = false;
  // Whether the flags above come from a status pass, rather than being
  // the start's or a cleared status.
  bool status_checked = false;
  std::array<bool, 3> SCENPATHSOK{}, SCENSKIMMERGEOK{}, SCENGROWOK{};
  int IMPORTMODE = 1;
  std::string OPMODELABEL;
  bool SETUPOK = false;
  bool ROUTECOUNTOK = false;
  bool WALKSHAPEOK = false;

  // The parameter file's project folder and its sub-folders as they are
  // spelt on disk (the canonical spelling when a folder is new); native
  // paths ending in '/'. Every project file name below is built on them.
  std::string CTLFILEPATH;  // the parameter file, absolute
  std::string PROJECTFOLDER;
  std::map<std::string, std::string> FOLDER;  // canonical name ("Inputs", "GTFOutput/PK_TR_EXST") -> path

  // Project file names, built by the step actions from the parameter file.
  std::array<std::string, 3> TAZFILENAME, CENBLKFILENAME1;
  std::array<std::array<std::string, 3>, 3> CTPPFILENAME, CTPPFILENAME2;  // [part][state]
  std::string MPOTAZFILENAME1, MPOTAZFILENAME3, AUTOSKIMFILENAME, ROUTERIDERFILENAME, WALKCONSHAPEFILENAME,
      FARESTRUCTUREFILENAME;
  std::string STATIONFILENAME1, STATIONFILENAME2, STATIONFILENAME3, STATIONINPUTSFILENAME, STATIONHOLDFILENAME,
      DEFAULTSTATIONFILENAME;
  bool STATIONINPUTSEXIST = false;
  std::string LINEFILENAME1, LINEFILENAME2, LINEFILENAME3, DEFAULTLINEFILENAME, LINEFILENAMENOBLANK,
      CTLFILENAMENOBLANK;
  std::array<std::string, 60> GTFFILENAME;  // element n-1 is set n
  std::array<std::array<int, 5>, 3> PAGEUSED{};  // [scenario][page]
  std::array<std::string, 3> SCENARIOFILELABEL;
  std::string DISTRICTFILENAME, DISTRICTZONENAME, DISTRICTZONESTEM, DISTRICTMAPSTEM;
  std::string AUTOSKIMBINNAME, IMPORTDEFAULTNAME, IMPORTFILENAME, IMPORTOUTPUTNAME, EQUIVFILENAME, EQUIV2FILENAME,
      BLOCKINZONEFILENAME, ZONEDATAFILENAME, STATIONDATAFILENAME, ZONESUMFILENAME, ZONEROOTNAME, SCRATCHROOTNAME,
      TARVOCONTROLFILENAME, GROWTHFACTORFILENAME;
  std::array<std::string, 3> ZONE2ZONEFILENAME, GROWNZ2ZFILENAME, GROWNZ2ZPRINTNAME, LOSMERGESTATUSFILENAME,
      GROWCTLFILENAME;
  std::array<std::string, 4> GROWCTLSFILENAME;
  std::array<std::string, 18> SKEDNETOUTPUTFILENAME, SKEDNETCTLFILENAME;
  std::string TARVOOUTPUTQUERY, TARVOOUTPUTDATANAME, TARVOOUTPUTREPORT, TARVOOUTPUTUTILITIES, TARVOOUTPUTPOPEMP;
  std::string YEARDEFFILENAME;

  // Run year.
  int RUNYEAROPTION = 1;
  std::string RUNYEARNAME, BASEYEARNAME;

  // Values derived from the parameter set on every call.
  double BOARDCOSTFACTOR = 0;
  std::string WALKCOSTTEXT = "1.5", WALKLIMITTEXT = "1.0";

  // Batch selections of the main window.
  bool DOEXTRACT = false, DOPATHS = false, DOSKIMMERGE = false, DOGROW = false, DOMODEL = false,
       DEBUGZONEFLAG = false;

  // The batch run: scenarios chosen per step (existing, no-build, build),
  // the GTFS test's zones, the value of time of the fare-structure file.
  std::array<bool, 3> SELEXTRACT{}, SELPATHS{}, SELSKIMMERGE{}, SELGROW{};
  bool TESTPATHSFLAG = true;
  std::string TESTORIGZONE, TESTDESTZONE;
  double VOT = -1.0;
  int FAREFILEFOUND = 0;

  // The year-definition step's field-name list.
  std::vector<std::string> FIELDNAME;

  // Year definitions; element i-1 holds entry i.
  std::array<std::string, kYearDefs> YRDEFVAR;
  bool NOTICESHOWN = false;
  std::array<bool, 4> RUNYEAR{};  // current, opening, 10-year, 20-year

  // Project copy.
  std::string COPYFROMFILENAME;

  // Map options.
  bool UBMAPPA = true;
  int MAPOPTIONSSET = 0;
  int MAPSUBMODE = 0, MAPACCESSMODE = 0, MAPPURPOSE = 0, MAPCAR = 0, MAPPRODATTR = 0;
  std::string MAPDISTRICT, MAPDISTRICTDESC, MAPZONE, MAPALT, MAPSKIMALT;
  int MAPALTINDEX = 0, MAPTIMETYPE = 0, MAPTIMEINCR = 0;

  // Results and maps (steps 12, 13a, 13): the legend labels of the benefit
  // classes -3..3 (element class + 3), kept from one step 13a to the next.
  std::array<std::string, 7> UBCLASSLABEL;

  // The step actions (DOCOMMANDS); replaceable so that tests can watch the dispatch.
  std::function<void(TARVOMENUGLOBALS&)> step_actions;
};

// --- start-up, main window and exit ---
// The program: returns the process exit code.
int run_menu(int argc, char** argv);
// The kinds of outside GIS: 1 to 3 the desktop programs of the other
// platform (none runs here), 4 QGIS.
inline constexpr int kGisQgis = 4;
// The kind of a GIS program from its file name: kGisQgis for qgis in any
// case, with a version suffix (qgis-ltr) or a .bin/.sh wrapper; else 0.
int gis_kind(std::string_view path);
void GISTYPECHECK(TARVOMENUGLOBALS& m);
void PYTHONTYPECHECK(TARVOMENUGLOBALS& m);
// The kind of a Python program from its file name (1 pythonw.exe, 2 python.exe, 3 propy.bat, else 0).
int python_kind(std::string_view path);
// Exit: saves the selections and ends the menu; while a step runs, asks first.
void RUNCANCEL(TARVOMENUGLOBALS& m);
// "TARVOMENU.ctl" in the start folder: line 1 the GIS, line 2 the Python program.
void read_menu_settings(TARVOMENUGLOBALS& m);
void write_menu_settings(const TARVOMENUGLOBALS& m);
// The menu log as the single-instance lock; false when another menu holds it.
bool open_menu_log(TARVOMENUGLOBALS& m);
// Connects every control of the main window to its routine.
void connect_main_window(TARVOMENUGLOBALS& m);

// --- message list ---
void WRITEMESSAGE(TARVOMENUGLOBALS& m);
void WRITEMESSAGE(TARVOMENUGLOBALS& m, std::string_view text);
void CLEARMESSAGE(TARVOMENUGLOBALS& m);
void CLEARMESSAGE(TARVOMENUGLOBALS& m, std::string_view text);

// --- message boxes of the menu ---
void error_box(std::string_view title, std::string_view text);
void warning_box(std::string_view title, std::string_view text);
bool ask_yes_no(std::string_view text, bool default_no = false, std::string_view title = "Question");

// --- step buttons and dispatch ---
enum class Step {
  EditParm, ListInputs, DefineYears, GtfsPlan, GtfsTestExst, GtfsTestNobl, GtfsTestBld, SpecStatLoc,
  StationBuffers, GenServPlan, DefineDistricts, ZoneMatch, PrepareBlock, Batch, Report, MapOutput,
  MapOutputUb,
};
void run_step_button(TARVOMENUGLOBALS& m, Step step);
// While a step (or anything that writes messages) runs, every control of the
// main window but Exit is disabled, so that no step runs inside another; the
// earlier states come back at the end, also when it ends by an exception.
class StepGuard {
 public:
  explicit StepGuard(TARVOMENUGLOBALS& m);
  ~StepGuard();
  StepGuard(const StepGuard&) = delete;
  StepGuard& operator=(const StepGuard&) = delete;

 private:
  TARVOMENUGLOBALS& m_;
  std::map<int, bool> was_;
};
void RUNRUNBATCHSTEPS2(TARVOMENUGLOBALS& m);
void RUNIT(TARVOMENUGLOBALS& m);
void REFRESH(TARVOMENUGLOBALS& m);
// Calls the step actions (m.step_actions, else the built-in ones).
void DOCOMMANDS(TARVOMENUGLOBALS& m);
// The built-in step actions: the preamble, the step the press asked for, and
// the status pass.
void default_step_actions(TARVOMENUGLOBALS& m);
// The old person-trip factors of an earlier version (all three 0-car factors).
bool has_old_trip_factors(const parmfile::PARAMETERSET& p);
void replace_old_trip_factors(parmfile::PARAMETERSET& p);

// --- the step actions' preamble: names, labels, environment, folders ---
// The folder TARVOMENU.ctl and the menu log go to.
std::string settings_folder(const TARVOMENUGLOBALS& m);
// The menu folder: TARVO_MENU_FOLDER when set, else the folder above the
// program's own (<menu folder>/TARVOCOMPONENTS/TARVOMENU).
std::string menu_folder_of_executable();
// A path with every blank up to its last non-blank character written as '?'.
std::string no_blank_form(std::string_view path);
// The scenario labels from the GTFS file-set prefixes (and PAGEUSED, GTFFILENAME).
void build_scenario_labels(TARVOMENUGLOBALS& m);
// A label or year text made a safe part of a file name: blanks and
// separators taken out. Empty problem when it may stand in a file name.
std::string clean_name_part(std::string_view text);
std::string name_part_problem(std::string_view cleaned);
// The sub-folders of the project, created (canonical spelling) unless they
// exist in any case; fills m.FOLDER.
void resolve_project_folders(TARVOMENUGLOBALS& m, bool create);
const std::string& project_folder(const TARVOMENUGLOBALS& m, const std::string& canonical);
void build_first_names(TARVOMENUGLOBALS& m);
void build_second_names(TARVOMENUGLOBALS& m);
void set_tool_environment(TARVOMENUGLOBALS& m);
void set_year_environment(TARVOMENUGLOBALS& m);
void set_year_labels(TARVOMENUGLOBALS& m, bool read);
// Run year from the radio buttons, then the names that carry a year; false
// (after a message) when a year text cannot stand in a file name.
bool set_run_year(TARVOMENUGLOBALS& m);
void copy_line_template(TARVOMENUGLOBALS& m);

// --- starting programs and testing their logs ---
// The start options of every program the menu starts: the menu folder as
// current folder, the menu's scripted answers removed from the environment,
// and the console user interface kept under the console backend.
platform::StartOptions start_options(const TARVOMENUGLOBALS& m);
// A program of TARVOCOMPONENTS, found without regard to case.
std::string component_path(const TARVOMENUGLOBALS& m, std::string_view program);
enum class Launch { Done, StillRunning };
// Starts a program of the suite and waits. With a log name, the log in the
// project's Logfiles is first cleared: when another copy still holds it,
// "<program> is still running" is shown and nothing starts.
Launch run_component(TARVOMENUGLOBALS& m, std::string_view program, const std::vector<std::string>& args,
                     std::string_view log_name = {});
// The completion test: the last line of the log holds `expected` from
// column 23 (or 22 with also_22); with a copy name the log is copied.
bool log_completed(TARVOMENUGLOBALS& m, std::string_view log_name, std::string_view expected, bool also_22 = false,
                   std::string_view copy_name = {});
// Shows a text file to the planner.
void view_file(TARVOMENUGLOBALS& m, const std::string& path);

// --- batch steps ---
// The batch run of step 11 and the GTFS tests of steps 5a-5c.
void step_batch(TARVOMENUGLOBALS& m);
// The control files: their lines, and the file written whole (CR LF lines).
std::string left_adjusted(std::string_view text);
bool write_control_file(const std::string& path, const std::vector<std::string>& lines);
std::vector<std::string> cenflow_control_lines(TARVOMENUGLOBALS& m);
// part 1..18; *district_missing set (and the lines cut short) when a full
// batch finds no district table.
std::vector<std::string> skednet_control_lines(const TARVOMENUGLOBALS& m, int part, bool* district_missing);
// s 0..2; special: the special-market file the model's growth runs use.
std::vector<std::string> grow_control_lines(const TARVOMENUGLOBALS& m, int s, bool special);
std::vector<std::string> model_control_lines(TARVOMENUGLOBALS& m);
// The project penalty file the path-builder parts read, from the planner's
// file and the station table; false (after its messages) on a fault.
bool write_project_penalty_file(TARVOMENUGLOBALS& m);
// The value of time of the fare-structure file (VOT, FAREFILEFOUND).
void read_value_of_time(TARVOMENUGLOBALS& m);
// The path-builder step: control files, parallel parts, checks and reuse;
// false when the batch is to end.
bool run_path_parts(TARVOMENUGLOBALS& m);
// Copies part p's results to part t (1..18) as the reuse between scenarios does.
void copy_part_results(TARVOMENUGLOBALS& m, int p, int t);

// --- set-up steps ---
void step_edit_parameters(TARVOMENUGLOBALS& m);
void step_line_file(TARVOMENUGLOBALS& m);
void step_zone_tool(TARVOMENUGLOBALS& m, int step);  // 7, 9 or 10
void step_define_years(TARVOMENUGLOBALS& m);
void step_define_districts(TARVOMENUGLOBALS& m);
// --- step 6, station locations (details in stations.h) ---
void step_station_locations(TARVOMENUGLOBALS& m);
void status_refresh(TARVOMENUGLOBALS& m);
// The parameter file has the editor's layout and every scenario a file set.
bool parameter_file_ok(std::string_view path);
// Why it has not (which line, and what is wrong with it), or empty.
std::string parameter_file_problem(std::string_view path);

// --- comma-field readers ---
std::string READFIELDC(int n, std::string_view SCANLN);
std::int32_t READFIELDI(int n, std::string_view SCANLN, std::string_view CURRENTFILE);
float READFIELDR(int n, std::string_view SCANLN, std::string_view CURRENTFILE);
double READFIELDR8(int n, std::string_view SCANLN, std::string_view CURRENTFILE);

// --- parameter-file selection, project copy, outside programs ---
// ".ctl" appended unless the name ends in it (any case); short names always get it.
std::string with_ctl_extension(std::string name);
void OPENPARM(TARVOMENUGLOBALS& m);
void OPENCOPYFROMPARM(TARVOMENUGLOBALS& m);
// The copy branch; returns to OPENPARM's refresh.
void copy_project(TARVOMENUGLOBALS& m);
void OPENGIS(TARVOMENUGLOBALS& m);
void OPENPYTHON(TARVOMENUGLOBALS& m);

// --- status ---
// A file counts as present when it opens for reading as an existing regular
// file that no other program holds exclusively. Blank names are absent.
bool file_present(std::string_view name);
std::string STATUSLABEL(bool flag);      // 12 characters
std::string STATUSFILELABEL(bool flag);  // 15 characters
void STATUSCLEAR(TARVOMENUGLOBALS& m);
void STATUSREFRESH(TARVOMENUGLOBALS& m);
void CHECKSTATUSGROW(TARVOMENUGLOBALS& m);
// What the reporting steps lack when RESULTSOK is false, for the line that
// follows their "Not ready" box.
std::vector<std::string> results_missing(const TARVOMENUGLOBALS& m);

// --- small readers ---
// The last line of a program's log (80 characters) or "No file found";
// with a copy name, every line is also copied left-aligned.
std::string LOGSTATUS(std::string_view FILENAME, std::string_view FILENAME2);
// The year definitions; `answer` 6 offers to create a missing file.
void READYRDEFVAR(TARVOMENUGLOBALS& m, int& answer);
extern const std::array<const char*, kYearDefs> DLGFIELDNAME;

// --- dialogs shown by the steps ---
// With show, each text set on a dialog also goes to `shown` when given, as
// "ID text" (a page caption as "caption text"), so that tests can read what a
// closed dialog said.
void SHOWFILESTATUS(TARVOMENUGLOBALS& m, bool show, std::vector<std::string>* shown = nullptr);
void SHOWGTFSSTATUS(TARVOMENUGLOBALS& m, bool show, std::vector<std::string>* shown = nullptr);
bool SELECTMAPOPTIONSUB(TARVOMENUGLOBALS& m);
bool SELECTMAPOPTIONS(TARVOMENUGLOBALS& m);

// --- zone-to-zone query ---
void Z2ZQUERYRUN(TARVOMENUGLOBALS& m);

// --- add-in interface copy ---
void MAKETCUI(TARVOMENUGLOBALS& m, std::string_view TCFILEIN, std::string_view TCFILEOUT);
std::string REVSLASH(std::string_view text);  // 1000 characters

// Cut to n characters (no padding).
inline std::string cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, std::min(n, s.size()))); }

}  // namespace tarvomenu
