/*
 * Turns the trip files that a run has staged by purpose and scenario into its summary tables.
 * write_summary_outputs runs three stages: merging the purposes into a total file, comparing
 * no-build with build into gain and loss tables, and condensing the scratch files into text lines.
 * The first stage must come first, because the other two also read the total files it writes. The
 * stages share outputs.scratch_written, the names of the files this run wrote, through which
 * open_scratch decides what may be read. Files read side by side must list their pairs in the same
 * order; a mismatch ends the run.
 */
#include "model/output/summary_files.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "common/fortran_format.h"
#include "common/text.h"
#include "model/market/program_end.h"
#include "model/model_common.h"
#include "model/output/dictionaries.h"
#include "model/output/trip_records.h"
#include "model/model_error.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/staged_file.h"

namespace tarvo::model {

namespace {

// Counts records read, not pairs: merging three purposes reports about every 3,333 pairs.
constexpr std::int64_t kProgressEvery = 10000;

// The result is looked up in scratch_written as an exact string, so it must be built just as the
// name entered there.
std::string scratch_name(const MODELCOMMON& mc, Purpose p, std::string_view code) {
  return common::trim(mc.control.OUTPUTDATA) + std::string(OUTPURPNAME(p)) + std::string(code) + ".skr";
}
std::string table_name(const MODELCOMMON& mc, Purpose p, std::string_view code) {
  return common::trim(mc.control.OUTPUTDATA) + std::string(OUTPURPNAME(p)) + std::string(code) + ".asc";
}

// Opens a scratch file for reading when this run wrote it (it is still staged).
bool open_scratch(MODELCOMMON& mc, TripFile& f, const std::string& name) {
  // The set is tested first, so a file of the same name that this run did not write is not picked
  // up. The read goes to the staged path, as the file is not yet in its final place.
  return mc.outputs.scratch_written.count(name) != 0 &&
         f.open_read(mc.files.staged.read_path(platform::native_path(name)));
}

// A table of the run, staged with its other outputs; with worker threads its
// writes are made by a thread of its own.
platform::StagedFile* stage_table(MODELCOMMON& mc, const std::string& name) {
  // Null when the file cannot be opened; the overload below ends the run instead.
  return mc.files.staged.open(platform::native_path(name), mc.threads > 1);
}
platform::StagedFile& stage_table(MODELCOMMON& mc, const std::string& name, const std::string& open_failure) {
  platform::StagedFile* out = stage_table(mc, name);
  if (!out) model_error(mc, platform::with_cause(open_failure, mc.files.staged.error_of(platform::native_path(name))));
  return *out;
}

[[noreturn]] void cut_short(MODELCOMMON& mc, const TripFile& f) {
  // records() counts the whole records read, so one more names the damaged one: after 41 good
  // records the message says 42.
  model_error(mc, "Output data file cut short: " + f.path() + " record " +
                      common::trim(common::format_i(f.records() + 1, 12)));
}

// Reads the next record; a record cut short ends the run.
bool next_record(MODELCOMMON& mc, TripFile& f, TRIPRECORD& r) {
  const TripFile::Status st = f.read(r);
  if (st == TripFile::Status::Short) cut_short(mc, f);
  return st == TripFile::Status::Ok;
}

bool same_pair(const TRIPRECORD& a, const TRIPRECORD& b) {
  // Leaves out the four characters of the scenario code, which differ between no-build and build.
  // All the rest of the head must agree, not just the two zone keys.
  return std::equal(a.head.begin() + 4, a.head.end(), b.head.begin() + 4);
}

// The table is complete; it is put in place with the run's other outputs.
void close_table(MODELCOMMON& mc, platform::StagedFile& out, const std::string& name) {
  if (!out.close()) model_error(mc, platform::with_cause("Unable to write output data file: " + name, out.error()));
}

}  // namespace

// For application type 0, code 4 is the project, which is not a scenario of its own. Other types
// use the number in four digits, so 2 gives 0002.
std::string summary_code(int application_type, int k) {
  static constexpr std::string_view codes[] = {"EXST", "NOBL", "BLD-", "PROJ"};
  if (application_type == 0 && k >= 1 && k <= 4) return std::string(codes[k - 1]);
  return common::format_i(k, 4, 4);
}

// Builds the head followed by n columns of ten characters. `values` must hold at least n numbers.
// condense_table calls this from several threads, which the one-time initialization of the static
// texts allows.
std::string table_line(std::string_view head, const float* values, int n, int decimals) {
  // Most cells of a trip table are 0: their text is made once per decimals.
  static const std::array<std::string, 4> zero = {common::format_f(0.0, 10, 0), common::format_f(0.0, 10, 1),
                                                  common::format_f(0.0, 10, 2), common::format_f(0.0, 10, 3)};
  std::string line(head);
  line.reserve(head.size() + 10 * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    if (values[i] == 0.0f && decimals >= 0 && decimals <= 3) line += zero[static_cast<std::size_t>(decimals)];
    else line += common::format_f(values[i], 10, decimals);
  }
  return line;
}

// Fewer decimals as the total grows, so that the largest number of a line still fits ten columns:
// 999999.000 and 1000000.00 both take exactly ten.
int condensed_decimals(double total) { return total < 1000000.0 ? 3 : total < 10000000.0 ? 2 : 1; }
int gain_loss_decimals(double total) {
  return total < 1000000.0 ? 3 : total < 10000000.0 ? 2 : total < 100000000.0 ? 1 : 0;
}

// Classes 1 to 4 belong to the gain table and 5 to 8 to the loss table, with 5 percent as the
// threshold. From N = 100, B = 110 gives r = 0.1 and class 2 or 7; B = 80 gives -0.2 and class 3
// or 6; B = 103 gives 0.03 and class 4 or 8.
int change_class(bool gain_table, double N, double B) {
  double r = 0.0;
  if (N > 0.0) r = (B - N) / N;
  else if (!gain_table || B > 0.0) r = 100.0;
  if (gain_table) {
    // Transit that is new in the build: with N = 0 and B = 5, r is set to 100. Tested before the
    // general gain, which the same r would also meet.
    if (N == 0.0 && r > 0.05) return 1;
    if (r > 0.05) return 2;
    if (r < -0.05) return 3;
    return 4;
  }
  // Transit lost altogether: N = 100 and B = 0 give r = -1, which would otherwise fall into class
  // 6.
  if (B == 0.0 && r < -0.05) return 5;
  if (r < -0.05) return 6;
  if (r > 0.05) return 7;
  return 8;
}

// ---- Total-purpose scratch files ---------------------------------------------

void write_total_purpose_files(MODELCOMMON& mc) {
  const ControlSettings& c = mc.control;
  if (c.APPLICATIONTYPE != 0 || common::trim(c.OUTPUTDATA).empty()) return;
  mc.message("Preparing Summary Output Files ");
  mc.message("  Scenario");
  // One step past the scenarios: with NCITY = 3, k = 4 is the project code.
  for (int k = 1; k <= c.NCITY + 1; ++k) {
    const std::string code = summary_code(c.APPLICATIONTYPE, k);
    mc.message("+ Scenario " + code);
    std::array<TripFile, 3> in;
    bool any = false;
    // open_scratch stands left of the || so that every purpose's file is opened; the other way
    // round the loop would stop opening after the first success.
    for (int p = 1; p <= kRunPurposes; ++p)
      any = open_scratch(mc, in[static_cast<std::size_t>(p - 1)], scratch_name(mc, static_cast<Purpose>(p), code)) || any;
    // A code without purpose files (the project code of a build scenario
    // without project trips) still gets its total table, empty, so that
    // every purpose and code has its table.
    if (!any) mc.log_line("No purpose output data files for " + code + ": its total file is empty");
    MAKEDATAOUTDCT(mc.files.staged, mc.control.OUTPUTDATA, mc.say(), Purpose::All, code);
    const std::string name = scratch_name(mc, Purpose::All, code);
    TripFile out;
    const std::string temp = mc.files.staged.open_path(platform::native_path(name));
    if (temp.empty() || !out.create(temp))
      model_error(mc, platform::with_cause("Unable to open output data file: " + name,
                                           temp.empty() ? mc.files.staged.error_of(platform::native_path(name))
                                                        : out.error()));
    // Entering the name lets the gain and loss stage and the condensing stage open this file.
    mc.outputs.scratch_written.insert(name);
    std::array<bool, 3> good{};
    // False for a purpose without a file, and set false when its file ends; such a purpose takes
    // no further part.
    for (std::size_t p = 0; p < 3; ++p) good[p] = in[p].is_open();
    std::int64_t count = 0;
    TRIPRECORD rec, merged;
    for (;;) {
      // Starts each pair from a fresh record, since trips and persons are added to it below.
      merged = TRIPRECORD{};
      merged.head.fill(' ');
      bool have = false;
      for (std::size_t p = 0; p < 3; ++p) {
        if (!good[p]) continue;
        if (!next_record(mc, in[p], rec)) {
          good[p] = false;
          continue;
        }
        // The first purpose still giving records supplies the head, scenario code included; the
        // others must match it.
        if (!have) {
          merged.head = rec.head;
          have = true;
        } else if (!same_pair(merged, rec)) {
          const std::string text =
              "Total Misalignment>" + std::string(merged.head_text()) + "<>" + std::string(rec.head_text()) + "<";
          mc.message(text);
          mc.message("  for purpose/scenario:" + common::format_i(static_cast<std::int64_t>(p + 1), 5) +
                     common::format_i(k, 5) + " Record: " + common::format_i(count, 10));
          end_program_with_boxes(mc, {text}, false);
        }
        if (++count % kProgressEvery == 0) mc.message("+ Scenario " + code + ", record " + common::format_i(count, 20));
        for (int w = 1; w <= kOutOwn; ++w) {
          const float persons = rec.persons[static_cast<std::size_t>(w - 1)];
          // A class without persons adds neither persons nor trips. The all-household class is
          // summed from its own slots like the others, not rebuilt from them.
          if (!(persons > 0.0f)) continue;
          merged.persons[static_cast<std::size_t>(w - 1)] += persons;
          for (int h = 1; h <= kOutPath; ++h)
            for (int a = 1; a <= kOutAcc; ++a) merged.trip(w, h, a) += rec.trip(w, h, a);
        }
      }
      // No purpose gave a record, so all files are at their end.
      if (!have) break;
      // A failed write ends the merge, and the close below is what gets checked.
      if (!out.write(merged)) break;
    }
    if (!out.close()) model_error(mc, platform::with_cause("Unable to write output data file: " + name, out.error()));
  }
}

// ---- Gain and loss tables --------------------------------------------------

namespace {

struct DiagDistricts {
  int P = 0, A = 0, total = 0;
};

// Districts come from the zone list of the last scenario slot. A zone not found goes to the
// highest district, and the total follows it: with DISTRICTMAX = 10 an unknown zone gets 10 and
// the total is 11.
DiagDistricts diag_districts(const MODELCOMMON& mc, const TRIPRECORD& r) {
  const int other = std::max<int>(mc.inputs.zones.DISTRICTMAX, 1);
  const auto district = [&](std::string_view key) {
    const std::optional<std::int32_t> z = mc.inputs.zones.find_zone(kMaxScenarios, key);
    if (!z) return other;
    return static_cast<int>(mc.inputs.zones.city[kMaxScenarios - 1].record(*z).TAZDISTRICT);
  };
  DiagDistricts d;
  // In the head the production key takes 12 characters from offset 4 and the attraction key 12
  // from offset 16.
  d.P = district(r.head_text().substr(4, 12));
  d.A = district(r.head_text().substr(16, 12));
  d.total = other + 1;
  return d;
}

// Adds the trips of the second file's record, not the change itself, to the cells of the class.
void add_change_class(MODELCOMMON& mc, int cls, int w, int a, const TRIPRECORD& second, const DiagDistricts& d) {
  auto& T = mc.outputs.MODELDIAGDELTA;
  const int hi = T.hi(5);
  // Anything outside the table is left out rather than moved to an edge cell.
  if (cls < 1 || cls > 8 || d.P < 1 || d.A < 1 || d.P > hi || d.A > hi || d.total > hi) return;
  const Own W{static_cast<std::int16_t>(w)};
  const Access Ac{static_cast<std::int16_t>(a)};
  const District P{static_cast<std::int16_t>(d.P)}, A{static_cast<std::int16_t>(d.A)},
      Tt{static_cast<std::int16_t>(d.total)};
  for (int t = 1; t <= 4; ++t) {
    const double v = second.trip(w, t, a);
    // Paths 1 and 2 are added to fixed guideway as well: t = 1 fills paths 1 and 5. For t = 3 the
    // second entry is 0 and is skipped. Path 4 already holds all transit in the record.
    for (int h : {t, t <= 2 ? 5 : 0}) {
      if (h == 0) continue;
      const Path H{static_cast<std::int16_t>(h)};
      // The pair's cell, its row total, its column total and the grand total are kept together
      // here, as no later step in this stage sums them.
      T(cls, Purpose::All, H, W, Ac, P, A) += v;
      T(cls, Purpose::All, H, W, Ac, P, Tt) += v;
      T(cls, Purpose::All, H, W, Ac, Tt, A) += v;
      T(cls, Purpose::All, H, W, Ac, Tt, Tt) += v;
    }
  }
}

}  // namespace

void write_gain_loss_tables(MODELCOMMON& mc) {
  const ControlSettings& c = mc.control;
  if (c.APPLICATIONTYPE != 0 || common::trim(c.OUTPUTDATA).empty()) return;
  // The comparison needs both the no-build and the build scenario.
  if (c.NCITY < 3) return;
  OutputTables& o = mc.outputs;
  // One district more than the highest, for the total that add_change_class writes.
  const auto D = axis<District>(kDistrictOther + 1);
  // The purpose axis holds only the total purpose, the one classified below. Sized once before the
  // loops, so the gain classes and the loss classes end up in one table.
  o.MODELDIAGDELTA.resize(axis<int>(8), axis<Purpose>(4, 4), axis<Path>(kPathSlots), axis<Own>(kOwnSlots),
                          axis<Access>(kAccessSlots), D, D);
  for (Purpose p : each(Purpose::HBW, Purpose::All)) {
    const std::string tag(OUTPURPNAME(p));
    mc.message("+Preparing Incremental Summary Output File " + tag);
    for (int k = 1; k <= 2; ++k) {
      const bool gain = k == 1;
      const std::string code = gain ? "GAIN" : "LOSS";
      MAKEDATAOUTDCT(mc.files.staged, mc.control.OUTPUTDATA, mc.say(), p, code);
      const std::string name = table_name(mc, p, code);
      platform::StagedFile* staged = stage_table(mc, name);
      if (!staged)
        end_program_with_boxes(
            mc, {platform::with_cause("Unable to open unit 8 " + name, mc.files.staged.error_of(platform::native_path(name)))},
            true);
      platform::StagedFile& out = *staged;
      // The difference is always second minus first, so swapping the files turns a loss into a
      // positive number too.
      const std::array<std::string, 2> files = gain ? std::array<std::string, 2>{"NOBL", "BLD-"}
                                                    : std::array<std::string, 2>{"BLD-", "NOBL"};
      std::array<TripFile, 2> in;
      for (int f = 0; f < 2; ++f) {
        const std::string input = scratch_name(mc, p, files[static_cast<std::size_t>(f)]);
        if (!open_scratch(mc, in[static_cast<std::size_t>(f)], input))
          end_program_with_boxes(mc,
                                 {"Unable to open iunit " + common::format_i(number(p), 4) + common::format_i(k, 4) +
                                  common::format_i(f + 1, 4) + "  - " + input},
                                 true);
      }
      std::int64_t count = 0;
      TRIPRECORD first, second;
      for (;;) {
        // Both files are read on every turn, even if the first has ended; that keeps them in step
        // and shows when one is longer.
        const bool has1 = next_record(mc, in[0], first), has2 = next_record(mc, in[1], second);
        if (!has1 && !has2) break;
        if (has1 != has2 || !same_pair(first, second)) {
          const std::string h1 = has1 ? std::string(first.head_text()) : std::string(kTripHeadLength, ' ');
          const std::string h2 = has2 ? std::string(second.head_text()) : std::string(kTripHeadLength, ' ');
          const std::string text = "Gain/Loss Misalignment>" + h1 + "<>" + h2 + "<";
          mc.message(text);
          mc.message(" purp:" + common::format_i(number(p), 5) + ",Rec:" + common::format_i(count, 10));
          end_program_with_boxes(mc, {text}, false);
        }
        if (++count % kProgressEvery == 0)
          mc.message("+Preparing Incremental Summary Output File " + tag + ", record " + common::format_i(count, 20));
        TRIPRECORD values;
        values.head = first.head;
        for (std::size_t i = 0; i < values.trips.size(); ++i)
          values.trips[i] = std::max(0.0f, second.trips[i] - first.trips[i]);
        // Persons are the sum of both scenarios, not a difference; they decide below whether the
        // line is kept and how many decimals it has.
        for (std::size_t i = 0; i < values.persons.size(); ++i) values.persons[i] = first.persons[i] + second.persons[i];
        // Done before the tests that drop a line, so pairs left out of the table still count in
        // the classes. The all-transit trips decide the class.
        if (p == Purpose::All) {
          const DiagDistricts d = diag_districts(mc, first);
          // Undoes the swap of the files, as change_class expects no-build before build in both
          // tables.
          const TRIPRECORD& nobuild = gain ? first : second;
          const TRIPRECORD& build = gain ? second : first;
          for (int w = 1; w <= kOutOwn; ++w)
            for (int a = 1; a <= kOutAcc; ++a) {
              const int cls = change_class(gain, nobuild.trip(w, 4, a), build.trip(w, 4, a));
              add_change_class(mc, cls, w, a, second, d);
            }
        }
        const double persons = values.persons[kOutOwn - 1];
        // Needs a head, persons, and a change in the cell of all households, all transit and all
        // access.
        if (values.head_blank() || !(persons > 0.0) || !(values.trip(4, 4, 4) > 0.0f)) continue;
        std::array<float, kTripValues + kPersonValues> v{};
        std::copy(values.trips.begin(), values.trips.end(), v.begin());
        std::copy(values.persons.begin(), values.persons.end(), v.begin() + kTripValues);
        if (!out.write_line(table_line(values.head_text(), v.data(), static_cast<int>(v.size()), gain_loss_decimals(persons))))
          break;
      }
      close_table(mc, out, name);
    }
  }
}

// ---- Condensing ---------------------------------------------------------------

namespace {

// The condensed line of a record; false for a record without persons (left out).
bool condensed_line(const TRIPRECORD& r, std::string& line) {
  // The last persons slot is the all-household total; it also sets the decimals of the line.
  const double total = r.persons[kOutOwn - 1];
  if (!(total > 0.0)) return false;
  std::array<float, kTripValues + kPersonValues> v{};
  std::copy(r.trips.begin(), r.trips.end(), v.begin());
  std::copy(r.persons.begin(), r.persons.end(), v.begin() + kTripValues);
  line = table_line(r.head_text(), v.data(), static_cast<int>(v.size()), condensed_decimals(total));
  return true;
}

// Every record of a scratch file with persons, as a line of its table. With
// the pass's worker threads the lines of a run of records are formatted on
// them and written here in record order, the progress lines and a record
// cut short in their turn.
void condense_table(MODELCOMMON& mc, TripFile& in, platform::StagedFile& out, const std::string& label) {
  std::int64_t count = 0;
  // Without worker threads each record is formatted and written in turn, with no batch buffers.
  if (!mc.pool || mc.pool->threads() <= 1) {
    TRIPRECORD r;
    std::string line;
    while (next_record(mc, in, r)) {
      if (++count % kProgressEvery == 0) mc.message(label + common::format_i(count, 20));
      if (condensed_line(r, line) && !out.write_line(line)) break;
    }
    return;
  }
  // Up to 64 x 64 = 4,096 records are held in memory at a time and formatted in pieces of 64.
  constexpr std::size_t kPiece = 64, kPieces = 64;
  std::vector<TRIPRECORD> recs(kPiece * kPieces);
  std::vector<std::string> lines(recs.size());
  // One char per record instead of vector<bool>, whose neighbouring flags share a byte that
  // several workers would then write at once.
  std::vector<char> kept(recs.size());
  for (bool more = true, failed = false; more && !failed;) {
    std::size_t n = 0;
    TripFile::Status st = TripFile::Status::Ok;
    while (n < recs.size() && (st = in.read(recs[n])) == TripFile::Status::Ok) ++n;
    // False at the end of the file and for a record cut short; the n whole records read before it
    // are still processed.
    more = st == TripFile::Status::Ok;
    // Rounded up to whole pieces: 130 records make three, the last with two. Workers write only to
    // the elements of their own piece.
    mc.pool->run(
        (n + kPiece - 1) / kPiece,
        [&](std::size_t i, int) {
          for (std::size_t j = i * kPiece; j < std::min(n, (i + 1) * kPiece); ++j) kept[j] = condensed_line(recs[j], lines[j]);
        },
        [&](std::size_t i) {
          // Tests `failed` at every record, so nothing is written after the first failed write, in
          // this piece or a later one.
          for (std::size_t j = i * kPiece; j < std::min(n, (i + 1) * kPiece) && !failed; ++j) {
            if (++count % kProgressEvery == 0) mc.message(label + common::format_i(count, 20));
            if (kept[j] && !out.write_line(lines[j])) failed = true;
          }
        });
    // Raised only after the batch is written, so the good records before the damaged one reach the
    // table, as in the single-thread path.
    if (st == TripFile::Status::Short && !failed) cut_short(mc, in);
  }
}

}  // namespace

void condense_output_files(MODELCOMMON& mc) {
  const ControlSettings& c = mc.control;
  if (common::trim(c.OUTPUTDATA).empty()) return;
  // Application type 0 has the project as a fourth code; other types have one code per scenario,
  // numbered from 1.
  const int codes = c.APPLICATIONTYPE == 0 ? 4 : c.NCITY;
  static constexpr int kOrder[] = {1, 2, 4, 3};  // EXST, NOBL, PROJ, BLD-
  for (int i = 0; i < codes; ++i) {
    const std::string code = summary_code(c.APPLICATIONTYPE, c.APPLICATIONTYPE == 0 ? kOrder[i] : i + 1);
    for (Purpose p : each(Purpose::HBW, Purpose::All)) {
      const std::string skr = scratch_name(mc, p, code);
      TripFile in;
      // Not an error: a code without project trips, for example, may have no purpose files.
      if (!open_scratch(mc, in, skr)) {
        mc.log_line("Output data file not written by this run, not condensed: " + skr);
        continue;
      }
      const std::string name = table_name(mc, p, code);
      platform::StagedFile& out = stage_table(
          mc, name, "Unable to open output data file: " + name.substr(0, std::min<std::size_t>(name.size(), 75)));
      // Padded to a fixed width so that the record numbers line up whatever the purpose and code.
      const std::string label = common::pad("+Condensing Output File " + std::string(OUTPURPNAME(p)) + "-" + code + ", record ", 41);
      condense_table(mc, in, out, label);
      close_table(mc, out, name);
    }
  }
}

// Each stage checks for itself whether it applies: the first two need application type 0 and the
// second also three scenarios, while condensing needs only an output data name.
void write_summary_outputs(MODELCOMMON& mc) {
  write_total_purpose_files(mc);
  write_gain_loss_tables(mc);
  condense_output_files(mc);
}

}  // namespace tarvo::model
