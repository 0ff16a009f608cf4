/*
 * Prepares a run's report files: it fills the report head with title, date and time, opens the
 * report, utilities and detail outputs, and writes the table of contents of a forecast run.
 * start_run comes before the control file is read and open_run_files after it, because the latter
 * takes its names and titles from the control settings. The contents are written ahead of the
 * tables they list, so the table numbers are worked out here and have to agree with what the
 * report sections print later. Section 2 depends on the number of calibration passes: its place in
 * the report is kept in CONTENTSPASSES, and list_calibration_passes swaps that block once the
 * number is known.
 */
#include "model/run/startup.h"

#include <array>
#include <filesystem>
#include <vector>

#include "common/fortran_format.h"
#include "common/text.h"
#include "model/calib/station_groups.h"
#include "model/inputs/factor_files.h"
#include "model/model_common.h"
#include "model/model_error.h"
#include "model/run/passes.h"
#include "model/run/run.h"
#include "platform/files.h"
#include "platform/staged_file.h"
#include "platform/paths.h"
#include "platform/timing.h"

namespace tarvo::model {
namespace {

using common::format_i;

// First line of the utility detail file. Rows written later must follow this column order, so a
// new column needs its name at the same place here.
constexpr std::string_view kDetailHeader =
    "Scenario,Purpose,Path,AutoOwn,Access,Idistrict,Jdistrict,SkimAcc,SkimIwait,SkimXwait,SkimBusIVTT,SkimFGIVTT,"
    "SkimNXfer,SkimXferWalk,SkimEgr,WghtdSkimTime,WkCircuityTime,PNRCircuityTime,ShortIVTTTime,DensityTime,"
    "AccessConstTime,ModeConstTime,DistrictConstTime,SumTime,SumTimeNestLevel,PathUtilmin,AutoDist";

// Two digits with a leading zero, as in 7 to "07", for table sub-numbers and for the days, minutes
// and seconds of the start message.
std::string two(int v) { return format_i(v, 2, 2); }

// The table of contents: section lines, entry lines and their numbering,
// written to the report or collected as lines.
class Contents {
 public:
  // Lines go straight to the file, which is only pointed to and must outlive this object. The
  // section counter starts at 0, so the first section() call becomes number 1.
  explicit Contents(TextFile& out) : out_(&out) {}
  // Entries of section `counter` from entry number `entry` on, as lines.
  Contents(int counter, int entry) : counter_(counter), entry_(entry) {}
  // Entry numbers restart with each section, so the next entry() is .01. With counts false the
  // section number stays as it is, for a caller that sets it through counter(). The rule of 96
  // dashes spans a title padded to 88 plus the 8 characters of a reference.
  void section(std::string_view line, bool counts = true) {
    if (counts) ++counter_;
    entry_ = 0;
    text(line);
    text(std::string(96, '-'));
  }
  // Section 3, entry 7 gives "    3.07". The entry number is an argument and entry_ stays
  // unchanged, so a caller can print several references on one line in any order.
  std::string ref(int entry) const { return format_i(counter_, 5) + "." + two(entry); }
  void entry(std::string_view title) {
    ++entry_;
    text(common::pad(title, 88) + ref(entry_));
  }
  // An entry whose table follows others the contents does not list.
  void entry_at(std::string_view title, int number) {
    // Later entry() calls go on from here: after entry_at with 10, the next entry is .11.
    entry_ = number;
    text(common::pad(title, 88) + ref(entry_));
  }
  // Every line passes through here, so the same numbering code serves both the file and the
  // collected lines.
  void text(std::string_view line) {
    if (out_) out_->line(line);
    else lines_.emplace_back(line);
  }
  // Returned by reference because section 16 sets and steps the number itself.
  int& counter() { return counter_; }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  TextFile* out_ = nullptr;
  std::vector<std::string> lines_;
  int counter_ = 0;
  int entry_ = 0;
};

// Section 2 from the first calibration pass on: every pass reports the
// station groups by production and by attraction district, and every pass
// but the last the district factors it adjusted.
void section2_passes(Contents& toc, int group_calibration_type, int passes) {
  // Called twice at most for a run, once for the first contents and once for the correction, so
  // both lists have the same form. Five passes give 5 x 2 + 4 = 14 pass entries, one pass gives 2.
  for (int i = 1; i <= passes; ++i) {
    toc.entry("Iter." + format_i(i, 2) + " Station Groups by Production District:");
    toc.entry("Iter." + format_i(i, 2) + " Station Groups by Attraction District:");
    if (i < passes) toc.entry("Iter." + format_i(i, 2) + " Station Groups by Adjustment Results:");
  }
  toc.entry("Station Group Boardings Prior to Adjustment:");
  toc.entry("Station Group Boarding Factor for Application to Later Iterations:");
  toc.entry("Listing of Stop_ids not found in station file:");
  const int t = group_calibration_type;
  if (t == 10) toc.entry("Type 10/12 Group-Level Calibration Summary-Stations/Stops:");
  // The skipped table still takes a number, so the station/route summary has the same number under
  // types 11 and 12. With one pass and "Initial Calibration Statistics:" as 2.01, the skipped
  // table is 2.07 and the summary 2.08.
  if (t == 11) {
    toc.entry("Type 10/12 Group-Level Calibration Summary-Stations/Stops-SKIPPED-");
    toc.entry("Type 11/12 Group-Level Calibration Summary-Station/Route Summary:");
  }
  if (t == 12) {
    toc.entry("Type 10/12 Group-Level Calibration Summary-Stations/Stops:");
    toc.entry("Type 11/12 Group-Level Calibration Summary-Station/Route Summary:");
  }
}

// Dashes under every non-blank character of a head line.
std::string dashes_under(std::string_view head) {
  // "SCENARIO PURPOSE" becomes "-------- -------", so the rule follows the columns when the head
  // line changes.
  std::string d(head);
  for (char& ch : d)
    if (ch != ' ') ch = '-';
  return d;
}

// Prints a grid of table numbers instead of titled entries. Each row takes 21 consecutive numbers
// (5 path groups x 4 access modes, then AllMode), each purpose 4 rows or 84 numbers, and each
// scenario 4 purposes or 336 numbers.
void section15(Contents& toc, int ncity) {
  toc.section("SECTION 15: DETAILED DISTRICT-TO-DISTRICT LINKED TRIPS AND SELECTED STATION-STATION FLOWS");
  toc.text("  FGO=Fixed Guideway Only, FGB=Fixed Guideway+Bus, BUS=Bus Only, TRN=All Transit, FG=All Fixed Guideway, "
           "AllMode=All Person Trips Input to Model");
  const std::string head =
      "SCENARIO PURPOSE CARS   FGO-WLK FGO-KNR FGO-PNR FGO-All FGB-WLK FGB-KNR FGB-PNR FGB-All BUS-WLK BUS-KNR BUS-PNR "
      "BUS-All TRN-WLK TRN-KNR TRN-PNR TRN-All  FG-WLK  FG-KNR  FG-PNR  FG-All AllMode";
  toc.text(head);
  toc.text(dashes_under(head));
  struct Block {
    std::array<std::string_view, 6> words;
    // Offset that makes the first cell of a block land on its first table number. At p = o = t = a
    // = 1 the other terms add up to 84 + 21 + 4 + 1 = 110, so -110 puts the first Existing cell at
    // C itself. No-Build lies 336 higher (226) and Build 672 higher (562).
    int B;
    // Offset of the AllMode column: for the first Existing row 84 + 21 - 85 = 20, the number right
    // after the 20 cells at C + 0 to C + 19.
    int D;  // 0: no AllMode column
    std::string_view suffix;
  };
  constexpr int kNone = 0;
  // Blocks with the same B share their table numbers and differ only in the suffix, so the five
  // Build blocks are sub-tables .01 to .05 of the same tables.
  const Block blocks[9] = {
      {{"Existing", "District", "to", "District", "Linked", "Trips"}, -110, -85, ".01"},
      {{"Existing", "Sta-Sta", "Total", "Flows", "", ""}, -110, kNone, ".02"},
      {{"No-Build", "District", "to", "District", "Linked", "Trips"}, 226, 251, ".01"},
      {{"No-Build", "Sta-Sta", "Total", "Flows", "", ""}, 226, kNone, ".02"},
      {{"Build", "District", "to", "District", "Linked", "Trips"}, 562, 587, ".01"},
      {{"Incrmtl.", "Linked", "Transit", "Trips", "", ""}, 562, kNone, ".02"},
      {{"Linked", "Trips on", "Project", "", "", ""}, 562, kNone, ".03"},
      {{"Build", "Sta-Sta", "Total", "Flows", "", ""}, 562, kNone, ".04"},
      {{"Station-", "Station", "Project", "Flows", "", ""}, 562, kNone, ".05"},
  };
  // The section() call above has already counted, so C is this section's own number, 15 in the
  // order write_table_of_contents uses.
  const int C = toc.counter();
  // Three scenarios give all nine blocks; the cap keeps a larger NCITY inside the array.
  const int nblocks = std::min(9, ncity + 6);
  static constexpr std::string_view purp[4] = {"  HBW  ", "  HBO  ", "  NHB  ", "  ALL  "};
  static constexpr std::string_view cars[4] = {" 0  ", " 1  ", " 2  ", "All "};
  for (int k = 0; k < nblocks; ++k) {
    const Block& b = blocks[k];
    // Counts rows across the purposes, not within one: the block's six words run down the first 6
    // of its 16 rows, and the other rows are blank there.
    int row = 0;
    for (int p = 1; p <= 4; ++p) {
      for (int o = 1; o <= 4; ++o, ++row) {
        std::string line = common::format_text(row < 6 ? b.words[static_cast<std::size_t>(row)] : "", 8);
        line += " ";
        line += o == 1 ? purp[p - 1] : std::string_view("       ");
        line += " ";
        line += cars[o - 1];
        line += "  ";
        // Path group t moves in steps of 4 and access mode a in steps of 1. The last cell of the
        // Existing block is 336 + 84 + 20 + 4 - 110 = C + 334, and its AllMode column is C + 335.
        for (int t = 1; t <= 5; ++t)
          for (int a = 1; a <= 4; ++a)
            line += " " + format_i(C + 84 * p + 21 * o + 4 * t + a + b.B, 4) + std::string(b.suffix);
        if (b.D != kNone) line += " " + format_i(C + 84 * p + 21 * o + b.D, 4) + std::string(b.suffix);
        toc.text(line);
      }
    }
  }
}

// The temporary files a killed run left beside the outputs named from each
// stem (every output also removes its own when it is staged, but a killed
// run may have staged files this run does not write).
// Only names the staging schemes make from an output's own name go.
void remove_killed_run_leftovers(const std::vector<std::string>& stems) {
  for (const std::string& s : stems) {
    const std::string stem = platform::native_path(common::trim(s));
    // A blank setting names no output, and would otherwise match every name in the current folder.
    if (stem.empty()) continue;
    const std::filesystem::path p(stem);
    const std::string folder = p.has_parent_path() ? p.parent_path().string() : ".";
    const std::string base = p.filename().string();
    // With an error code, a folder that cannot be opened gives an empty loop here instead of an
    // exception.
    std::error_code ec;
    // Names are collected first and removed after the loop, so the folder does not change while it
    // is being listed.
    std::vector<std::string> finals;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
      // Both patterns are cut back to the final output name. For the stem "run1",
      // "run1_a.csv.tmp-Ab12Cd" loses its last 11 characters, and ".run1_a.csv.Ab12Cd" loses the
      // leading dot and the last 7; both give "run1_a.csv".
      const std::string n = e.path().filename().string();
      // "<name>.tmp-XXXXXX" (StagedFile) and ".<name>.XXXXXX" (AtomicOutput).
      if (n.size() > 11 && n.compare(0, base.size(), base) == 0 && n.compare(n.size() - 11, 5, ".tmp-") == 0)
        finals.push_back(folder + "/" + n.substr(0, n.size() - 11));
      else if (n.size() > base.size() + 8 && n[0] == '.' && n.compare(1, base.size(), base) == 0)
        finals.push_back(folder + "/" + n.substr(1, n.size() - 8));
    }
    for (const std::string& f : finals) platform::remove_staged_leftovers(f);
  }
}

}  // namespace

