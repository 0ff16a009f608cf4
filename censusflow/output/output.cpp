/*
 * Runs the output step from the name checks through the report sections, the special markets and
 * the zone summary to one pass per selected scenario. The passes share one OutputState, so the
 * special markets must be read first: their transit sums enter the adjustment factors, which are
 * kept from one pass to the next. Tables go through AtomicOutput objects that are committed only
 * once their content is complete. Errors end in fatal_box or DERR, and the code after such a call
 * relies on it not returning.
 */
#include "censusflow/output/output.h"

#include <array>
#include <cerrno>
#include <memory>
#include <cstdio>
#include <string>

#include "censusflow/files/fileop.h"
#include "censusflow/output/ctpp_adjust.h"
#include "censusflow/output/ctpp_summary.h"
#include "censusflow/output/file_name_check.h"
#include "censusflow/output/output_state.h"
#include "censusflow/output/special_market_input.h"
#include "censusflow/output/special_market_output.h"
#include "censusflow/output/zone_pair_records.h"
#include "censusflow/output/zone_summary.h"
#include "censusflow/run/cenflow_run.h"
#include "common/fortran_format.h"
#include "common/text.h"
#include "common/zonepair/zone2zone_record.h"
#include "platform/files.h"
#include "platform/ui.h"

namespace censusflow {

namespace {

namespace zp = common::zonepair;
namespace ui = platform::ui;

constexpr const char* kNoteStars1 =
    "***********************************  NOTE  "
    "**********************************************************************";
constexpr const char* kNoteStars2 =
    "*************************************NOTE  "
    "********************************************************************";
constexpr const char* kOnlySpecialMarkets =
    "No CTPP Flows found-Only Special Market Trips are Processed. Cancel and check geography if "
    "unexpected";
constexpr const char* kContinueWarning =
    "Processing will continue. Since no CTPP Flows were found, the TARVO step may fail due to lack of "
    "mode share information";
constexpr const char* kNoFlowsError =
    "No CTPP flows or special market trips. Check the geography settings.  Hit OK to return to menu";

// Labels and the prefix become parts of file names; stop before any table
// file is named when one would leave the project folder or break the name.
void check_name_parts(CenflowRun& run) {
  const ControlValues& c = run.s.control;
  const std::array<const std::string*, 3> labels{&c.SCENARIOLABELB, &c.SCENARIOLABELX,
                                                 &c.SCENARIOLABELN};
  const std::array<const char*, 3> items{"ScenarioLabelb", "ScenarioLabelx", "ScenarioLabeln"};
  auto check = [&](const std::string& what, std::string_view value) {
    const std::string problem = file_name_part_problem(value);
    if (problem.empty()) return;
    const std::string text = what + " \"" + std::string(value) + "\" cannot be part of a file name: it holds " +
                             problem + ". Abnormal Stop!";
    run.post(text);
    run.both(text);
    fatal_box(run, text);
  };
  check("File-name prefix", common::trim(run.s.files.SCEN));
  check("Geography type", common::trim(c.GEOGRAPHYTYPE));
  // Skipped scenarios are not tested, so their labels may be blank or hold characters that no file
  // name allows.
  for (int k = 0; k < 3; ++k)
    if (run.s.files.SKIPFILE[k] == 0) {
      const std::string what = std::string("Scenario label ") + items[k];
      // A blank label would name the scenario's tables as another's.
      if (common::trim(*labels[k]).empty()) {
        const std::string text = what + " is blank: every scenario written needs a label. Abnormal Stop!";
        run.post(text);
        run.both(text);
        fatal_box(run, text);
      }
      check(what, common::trim(*labels[k]));
    }
}

void write_lines(platform::AtomicOutput& out, const std::vector<std::string>& lines) {
  for (const std::string& l : lines) out.stream() << l << "\r\n";
}

// An error code of 0 would leave the message without a cause, so EIO stands in for it. The status
// and message are set in run before DERR is called. The unit number is used only for the log line.
void open_or_stop(CenflowRun& run, platform::AtomicOutput& out, int unit) {
  if (!out.is_open()) {
    run.IOSTATUS = kStatusOpenFailed;
    run.IOMESSAGE = platform::error_cause(out.error() ? out.error() : EIO);
    DERR(run, kStatusOpenFailed, out.target());
  }
  run.log("Writing unit #" + common::format_i(unit, 2) + ": " + out.target());
}

void commit_or_stop(CenflowRun& run, platform::AtomicOutput& out) {
  if (out.commit()) return;
  const std::string text = platform::with_cause("Error writing file: " + out.target() + ". Abnormal Stop!", out.error());
  run.post(text);
  run.both(text);
  fatal_box(run, text);
}

// The ZoneSum pair; committed only when the whole output has been written.
struct ZoneSumFiles {
  explicit ZoneSumFiles(const ProjectFiles& f) : dct(f.zonesum_dictionary), asc(f.zonesum_table) {}
  platform::AtomicOutput dct;
  platform::AtomicOutput asc;
};

// Both files are opened before the first line is written, so a failed open stops the run ahead of
// any summary text. The three sinks keep log, dictionary and table lines apart; the two files get
// their line ends here.
void zone_summary_phase(CenflowRun& run, ZoneSumFiles& files) {
  open_or_stop(run, files.dct, kZoneSumDictionary);
  open_or_stop(run, files.asc, kZoneSumTable);
  write_zone_summary(
      run.s, [&](std::string_view l) { run.log(l); },
      [&](std::string_view l) { files.dct.stream() << l << "\r\n"; },
      [&](std::string_view l) { files.asc.stream() << l << "\r\n"; });
}

// Reads the special-market table when one is named and typed, marks its
// pairs and reports the counts (always).
void special_market_phase(CenflowRun& run, OutputState& st,
                          std::array<int, kSpecialMarketFields>& SPECFIELD) {
  const ControlValues& c = run.s.control;
  st.SPECIALMARKETSCOUNT = {0, 0};
  const std::string name = common::trim(c.SPECIALMKTSFILENAME);
  // Only the exact text None, apart from trailing blanks, turns the table off; a blank type with a
  // file name still reads it.
  if (common::rtrim(c.SPECIALMKTSTYPE) != "None" && !name.empty()) {
    run.log("");
    run.log("Reading special markets data file...");
    FILEOP(run, name, kInput, kOpenRead, {kLog, kStderr});
    const SpecialMarketIndex index(run.s);
    SpecialMarketInput in = read_special_market_lines(
        run.g, run.s, index, [&](std::string& l) { return run.units.read_line(kInput, l); }, st);
    // Every missing column is reported before the stop, so the planner can correct the header in
    // one go. The file is closed first because fatal_box ends the run.
    if (!in.missing.empty()) {
      for (const std::string& m : in.missing) {
        std::string field = m;
        field.resize(17, ' ');
        run.report(" Special Market File has missing field: " + field);
      }
      FILEOP(run, name, kInput, kClose, {kLog, kStderr});
      fatal_box(run, "Missing fields in special markets file, see report file for details");
    }
    FILEOP(run, name, kInput, kClose, {kLog, kStderr});
    // Kept for the scenario pass, where the special-market output takes the same column map. When
    // no table is read it stays all zeros, the mark of an absent column.
    SPECFIELD = in.SPECFIELD;
    st.SPECIALMARKETSCOUNT[0] = in.lines_read;
    if (in.unmatched > 0) {
      run.log(" Special market lines whose zone keys match no zone: " + std::to_string(in.unmatched));
      run.log("   first of them: " + in.first_unmatched);
    }
  }
  // Counts distinct pairs, not lines: two lines for one pair add 2 to the records read and 1 here,
  // and an unmatched line adds only to the records read.
  st.SPECIALMARKETSCOUNT[1] = count_marked_pairs(st);
  run.report("");
  run.report("Number of Special Market Records Read:              " +
             common::format_i(st.SPECIALMARKETSCOUNT[0], 10));
  run.report("Number of Special Market Records Assigned to Zones: " +
             common::format_i(st.SPECIALMARKETSCOUNT[1], 10));
}

CtppAdjustInputs adjust_inputs(CenflowRun& run, const OutputState& st) {
  CtppAdjustInputs in;
  in.HBWGEN = run.s.control.HBWGEN;
  in.TARGHBWTRNTRP = run.s.control.TARGHBWTRNTRP;
  // TABLE counts vehicle classes from 1 with 1 as the total, so car class c sits at c + 2. Modes 5
  // and 6 are the bus and rail rows of the summary, 3 is the within-area column and 0 the whole
  // study area. For c = 0 the sum is TABLE(1, 2, 5, 3, 0) + TABLE(1, 2, 6, 3, 0), the transit
  // trips of workers without a vehicle.
  for (int c = 0; c < 3; ++c)
    in.CTPPJTWTRN[c] = run.s.sums.TABLE(1, c + 2, 5, 3, 0) + run.s.sums.TABLE(1, c + 2, 6, 3, 0);
  // Filled while the special-market table is read, so special_market_phase has to run before the
  // first scenario pass.
  in.SPECMKTHBWTRN = st.SPECMKTHBWTRN;
  return in;
}

// After a pass whose census flows sum below one: goes on or ends the program.
void end_of_pass_test(CenflowRun& run, const OutputState& st, int slot) {
  // Looks only at the pass just finished. The caller runs this test before its commits, so ending
  // the program here leaves that pass's dictionary and data uncommitted.
  if (st.pass.CTPPFLOWTOTAL >= 1.0) return;
  const bool special = !common::trim(run.s.control.SPECIALMKTSFILENAME).empty() &&
                       st.SPECIALMARKETSCOUNT[1] > 0;
  if (special) {
    // Given once, in the last extracted table's pass, whichever tables are extracted.
    int last = 0;
    // With SKIPFILE {0, 0, 1} last ends as 2: slot 1 returns without a message and slot 2 asks the
    // user.
    for (int k = 1; k <= 3; ++k)
      if (run.s.files.SKIPFILE[k - 1] != 1) last = k;
    if (slot != last) return;
    run.post(kNoteStars1);
    run.post(kOnlySpecialMarkets);
    run.post(kNoteStars2);
    run.g.TEXTMESSAGE = kOnlySpecialMarkets;
    // Cancel ends the program; OK leads to the warning, after which the pass goes on to commit its
    // tables.
    if (ui::backend().message_box("Error", kOnlySpecialMarkets, ui::Icon::Error, ui::Buttons::OkCancel) ==
        ui::Answer::Cancel)
      end_program(run);
    run.g.TEXTMESSAGE = kContinueWarning;
    ui::backend().message_box("Warning", kContinueWarning, ui::Icon::Warning, ui::Buttons::Ok);
    return;
  }
  // Name the files whose zones did not meet: one of them may be cut short.
  std::string part3;
  for (int k = 1; k <= run.s.NUMCTPP3; ++k) part3 += (k > 1 ? ", " : "") + common::rtrim(run.s.control.CTPP3FILE[k - 1]);
  const std::string where =
      "No flow of the census Part 3 file(s) " + part3 + " joins two zones of the zone table " + run.s.files.zone_data;
  run.post(where);
  run.both(where);
  fatal_box(run, kNoFlowsError);
}

// Lives as long as OUTPUT, so the index outlasts the SpecialMarketOutput that is handed a
// reference to it. The pointer stays null until a pass needs the index.
struct SpecialMarketState {
  std::array<int, kSpecialMarketFields> SPECFIELD{};
  std::unique_ptr<SpecialMarketIndex> index;
};

void scenario_pass(CenflowRun& run, OutputState& st, SpecialMarketState& sm, int slot) {
  ProjectFiles& f = run.s.files;
  const int k = slot - 1;
  const std::string data_name = common::rtrim(f.ZONEZONEFILEDATA[k]);
  run.post("Creating " + data_name + "(file " + std::to_string(slot) + " of 3)...");
  run.post(" writing line number ");

  // The special-market output belongs to the build table.
  std::unique_ptr<SpecialMarketOutput> special;
  // Only slot 1 creates this output, and only when a file is named for it; otherwise special stays
  // null and the steps below pass over it.
  if (slot == 1 && !common::trim(run.s.control.SPECIALMKTSOUTFILENAME).empty()) {
    if (!sm.index) sm.index = std::make_unique<SpecialMarketIndex>(run.s);
    special = std::make_unique<SpecialMarketOutput>(run, sm.SPECFIELD, *sm.index);
  }

  platform::AtomicOutput dictionary(f.dictionary[k]);
  // Units 29, 31 and 33 are the dictionaries of slots 1 to 3, and 30, 32 and 34 the data files.
  open_or_stop(run, dictionary, 27 + 2 * slot);
  platform::AtomicOutput data(f.ZONEZONEFILEDATA[k], true);
  if (!data.is_open()) {
    const std::string text = platform::with_cause(
        "Could not open output zone2zone file: " + std::string(common::rtrim(f.TEMPZONEZONEDATA[k])), data.error());
    fatal_box(run, text);
  }
  run.log("Writing unit #" + common::format_i(28 + 2 * slot, 2) + ": " + data_name);

  write_lines(dictionary, zp::dictionary_lines(zp::TableForm::Binary));
  // The first pass that runs, which need not be slot 1, works out the factors and reports the
  // comparison block. Once computed is set, later passes take the same factors.
  if (!st.factors.computed)
    CTPPADJUSTFACTORS(adjust_inputs(run, st), st.factors, [&](std::string_view l) { run.report(l); });

  // Clears the flow total and the small-flow carry, so nothing left over from the previous
  // scenario enters this one or its end-of-pass test.
  st.pass = PassState{};
  PairLoopSinks sinks;
  std::array<unsigned char, zp::kBinaryRecordLength> buf;
  // Packs each record into one reused buffer and writes it as kBinaryRecordLength bytes without a
  // line end. On a failed write note_failure must come before the return, because the error
  // message after the loop takes its cause from data.error().
  sinks.record = [&](const zp::ZONE2ZONERECORD& r) {
    zp::pack_binary(r, buf);
    data.stream().write(reinterpret_cast<const char*>(buf.data()), buf.size());
    if (data.stream()) return true;
    data.note_failure();
    return false;
  };
  sinks.progress = [&](std::string_view t) { run.post(t); };
  if (special)
    sinks.special_pair = [&](const std::string& p, const std::string& a) { special->append(p, a); };
  if (zone_pair_loop(run.s, st, sinks) < 0) {
    const std::string text =
        platform::with_cause("Error writing zone2zone file: " + data_name + ". Abnormal Stop!", data.error());
    run.post(text);
    run.both(text);
    fatal_box(run, text);
  }
  if (special) special->finish();
  end_of_pass_test(run, st, slot);

  // Both commits come before the placeholder is even opened, so a failure in either one writes no
  // new placeholder for a table that is not there.
  commit_or_stop(run, dictionary);
  commit_or_stop(run, data);
  // The placeholder comes last: its presence tells readers the table is there.
  platform::AtomicOutput placeholder(f.TEMPZONEZONEDATA[k]);
  if (!placeholder.is_open())
    fatal_box(run, platform::with_cause(
                       "Could not open output zone2zone file: " + std::string(common::rtrim(f.TEMPZONEZONEDATA[k])),
                       placeholder.error()));
  placeholder.stream() << zp::kPlaceholderLine1 << "\r\n" << data_name << "\r\n";
  commit_or_stop(run, placeholder);
}

}  // namespace

bool OUTPUT(CenflowRun& run) {
  check_name_parts(run);
  OutputState st;
  SpecialMarketState sm;
  write_ctpp_summary(run.s, [&](std::string_view l) { run.report(l); });
  write_employment_density_table(run.s, [&](std::string_view l) { run.report(l); });
  // Has to come before the passes: it fills the pair flags, the transit sums and the column map
  // that scenario_pass uses.
  special_market_phase(run, st, sm.SPECFIELD);
  ZoneSumFiles zonesum(run.s.files);
  zone_summary_phase(run, zonesum);
  for (int slot = 1; slot <= 3; ++slot)
    if (run.s.files.SKIPFILE[slot - 1] != 1) scenario_pass(run, st, sm, slot);
  // The ZoneSum pair waits for every selected scenario; a pass that ends the program leaves both
  // files uncommitted.
  commit_or_stop(run, zonesum.dct);
  commit_or_stop(run, zonesum.asc);
  return true;
}

}  // namespace censusflow
