/*
 * Compares the no-build and build trip files of a run and reports the user benefits. QMVQUORIX
 * reads the zone equivalence file, sizes the sums from it, has read_purpose add the record pairs
 * of three purposes, and then writes the benefit report and the zone map. Problems end in one of
 * two ways: analysis_ends and files_disagree report and return, so the caller must stop the
 * analysis itself, while program_ends throws and ends the run. Nothing is reported from partial
 * sums, because the report is written only after all three purposes have been read.
 */
#include "model/benefits/user_benefits.h"

#include <algorithm>
#include <array>
#include <new>
#include <string>

#include "common/shell.h"
#include "common/text.h"
#include "model/benefits/benefit_report.h"
#include "model/benefits/benefit_sums.h"
#include "model/benefits/exchange_files.h"
#include "model/benefits/trip_pairs.h"
#include "model/benefits/zone_map.h"
#include "model/model_common.h"
#include "model/model_error.h"
#include "platform/paths.h"
#include "platform/ui.h"

namespace tarvo::model::benefits {
namespace {

// The analysis ends here and the run goes on: the report line, the message
// in the list and log, and the box.
void analysis_ends(MODELCOMMON& mc, const std::string& line, const std::string& box,
                   const std::string& title = "Info") {
  // The report stays open for the rest of the run, so it is flushed, not closed. The box appears
  // only when a shell is attached, and control returns to the caller.
  TextFile& out = mc.files.RESULTSREPORT;
  out.line(line);
  out.flush();
  mc.message(line);
  if (mc.shell)
    platform::ui::backend().message_box(title, box, platform::ui::Icon::Warning, platform::ui::Buttons::Ok);
}

// The trip files cannot be trusted: the program ends after the report line,
// without the completion message.
[[noreturn]] void program_ends(MODELCOMMON& mc, const std::string& line) {
  TextFile& out = mc.files.RESULTSREPORT;
  out.line(line);
  // Closed here because nothing more is written to the report once the exception leaves this
  // function.
  out.close();
  const std::string text = common::trim(line);
  mc.message(text);
  if (mc.shell) {
    mc.shell->RUNSTATUS = 9;
    // Leaving by exception unwinds the stack, so the trip files held by QMVQUORIX are closed on
    // the way out.
    throw common::ProgramEnd{common::kExitFatal};
  }
  throw ModelRunEnded{text, false};
}

// The two trip files do not describe one market: the section says which
// check failed and that no benefits follow; the rest of the run's outputs
// are whole, so the run goes on to its end.
void files_disagree(MODELCOMMON& mc, const std::string& line) {
  // The failed check goes out first and the general conclusion second, so the report shows both.
  // The message is trimmed because pair_mismatch starts its lines with a blank.
  mc.files.RESULTSREPORT.line(line);
  mc.message(common::trim(line));
  analysis_ends(mc, "USER BENEFIT ERROR--The no-build and build trip files disagree. User benefit information will not "
                    "be reported",
                "The no-build and build user benefit trip files disagree (see the results report). User benefit "
                "information will not be reported");
}

// Index 0 is the no-build file and index 1 the build file, the same order as names, files and
// version below.
constexpr const char* kWhich[2] = {"Base quorix file (argument 1)", "Build quorix file (argument 2)"};

// The trip files of one purpose, record pair by record pair into the sums.
// False when the analysis ended.
bool read_purpose(MODELCOMMON& mc, int p, UBForm form, const ZoneEquivalence& eq, BenefitSums& sums,
                  std::array<BenefitTripFile, 2>& files, std::array<int, 2>& version) {
  TextFile& out = mc.files.RESULTSREPORT;
  const std::string& stem = mc.control.OUTPUTDATA;
  // Scenario 2 is the no-build side and scenario 3 the build side.
  const std::array<std::string, 2> names = {trip_file_name(stem, p, 2, form), trip_file_name(stem, p, 3, form)};
  std::array<BenefitTripFile::Open, 2> opened{};
  // Both files are opened before either result is judged, so two bad files are both reported in
  // one run.
  for (std::size_t f = 0; f < 2; ++f) opened[f] = files[f].open(staged_or_input(mc, names[f]), form);
  bool usable = true;
  for (std::size_t f = 0; f < 2; ++f) {
    if (opened[f] == BenefitTripFile::Open::Ok) continue;
    const std::string line = "USER BENEFIT ERROR--" + std::string(kWhich[f]) +
                             (opened[f] == BenefitTripFile::Open::Missing
                                  ? " does not exist:"
                                  : " ends before its header is complete or its header cannot be read:") +
                             common::rtrim(names[f]);
    out.line(line);
    mc.message(line);
    usable = false;
  }
  if (!usable) {
    analysis_ends(mc, "USER BENEFIT ERROR--Errors found on command line.  Please see KVO for guidance",
                  "Errors in UB control information. User benefit information will not be reported");
    return false;
  }
  // An unsupported tag only adds a report line, and reading goes on. version keeps the highest
  // version seen for each side over the purposes.
  for (std::size_t f = 0; f < 2; ++f) {
    if (!files[f].unsupported_tag().empty())
      out.line("USER BENEFIT ERROR-- TARVO detected unsupported version number in file " + std::to_string(f + 1) +
               ": " + files[f].unsupported_tag());
    version[f] = std::max(version[f], files[f].version());
  }
  // Checked before any record is read, so a pair of files with different headers adds nothing to
  // the sums.
  if (const std::string e = header_mismatch(files[0].header(), files[1].header()); !e.empty()) {
    files_disagree(mc, e);
    return false;
  }

  std::array<BenefitRecord, 2> r;
  std::array<bool, 2> over{false, false};
  for (;;) {
    for (std::size_t f = 0; f < 2; ++f) {
      if (!over[f]) {
        const ReadStatus st = files[f].next(r[f]);
        // records() counts only complete records: after four good ones the message names record 5.
        if (st == ReadStatus::Short)
          program_ends(mc, " USER BENEFIT ERROR--Record " + std::to_string(files[f].records() + 1) + " of the " +
                               (f == 0 ? "Base" : "Build") + " quorix file is cut short or cannot be read: " +
                               files[f].name() + ". Program stopping.");
        over[f] = st == ReadStatus::End;
      }
      // Once one file is over, a default record stands in for it, so further records of the longer
      // file still go through pair_mismatch instead of being dropped silently.
      if (over[f]) r[f] = BenefitRecord{};
    }
    if (over[0] && over[1]) return true;
    // The limit is the largest zone the equivalence file allows; a pair must pass here before
    // add_pair uses its zones.
    if (const std::string e = pair_mismatch(r[0], r[1], eq.UBMAXZONE); !e.empty()) {
      files_disagree(mc, e);
      return false;
    }
    sums.add_pair(p, eq, r[0], files[0].header().RFILECOEFT, r[1], files[1].header().RFILECOEFT);
  }
}

}  // namespace

void QMVQUORIX(MODELCOMMON& mc) {
  TextFile& out = mc.files.RESULTSREPORT;
  const auto form = ub_form(mc.control.QUORIXFORM);
  if (!form) {
    // Whatever files an earlier run left are not this run's.
    out.line("User benefit output was not requested in this run (Quorix_OUTPUT, Quorix_V2OUTPUT or Quorix_ASCII "
             "not TRUE): no user benefits are reported.");
    return;
  }
  const std::string& stem = mc.control.OUTPUTDATA;
  const std::string eqv = equivalence_file_name(stem);
  const EquivalenceRead read = read_zone_equivalence(staged_or_input(mc, eqv));
  // The analysis needs the zone-to-district mapping first, so a failure here ends it before any
  // trip file is opened.
  if (read.failure != EquivalenceFailure::None) {
    analysis_ends(mc, read.report_line(eqv), read.box_text());
    return;
  }
  const ZoneEquivalence& eq = read.eq;
  BenefitSums sums;
  try {
    // The table sizes come from the equivalence file, so a large zone or district number there can
    // exhaust memory. That is caught and ends only the analysis, not the run.
    sums.create(eq.UBMAXDIST, eq.UBMAXZONE);
  } catch (const std::bad_alloc&) {
    analysis_ends(mc, "USER BENEFIT ERROR--Not enough memory for the user benefit tables",
                  "Not enough memory for the user benefit tables.  User benefit information will not be reported");
    return;
  }
  // Starts at 1 for both sides and is raised by read_purpose; the report receives the result.
  std::array<int, 2> version{1, 1};
  {
    // The inner block closes the trip files before the report and the map are written. The same
    // two objects serve all three purposes.
    std::array<BenefitTripFile, 2> files;
    for (int p = 1; p <= 3; ++p)
      if (!read_purpose(mc, p, *form, eq, sums, files, version)) return;
  }
  write_benefit_report(out, mc.files.head, sums, version);

  ZoneMapInputs map;
  map.prefix = common::rtrim(stem);
  map.shapes = common::rtrim(mc.control.INPUTDISTRICTSHAPEFILENAME(Scenario::NoBuild));
  // Scenario zones are stored from index 0, so index 1 is scenario 2, the no-build case, matching
  // the district shapes above.
  map.zones = &mc.inputs.zones.city[1];
  map.staging = &mc.files.staged;
  std::copy(std::begin(mc.files.head.STARTDATE), std::end(mc.files.head.STARTDATE), std::begin(map.STARTDATE));
  // An empty string means the map was written. On failure the benefit report already stands, so
  // the reason is recorded in mc.drops and the run goes on without the map.
  if (const std::string e = write_zone_map(out, mc.files.head, map, sums); !e.empty()) {
    mc.drops.maps_not_written.push_back(e);
    analysis_ends(mc, "USER BENEFIT ERROR--" + e, e, "Error");
  }
}

}  // namespace tarvo::model::benefits
