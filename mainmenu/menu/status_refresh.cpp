// The status refresh: which set-up inputs are present and which batch steps
// are complete, from the project's files alone.
#include <filesystem>
#include <fstream>

#include "common/text.h"
#include "mainmenu/menu/menu.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace tarvomenu {

namespace {

// Last-write time of a present file, 0 otherwise.
std::time_t written(const std::string& name) {
  // 0 doubles as the mark for absent, which the time comparisons in status_refresh rely on.
  if (!file_present(name)) return 0;
  return platform::file_status(platform::find_input(common::trim(name))).modified;
}

// Present and readable to its end.
bool readable_to_end(const std::string& name) {
  if (!file_present(name)) return false;
  std::ifstream in(platform::find_input(common::trim(name)), std::ios::binary);
  char buf[65536];
  // The last, partly filled read ends the loop with eof set, so reaching the end is success and a
  // read error is not. An empty file passes.
  while (in.read(buf, sizeof buf)) {
  }
  return in.eof() && !in.bad();
}

bool first_line_begins(const std::string& name, std::string_view text) {
  if (!file_present(name)) return false;
  std::ifstream in(platform::find_input(common::trim(name)), std::ios::binary);
  std::string line;
  return platform::read_line(in, line) && line.compare(0, text.size(), text) == 0;
}

}  // namespace

std::string parameter_file_problem(std::string_view path) {
  if (!file_present(path)) return "the parameter file cannot be found";
  std::ifstream in(platform::find_input(common::trim(path)), std::ios::binary);
  // One entry for each of the 60 file sets: true when its prefix line has a value.
  std::array<bool, 60> prefix{};
  std::string raw;
  bool accepted = false;
  // The first line that the editor never writes: the usual cause of a shifted layout.
  std::string foreign;
  // A layout that does not reach the factor line, with that first foreign line.
  auto shifted = [&](const std::string& what) {
    return what + (foreign.empty() ? std::string() : "; " + foreign) + "; save the file in the editor to mend it";
  };
  int n = 0;
  // n is declared outside the loop for the message after it. When the read fails, n is one past
  // the last line: a file of 300 lines leaves 301, hence the n - 1 there.
  for (n = 1; platform::read_line(in, raw); ++n) {
    const std::string line = cut(raw, 5000);
    auto begins = [&](std::string_view t) { return line.compare(0, t.size(), t) == 0; };
    // Only the first such line is kept. It does not fail the file by itself; it is added to the
    // message when the layout turns out to be shifted.
    if (foreign.empty() && (common::trim(line).empty() || line[0] == '!' || line[0] == '*' ||
                            line.find('=') == std::string::npos || line[0] == '='))
      foreign = "line " + std::to_string(n) + " (\"" + common::rtrim(cut(line, 30)) + "\") is " +
                (common::trim(line).empty() ? "empty" : line[0] == '!' || line[0] == '*' ? "a comment"
                                                                                          : "not a key=value line");
    if (n == 1 && !begins("RunTitle"))
      return "line 1 is \"" + common::rtrim(cut(line, 30)) + "\", not the RunTitle line the editor writes first";
    // The key up to its bracket is 18 characters long, so the set number starts at index 18.
    if (begins("GTFFileDataPrefix(") && line.size() > 18) {
      // One- and two-digit set numbers: "(7)" and "(17)".
      std::string digits = line.substr(18, 2);
      if (digits.size() > 1 && digits[1] == ')') digits.resize(1);
      const std::size_t eq = line.find('=');
      int set = 0;
      // Once a character is not a digit, set stays at -1 and the range test below drops the line;
      // without that test the index could leave the array.
      for (char c : digits) set = c >= '0' && c <= '9' && set >= 0 ? set * 10 + (c - '0') : -1;
      if (set >= 1 && set <= 60 && eq != std::string::npos)
        prefix[set - 1] = !common::trim(cut(line.substr(eq + 1), 40)).empty();
    }
    // The shorter layout ends the read here, so only prefixes on earlier lines count for it.
    if (n == 128 && begins("FGFACTOR")) {
      accepted = true;
      break;
    }
    if (n == 560) {
      if (!begins("FGFACTOR") && !begins("FGTYPE0FACTOR"))
        return shifted("line 560 is \"" + common::rtrim(cut(line, 30)) + "\" where the editor writes FGTYPE0FACTOR");
      accepted = true;
      break;
    }
  }
  if (!accepted)
    return shifted("the file ends at line " + std::to_string(n - 1) +
                   ", before line 560 where the editor writes FGTYPE0FACTOR");
  static const char* const scenario[3] = {"Existing", "No-Build", "Build"};
  for (int s = 0; s < 3; ++s) {
    bool any = false;
    // Sets run in five blocks of 12, with four for each scenario inside a block. p = 1, s = 2, g =
    // 3 gives index 12 + 8 + 3 = 23, which is set 24, a Build set.
    for (int p = 0; p < 5; ++p)
      for (int g = 0; g < 4; ++g) any = any || prefix[12 * p + 4 * s + g];
    if (!any) return std::string("no GTFS file set of the ") + scenario[s] + " scenario names a folder";
  }
  return {};
}