// A type outside 0 to 4 gets the label of type 0 and is not refused here.
std::string_view application_label(int application_type) {
  switch (application_type) {
    case 0: return "TARVO Model Application";
    case 1: return "HBW Model Application";
    case 2: return "Total Trip Model Application";
    case 3: return "HBW Model Calibration";
    case 4: return "HBW, HBO, NHB Model Calibration";
    default: return "TARVO Model Application";
  }
}

void start_run(MODELCOMMON& mc) {
  // The menu passes blanks in the control file name as '?'.
  mc.PARMFILENAME = platform::question_to_blank(common::rtrim(mc.PARMFILENAME));
  mc.PROGRAMTITLE = std::string(PROGRAMTITLE);
  ReportHead& h = mc.files.head;
  // Clears whatever an earlier use left in the head, so it has to come before the fields below are
  // set.
  h = ReportHead{};
  h.VERSIONTEXT = common::pad(PROGRAMTITLE, 40);
  // The clock is read once, so the report head and the start message show the same moment. tm_mon
  // counts from 0 and tm_year from 1900, hence the + 1 and + 1900.
  const std::tm t = platform::local_time_now();
  h.STARTDATE[0] = t.tm_mon + 1;
  h.STARTDATE[1] = t.tm_mday;
  h.STARTDATE[2] = t.tm_year + 1900;
  h.STARTCLOCK[0] = t.tm_hour;
  h.STARTCLOCK[1] = t.tm_min;
  h.STARTCLOCK[2] = t.tm_sec;

  mc.message(PROGRAMTITLE);
  mc.message("Starting date/time: " + format_i(h.STARTDATE[0], 2) + "/" + two(h.STARTDATE[1]) + "/" +
             format_i(h.STARTDATE[2], 4) + " at " + format_i(h.STARTCLOCK[0], 2) + ":" + two(h.STARTCLOCK[1]) + ":" +
             two(h.STARTCLOCK[2]));
  mc.message("Control filename: " + mc.PARMFILENAME);
  // Splits the name after its '?' characters were turned into blanks, so the folder shown is the
  // one really used.
  const platform::PathParts parts = platform::split_path(mc.PARMFILENAME);
  mc.message("Directory: " + parts.drive + parts.folder);
}

