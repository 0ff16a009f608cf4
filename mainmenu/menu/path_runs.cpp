// The path-builder step: the project penalty file every part reads, the 18
// parts started in groups as the processors allow and waited for while the
// window stays alive, each judged by its log, results taken over between
// scenarios with the same schedules, and the GTFS tests' listings.
#include <cstring>
#include <fstream>
#include <optional>

#include "common/fortran_format.h"
#include "common/text.h"
#include "mainmenu/menu/menu.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/timing.h"

namespace tarvomenu {

namespace {

// Runs parts 1 to 18, six for each of three scenarios, in an outside program and judges them by
// their logs. run_path_parts writes the control files, starts one group, waits for all of it and
// then judges its parts in order. A successful part may hand its results and log to the same block
// of a later scenario, so a scenario that is not selected can still pass. A failed part ends the
// batch, and PATHSOK is set only when all 18 pass. A nonzero BATCHTESTSCEN makes it a test of one
// scenario, which offers listings instead of judging logs.
std::string two_digits(int n) {
  char b[4];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

// Blanks and NULs are dropped anywhere in the text, not just at its ends. The cast is needed
// because toupper is undefined for negative char values.
std::string upper_noblank(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\0') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string log_of(const TARVOMENUGLOBALS& m, int part) {
  return project_folder(m, "Logfiles") + "skednet" + two_digits(part) + ".log";
}

// The text may begin at position 21 or 22, counted from zero. The line must hold at least 22
// characters, since compare throws std::out_of_range when the start lies past the end.
bool success(const std::string& line) {
  static const std::string want = "Skednet Successful";
  return line.compare(22, want.size(), want) == 0 || line.compare(21, want.size(), want) == 0;
}

// Here s counts from zero, as do the stored names, so s = 1 covers indexes 6 to 11, which are
// parts 7 to 12. Only the skim.csv files are looked for, and one missing is enough to fail.
bool scenario_complete(const TARVOMENUGLOBALS& m, int s) {
  for (int q = 6 * s; q < 6 * s + 6; ++q)
    if (!file_present(m.SKEDNETOUTPUTFILENAME[q] + "skim.csv")) return false;
  return true;
}

// The control file of a part without the lines that name its own outputs.
std::vector<std::string> comparable(const TARVOMENUGLOBALS& m, int part) {
  std::vector<std::string> out;
  for (const std::string& l : skednet_control_lines(m, part, nullptr)) {
    const std::string key = upper_noblank(l.substr(0, l.find('=')));
    if (key == "OUTPUTROOT" || key == "GTFEXPORTROOT") continue;
    out.push_back(l);
  }
  return out;
}

// Part p's results stand for part t when the scenarios have the same
// schedules and the two control files ask for the same run.
bool same_run(const TARVOMENUGLOBALS& m, int p, int t) {
  const int a = (p - 1) / 6, b = (t - 1) / 6;
  return m.SCENARIOFILELABEL[a] == m.SCENARIOFILELABEL[b] && comparable(m, p) == comparable(m, t);
}

// Results move only to later scenarios, whose groups have not started yet: part 2 can serve parts
// 8 and 14, part 8 only part 14, and parts 13 to 18 serve none.
void reuse(TARVOMENUGLOBALS& m, int p, bool ok) {
  if (!ok) return;
  const auto try_copy = [&](int target_scenario, int t) {
    // A scenario selected in SELPATHS makes its own results, and one that is already complete is
    // left as it is.
    if (scenario_complete(m, target_scenario) || m.SELPATHS[target_scenario]) return;
    if (!same_run(m, p, t)) return;
    copy_part_results(m, p, t);
  };
  if (p <= 6) {
    try_copy(1, p + 6);
    try_copy(2, p + 12);
  } else if (p <= 12) {
    try_copy(2, p + 6);
  }
}

// BATCHTESTSCEN counts from 1: a value of 2 picks parts 7 to 12 with TESTPATHSFLAG set, and just 7
// and 8 without it.
bool is_test_part(const TARVOMENUGLOBALS& m, int p) {
  const int s = (p - 1) / 6, block = (p - 1) % 6 + 1;
  if (s != m.BATCHTESTSCEN - 1) return false;
  return m.TESTPATHSFLAG || block <= 2;
}

void write_test_zone_file(const TARVOMENUGLOBALS& m) {
  std::ofstream out(m.SCRATCHROOTNAME + "zonedata.asc", std::ios::binary | std::ios::trunc);
  out << " 00000       1   11.653423                                     37.211166          -66.42188800000     1 "
      << "\r\n"
      << " 00000       2   10.158558                                     37.218159          -66.39656100000     2 "
      << "\r\n";
}

}  // namespace

void copy_part_results(TARVOMENUGLOBALS& m, int p, int t) {
  const std::string source_log = platform::find_input(log_of(m, p));
  std::ifstream in(source_log, std::ios::binary);
  // Without a source log nothing is touched, and the target keeps what it has.
  if (!platform::file_exists(source_log) || !in) return;
  {
    // The log goes along with the results because run_path_parts judges each part by its own log.
    // The inner block closes the target log before the result files are replaced.
    const std::string target_log = platform::find_input(log_of(m, t));
    std::ofstream out(target_log, std::ios::binary | std::ios::trunc);
    std::string line;
    while (platform::read_line(in, line)) out << common::trim(line) << "\r\n";
  }
  // Blocks 1 and 2 of each scenario (parts 1, 2, 7, 8, 13 and 14) have two files more. Those two
  // must stay last in items, because count cuts the list from 13 to 11 for the other blocks.
  const bool tr = (p - 1) % 6 < 2;
  struct Item {
    const char* message;
    const char* suffix;
  };
  static const Item items[] = {{" Copying ..skim.csv from", "skim.csv"},
                               {"+Copying ..skim.csv from", "SKIMroutes.txt"},
                               {"+Copying ..skim.csv from", "SKIMstops.txt"},
                               {"+Copying ..skim.csv from", "SKIMtrips.txt"},
                               {"+Copying ..skim.csv from", "WLKskim.dcb"},
                               {"+Copying ..WLKskim.bin from", "WLKskim.bin"},
                               {"+Copying ..KNRskim.dcb from", "KNRskim.dcb"},
                               {"+Copying ..KNRskim.bin from", "KNRskim.bin"},
                               {"+Copying ..PNRkim.dcb from", "PNRskim.dcb"},
                               {"+Copying ..PNRskim.bin from", "PNRskim.bin"},
                               {"+Copying ..skimcount.txt from", "skimcount.txt"},
                               {"+Copying ..trip_groups.txt from", "trip_groups.txt"},
                               {"+Copying ..trip_group_stops.txt from", "trip_group_stops.txt"}};
  const int count = tr ? 13 : 11;
  const std::string from = m.SKEDNETOUTPUTFILENAME[p - 1], to = m.SKEDNETOUTPUTFILENAME[t - 1];
  // The target's results are replaced as one set: nothing of an earlier run
  // may stay beside the copies.
  for (int k = 0; k < count; ++k) platform::delete_file(platform::find_input(to + items[k].suffix));
  for (int k = 0; k < count; ++k) {
    // The first text starts with a blank and adds a row; the others start with '+' and replace it.
    WRITEMESSAGE(m, std::string(items[k].message) + common::format_i(p, 2) + " to " + common::format_i(t, 2));
    const std::string source = platform::find_input(from + items[k].suffix);
    // A result the source lacks is passed over; as the target's was deleted above, neither part
    // then has it.
    if (platform::file_exists(source)) platform::copy_file(source, to + items[k].suffix);
  }
}

bool write_project_penalty_file(TARVOMENUGLOBALS& m) {
  const std::string output = project_folder(m, "OutputData") + "STOP_Project_Penalty.txt";
  // The header is written even when there is no input file and no station adds a record.
  std::vector<std::string> lines{
      "GTFFileNumber,Stop_ID, Project_Flag, MinLongitude,MinLatitude,MaxLongitude,MaxLatitude,WalkXtraTime,"
      "KNRXtraTime,PNRXtraTime,InternalXferXtraTime,ExternalXferXtraTime,FareZone"};
  const std::string input = platform::find_input(project_folder(m, "Inputs") + "STOP_Project_Penalty.txt");
  const std::string label = "Input project-penalty";
  std::ifstream in(input, std::ios::binary);
  std::string line;
  if (platform::file_exists(input) && in && platform::read_line(in, line)) {
    // Only the given number of leading characters is compared, so GTFFILENUM matches
    // "GTFFileNumber", while the blanks in "STOP_ID   " demand that the name ends there. The
    // entries stand in output column order, and the field indexes used below depend on that.
    static const std::pair<const char*, std::size_t> names[13] = {
        {"GTFFILENUM", 10},   {"STOP_ID   ", 10},   {"PROJECT_FLAG", 12},         {"MINLONGITUDE", 12},
        {"MINLATITUDE", 11},  {"MAXLONGITUDE", 12}, {"MAXLATITUDE", 11},          {"WALKXTRATIME", 12},
        {"KNRXTRATIME", 11},  {"PNRXTRATIME", 11},  {"INTERNALXFERXTRATIME", 20}, {"EXTERNALXFERXTRATIME", 20},
        {"FAREZONE", 8}};
    int field[13] = {};
    // Columns count from 1, which leaves zero in field to mean not found. If a name occurs twice,
    // the later column wins.
    for (int f = 1; f <= 15; ++f) {
      const std::string name = common::pad(upper_noblank(READFIELDC(f, line)), 20);
      for (int c = 0; c < 13; ++c)
        if (name.compare(0, names[c].second, names[c].first) == 0) field[c] = f;
    }
    static const char* const missing[13] = {
        "***Error: No GTFFileNumber Field in Project_Penalty file", "***Error: No Stop_ID Field in Project_Penalty file",
        "***Error: No Project Flag Field in Project_Penalty file", "***Error: No Min_Longitude Field in Project_Penalty file",
        "***Error: No Min_Latitude Field in Project_Penalty file", "***Error: No Max_Longitude Field in Project_Penalty file",
        "***Error: No Max_Latitude Field in Project_Penalty file", "***Error: No WalkXtraTime Field in Project_Penalty file",
        "***Error: No KNRXtraTime Field in Project_Penalty file", "***Error: No PNRXtraTime Field in Project_Penalty file",
        "***Error: No InternalXferXtraTime Field in Project_Penalty file",
        "***Error: No ExternalXferXtraTime Field in Project_Penalty file", "***Error: No Fare Zone Project_Penalty file"};
    bool bad = false;
    // Every missing column is reported before the step gives up.
    for (int c = 0; c < 13; ++c)
      if (field[c] == 0) {
        WRITEMESSAGE(m, missing[c]);
        bad = true;
      }
    if (bad) {
      error_box("Error", "Errors found in Project-Penalty file, check field definition");
      m.BATCHTESTSCEN = 0;
      m.REFRESHFLAG = true;
      return false;
    }
    while (platform::read_line(in, line)) {
      line = line.substr(0, 5000);
      // Records are rewritten in the fixed output order, whatever order the input columns have.
      // The flag is read as a real number and loses its fraction, so 1.0 gives 1.
      std::string out = common::format_i(READFIELDI(field[0], line, label), 3) + "," +
                        common::trim(READFIELDC(field[1], line)) + "," +
                        common::format_i(static_cast<long>(READFIELDR(field[2], line, label)), 3);
      for (int c = 3; c <= 6; ++c) out += "," + common::format_f(READFIELDR(field[c], line, label), 11, 6);
      for (int c = 7; c <= 11; ++c) out += "," + common::format_f(READFIELDR(field[c], line, label), 6, 2);
      out += "," + common::format_f(READFIELDR(field[12], line, label), 6, 0);
      lines.push_back(out);
    }
  }
  // Stops of project stations and of stations with extra times or a fare zone.
  const std::string stations = platform::find_input(m.STATIONDATAFILENAME);
  std::ifstream st(stations, std::ios::binary);
  int stored = 0;
  while (platform::file_exists(stations) && st && platform::read_line(st, line)) {
    // The last field read is the fare, at 388 with width 6, so padding to 394 keeps every substr
    // below inside even a short line.
    line = common::pad(line.substr(0, 5000), 394);
    const auto real = [&](std::size_t at, std::size_t width) {
      return common::read_f(line.substr(at, width)).value_or(0.0);
    };
    const long use = static_cast<long>(common::read_i(line.substr(70, 3)).value_or(0));
    const long news = static_cast<long>(common::read_i(line.substr(73, 3)).value_or(0));
    double t[5];
    for (int k = 0; k < 5; ++k) t[k] = real(76 + 7 * k, 7);
    const double fare = real(388, 6);
    // This extra is added to all five station times: use 5 with a station time of 2 gives 3.
    const double extra = use == 3 || use == 4 ? 0.5 : use == 5 || use == 6 ? 1.0 : use == 7 || use == 8 ? 1.5 : 0.0;
    const bool marked = news == 1 || use > 2 || t[0] != 0 || t[1] != 0 || t[2] != 0 || t[3] != 0 || t[4] != 0 ||
                        fare != 0;
    // Up to four stop IDs of 25 characters begin at 288, 313, 338 and 363; blank ones are skipped.
    for (int k = 0; k < 4 && marked; ++k) {
      const std::string id = line.substr(288 + 25 * k, 25);
      if (common::trim(id).empty() || stored >= 99999) continue;
      ++stored;
      double x[5];
      for (int j = 0; j < 5; ++j) x[j] = t[j] + extra;
      const double flag = news == 1 ? 1.0 : 0.0;
      // A marked station can still add nothing: use 9 marks it but gives no extra time, so without
      // a flag, times or a fare there is no record.
      if (!(flag != 0 || x[0] != 0 || x[1] + x[2] + x[3] + x[4] > 0 || fare > 0)) continue;
      std::string out = common::format_i(0, 3) + "," + id + "," + common::format_f(flag, 4, 0);
      // Bounds of -180 and 180 for both longitude and latitude shut out no place. The text
      // -180.000000 just fills the width of 11.
      for (double v : {-180.0, -180.0, 180.0, 180.0}) out += "," + common::format_f(v, 11, 6);
      for (double v : x) out += "," + common::format_f(v, 6, 2);
      out += "," + common::format_f(fare, 6, 0);
      lines.push_back(out);
    }
  }
  if (!write_control_file(output, lines)) {
    error_box("Error", "Unable to open output project-penalty file: " + output);
    m.BATCHTESTSCEN = 0;
    m.REFRESHFLAG = true;
    return false;
  }
  return true;
}

bool run_path_parts(TARVOMENUGLOBALS& m) {
  const bool test = m.BATCHTESTSCEN != 0;
  // Group sizes of 6, 3 and 1 all divide 6, so no group crosses from one scenario into the next,
  // and reuse only fills parts whose group has not started. With 6 processors the groups are parts
  // 1 to 3, 4 to 6 and so on.
  const int ncore = m.NPROCESSORS >= 8 ? 6 : m.NPROCESSORS >= 4 ? 3 : 1;
  const auto end_batch = [&] {
    m.BATCHTESTSCEN = 0;
    m.REFRESHFLAG = true;
    return false;
  };
  int completed = 0;
  for (int first = 1; first <= 18; first += ncore) {
    std::vector<std::pair<int, platform::Process>> running;
    for (int p = first; p < first + ncore && p <= 18; ++p) {
      CLEARMESSAGE(m, "Step 11.2. Running Skednet, Part " + common::format_i(p, 3) + " of 18.");
      if (test && !is_test_part(m, p)) continue;
      if (test && !m.TESTPATHSFLAG) write_test_zone_file(m);
      bool district_missing = false;
      const std::vector<std::string> lines = skednet_control_lines(m, p, &district_missing);
      const std::string& ctl = m.SKEDNETCTLFILENAME[p - 1];
      // The control file is also written where the scenario is not selected; SELPATHS below only
      // holds back the start.
      if (!write_control_file(ctl, lines)) {
        error_box("Error", cut("Unable to write the control file " + ctl + ". Hit OK to return to main menu",
                               kBoxTextLength));
        return end_batch();
      }
      if (district_missing) {
        error_box("Error", "District file does not exist: " + common::trim(m.DISTRICTFILENAME) +
                               ". Hit OK to return to menu");
        return end_batch();
      }
      if (!m.SELPATHS[(p - 1) / 6]) continue;
      const std::string nn = two_digits(p);
      // An earlier run's log never passes for this one; a part still
      // running from elsewhere keeps its log and is not started again.
      if (platform::remove_unless_locked(log_of(m, p)) == platform::ClearResult::Held) {
        WRITEMESSAGE(m, "Skednet " + nn + " is still running");
        continue;
      }
      const std::vector<std::string> argv{component_path(m, "SKEDNET"), no_blank_form(ctl), "Run", nn};
      std::optional<platform::Process> proc;
      int error = 0;
      // Up to five tries follow one another without a pause, and the error code is kept for the
      // message.
      for (int attempt = 0; attempt < 5 && !proc; ++attempt)
        proc = platform::Process::start(argv, &error, start_options(m));
      if (!proc) {
        error_box("Error", cut("Failed to initiate Skednet for reason code= " + common::format_i(error, 10) +
                                   " (" + std::strerror(error) + "), Command=" + platform::command_line_text(argv),
                               kBoxTextLength));
        error_box("Error",
                  "Restart TARVO and retry this run.  Please notify KVO if this failure happens more than once.");
        // Leaves only the starting loop, so parts of this group that are already running are still
        // waited for.
        break;
      }
      running.emplace_back(p, std::move(*proc));
    }
    // Every part is waited for without a time limit (a large region runs
    // for hours); the window keeps handling its events meanwhile.
    for (;;) {
      bool any = false;
      for (auto& [part, proc] : running)
        if (!proc.poll()) any = true;
      if (!any) break;
      platform::ui::backend().pump();
      platform::sleep_ms(200);
    }
    // Parts that were not started because their scenario is not selected are judged too. They pass
    // on the log of an earlier run or on one that reuse copied for them.
    for (int p = first; p < first + ncore && p <= 18; ++p) {
      if (test) {
        if (!is_test_part(m, p)) continue;
        const std::string root = common::trim(m.SKEDNETOUTPUTFILENAME[p - 1]);
        const std::string listing = root + (m.TESTPATHSFLAG ? "_TESTpath.prn" : "_TESTinfo.prn");
        const std::string question = m.TESTPATHSFLAG ? "Do you want to the view the path in " + root + "_TESTpath.prn?"
                                                     : "Do you want to review Stop IDs in " + root + "_TESTinfo.prn?";
        if (ask_yes_no(question)) view_file(m, listing);
        continue;
      }
      const std::string log = log_of(m, p), copy = project_folder(m, "Logfiles") + "skednet" + two_digits(p) + "c2.log";
      reuse(m, p, success(LOGSTATUS(log, copy)));
      if (success(LOGSTATUS(log, copy))) {
        ++completed;
        continue;
      }
      error_box("Error", "Skednet (" + two_digits(p) + ") did not complete. Hit OK to return to main menu");
      // With its skim.csv gone, scenario_complete no longer takes this scenario for finished.
      platform::delete_file(platform::find_input(m.SKEDNETOUTPUTFILENAME[p - 1] + "skim.csv"));
      return end_batch();
    }
  }
  if (!test && completed == 18) m.PATHSOK = true;
  return true;
}

}  // namespace tarvomenu
