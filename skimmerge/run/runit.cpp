#include "skimmerge/run/runit.h"

#include <array>
#include <fstream>
#include <utility>

#include "common/file_name_part.h"
#include "common/text.h"
#include "platform/paths.h"
#include "skimmerge/autoskim/auto_skim.h"
#include "skimmerge/blocks/census_blocks.h"
#include "skimmerge/merge/transit_merge.h"
#include "skimmerge/skims/skim_sets.h"
#include "skimmerge/table/scenario_table.h"

namespace skimmerge {

namespace {

std::string cut(const std::string& s, std::size_t n) { return s.substr(0, std::min(s.size(), n)); }

// The status file holds one line; a file that cannot be written is passed over.
void write_status(const LOSMERGE& run, const std::string& line) {
  std::ofstream out(output_path(run.LOSMERGESTATUSFILENAME), std::ios::trunc);
  if (out) out << line << "\n";
}

// The arguments are kept at fixed lengths: a longer one would be cut, and the
// files named from the cut text then reported as not found. The limit is
// said instead, before anything is written.
void check_argument_lengths(LOSMERGE& run, const std::vector<std::string>& args) {
  struct Limit {
    const char* what;
    std::size_t length;
  };
  static constexpr std::array<Limit, 8> kLimits = {{{"Project folder of the skims (argument 1)", 300},
                                                    {"Skim folder (argument 2)", 300},
                                                    {"Project folder of the table (argument 3)", 300},
                                                    {"Table folder (argument 4)", 300},
                                                    {"Census-block folder (argument 5)", 300},
                                                    {"Scenario code (argument 6)", 10},
                                                    {"Geography type (argument 7)", 2},
                                                    {"Scenario label (argument 8)", 200}}};
  for (std::size_t i = 0; i < kLimits.size() && i < args.size(); ++i) {
    const std::string given = common::rtrim(args[i]);
    if (given.size() <= kLimits[i].length) continue;
    const bool path = kLimits[i].length == 300;
    fail(run, std::string(" ") + kLimits[i].what + " is " + (path ? "a path " : "") + "longer than " +
                  std::to_string(kLimits[i].length) + " characters (" + std::to_string(given.size()) +
                  "), which the skim merge cannot take: " + given.substr(0, 60) + "...");
  }
}

// The label, code and geography become parts of every file name of the run:
// none may lead out of the project folder. Checked before the status file.
void check_name_parts(LOSMERGE& run) {
  const auto& n = run.names;
  const std::array<std::pair<const char*, std::string>, 3> parts = {
      {{"Scenario label", n.SCENLABEL}, {"Scenario code", n.BASEBUILD}, {"Geography type", common::rtrim(n.GEOTYPE)}}};
  for (const auto& [what, value] : parts) {
    if (std::string(what) == "Scenario label" && common::trim(value).empty())
      fail(run, std::string(" ") + what + " is blank");
    const std::string problem = common::file_name_part_problem(value);
    if (!problem.empty())
      fail(run, std::string(" ") + what + " \"" + value + "\" cannot be part of a file name: it holds " + problem);
  }
}

}  // namespace

RunNames run_names(const std::vector<std::string>& args) {
  RunNames n;
  auto arg = [&](std::size_t i) { return i <= args.size() ? args[i - 1] : std::string(); };
  n.SKIMPATH = common::rtrim(platform::question_to_blank(cut(arg(1), 300)));
  n.SCENPATH = common::rtrim(platform::question_to_blank(cut(arg(3), 300)));
  n.BASEBUILD = common::rtrim(cut(arg(6), 10));
  n.GEOTYPE = common::pad(cut(arg(7), 2), 2);
  n.SCENLABEL = common::rtrim(cut(arg(8), 200));
  const std::string geo = common::rtrim(n.GEOTYPE);
  n.SKIMROOT = common::rtrim(cut(arg(2), 300)) + geo + "_" + n.SCENLABEL + "_TARVO_Path_";
  n.BLOCK = common::rtrim(cut(arg(5), 300)) + geo + "_CensusBlocksinTAZ";
  n.SCEN = common::rtrim(cut(arg(4), 300)) + geo + "_" + n.SCENLABEL + "_";
  return n;
}

std::string status_file_name(const LOSMERGE& run) {
  const auto& n = run.names;
  return n.SCENPATH + n.SCEN + "LosmergeStatus" + n.BASEBUILD + ".prn";
}

std::string table_text_name(const LOSMERGE& run) {
  const auto& n = run.names;
  return n.SCENPATH + n.SCEN + "Zone2Zone" + n.BASEBUILD + ".asc";
}

std::string block_file_name(const LOSMERGE& run) { return run.names.SCENPATH + run.names.BLOCK + ".asc"; }

void RUNIT(common::SHELLGLOBALS& g) { run_losmerge(g, RunOptions{}); }

void run_losmerge(common::SHELLGLOBALS& g, const RunOptions& options) {
  LOSMERGE run(g);
  run.auto_table_limit = options.auto_table_limit;
  message(run, kBanner);
  // The index grows with the table; its capacity is the largest table taken.
  message(run, "Allocated scenario index space for " + iw(kScenIndexCapacity, 9) + " records");
  g.show_usage = true;  // until the arguments are taken
  if (g.args.size() != 8)
    fail(run, " LOSMERGE needs 8 arguments, received " + std::to_string(g.args.size()) +
                  "; Hit OK to return to the menu");
  check_argument_lengths(run, g.args);
  run.names = run_names(g.args);
  check_name_parts(run);
  g.show_usage = false;
  run.LOSMERGESTATUSFILENAME = status_file_name(run);
  write_status(run, "Losmerge Started");

  run.BLOCKFILENAME = block_file_name(run);
  load_census_blocks(run);
  read_auto_equivalence(run);
  load_auto_skim_in_memory(run);
  prepare_skim_sets(run);

  // The skim files are opened before the table is touched, so that a
  // missing one leaves the table as it was.
  SkimStreams streams;
  open_skim_streams(run, streams);
  check_skim_streams(run, streams);

  run.SCENFILENAME = table_text_name(run);
  message(run, " scenfilename>" + run.SCENFILENAME + "<");
  prepare_scenario_table(run);
  check_equivalence_covers_table(run);
  warn_zones_without_blocks(run);
  prime_skim_streams(run, streams);
  TRANSITMERGEPASS(run, streams);
  warn_unnamed_stops_and_trips(run);
  finish_auto_skim(run);

  message(run, "Losmerge Successful");
  write_status(run, "Complete" + std::string(20, ' ') + iw(kScenIndexCapacity, 10));
  g.RUNSTATUS = 0;
}

}  // namespace skimmerge