// Needs the control settings. The three outputs are opened through the staging set, so they are
// written under temporary names until close_outputs puts them in place.
void open_run_files(MODELCOMMON& mc) {
  ControlSettings& c = mc.control;
  RunFiles& f = mc.files;
  f.LABEL = std::string(application_label(c.APPLICATIONTYPE));
  f.head.RUNTITLE = c.RUNTITLE;
  f.head.SYSTEMNAME = c.SYSTEMNAME;

  // Before this run's own temporary files exist.
  remove_killed_run_leftovers({c.OUTPUTDATA, c.OUTPUTPOPEMP, c.SPECIALMKTSSTEM, c.SPECIALMKTSBASEFILE2});
  // A blank name is refused with the same message as a file that cannot be opened, because the run
  // cannot go on without its report.
  const std::string report = common::trim(c.OUTPUTREPORT);
  if (report.empty() || !f.RESULTSREPORT.open(platform::native_path(report), &f.staged))
    model_error(mc, platform::with_cause("Unable to open output report file: " + report, f.RESULTSREPORT.error()));
  const std::string utilities = common::trim(c.OUTPUTUTILITIES);
  if (utilities.empty() || !f.UTILITIES.open(platform::native_path(utilities), &f.staged))
    model_error(mc, platform::with_cause("Unable to open output utilities file: " + utilities, f.UTILITIES.error()));
  // The ending is joined to the stem with no separator: "out/run1_" gives
  // "out/run1_UtilDetail.csv".
  const std::string detail = common::trim(c.OUTPUTDATA) + "UtilDetail.csv";
  if (!f.DETAIL.open(platform::native_path(detail), &f.staged))
    model_error(mc, platform::with_cause("Unable to open output utility details file: " + detail, f.DETAIL.error()));
  f.DETAIL.line(kDetailHeader);

  // The binary outputs of an earlier run stay in place until this run
  // replaces them at its end: the run reads only the ones it wrote itself.
  if (c.APPLICATIONTYPE == 0) write_table_of_contents(mc);
}