bool parameter_file_ok(std::string_view path) { return parameter_file_problem(path).empty(); }

// Clears all flags, sets them again from the files, then derives the combined ones and shows them.
// The order matters: the merge check needs the skim and table results, and the labels are written
// last.
void status_refresh(TARVOMENUGLOBALS& m) {
  STATUSCLEAR(m);
  // The first non-blank character decides; a blank or unknown mode counts as 1.
  const char mode = common::trim(m.parms.PARMOPMODE).empty() ? ' ' : common::trim(m.parms.PARMOPMODE)[0];
  m.IMPORTMODE = mode == '2' ? 2 : mode == '3' ? 3 : mode == '4' ? 4 : 1;
  static const char* const labels[] = {"SYNTHETIC", "SPECIAL MARKETS", "INCREMENTAL", "TYPE2 SPEC"};
  m.OPMODELABEL = labels[m.IMPORTMODE - 1];
  if (m.IMPORTMODE == 1) {
    // Mode 1 needs no import file, so the flag is set to keep it from holding back SETUPOK.
    m.IMPORTFILEOK = true;
    m.IMPORTFILENAME.clear();
  } else {
    // A blank name means the standard import file.
    const std::string import = common::trim(m.parms.PARMIMPORTTRIPFILENAME);
    // The parameter holds a bare name: trips becomes trips.csv in the project's Inputs folder.
    m.IMPORTFILENAME = import.empty() ? m.IMPORTDEFAULTNAME : project_folder(m, "Inputs") + import + ".csv";
    m.IMPORTFILEOK = file_present(m.IMPORTFILENAME);
  }
  m.PARMFILEPROBLEM = parameter_file_problem(m.CTLFILEPATH);
  m.PARMFILEOK = m.PARMFILEPROBLEM.empty();

  SHOWFILESTATUS(m, false);
  m.STATIONSOK = file_present(m.STATIONFILENAME1);
  m.LINEFILEOK = file_present(m.LINEFILENAME1);
  SHOWGTFSSTATUS(m, false);
  m.EQUIVOK = file_present(m.EQUIVFILENAME) && file_present(m.EQUIV2FILENAME) && file_present(m.GROWTHFACTORFILENAME);
  m.BLOCKOK = file_present(m.BLOCKINZONEFILENAME);
  m.BUFFERSOK = file_present(m.ZONEDATAFILENAME) && readable_to_end(m.STATIONDATAFILENAME);
  m.DISTRICTSOK = file_present(m.DISTRICTFILENAME) && file_present(m.DISTRICTZONENAME);

  std::array<std::time_t, 3> z2z{}, skims{};
  int tables = 0;
  for (int s = 0; s < 3; ++s)
    if (file_present(m.ZONE2ZONEFILENAME[s])) {
      ++tables;
      z2z[s] = written(m.ZONE2ZONEFILENAME[s]);
    }
  m.EXTRACTOK = file_present(m.ZONESUMFILENAME) && tables == 3;

  std::array<int, 3> parts{};
  // The 18 skims come in groups of six for each scenario, so q / 6 is the scenario: q = 7 belongs
  // to 1. The newest time of each group is kept for the merge check.
  for (int q = 0; q < 18; ++q) {
    const std::string skim = m.SKEDNETOUTPUTFILENAME[q] + "skim.csv";
    if (!file_present(skim)) continue;
    ++parts[q / 6];
    skims[q / 6] = std::max(skims[q / 6], written(skim));
  }
  for (int s = 0; s < 3; ++s) m.SCENPATHSOK[s] = parts[s] == 6;
  m.PATHSOK = m.SCENPATHSOK[0] && m.SCENPATHSOK[1] && m.SCENPATHSOK[2];

  // A merge counts only when it finished after the scenario's newest skim.
  bool all_merged = true;
  for (int s = 0; s < 3; ++s) {
    // A status file that does not begin with Complete gets time 0, as if there had been no merge.
    const std::time_t merged =
        first_line_begins(m.LOSMERGESTATUSFILENAME[s], "Complete") ? written(m.LOSMERGESTATUSFILENAME[s]) : 0;
    // Equal times pass. With the newest skim at 10:05, a merge of 10:03 is out of date and one of
    // 10:05 counts. The zone-to-zone table has to exist, but its time is not compared.
    const bool complete = z2z[s] > 0 && merged > 0 && merged >= skims[s];
    all_merged = all_merged && complete;
    m.SCENSKIMMERGEOK[s] = m.SCENPATHSOK[s] && file_present(m.ZONE2ZONEFILENAME[s]) && complete;
  }
  m.SKIMMERGEOK = m.PATHSOK && m.EXTRACTOK && all_merged;

  CHECKSTATUSGROW(m);
  int results = file_present(m.TARVOOUTPUTREPORT) ? 1 : 0;
  for (const char* purpose : {"HBW", "HBO", "NHB", "TOT"})
    for (const char* ending : {"EXST.asc", "NOBL.asc", "BLD-.asc"})
      if (file_present(m.TARVOOUTPUTDATANAME + purpose + ending)) ++results;
  // One report and 4 purposes times 3 scenario tables make 13.
  m.MODELOK = results == 13;
  m.YEARSOK = file_present(m.YEARDEFFILENAME);
  // YEARSOK is left out here, and GROWOK is left out of RESULTSOK below; both are shown to the
  // planner but hold back neither result.
  m.SETUPOK = m.PARMFILEOK && m.TAZCTPPOK && m.STATIONSOK && m.LINEFILEOK && m.GTFSOK && m.EQUIVOK && m.BLOCKOK &&
              m.BUFFERSOK && m.DISTRICTSOK && m.IMPORTFILEOK;
  m.RESULTSOK = m.EXTRACTOK && m.PATHSOK && m.SKIMMERGEOK && m.MODELOK;
  // From here on results_missing may rely on the flags.
  m.status_checked = true;
  STATUSREFRESH(m);
}

