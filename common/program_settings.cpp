/*
 * Keeps the start-up settings of the batch programs in one table and finds them by program name.
 * The table is built on the first lookup in two steps: first a settings record per program, then
 * the usage texts, copied in by matching names. A new program therefore needs an entry in both
 * lists under the same spelling. usage_line turns a finished record into its usage text.
 */
#include <stdexcept>
#include <vector>

#include "common/shell.h"
#include "common/usage.h"

namespace common {

namespace {

using platform::ui::Buttons;

// The two flags stand side by side and have the same type, so swapping them still compiles:
// autorun_always comes first, writes_started second. Fields not set here keep the defaults of
// ProgramSettings, and callers change them on the returned record.
ProgramSettings make(std::string program, std::string title, std::string log_name,
                     std::string instance, bool always, bool started, std::size_t length) {
  ProgramSettings s;
  s.program = std::move(program);
  s.title = std::move(title);
  s.log_name = std::move(log_name);
  s.instance_name = std::move(instance);
  s.autorun_always = always;
  s.writes_started = started;
  s.message_length = length;
  return s;
}

std::vector<ProgramSettings> table() {
  std::vector<ProgramSettings> t;

  // The first false is autorun_always, in keeping with the usage text below: without a RUN
  // argument the window waits for Cancel.
  ProgramSettings tarvo = make("TARVO", "TARVO - KVO Corvane System", "TARVO.log", "TARVO", false, false, 120);
  tarvo.flush_denormals = true;
  tarvo.end_rule = EndRule::Model;
  t.push_back(tarvo);

  ProgramSettings sked = make("SKEDNET", "SKEDNET - Path Finder for GTF Data", "skednet.log", "Skednet",
                              false, false, 120);
  sked.flush_denormals = true;
  // Goes with the PART argument described below: part 03 logs to skednet03.log, while skednet.log
  // is the name set here.
  sked.log_name_from_part = true;
  sked.end_rule = EndRule::PathBuilder;
  t.push_back(sked);

  t.push_back(make("CENFLOW", "Cenflow", "cenflow.log", "Cenflow", true, false, 1200));

  // These programs show their instance box with Retry and Cancel.
  auto retry = [](ProgramSettings s) {
    // The record is passed by value, so this changes a copy, which has to be returned to reach the
    // table.
    s.instance_box_buttons = Buttons::RetryCancel;
    return s;
  };
  t.push_back(retry(make("LOSMERGE", "Losmerge", "losmerge.log", "Losmerge", true, true, 1200)));
  t.push_back(retry(make("YEARSCALE", "Yearscale CTPP/Skim Table", "yearscale.log", "Yearscale", true, true, 1200)));

  // The zone tools hide the file field and the parameter-file button.
  auto tool = [&](ProgramSettings s) {
    // Building on retry gives the zone tools the Retry and Cancel buttons too, so those need no
    // separate setting.
    s = retry(std::move(s));
    s.file_field_visible = false;
    return s;
  };
  t.push_back(tool(make("CATCHMAP", "Catchmap", "Catchmap.log", "Catchmap", true, true, 1200)));
  t.push_back(tool(make("ZONEMATCH", "Create Zonematch", "Zonematch.log", "Zonematch", true, true, 1200)));
  t.push_back(tool(make("WALKFIELD", "Walkfield", "Walkfield.log", "Walkfield", true, true, 1200)));
  t.push_back(tool(make("AREATAB", "Areatab Shape File to ASC Format", "Areatab.log", "Areatab", true, true, 1200)));

  // What the menu passes and sets (docs/programs.md has the same).
  constexpr const char* kLog = "TARVOLogfileDirectory (the log folder, ending in /)";
  // Used for TARVO alone; SKEDNET spells out its own version because it also takes PART.
  constexpr const char* kRun =
      "CONTROL-FILE RUN (RUN, Run or run starts the run; without it the window waits for Cancel; "
      "a blank in a path written as ?)";
  // Starts with a blank because it is appended straight to the end of a variable list.
  const std::string tool_note = " (the menu sets them from the parameter file; paths without .shp)";
  // The program name must match the one given to make above exactly, including case, or the row is
  // never used.
  struct Usage {
    const char* program;
    std::string arguments;
    std::string environment;
  };
  // kLog is a plain character pointer, so a row that adds to it wraps it in std::string first;
  // joining it directly to a literal would not compile.
  const Usage usages[] = {
      {"TARVO", kRun, std::string(kLog) + ", TARVO_THREADS (worker threads, 0 for one per processor)"},
      {"SKEDNET", "CONTROL-FILE RUN [PART] (RUN, Run or run starts the run; without it the window waits for Cancel; "
       "PART 01 to 18 names the log skednetPART.log; a blank in a path written as ?)",
       std::string(kLog) + ", TARVO_THREADS (search threads, 0 for one per processor), "
                           "TARVOZoneDataFile and TARVODistrictZone (the zone tools' zone table and shapefile)"},
      {"CENFLOW", "PROJECT-FOLDER [SCENARIO] (reads Scratch/Cenflow.ctl of the project folder)",
       std::string(kLog) + ", TARVOStationFile (the station shapefile the station table came from)"},
      {"LOSMERGE",
       "PROJECT-FOLDER SKIMS-FOLDER PROJECT-FOLDER OUTPUTDATA-FOLDER OUTPUTDATA-FOLDER SCENARIO GEOGRAPHY-TYPE "
       "SCENARIO-LABEL (8 arguments: the two folders as Skims/ and OutputData/, SCENARIO EXST, NOBL or BLD-, "
       "GEOGRAPHY-TYPE TR, TZ, BG, AC or A2; a blank in a path written as ?)",
       kLog},
      {"YEARSCALE", "CONTROL-FILE (the growth control file the menu writes in Scratch)",
       std::string(kLog) + ", TARVOEquivFile, TARVOOutFactorFilename, TARVODistrictFile and TARVODistrictZone "
                           "(the zone tools' files the zone lists are held to)"},
      {"CATCHMAP", "(no arguments)",
       std::string(kLog) + ", TARVOStationFile, TARVOZoneFile1 to TARVOZoneFile3, TARVOStateID1 to TARVOStateID3, "
                           "TARVOGeographyType, TARVOZoneDataFile, TARVOStationDataFile, TARVODistrictZone, "
                           "TARVODistrictFile, TARVOReportDirectory, TARVOStationOnly (Y: the station table only)" +
           tool_note},
      {"ZONEMATCH", "(no arguments)",
       std::string(kLog) + ", TARVOZoneFile, TARVOMPOZoneFile, TARVODistrictFile, TARVODistrictZone, "
                           "TARVOEquivFile, TARVOEquiv2File, TARVOOutFactorFilename, TARVOAutoSkimFile, "
                           "TARVOAutoSkim2File, TARVOGeographyType, TARVOInputDataDirectory, TARVOScratchDirectory, "
                           "TARVOReportDirectory, YRTAZ, YR00POP, YR00EMPLOY, YRFRPOP1 to 4, YRFREMPLOY1 to 4" +
           tool_note},
      {"WALKFIELD", "(no arguments)",
       std::string(kLog) + ", TARVOZoneFile, TARVOBlockFile1 to TARVOBlockFile3, TARVOBlockinZoneFile, "
                           "TARVODistrictZone, TARVOGeographyType, TARVOInputDataDirectory, TARVOScratchDirectory, "
                           "TARVOReportDirectory" +
           tool_note},
      {"AREATAB", "(no arguments)",
       std::string(kLog) + ", TARVOZoneFile, TARVOStationFile, TARVOZoneDataFile, TARVOStationDataFile, "
                           "TARVODistrictZone, TARVODistrictFile, TARVOGeographyType, TARVOInputDataDirectory, "
                           "TARVOScratchDirectory" +
           tool_note},
  };
  // The settings are taken by reference so that the texts land in the table itself. A program
  // without a usage row raises no error here; its two usage fields just stay as make left them.
  for (ProgramSettings& s : t)
    for (const Usage& u : usages)
      if (s.program == u.program) {
        s.usage_arguments = u.arguments;
        s.usage_environment = u.environment;
      }
  return t;
}

}  // namespace

// Calls the overload that takes three separate texts, so this does not call itself.
std::string usage_line(const ProgramSettings& settings) {
  return common::usage_line(settings.program, settings.usage_arguments, settings.usage_environment);
}

const ProgramSettings& program_settings(std::string_view program) {
  // Built once and never changed afterwards, so the returned reference stays valid for callers to
  // keep while the program runs.
  static const std::vector<ProgramSettings> settings = table();
  for (const auto& s : settings)
    if (s.program == program) return s;
  // The match is exact, so "tarvo" in lower case ends here as well. Callers get a valid record or
  // an exception, never an empty result to test for.
  throw std::invalid_argument("no batch program named " + std::string(program));
}

}  // namespace common
