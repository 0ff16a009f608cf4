/*
 * Turns the loads of one zone pair into output records and project-table cells, and opens and
 * closes the files they go to. begin_pair_outputs must come first in a purpose step: it sizes the
 * tables, opens the files and sets `writing`. The pairs then pass through finish_pair or
 * finish_unmodelled_pair, and end_pair_outputs closes the files. OutputTables holds the state
 * between these calls, among it DATAOUTP, which add_project_trips builds for the project record
 * and the user benefits. Factor records written in one scenario are read back in the same order by
 * read_aligned_factors in the later ones.
 */
#include "model/output/pair_output.h"

#include <algorithm>
#include <cerrno>

#include "common/fields.h"
#include "common/fortran_format.h"
#include "common/text.h"
#include "model/benefits/exchange_files.h"
#include "model/inputs/input_lines.h"
#include "model/inputs/special_markets.h"
#include "model/market/program_end.h"
#include "model/model_common.h"
#include "model/output/dictionaries.h"
#include "model/output/trip_records.h"
#include "model/pair/special_market_pair.h"
#include "model/model_error.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace tarvo::model {

namespace {

// The test is strictly greater, so a pair at exactly 1,000 miles passes.
constexpr float kAutoDistanceLimit = 1000.0f;
// Transit trips at or below this count as none when collect_user_benefits picks the access class
// that takes the share.
constexpr float kTripFloor = 0.000001f;

bool output_pass(const ControlSettings& c, const CalibrationState& calib) {
  return c.APPLICATIONTYPE == 0 && calib.LASTFLAG == 1;
}
// The one iteration after the NITER calibration iterations: with NITER = 5 it is iteration 6.
bool application_pass(const CalibrationState& calib) { return calib.ITER == calib.NITER + 1; }

// Borrows the key's storage and keeps all 12 characters, trailing blanks included; the view must
// not outlive the record.
std::string_view key_view(const std::array<char, 12>& k) { return {k.data(), k.size()}; }

bool special_pair(const PairMarket& m) {
  // A '$' as the sixth character of either zone key is enough to make the pair special.
  const auto& r = m.record;
  return r.P_ZONE[5] == '$' || r.A_ZONE[5] == '$';
}

// Written only in the first pass of the existing scenario, for the special
// pairs of a binary table.
bool writes_mode_shares(const PairOutputs& out, int k) {
  return out.outputs.modeshare != nullptr && k == 1 && out.calib.ITER == 1 && special_pair(out.market);
}

// `error`: the system's cause (errno of the write, or the file's own).
[[noreturn]] void write_failed(const RunMessages& say, const std::string& name, int error) {
  // An error of 0 would leave the message without a cause, so EIO stands in for it.
  say.error(platform::with_cause("Unable to write output data file: " + name, error != 0 ? error : EIO));
}

void write_factor_record(const PairOutputs& out, int k) {
  OutputTables& o = out.outputs;
  if (!o.files.factors.is_open()) return;
  FACTORSRECORD f;
  const std::string_view code = scenario_code(out.control, k);
  // Blanks first, then at most three characters of the code, so a shorter code is blank-padded.
  // read_aligned_factors compares exactly these three characters.
  std::fill(f.CITYCODE.begin(), f.CITYCODE.end(), ' ');
  std::copy_n(code.begin(), std::min<std::size_t>(code.size(), 3), f.CITYCODE.begin());
  f.PZONE = out.market.record.P_ZONE;
  f.AZONE = out.market.record.A_ZONE;
  const PathStations& st = out.stations;
  for (int h = 1; h <= 3; ++h)
    for (int a = 1; a <= 3; ++a)
      for (int w = 1; w <= 3; ++w)
        for (int t = 1; t <= 2; ++t)
          for (int e = 1; e <= 2; ++e) {
            // The file position comes from factor_value_index, while the station tables take end,
            // scenario, path, access, ownership and t. The reader uses the same function, so a
            // change of layout must reach both sides. One record holds 3 x 3 x 3 x 2 x 2 = 108
            // factors and as many flags.
            const auto i = static_cast<std::size_t>(factor_value_index(h, a, w, t, e));
            f.factor[i] = st.STATIONGROUPFACTOR(e, k, h, a, w, t);
            f.flag[i] = st.STATIONGROUPFLAG(e, k, h, a, w, t);
          }
  FactorRecordBytes bytes;
  pack(f, bytes);
  if (!o.files.factors.write(bytes)) write_failed(out.say, o.files.factors.path(), o.files.factors.error());
}

void write_mode_share(const PairOutputs& out, bool modelled) {
  OutputTables& o = out.outputs;
  MODESHARERECORD r;
  r.P_ZONE = out.market.record.P_ZONE;
  r.A_ZONE = out.market.record.A_ZONE;
  // An unmodelled pair gets its two zone keys and no shares, so the file still has a record for
  // it.
  if (modelled) {
    const LoadTables& L = out.loads;
    for (int w = 1; w <= 3; ++w) {
      // Six slots in two halves: ownership 1 to 3 puts all-transit trips in slots 0 to 2 and
      // person trips in slots 3 to 5. For w = 2 these are slots 1 and 4.
      r.SPECIALMARKETSZONEMS[static_cast<std::size_t>(w - 1)] = L.DATAOUT(Access::All, static_cast<Own>(w), Path::AllTransit);
      r.SPECIALMARKETSZONEMS[static_cast<std::size_t>(w + 2)] = L.PERSONTRIPSOUT(static_cast<Own>(w));
    }
  }
  // A failed write is only noted here; end_pair_outputs reports it and then does not copy the file
  // for the next step.
  if (!write_record(o.modeshare, r)) o.modeshare_failed = true;
}

// DATAOUT of the pair into a trip record (or DATAOUTP for the project file).
void fill_trip_record(const LoadTables& L, const Table<float, Access, Own, Path>& trips, TRIPRECORD& r) {
  for (int w = 1; w <= kOutOwn; ++w)
    for (int h = 1; h <= kOutPath; ++h)
      for (int a = 1; a <= kOutAcc; ++a)
        r.trip(w, h, a) = trips(static_cast<Access>(a), static_cast<Own>(w), static_cast<Path>(h));
  // The persons are those of the whole pair even when the trips are the project's, so both records
  // carry the same person totals.
  for (int w = 1; w <= kOutOwn; ++w)
    r.persons[static_cast<std::size_t>(w - 1)] = L.PERSONTRIPSOUT(static_cast<Own>(w));
}

bool write_trip(std::FILE* f, const TRIPRECORD& r) {
  std::array<unsigned char, kTripRecordLength> buf;
  pack(r, buf);
  return std::fwrite(buf.data(), 1, buf.size(), f) == buf.size();
}

// Works in two passes over the detailed cells. The first, in every scenario, adds the flagged
// trips to the running district tables; the second, in the build scenario only, builds this pair's
// DATAOUTP with its total cells.
void add_project_trips(const PairOutputs& out, int k, int PURP) {
  OutputTables& o = out.outputs;
  const LoadTables& L = out.loads;
  const PathStations& st = out.stations;
  const bool build = k == 3;
  // DATAOUTP belongs to one pair and the second pass adds with +=, so trips of the previous pair
  // would stay in it without this.
  if (build) o.DATAOUTP.clear();
  const PairMarket& m = out.market;
  // A district outside the table's axes, or tables not sized, skips only the district sums;
  // DATAOUTP is still built. Axes 4 and 5 are the production and attraction districts.
  const bool districts = !o.MODELTRIPDATAP.empty() && m.PDIST >= 1 && m.ADIST >= 1 &&
                         m.PDIST <= o.MODELTRIPDATAP.hi(4) && m.ADIST <= o.MODELTRIPDATAP.hi(5);
  const Purpose p{static_cast<std::int16_t>(PURP)};
  const District P{m.PDIST}, A{m.ADIST};
  for (int h = 1; h <= kRunPaths; ++h)
    for (int a = 1; a <= kRunAccess; ++a)
      for (int w = 1; w <= kRunOwn; ++w) {
        const std::int8_t flag = st.PROJECTFLAG(PURP, h, a, w);
        if (flag == 0) continue;
        const Path H{static_cast<std::int16_t>(h)};
        const Access Ac{static_cast<std::int16_t>(a)};
        const Own W{static_cast<std::int16_t>(w)};
        // The flag is a multiplier as well as a switch: the cell's trips are taken flag times.
        const double v = static_cast<double>(L.DATAOUT(Ac, W, H)) * flag;
        if (districts) {
          float& cell = o.MODELTRIPDATAP(p, H, Ac, W, P, A);
          // Only detailed cells are added to here; the total classes of these tables are rebuilt
          // later by roll_up_totals. The addition is made in double and stored as float.
          cell = static_cast<float>(cell + v);
          float& row = o.MODELROWSUMP(p, H, Ac, W, P);
          row = static_cast<float>(row + v);
          float& col = o.MODELCOLSUMP(p, H, Ac, W, A);
          col = static_cast<float>(col + v);
          float& tot = o.MODELTOTSUMP(p, H, Ac, W);
          tot = static_cast<float>(tot + v);
        }
      }
  if (!build) return;
  // The project share of the output vector: the flags mark the detailed
  // cells, and each total cell sums the project trips of its detailed cells.
  for (int h = 1; h <= kRunPaths; ++h)
    for (int a = 1; a <= kRunAccess; ++a)
      for (int w = 1; w <= kRunOwn; ++w) {
        const Path H{static_cast<std::int16_t>(h)};
        const Access Ac{static_cast<std::int16_t>(a)};
        const Own W{static_cast<std::int16_t>(w)};
        const float v = L.DATAOUT(Ac, W, H) * static_cast<float>(st.PROJECTFLAG(PURP, h, a, w));
        if (v == 0.0f) continue;
        // Each cell goes to four access and ownership combinations: itself, all access, all
        // ownership, and both. For each it is added to its own path and to all transit, and paths
        // 1 and 2 also to fixed guideway. So 2.5 trips on path 1 reach 12 cells, and on path 3
        // they reach 8.
        for (Access ax : {Ac, Access::All})
          for (Own wx : {W, Own::All}) {
            o.DATAOUTP(ax, wx, H) += v;
            o.DATAOUTP(ax, wx, Path::AllTransit) += v;
            if (h <= 2) o.DATAOUTP(ax, wx, Path::AllFG) += v;
          }
      }
}

// Adds one benefit record per ownership class that has persons. It reads DATAOUTP and
// EXPNONTRANSIT, so finish_pair calls it after add_project_trips and before clearing the latter.
void collect_user_benefits(const PairOutputs& out, int k) {
  const PairMarket& m = out.market;
  const LoadTables& L = out.loads;
  const OutputTables& o = out.outputs;
  for (int w = 1; w <= kRunOwn; ++w) {
    const Own W{static_cast<std::int16_t>(w)};
    // The market, not the factored trips: a no-build and a build record of
    // one market must agree whatever each scenario's calibration factors.
    // The share then gives the modelled transit trips of that market.
    const float persons = L.PERSONTRIPSMARKET(W);
    // A class without persons gets no record, which also keeps the division below away from zero.
    if (!(persons > 0.0f)) continue;
    std::array<float, 3> transit{}, project{};
    for (int a = 1; a <= kRunAccess; ++a)
      for (int h = 1; h <= kRunPaths; ++h) {
        const Access Ac{static_cast<std::int16_t>(a)};
        const Path H{static_cast<std::int16_t>(h)};
        transit[static_cast<std::size_t>(a - 1)] += L.DATAOUT(Ac, W, H);
        // DATAOUTP is rebuilt in the build scenario only; in the others the project trips stay 0.
        if (k == 3) project[static_cast<std::size_t>(a - 1)] += o.DATAOUTP(Ac, W, H);
      }
    const double all = static_cast<double>(transit[0]) + transit[1] + transit[2];
    // For 200 persons and transit trips of 10, 5 and 5 by access class, all is 20 and the share
    // 0.1.
    const float s = static_cast<float>(all / persons);
    std::array<float, benefits::kUBValues> v{};
    namespace uv = benefits::uv;
    v[uv::PersonTrips] = persons;
    v[uv::MotorizedTrips] = persons;
    v[uv::AutoUtil] = o.EXPNONTRANSIT[static_cast<std::size_t>(w - 1)];
    // The whole share goes to a single group. Any trips of access class 1 above the floor choose
    // CW, even when classes 2 and 3 have more; MD is used only without them. With 10, 5 and 5
    // trips, PctCW is 1, TrnShareCW is 0.1 and both MD values stay 0. With no transit trips all
    // four stay 0.
    if (transit[0] > kTripFloor) {
      v[uv::PctCW] = 1.0f;
      v[uv::TrnShareCW] = s;
    } else if (transit[1] + transit[2] > kTripFloor) {
      v[uv::PctMD] = 1.0f;
      v[uv::TrnShareMD] = s;
    }
    v[uv::Adjust1] = L.cell.F1;
    v[uv::Adjust2] = L.cell.F2;
    for (int a = 0; a < 3; ++a) {
      // Relies on the three slots from WalkTransit, and those from WalkProject, following one
      // another in the order of the access classes.
      v[static_cast<std::size_t>(uv::WalkTransit + a)] = transit[static_cast<std::size_t>(a)];
      v[static_cast<std::size_t>(uv::WalkProject + a)] = project[static_cast<std::size_t>(a)];
    }
    out.benefits.add(static_cast<std::int16_t>(m.p_record), static_cast<std::int16_t>(m.a_record),
                    static_cast<std::int16_t>(w), v);
  }
}

}  // namespace