// Explains RESULTSOK from the flags of the last pass, without looking at the disk. The list is
// empty exactly when all four parts are complete.
std::vector<std::string> results_missing(const TARVOMENUGLOBALS& m) {
  std::vector<std::string> lines;
  // Until a status pass has run, nothing is known to be there.
  if (!m.status_checked)
    return {"The files have not been looked at since the menu started: press \"Update File Status\" (1022)",
            "  or tick the forecast year the model ran, then this step again"};
  if (!m.EXTRACTOK) lines.push_back("Missing: the census extraction's zone-to-zone tables (batch step Cenflow)");
  // The merge flag cannot be set without the skims, so a missing merge is mentioned only when the
  // skims are there.
  if (!m.PATHSOK) lines.push_back("Missing: the path builder's skims of all 18 parts (batch step Skednet)");
  else if (!m.SKIMMERGEOK)
    lines.push_back("Missing: a skim merge after the newest skims of every scenario (batch step Losmerge)");
  if (!m.MODELOK) {
    static const char* const year[4] = {"Current Year", "Opening Year", "10 Year", "20 Year"};
    // An option outside 1 to 4 falls back to the first year, which keeps the index within the
    // table.
    const int k = m.RUNYEAROPTION >= 1 && m.RUNYEAROPTION <= 4 ? m.RUNYEAROPTION : 1;
    // The year buttons name the results: those of another year are not looked for.
    lines.push_back("Missing: the model's results of the year ticked, " + std::string(year[k - 1]) + ":");
    lines.push_back("  " + std::filesystem::path(common::trim(m.TARVOOUTPUTREPORT)).filename().string() +
                    " and its tables");
    lines.push_back("Tick the forecast year the model ran, or run batch step TARVO for this year");
  }
  return lines;
}

}  // namespace tarvomenu