// Sections are numbered by the order of the section() calls, so adding or moving one before
// section 15 shifts the later references, the C that section15 starts from and the fixed 1022 that
// follows it.
void write_table_of_contents(MODELCOMMON& mc) {
  const ControlSettings& c = mc.control;
  TextFile& out = mc.files.RESULTSREPORT;
  SECTIONHEADER(out, mc.files.head, 0, "TABLE OF CONTENTS");
  Contents toc(out);

  toc.section(" SECTION 1: SUMMARY OF KEY INPUTS");
  toc.entry("Run Parmameters:");
  toc.entry("Station Listing:");
  if (c.ROUTECOUNTFLAG) {
    toc.entry("Input Route Count and Group Information:");
    toc.entry("Assignment of GTFS Route_IDs to Route Groups:");
  }

  toc.section(" SECTION 2: SUMMARY OF EXISTING SCENARIO RESULTS BEFORE STATION GROUP CALIBRATION");
  toc.entry("Initial Calibration Statistics:");
  // The passes the group calibration type asks for, as if some station had
  // a boarding count: the station file, read later, may leave one pass, and
  // the list is then corrected before the report is put in place.
  RunFiles::ContentsPasses& at = mc.files.CONTENTSPASSES;
  at.passes = calibration_passes(c.G4GTYPE, 1.0);
  // The position is taken right before and right after section2_passes, so the span covers exactly
  // the lines that list_calibration_passes may replace.
  at.at = out.position();
  section2_passes(toc, c.G4GTYPE, at.passes);
  at.length = out.position() - at.at;

  toc.section(" SECTION 3: SUMMARY OF STATION GROUP CALIBRATION RESULTS");
  toc.text("Station Group-Station Group Accumulators");
  // Each scenario's boardings table is followed by the list of unmatched
  // stops and the scenario's group-for-group tables.
  const int per_scenario = 2 + group_for_group_tables(c.G4GTYPE);
  // If group_for_group_tables gives 1, each scenario takes 3 numbers: the three ridership tables
  // are 3.01, 3.04 and 3.07, and the build trips that follow start at 3.10.
  int table = 1;
  for (std::string_view s : {"Existing", "No-Build", "Build"}) {
    toc.entry_at("Station Group to Station Group Ridership-" + std::string(s) + ":", table);
    table += per_scenario;
  }
  toc.text("Station-Station Accumulators");
  toc.entry_at("Station Group to Station Group Build Trips:", table);
  toc.entry("Station Group to Station Group Build Trips (Added by Station Factors):");
  toc.entry("Station Group to Station Group Project Trips:");
  toc.entry("Station Group to Station Group Project Trips (Added by Station Factors):");

  const std::pair<std::string_view, std::string_view> project[] = {
      {" SECTION 4: SUMMARY OF PROJECT RESULTS", "All Trips"},
      {" SECTION 5: SUMMARY OF PROJECT RESULTS FOR TRIPS ON FIXED GUIDEWAY (FG) MODES", "FG Trips"},
      {" SECTION 6: SUMMARY OF PROJECT RESULTS FOR TRIPS MADE BY 0-CAR HOUSEHOLDS", "All Trips by 0 Car HH"},
      {" SECTION 7: SUMMARY OF PROJECT RESULTS FOR TRIPS ON FIXED GUIDEWAY (FG) MODES BY 0-CAR HH",
       "FG Trips by 0 Car HH"}};
  // Sections 4 to 7 hold the same four tables, numbered .01 to .04, for different sets of trips.
  for (const auto& [line, what] : project) {
    toc.section(line);
    const std::string w(what);
    toc.entry("Weekday Linked District-to-District Transit Trips, Build, " + w + ":");
    toc.entry("Weekday Incremental Linked Dist-to-Dist Transit Trips, Build, " + w + ":");
    toc.entry("Weekday Linked District-to-District Project Trips, Build, " + w + ":");
    toc.entry("Weekday Unlinked Station-to-Station Project Trips, Build, " + w + ":");
  }

  toc.section(" SECTION 8: SUMMARY OF IMPACTS ON AUTOMOBILE PERSON MILES OF TRIPS");
  toc.entry("Incremental District-to-District Vehicle PMT:");
  toc.section(" SECTION 9: COMPARISON OF EXISTING, NO-BUILD AND BUILD STATION BOARDINGS BY STATION MODE OF ACCESS");
  toc.entry("Average Weekday Station Boardings by Mode of Access:");
  toc.section(" SECTION 10: COMPARISON OF EXISTING, NO-BUILD AND BUILD ROUTE PERFORMANCE -- BOARDINGS BY TRIP MODE OF "
              "ACCESS & OPERATING STATISTICS");
  toc.entry("Average Weekday Route Boardings by Zone (Production-End) Access Type:");
  toc.entry("Average Weekday Route Boardings by Station Group and Zone (Production-End) Access Type:");
  toc.entry("Peak Route-Level Trips, Miles, and Hours:");
  toc.entry("Off-Peak Route-Level Trips, Miles, and Hours:");
  toc.entry("Avgerage Weekday Route Boardings by Route Access Type:");
  toc.entry("Average Weekday Route-to-Route Transfers:");
  toc.section(" SECTION 11: SUMMARY OF TRIPS BY SUBMODE, ACCESS MODE, AUTO OWNERSHIP, AND SCENARIO");
  for (std::string_view t : {"Home-Based Work:", "Home-Based Other:", "Non-Home Based:", "Total:"}) toc.entry(t);
  toc.section(" SECTION 12: SUMMARY OF CTPP WORKERS AND EMPLOYEES AND MPO ESTIMATES OF POPULATION AND EMPLOYMENT BY "
              "SCENARIO");
  toc.entry("SE Summary:");
  toc.section(" SECTION 13: SUMMARY OF HIGHWAY TIME, DISTANCE AND SPEED");
  for (std::string_view t : {"Existing Time:", "No-Build Time:", "Build    Time:", "Existing Distance:",
                             "No-Build Distance:", "Build    Distance:", "Existing Speed", "No-Build Speed:",
                             "Build    Speed:"})
    toc.entry(t);

  toc.section(" SECTION 14: DISTRICT TO DISTRICT ANALYSIS OF GAINS AND LOSSES BETWEEN NO-BUILD AND BUILD");
  toc.text(common::pad("", 88) + "    Walk    KNR     PNR   All Acc");
  toc.text(common::pad("", 88) + "    ------- ------- ------- -------");
  // Every row names its class as the table's title does: the change from
  // no-build to build, a gain or a loss, whichever scenario's trips it holds.
  const std::string_view gains[] = {
      "Build Trips for Interchanges with Zero No-Build Trips (Gain):",
      "Build Trips for Interchanges with Non-Zero No-Build Trips and 5% Gain vs. No-Build:",
      "Build Trips for Interchanges with 5% Loss vs. No-Build:",
      "Build Trips for Interchanges with No Significant Change vs. No-Build:",
      "No-Build Trips for Interchanges with Zero Build Trips (Loss):",
      "No-Build Trips for Interchanges with Non-Zero Build Trips and 5% Loss vs. No-Build:",
      "No-Build Trips for Interchanges with 5% Gain vs. No-Build:",
      "No-Build Trips for Interchanges with No Significant Change vs. Build:"};
  // The section prints the eight classes of walk access first, then those of
  // KNR, PNR and all access: class k of access a is table 8 (a - 1) + k.
  for (int k = 1; k <= 8; ++k) {
    // For k = 3 the row reads 14.03, 14.11, 14.19 and 14.27.
    std::string line = common::pad(gains[k - 1], 88);
    for (int a = 1; a <= 4; ++a) line += toc.ref(8 * (a - 1) + k);
    toc.text(line);
  }

  section15(toc, c.NCITY);

  // Section 15 uses 3 x 336 = 1008 numbers from 15 on, so its last is 1022. The counter is set to
  // that last number whatever NCITY is, and each table below steps it before printing.
  toc.counter() = 1022;
  toc.section("SECTION 16: GTFS TRIP GROUP BOARDINGS, ALIGHTINGS, LEAVE-LOADS BY LINK", false);
  toc.text("SCENARIO  Period  Table No.");
  toc.text("--------  ------  ---------");
  // Each scenario and period has its own table number: its trip groups are
  // that table's sub-tables.
  for (std::string_view label : {"Existing", "No-Build", "Build   "})
    for (std::string_view period : {"Peak  ", "Off-Pe"}) {
      // Existing takes 1023 and 1024, No-Build 1025 and 1026, Build 1027 and 1028; the two
      // summaries after the loop are 1029 and 1030.
      ++toc.counter();
      toc.text(common::format_text(label, 8) + " " + std::string(period) + " " + toc.ref(1));
    }
  ++toc.counter();
  toc.text("Route Summary   " + toc.ref(1));
  ++toc.counter();
  toc.text("Station Summary " + toc.ref(1));

  // Counting goes on from 1030, so the references here start with 1031 and those of the next
  // section with 1032, although the titles say 17 and 18.
  toc.section("SECTION 17: PNR CIRCUITY STATISTICS");
  // Lists three scenarios whatever NCITY is.
  for (int s = 1; s <= 3; ++s)
    for (Path k : each(Path::FGO, Path::BUS))
      toc.entry("District-District Average PNR Circuity Utility Effect For " +
                common::trim(c.CITYNAME(Scenario{static_cast<std::int16_t>(s)})) + "-" + common::trim(PATHNAME(k)));
  toc.entry("PNR circuity statistics, density*auto owning transit share by zone or district");

  toc.section("SECTION 18: TRANSPORTATION SYSTEM USER BENEFITS");
  for (Purpose p : each(Purpose::HBW, Purpose::All))
    for (Own o : each(Own::Zero, Own::All))
      toc.entry("User Benefit Analysis for " + common::trim(PURPNAME(p)) + "-" + common::trim(OWNNAME(o)) + " trips");
  toc.entry("Definition of Output User Benefit ESRI Shapefile");
}

void list_calibration_passes(MODELCOMMON& mc) {
  RunFiles::ContentsPasses& at = mc.files.CONTENTSPASSES;
  // Nothing to do when no contents block was recorded or when it already lists the right passes.
  // NITER must be set before this call.
  if (at.at < 0 || at.passes == mc.calib.NITER) return;
  // Section 2, after its first entry ("Initial Calibration Statistics:").
  Contents toc(2, 1);
  section2_passes(toc, mc.control.G4GTYPE, mc.calib.NITER);
  // The corrected list may be shorter or longer than the old one, so the recorded position and old
  // length are handed over with the new lines, and the swap is left to the finishing of the
  // report.
  mc.files.RESULTSREPORT.replace_when_finished(at.at, at.length, toc.lines());
  // Makes a second call with the same NITER return at once.
  at.passes = mc.calib.NITER;
}

}  // namespace tarvo::model