// At least one district is kept, so the tables are never sized to nothing. Callers take an empty
// DATAOUTP as the sign that this has not yet run.
void size_output_tables(OutputTables& t, int districts) {
  const auto D = axis<District>(std::max(districts, 1));
  const auto P = axis<Purpose>(kPurposeSlots);
  const auto H = axis<Path>(kPathSlots);
  const auto A = axis<Access>(kAccessSlots);
  const auto W = axis<Own>(kOwnSlots);
  // Has no purpose or district axis, since it holds a single pair; the four tables below
  // accumulate over pairs.
  t.DATAOUTP.resize(A, W, H);
  t.MODELTRIPDATAP.resize(P, H, A, W, D, D);
  t.MODELROWSUMP.resize(P, H, A, W, D);
  t.MODELCOLSUMP.resize(P, H, A, W, D);
  t.MODELTOTSUMP.resize(P, H, A, W);
}

// Zeroes the values and keeps the shapes: add_project_trips likewise adds to DATAOUTP straight
// after clearing it.
void clear_output_tables(OutputTables& t) {
  t.DATAOUTP.clear();
  t.MODELTRIPDATAP.clear();
  t.MODELROWSUMP.clear();
  t.MODELCOLSUMP.clear();
  t.MODELTOTSUMP.clear();
}

