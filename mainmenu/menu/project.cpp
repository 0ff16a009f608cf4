// The part of every step action that rebuilds the project from the
// parameter file: the project folders, every project file name, the
// scenario labels, the run year and the environment of the zone tools.
#include <cstdlib>

#include "common/file_name_part.h"
#include "common/fortran_format.h"
#include "common/fields.h"
#include "common/text.h"
#include "mainmenu/menu/menu.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "resources/main_menu.h"

namespace tarvomenu {

namespace {

// The project's folders in the order they are created, each after its
// parent; this spelling is used for every folder the menu creates.
const char* const kFolders[] = {
    "Inputs",  "Logfiles", "GTFOutput", "GTFOutput/PK_TR_EXST", "GTFOutput/OP_TR_EXST", "GTFOutput/PK_TR_NOBL",
    "GTFOutput/OP_TR_NOBL", "GTFOutput/PK_TR_BLD-", "GTFOutput/OP_TR_BLD-", "Districts", "OutputData", "Stops",
    "Skims",   "Scratch",  "Reports",
};

// Indexed by scenario, 0 to 2. Each code is four characters long, the third filled up with "-",
// because the zone-to-zone query cuts the code out of a finished file name by position.
const char* const kCode[3] = {"EXST", "NOBL", "BLD-"};

// Two characters in every case, so that comparisons such as G == "AC" and the names starting with
// G have a fixed form.
std::string geography(const TARVOMENUGLOBALS& m) { return common::pad(cut(m.parms.PARMGEOGRAPHYTYPE, 2), 2); }
std::string state_postal(const TARVOMENUGLOBALS& m, int k) { return common::pad(cut(m.parms.PARMSTATECODE[k], 2), 2); }
// The parameter text holds the postal code in its first two characters and the number in the fifth
// and sixth: "OH  39" gives "39". A text of four characters or fewer gives two blanks, and the
// size test keeps substr from throwing on a short text.
std::string state_fips(const TARVOMENUGLOBALS& m, int k) {
  return common::pad(m.parms.PARMSTATECODE[k].size() > 4 ? m.parms.PARMSTATECODE[k].substr(4, 2) : "", 2);
}
// A slot is unused when its text starts with "No", in exactly this case. Any other text, even an
// empty one, counts as used.
bool state_used(const TARVOMENUGLOBALS& m, int k) { return cut(m.parms.PARMSTATECODE[k], 2) != "No"; }

// The agency number of the parameter set in four digits, "0000" when its
// first four characters do not read as a number.
std::string mpo_code(const TARVOMENUGLOBALS& m) {
  const std::string field = common::NOBLANK(cut(m.parms.PARMMPOCODE, 4));
  const std::string digits = common::rtrim(field);
  int value = 0;
  if (!digits.empty()) {
    char* end = nullptr;
    const long v = std::strtol(digits.c_str(), &end, 10);
    // The whole text must be digits within four places: "12" becomes "0012", while "12a" and
    // "12345" leave the value at 0. The range also keeps the printed number inside buf.
    if (end && *end == '\0' && v >= 0 && v <= 9999) value = static_cast<int>(v);
  }
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04d", value);
  return buf;
}

std::string label(const TARVOMENUGLOBALS& m, int s) { return common::trim(m.SCENARIOFILELABEL[s]); }

// An empty label still leaves its separator, so the labels "A", "" and "C" give "A##C" and each
// scenario keeps its place in the name.
std::string all_labels(const TARVOMENUGLOBALS& m) { return label(m, 0) + "#" + label(m, 1) + "#" + label(m, 2); }

// A real number from a parameter text; 0 when it does not read as one.
double number_of(std::string_view text) {
  const std::string t = common::trim(text);
  if (t.empty()) return 0;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // Characters left over after the number make the whole text count as 0, so "1.5x" is not taken
  // as 1.5.
  return end && *end == '\0' ? v : 0;
}

// Trimming here keeps the padding of fixed-width parameters out of the values, so callers can pass
// them as they are.
void set(const std::string& name, const std::string& value) { platform::set_env(name, common::trim(value)); }

}  // namespace

// Replaces each inner blank by "?", which file patterns read as any one character. The length
// after dropping trailing blanks stays the same: "My Dir/a" becomes "My?Dir/a".
std::string no_blank_form(std::string_view path) {
  std::string out = common::rtrim(path);
  for (char& c : out)
    if (c == ' ') c = '?';
  return out;
}

// Removes the characters instead of replacing them, so "Feed 1/" becomes "Feed1". The result can
// be empty, and callers that need a name must supply one, as set_run_year does with its fallback.
std::string clean_name_part(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\\' && c != '/' && c != '\t') out.push_back(c);
  return out;
}

// An empty result means the text can be used; otherwise the result is worded to fit into the
// caller's message. It expects text that has been through clean_name_part.
std::string name_part_problem(std::string_view cleaned) { return common::file_name_part_problem(cleaned); }

// Looks up a folder by its spelling in kFolders. The lookup uses find, so an unknown name adds no
// entry and gives a reference to a shared empty string; a file name built on that has no folder in
// front.
const std::string& project_folder(const TARVOMENUGLOBALS& m, const std::string& canonical) {
  static const std::string none;
  const auto it = m.FOLDER.find(canonical);
  return it == m.FOLDER.end() ? none : it->second;
}

// Fills m.FOLDER, which the name builders below read, so it has to run before them. PROJECTFOLDER
// must already end in a separator, because the folder names are appended to it directly.
void resolve_project_folders(TARVOMENUGLOBALS& m, bool create) {
  for (const char* canonical : kFolders) {
    const std::string name(canonical);
    const std::size_t slash = name.rfind('/');
    // A nested folder takes its parent from the entry made earlier in this loop. If "GTFOutput"
    // came after "GTFOutput/PK_TR_EXST" in kFolders, the index would insert an empty parent and
    // the path would lose the project folder.
    const std::string parent = slash == std::string::npos ? m.PROJECTFOLDER : m.FOLDER[name.substr(0, slash)];
    const std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
    // A folder already on disk in another case ("logfiles") is used as it is.
    std::string path = platform::find_input(parent + leaf);
    if (!platform::folder_exists(path)) {
      // Nothing usable was found, so the path goes back to the menu's own spelling before the
      // folder is created.
      path = parent + leaf;
      if (create) platform::make_folder(path);  // a failure shows in the step that needs the folder
    }
    // Stored whether or not the folder exists, and with its closing separator, so that names can
    // be appended directly.
    m.FOLDER[name] = path + "/";
  }
}

// Derives the feed paths, the labels and the used pages from the 60 prefixes in one pass. It needs
// the Inputs folder resolved, and build_second_names needs its labels.
void build_scenario_labels(TARVOMENUGLOBALS& m) {
  const std::string& inputs = project_folder(m, "Inputs");
  // Labels are built by appending and page flags are only ever set in the loop, so both must start
  // empty; otherwise a second call would add to the previous project's values.
  for (auto& l : m.SCENARIOFILELABEL) l.clear();
  for (auto& row : m.PAGEUSED) row.fill(0);
  for (int n = 1; n <= 60; ++n) {
    // The entries form five pages of twelve, with four for each scenario on a page. Entry 18 gives
    // s = (17 % 12) / 4 = 1 and p = 17 / 12 = 1: the second scenario on the second page.
    const int s = ((n - 1) % 12) / 4, p = (n - 1) / 12;
    const std::string prefix = common::rtrim(m.parms.PARMGTFFILEDATAPREFIX[n - 1]);
    std::string& name = m.GTFFILENAME[n - 1];
    if (common::trim(prefix).empty()) {
      name.clear();
      // Entries 1, 5 and 9 are the first of each scenario on the first page. That page counts as
      // used even when they are blank.
      if (n == 1 || n == 5 || n == 9) m.PAGEUSED[s][0] = 1;
      continue;
    }
    // The prefix names a feed folder under Inputs (and any file-name prefix).
    name = inputs + (prefix[0] == '\\' || prefix[0] == '/' ? prefix.substr(1) : prefix);
    // Prefixes are joined with "-": "FeedA/" and "FeedB/" give "FeedA/-FeedB/-", which the last
    // loop turns into "FeedA-FeedB". The joined text is held to 200 characters.
    m.SCENARIOFILELABEL[s] = cut(common::trim(m.SCENARIOFILELABEL[s]) + common::trim(prefix) + "-", 200);
    m.PAGEUSED[s][p] = 1;
  }
  for (auto& l : m.SCENARIOFILELABEL) {
    // A scenario without prefixes has an empty label here, and pop_back on an empty string would
    // be undefined.
    std::string t = common::trim(l);
    if (!t.empty()) t.pop_back();  // the last "-"
    l = clean_name_part(t);
  }
}

// Builds the names that do not depend on the scenario labels: mostly inputs, plus the station and
// line files in Scratch. The folders must be resolved first, since each name is plain text
// appended to a folder entry.
void build_first_names(TARVOMENUGLOBALS& m) {
  const std::string I = project_folder(m, "Inputs"), S = project_folder(m, "Scratch");
  const std::string G = geography(m), M = m.PROGRAMCWD;
  // The extension of the CTPP tables follows the geography type; a type other than "AC" and "A2"
  // takes ".dat".
  const std::string ext = G == "AC" ? ".ACS" : G == "A2" ? ".AC2" : ".dat";
  const std::string mpo = mpo_code(m);
  for (int k = 0; k < 3; ++k) {
    const bool used = state_used(m, k);
    // The first slot is named even when its state is unused, while the other two become empty.
    // With geography "TR" and number "39" the name is TR39_d00.shp in Inputs.
    m.TAZFILENAME[k] = k == 0 || used ? I + G + state_fips(m, k) + "_d00.shp" : "";
    m.CENBLKFILENAME1[k] = k == 0 || used ? I + "CensusBlocks_" + state_postal(m, k) + ".shp" : "";
    const std::string st = state_postal(m, k);
    m.CTPPFILENAME2[0][k] = used ? st + "_ctpp1_t030_t046" + ext : "";
    m.CTPPFILENAME2[1][k] = used ? st + "_ctpp2_t001_t017" + ext : "";
    // These three geographies have one third-part table for each used state. The others share a
    // single table named by the agency number, so only the first slot is filled.
    if (G == "TR" || G == "AC" || G == "A2") m.CTPPFILENAME2[2][k] = used ? st + "_ctpp3_sumlv140" + ext : "";
    else m.CTPPFILENAME2[2][k] = k == 0 && used ? "MPO" + mpo + "_ctpp3_sumlv944" + ext : "";
    // An empty short name must stay empty. Putting the folder in front would make an unused slot
    // look like a file.
    for (int part = 0; part < 3; ++part)
      m.CTPPFILENAME[part][k] = m.CTPPFILENAME2[part][k].empty() ? "" : I + m.CTPPFILENAME2[part][k];
  }
  m.STATIONFILENAME1 = I + "TARVOStations.shp";
  // The same station file in three forms: the shapefile itself, a pattern for all its companion
  // files and the bare stem to which an extension can be added.
  m.STATIONFILENAME2 = I + "TARVOStations.*";
  m.STATIONFILENAME3 = I + "TARVOStations";
  m.STATIONINPUTSFILENAME = I + "TARVOStationInputs.txt";
  // Tells only whether the file was there at this call; the names must be built again to notice
  // one created later.
  m.STATIONINPUTSEXIST = file_present(m.STATIONINPUTSFILENAME);
  m.STATIONHOLDFILENAME = S + "TARVOStationHold.txt";
  m.DEFAULTSTATIONFILENAME = platform::join_path(M, "DataTemplates/TARVOStations");
  m.ROUTERIDERFILENAME = I + "Route_Counts.txt";
  m.WALKCONSHAPEFILENAME = I + "WalkLinks.shp";
  m.MPOTAZFILENAME1 = I + "MPO" + mpo + "TAZPopEmp.shp";
  m.MPOTAZFILENAME3 = I + "MPO" + mpo + "TAZPopEmp";
  m.YEARDEFFILENAME = I + "TARVOYearDef.ctl";
  m.LINEFILENAME1 = S + "TARVOLineData.asc";
  m.LINEFILENAME2 = S + "TARVOLineData.*";
  m.LINEFILENAME3 = S + "TARVOLineData";
  m.DEFAULTLINEFILENAME = platform::join_path(M, "DataTemplates/TARVOLineData");
  m.LINEFILENAMENOBLANK = no_blank_form(m.LINEFILENAME1);
  m.AUTOSKIMFILENAME = I + "TARVO_PATH_Auto_Skim.csv";
  m.FARESTRUCTUREFILENAME = I + "TARVO_fare_structure.ctl";
}

// Builds the names that carry the district, the scenario labels or the run year. Run it after
// build_scenario_labels, because the labels are copied into the names. The year is left as "xxxx"
// until set_run_year rebuilds those names, and calling this again brings the "xxxx" back.
void build_second_names(TARVOMENUGLOBALS& m) {
  const std::string I = project_folder(m, "Inputs"), O = project_folder(m, "OutputData"),
                    D = project_folder(m, "Districts"), S = project_folder(m, "Scratch"),
                    K = project_folder(m, "Skims"), R = project_folder(m, "Reports");
  const std::string G = geography(m);
  const std::string district = common::rtrim(m.parms.PARMDISTRICTNAME).empty() ? "District"
                                                                                 : common::rtrim(m.parms.PARMDISTRICTNAME);
  m.DISTRICTFILENAME = I + G + "_" + district + ".asc";
  m.DISTRICTZONENAME = D + G + "_" + district + "Zone.shp";
  m.DISTRICTZONESTEM = D + G + "_" + district + "Zone";
  m.DISTRICTMAPSTEM = D + district + "Zone";
  m.AUTOSKIMBINNAME = O + "TARVO_PATH_Auto_Skim";
  m.IMPORTDEFAULTNAME = I + "TARVO_Imported_Trip_Tables.csv";
  const std::string import = common::trim(m.parms.PARMIMPORTTRIPFILENAME);
  // Modes up to 1 leave the name empty. In higher modes a typed name is taken without extension,
  // so "trips" becomes trips.csv in Inputs, and a blank one falls back to the default.
  m.IMPORTFILENAME = m.IMPORTMODE > 1 ? (import.empty() ? m.IMPORTDEFAULTNAME : I + import + ".csv") : "";
  m.IMPORTOUTPUTNAME = O + "TARVO_Imported_Trip_Tables";
  m.EQUIVFILENAME = O + G + "_TARVO_PATH_Auto_Equiv.csv";
  m.EQUIV2FILENAME = O + G + "_TARVO_PATH_MPO-CTPP_Equiv.csv";
  m.BLOCKINZONEFILENAME = O + G + "_CensusBlocksinTAZ.asc";
  m.ZONEDATAFILENAME = O + G + "_ZoneData.asc";
  m.STATIONDATAFILENAME = O + "StationData.asc";
  for (int s = 0; s < 3; ++s) {
    m.ZONE2ZONEFILENAME[s] = O + G + "_" + label(m, s) + "_Zone2Zone" + kCode[s] + ".asc";
    m.LOSMERGESTATUSFILENAME[s] = O + G + "_" + label(m, s) + "_LosmergeStatus" + kCode[s] + ".prn";
    m.GROWCTLFILENAME[s] = S + "GrowCtl" + std::to_string(s + 1) + ".ctl";
    m.GROWCTLSFILENAME[s] = S + "GrowCtlS" + std::to_string(s + 1) + ".ctl";
  }
  // The fourth entry is the bare stem of the three numbered files.
  m.GROWCTLSFILENAME[3] = S + "GrowCtlS";
  m.ZONESUMFILENAME = O + G + "_ZoneSum.asc";
  static const char* const period[2] = {"PK", "OP"};
  static const char* const type[3] = {"TR", "FG", "BS"};
  for (int q = 1; q <= 18; ++q) {
    // Each scenario has six outputs, with the period changing fastest and then the type. For q =
    // 10, s = 1 and within = 3, giving "_OP_FG_NOBL". The query computes q back from scenario,
    // period and type, so this order must stay the same in both places.
    const int s = (q - 1) / 6, within = (q - 1) % 6;
    char number[4];
    std::snprintf(number, sizeof number, "%02d", q);
    m.SKEDNETCTLFILENAME[q - 1] = S + "Skednet" + number + ".ctl";
    m.SKEDNETOUTPUTFILENAME[q - 1] = K + G + "_" + label(m, s) + "_TARVO_Path_" + period[within % 2] + "_" +
                                     type[within / 2] + "_" + kCode[s];
  }
  m.ZONEROOTNAME = O + G + "_";
  m.SCRATCHROOTNAME = S + G + "_";
  m.TARVOCONTROLFILENAME = S + "TARVOCtl.ctl";
  m.GROWTHFACTORFILENAME = O + G + "_TARVOGrowthFactors.asc";
  m.TARVOOUTPUTDATANAME = O + G + "_" + all_labels(m) + "_TARVOYxxxxResults";
  // The three labels make this name long. Exceeding the limit only brings up a box; the names are
  // kept as built.
  const std::size_t length = m.TARVOOUTPUTDATANAME.size();
  if (length > 240)
    warning_box("Warning", "Maximum file length is " + common::format_i(static_cast<long>(length), 5) +
                               " (limit is 240). Shorten name of TARVO directory and GTFS subdirectories");
  m.TARVOOUTPUTREPORT = R + G + "_" + all_labels(m) + "_TARVOYxxxxResults.prn";
  m.TARVOOUTPUTQUERY = R + G + "_" + all_labels(m) + "_TARVOYxxxxQuery.prn";
  m.TARVOOUTPUTUTILITIES = R + G + "_" + all_labels(m) + "_TARVOYxxxxUtilities.prn";
  m.TARVOOUTPUTPOPEMP = R + G + "_" + all_labels(m) + "_TARVOYxxxxPopEmp";
  for (int s = 0; s < 3; ++s) {
    m.GROWNZ2ZFILENAME[s] = O + G + "_" + label(m, s) + "_Zone2ZoneYxxxx" + kCode[s] + ".asc";
    m.GROWNZ2ZPRINTNAME[s] = R + G + "_" + label(m, s) + "_Zone2ZoneYxxxx" + kCode[s] + ".prn";
  }
  // Values the step blocks use: derived here once per call.
  m.BOARDCOSTFACTOR = number_of(m.parms.PARMXFRBALANCE);
  // The type is compared as text with its leading zero, so "2" does not select the longer limit.
  const std::string walk_type = cut(m.parms.PARMWALKCONTYPE, 2);
  m.WALKLIMITTEXT = walk_type == "02" || walk_type == "04" ? "1.4" : "1.0";
  // One and a half times the factor with two decimals: a factor of 2 gives "3.00", and one that
  // does not read as a number gives zero.
  m.WALKCOSTTEXT = common::format_f(number_of(m.parms.PARMWALKPENFACTOR) * 1.5, 4, 2);
}

// Copies finished names into the environment, so both name builders must have run. set_run_year
// changes TARVOOUTPUTDATANAME without updating the environment; the variable keeps the name that
// stood when this ran.
void set_tool_environment(TARVOMENUGLOBALS& m) {
  const std::string G = geography(m);
  set("TARVOControlFileName", m.CTLFILEPATH);
  set("TARVOInputDataDirectory", project_folder(m, "Inputs"));
  set("TARVOLogfileDirectory", project_folder(m, "Logfiles"));
  set("TARVOStationFile", m.STATIONFILENAME1);
  // All three variables are set, unused slots with their empty name, so that a zone file of a
  // previously opened project does not remain in its variable.
  for (int k = 0; k < 3; ++k) set("TARVOZoneFile" + std::to_string(k + 1), m.TAZFILENAME[k]);
  set("TARVOMPOZoneFile", m.MPOTAZFILENAME1);
  set("TARVOCopyStationFile", "null");
  set("TARVOScratchDirectory", project_folder(m, "Scratch"));
  set("TARVOReportDirectory", project_folder(m, "Reports"));
  set("TARVOGeographyType", G);
  for (int k = 0; k < 3; ++k) set("TARVOBlockFile" + std::to_string(k + 1), m.CENBLKFILENAME1[k]);
  // An unused state is passed as "0" and not as an empty text.
  for (int k = 0; k < 3; ++k) set("TARVOStateID" + std::to_string(k + 1), state_used(m, k) ? state_fips(m, k) : "0");
  set("TARVOEquivFile", m.EQUIVFILENAME);
  set("TARVOEquiv2File", m.EQUIV2FILENAME);
  set("TARVOBlockinZoneFile", m.BLOCKINZONEFILENAME);
  set("TARVOZoneDataFile", m.ZONEDATAFILENAME);
  set("TARVOStationDataFile", m.STATIONDATAFILENAME);
  set("TARVODistrictFile", m.DISTRICTFILENAME);
  set("TARVOAutoSkimFile", m.AUTOSKIMFILENAME);
  set("TARVOAutoSkim2File", m.AUTOSKIMBINNAME);
  set("TARVODistrictZone", m.DISTRICTZONENAME);
  set("TARVOOutputDataFile", m.TARVOOUTPUTDATANAME);
  set("TARVOPop2000", m.TARVOOUTPUTDATANAME);
}

void set_year_environment(TARVOMENUGLOBALS& m) {
  // Entry numbers count from 1: the first three apply to all years, then come the pairs 2 + 3k and
  // 3 + 3k for k = 1 to 4, the same ones set_year_labels checks.
  static const int entries[] = {1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15};
  for (int i : entries) set(DLGFIELDNAME[i - 1], m.YRDEFVAR[i - 1]);
  set("TARVOOutFactorFilename", m.GROWTHFACTORFILENAME);
}

void set_year_labels(TARVOMENUGLOBALS& m, bool read) {
  for (int k = 1; k <= 4; ++k) {
    const auto filled = [&](int i) { return !common::trim(m.YRDEFVAR[i - 1]).empty(); };
    // Year k is defined only when the three common entries, its own pair and its name are filled:
    // entries 8, 9 and 19 for k = 2. When the year file was not read, no entry is looked at.
    const bool defined = read && filled(1) && filled(2) && filled(3) && filled(2 + 3 * k) && filled(3 + 3 * k) &&
                         filled(17 + k);
    if (m.dialog)
      m.dialog->set_text(resources::menu::kYearLabel1 + k - 1,
                         defined ? common::trim(m.YRDEFVAR[17 + k - 1]) : std::string("Not Defined"));
  }
}

// Puts the real year into the names that build_second_names left with "xxxx", so it must run after
// that function. On false the file names are untouched, but RUNYEAROPTION and possibly the year
// names have already changed.
bool set_run_year(TARVOMENUGLOBALS& m) {
  namespace id = resources::menu;
  static const char* const fallback[4] = {"CURR", "OPEN", "10YR", "20YR"};
  static const char* const title[4] = {"Current Year", "Opening Year", "10-Year Forecast", "20-Year Forecast"};
  m.RUNYEAROPTION = 1;
  if (m.dialog)
    for (int k = 2; k <= 4; ++k)
      if (m.dialog->checked(id::kYearCurrent + k - 1)) m.RUNYEAROPTION = k;
  // Year texts become parts of file names: blanks and separators go; a
  // text that still cannot stand in a name stops the call.
  auto year_name = [&](int k, std::string& out) {
    // The text as typed is kept for the message, while the cleaned one goes into names: "20 30"
    // becomes "2030".
    const std::string typed = common::trim(m.YRDEFVAR[17 + k - 1]);
    out = clean_name_part(typed);
    if (out.empty()) out = fallback[k - 1];
    const std::string problem = name_part_problem(out);
    if (problem.empty()) return true;
    error_box("Error", cut("Year \"" + typed + "\" of the " + title[k - 1] + " holds " + problem +
                               " and cannot be part of a file name. Correct it in step 4, Hit OK to return to main menu",
                           kBoxTextLength));
    return false;
  };
  // The base year is checked whichever year is chosen, because the existing scenario's file names
  // always use it.
  if (!year_name(1, m.BASEYEARNAME)) return false;
  if (m.RUNYEAROPTION == 1) m.RUNYEARNAME = m.BASEYEARNAME;
  else if (!year_name(m.RUNYEAROPTION, m.RUNYEARNAME)) return false;

  const std::string O = project_folder(m, "OutputData"), R = project_folder(m, "Reports"), G = geography(m);
  for (int s = 0; s < 3; ++s) {
    // The existing scenario stays at the base year; only the no-build and build tables move to the
    // run year.
    const std::string& y = s == 0 ? m.BASEYEARNAME : m.RUNYEARNAME;
    m.GROWNZ2ZFILENAME[s] = O + G + "_" + label(m, s) + "_Zone2ZoneY" + y + kCode[s] + ".asc";
    m.GROWNZ2ZPRINTNAME[s] = R + G + "_" + label(m, s) + "_Zone2ZoneY" + y + kCode[s] + ".prn";
  }
  const std::string Y = m.RUNYEARNAME;
  m.TARVOOUTPUTDATANAME = O + G + "_" + all_labels(m) + "_TARVOY" + Y + "Results";
  m.TARVOOUTPUTREPORT = R + G + "_" + all_labels(m) + "_TARVOY" + Y + "Results.prn";
  m.TARVOOUTPUTQUERY = R + G + "_" + all_labels(m) + "_TARVOY" + Y + "Query.prn";
  m.TARVOOUTPUTUTILITIES = R + G + "_" + all_labels(m) + "_TARVOY" + Y + "Utilities.prn";
  m.TARVOOUTPUTPOPEMP = R + G + "_" + all_labels(m) + "_TARVOY" + Y + "PopEmp";
  return true;
}

// Puts the line template into Scratch when the project has no line data yet. An existing .asc ends
// the call at once, so the planner's own lines and their dictionary are left alone.
void copy_line_template(TARVOMENUGLOBALS& m) {
  if (file_present(m.LINEFILENAME3 + ".asc")) return;
  for (const char* ext : {".asc", ".dct"}) {
    const std::string target = platform::find_input(m.LINEFILENAME3 + ext);
    // Reached when only the .dct is there: it is kept and just the .asc is copied.
    if (platform::file_exists(target)) continue;  // never overwritten
    platform::copy_file(platform::find_input(m.DEFAULTLINEFILENAME + ext), target);
  }
}

}  // namespace tarvomenu