std::string step_mode_share_name(const std::string& stem, int PURP, int STEP) {
  const std::string base = mode_share_name(stem, PURP);  // ... "MS" + purpose + ".bin"
  // Takes the four characters of ".bin" off the end and puts them back after the step, so step 3
  // ends the name in "03.bin".
  return base.substr(0, base.size() - 4) + common::format_i(STEP, 2, 2) + ".bin";
}

// Mostly references into mc, so the result must not outlive it.
StepOutputs step_outputs(MODELCOMMON& mc) {
  return {mc.control, mc.calib, mc.inputs.special_markets.stem, mc.threads, mc.loads, mc.outputs, mc.files.staged,
          mc.say()};
}

// Prepares the tables and the state flags before opening anything, because the pairs decide what
// to write from `writing` and from the modeshare pointer alone.
void begin_pair_outputs(const StepOutputs& so, int k, int PURP, bool special_on) {
  OutputTables& o = so.outputs;
  if (o.DATAOUTP.empty())
    size_output_tables(o, so.loads.sizes.districts > 0 ? so.loads.sizes.districts : kDistrictOther);
  // The pair's trip vector has one shape whatever the run's sizes.
  if (so.loads.DATAOUT.empty())
    so.loads.DATAOUT.resize(axis<Access>(kAccessSlots), axis<Own>(kOwnSlots), axis<Path>(kPathSlots));
  // Stays false unless the trip file opens below, so finish_pair writes no trip or factor record
  // outside the output pass.
  o.writing = false;
  if (output_pass(so.control, so.calib)) {
    PassFileSettings s;
    s.staging = &so.staged;
    s.OUTPUTDATA = so.control.OUTPUTDATA;
    s.scenario = k;
    s.purpose_code = OUTPURPNAME(static_cast<Purpose>(PURP));
    s.background = so.threads > 1;
    // No output data name: no tables and no dictionaries.
    const bool named = !common::trim(s.OUTPUTDATA).empty();
    const Purpose p{static_cast<std::int16_t>(PURP)};
    // The callbacks hold `so` by reference and are valid only as long as the caller's StepOutputs.
    s.data_dictionary = [&so, p, named](std::string_view tag) {
      if (named) MAKEDATAOUTDCT(so.staged, so.control.OUTPUTDATA, so.say, p, tag);
    };
    s.factor_dictionary = [&so, p](std::string_view tag) {
      MAKEFACTOUTDCB(so.staged, so.control.OUTPUTDATA, so.say, p, tag);
    };
    try {
      open_pass_files(s, o.files);
    } catch (const InputError& e) {
      so.say.error(e.what());
    }
    o.writing = o.files.trips != nullptr;
    // The summary stage opens only scratch files whose names are in this set, so a file not
    // entered here would be left out of the final tables.
    if (o.files.trips) o.scratch_written.insert(o.files.trips_name);
    if (o.files.project) o.scratch_written.insert(o.files.project_name);
  }
  // The scenario and iteration tests match those of writes_mode_shares; changing one without the
  // other would leave the file empty or unopened.
  if (special_on && k == 1 && so.calib.ITER == 1) {
    o.modeshare_name = step_mode_share_name(so.special_stem, PURP, so.calib.STEP);
    o.modeshare_failed = false;
    // Staged with the run's other outputs; read back below for the next step.
    o.modeshare_file = so.staged.open(platform::native_path(o.modeshare_name));
    // A borrowed stream: the staged file owns it, and end_pair_outputs drops both pointers.
    o.modeshare = o.modeshare_file ? o.modeshare_file->get() : nullptr;
    if (!o.modeshare)
      so.say.end_with_boxes({" special market MS .bin file not found: " + mode_share_name(so.special_stem, PURP)},
                            true);
  }
}

// Closes the pass files first, then finishes the mode-share file if one is open: flush, copy for
// the next step, close, report.
void end_pair_outputs(const StepOutputs& so, int k, int PURP) {
  OutputTables& o = so.outputs;
  (void)k;
  try {
    close_pass_files(o.files, o.writing);
  } catch (const InputError& e) {
    so.say.error(e.what());
  }
  o.writing = false;
  if (!o.modeshare) return;
  std::FILE* f = o.modeshare;
  platform::StagedFile* written = o.modeshare_file;
  // Dropped before anything below can fail, so a later call finds no mode-share file and returns
  // early.
  o.modeshare = nullptr;
  o.modeshare_file = nullptr;
  // Flushing brings out a buffered write error before the file is read back.
  bool ok = !o.modeshare_failed && std::fflush(f) == 0;
  // With NCALDISTCONST = 3, steps 1 and 2 hand their shares on and step 3 does not.
  if (ok && so.calib.STEP < so.control.NCALDISTCONST) {
    // The step's mode shares become the next step's input: copied whole into
    // a new staging of the purpose's mode-share file, which the next step
    // reads under its temporary name.
    std::rewind(f);
    const std::string target = platform::native_path(mode_share_name(so.special_stem, PURP));
    platform::StagedFile* out = so.staged.open(target);
    ok = out != nullptr;
    MODESHARERECORD r;
    // read_record returns false at the end of the file and also for a record cut short; partial
    // tells the two apart, so a truncated copy is not taken as complete.
    bool partial = false;
    while (ok && read_record(f, r, &partial)) ok = write_record(out->get(), r);
    // Closed only after a whole copy; a failed one stops before the close.
    ok = ok && !partial && out->close();
  }
  // Taken before the close below, which may change errno.
  const int cause = ok ? 0 : errno;
  // The close stands first in the && so that it runs even when an earlier step failed.
  ok = written->close() && ok;
  if (!ok) write_failed(so.say, o.modeshare_name, written->error() ? written->error() : cause);
}

// Takes one record from each earlier scenario's file per call. It must therefore be called once
// for every record of the zone table, in order and modelled or not, or the next call meets another
// pair's record.
void read_aligned_factors(const ControlSettings& c, const CalibrationState& calib, FactorFile& existing,
                          FactorFile& nobuild, const RunMessages& say, int k,
                          const common::zonepair::ZONE2ZONERECORD& rec, std::array<float, 324>& factor,
                          std::array<std::int8_t, 324>& flag) {
  if (k < 2 || !output_pass(c, calib) || !application_pass(calib)) return;
  // Scenario 2 reads only the existing file; scenario 3 reads the existing file for slot 1 and the
  // no-build file for slot 2.
  for (int from = 1; from <= k - 1; ++from) {
    FactorFile& file = from == 1 ? existing : nobuild;
    // Without an open file the scenario's slots keep the values they had.
    if (!file.is_open()) continue;
    FactorRecordBytes bytes;
    bool got = false;
    try {
      got = file.read(bytes);
    } catch (const InputError& e) {
      say.error(e.what());
    }
    const std::string_view want = from == 1 ? "BAS" : "NOB";
    if (!got)
      say.end_with_boxes({"Factor file ended before the zone-to-zone table: " + file.path() + " at " +
                          std::string(key_view(rec.P_ZONE)) + "-" + std::string(key_view(rec.A_ZONE))},
                         true);
    FACTORSRECORD f;
    unpack(bytes, f);
    // The keys are compared over all 12 characters, blanks included, without trimming.
    if (std::string_view(f.CITYCODE.data(), 3) != want || f.PZONE != rec.P_ZONE || f.AZONE != rec.A_ZONE) {
      std::string text = " factor alignment error: >" + std::string(f.CITYCODE.data(), 3) + "<" +
                         std::string(key_view(f.PZONE)) + "<" + std::string(key_view(f.AZONE)) + "< should be >" +
                         std::string(want) + std::string(key_view(rec.P_ZONE)) + "<" + std::string(key_view(rec.A_ZONE));
      if (text.size() > 120) text.resize(120);
      say.end_with_boxes({text}, true);
    }
    for (int h = 1; h <= 3; ++h)
      for (int a = 1; a <= 3; ++a)
        for (int w = 1; w <= 3; ++w)
          for (int t = 1; t <= 2; ++t)
            for (int e = 1; e <= 2; ++e) {
              const auto i = static_cast<std::size_t>(factor_value_index(h, a, w, t, e));
              // The arrays hold three scenarios of 108 values, 324 in all; `from` picks the part
              // this record fills, so the current scenario's own slots are not touched.
              const std::size_t at = PathStations::factor_ix(e, from, h, a, w, t);
              factor[at] = f.factor[i];
              flag[at] = f.flag[i];
            }
  }
}

// A later segment of the same class overwrites the value, so finish_pair sees the last one.
// Classes outside 1 to 3 are ignored.
void note_segment_outputs(OutputTables& o, int OWN, const SegmentChoice& s) {
  if (OWN < 1 || OWN > 3) return;
  o.EXPNONTRANSIT[static_cast<std::size_t>(OWN - 1)] = static_cast<float>(s.EXPNONTRANSIT);
}

PairOutputs pair_outputs(MODELCOMMON& mc) {
  return {mc.control, mc.calib, mc.market, mc.stations, mc.loads, mc.outputs, mc.benefits, mc.say()};
}

// The order matters: person totals first, as the records copy them; then the project trips, which
// the project record and the benefits read; the per-class values are cleared last.
void finish_pair(const PairOutputs& out, int k, int PURP) {
  OutputTables& o = out.outputs;
  const PairMarket& m = out.market;
  if (o.DATAOUTP.empty()) size_output_tables(o, kDistrictOther);
  // The segments add person trips by ownership class only; the records'
  // all-household total, by which the tables keep a pair, is their sum.
  LoadTables& L = out.loads;
  L.PERSONTRIPSOUT(Own::All) = L.PERSONTRIPSOUT(Own::Zero) + L.PERSONTRIPSOUT(Own::One) + L.PERSONTRIPSOUT(Own::TwoPlus);
  add_project_trips(out, k, PURP);
  if (o.writing) {
    // Checked before the trip record is written, since a distance over the limit ends the program.
    check_auto_distance(out.control, out.say, k, key_view(m.record.P_ZONE), key_view(m.record.A_ZONE), m.AUTODIST);
    TRIPRECORD r;
    r.head = trip_record_head(scenario_code(out.control, k), key_view(m.record.P_ZONE), key_view(m.record.A_ZONE),
                              m.PDIST, m.ADIST, m.AUTODIST);
    fill_trip_record(L, L.DATAOUT, r);
    if (!write_trip(o.files.trips->get(), r)) write_failed(out.say, o.files.trips_name, errno);
    if (k == 3 && o.files.project) {
      // Reuses the record: only trips and persons are filled again, so the project record keeps
      // the head of the pair's trip record.
      fill_trip_record(L, o.DATAOUTP, r);
      if (!write_trip(o.files.project->get(), r)) write_failed(out.say, o.files.project_name, errno);
    }
    write_factor_record(out, k);
  }
  if (writes_mode_shares(out, k)) write_mode_share(out, true);
  if (benefits::ub_form(out.control.QUORIXFORM)) collect_user_benefits(out, k);
  // A class without a segment in the next pair would otherwise take over this pair's value.
  o.EXPNONTRANSIT.fill(0.0f);
}

void finish_unmodelled_pair(const PairOutputs& out, int k, int PURP) {
  (void)PURP;
  if (out.outputs.writing) write_factor_record(out, k);
  if (writes_mode_shares(out, k)) write_mode_share(out, false);
}

// Scans the whole file without stopping at a match, so the last line for a key counts.
MpoZones mpo_zones(const std::string& equivalence_file, std::string_view p_zone, std::string_view a_zone,
                   bool* opened) {
  MpoZones z;
  z.p.assign(5, ' ');
  z.a.assign(5, ' ');
  // The zone tools write this file: checked as every other text input, so a
  // damaged one is named rather than read shifted (throws InputError).
  const auto in = read_input_lines(equivalence_file);
  if (opened) *opened = in.has_value();
  if (!in) return z;
  const std::string pk = common::trim(p_zone), ak = common::trim(a_zone);
  for (const InputLine& l : *in) {
    const std::string& line = l.text;
    std::string key = common::READFIELDC(1, line);
    if (!key.empty() && key.front() == '"') key.erase(0, 1);
    key = common::trim(key);
    // The closing quote is looked for after a trim, so blanks behind it do not hide it; the trim
    // that follows removes blanks inside the quotes. A field of "123 " in quotes thus becomes 123.
    if (!key.empty() && key.back() == '"') key.pop_back();
    key = common::trim(key);
    if (key != pk && key != ak) continue;
    // Padding and then cutting gives exactly five characters: 123 gets two blanks, 1234567 becomes
    // 12345.
    const std::string mpo = common::pad(common::READFIELDC(2, line), 5).substr(0, 5);
    // Two separate tests, as a pair within one zone needs both sides filled from the same line.
    if (key == pk) z.p = mpo;
    if (key == ak) z.a = mpo;
  }
  return z;
}

void check_auto_distance(const ControlSettings& c, const RunMessages& say, int k, std::string_view p_zone,
                         std::string_view a_zone, float auto_dist) {
  if (!(auto_dist > kAutoDistanceLimit)) return;
  MpoZones z;
  z.p.assign(5, ' ');
  z.a.assign(5, ' ');
  const std::string equiv = common::trim(c.MPOEQUIV);
  if (!equiv.empty()) {
    bool opened = false;
    std::string text;
    try {
      // If this throws, z keeps its blanks and the final message goes out without MPO zones.
      z = mpo_zones(equiv, p_zone, a_zone, &opened);
      if (!opened)
        text = "Could not open MPO Equiv file for describing erroneous auto times and distances. Filename= " + equiv;
    } catch (const InputError& e) {
      // A damaged file only degrades the message, as one that does not open;
      // the damage is named in the log as well as in the box.
      text = e.what();
      say.message(text);
    }
    if (!text.empty()) say.error_box(text);
  } else {
    say.error_box("No MPO Equiv file specified for describing erroneous auto times and distances.  ");
  }
  static constexpr std::string_view kinds[] = {"-Existing", "-No-Build", "-Build"};
  // Any other scenario number is treated as 1, which keeps the index into kinds in range.
  const int year = k >= 1 && k <= 3 ? k : 1;
  // Scenarios 2 and 3 share the second year name. A year name of 2030 in scenario 3 gives
  // 2030-Build, padded with five blanks to 15 characters.
  std::string label = common::trim(c.YEARNAME(year == 1 ? 1 : 2)) + std::string(kinds[year - 1]);
  label = common::pad(label, 15).substr(0, 15);
  std::string text = "Error in scenario " + label +
                     "-- auto distance found that exceeds limit of 1,000 miles between CTPP zone " +
                     std::string(p_zone) + " and " + std::string(a_zone);
  // Added only when both zones were found; one alone is not shown.
  if (!common::trim(z.p).empty() && !common::trim(z.a).empty())
    text += " (MPO Zones " + common::trim(z.p) + " and " + common::trim(z.a) + ")";
  text += ". Program terminating.  Review input auto skim file to correct long auto distances.";
  say.end_with_boxes({text}, true);
}

}  // namespace tarvo::model
