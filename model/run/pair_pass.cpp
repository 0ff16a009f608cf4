// The zone-pair pass of one purpose step of one scenario: the scenario's
// zone-to-zone table is read record by record, each pair's zones are found
// in the zone list, and every modelled pair gets its distances, classes,
// substituted paths, census summaries and segment person trips, then the
// mode choice, loads and outputs of its segments. With several threads the
// table is read in blocks on a reader thread of the pass; each pair is
// prepared on a worker in a market of its own with every later step held,
// what the preparation adds to the pass's sums is added in record order on
// the reader, the segments' choice is computed on a worker, and the held
// steps are applied on this thread in record order, so tables, reports and
// files are those of a one-thread run.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/fortran_format.h"
#include "common/side_thread.h"
#include "common/thread_pool.h"
#include "common/text.h"
#include "model/inputs/zone_table_lists.h"
#include "model/loads/leg_loads.h"
#include "model/loads/segment_loads.h"
#include "model/calib/special_market_base.h"
#include "model/choice/input_trips.h"
#include "model/choice/segment_choice.h"
#include "model/model_common.h"
#include "model/market/program_end.h"
#include "model/market/special_market_check.h"
#include "model/output/pair_output.h"
#include "model/pair/pair_steps.h"
#include "model/pair/special_market_pair.h"
#include "model/pair/zone_table_reader.h"
#include "model/model_error.h"
#include "model/run/passes.h"
#include "model/stations/path_stations.h"
#include "platform/paths.h"

namespace tarvo::model {

namespace zp = common::zonepair;

// Records read, prepared, computed and applied together when the mode
// choice runs on several threads.
constexpr std::size_t kBlockRecords = 256;
// Blocks held at a time: one applied, one computed, one prepared and put in
// order, one read, and the one applied in the run before, whose leg loads
// may still be under way.
constexpr std::size_t kBlocks = 5;

PersonTripSettings::PersonTripSettings() {
  for (int p = 0; p < 4; ++p)
    for (int o = 0; o < 4; ++o) {
      // Work trips in the peak, the others off-peak.
      PERIODFACTOR[0][p][o] = p == 0 ? 1.0f : 0.0f;
      PERIODFACTOR[1][p][o] = p == 0 ? 0.0f : 1.0f;
      NWLOCALADJBASE[p][o] = 1.0f;
      for (auto& city : NWLOCALADJ) city[p][o] = 1.0f;
    }
}

void CensusSummaries::reset(int slots) {
  const auto S = axis<Scenario>(slots);
  const auto O = axis<Own>(kRunOwn + 1);
  const auto D = axis<District>(kDistrictOther);
  CTPPDISTRICTPA.resize(S, O, D, D, axis<int>(2));
  CTPPDISTRICTP.resize(S, O, D, axis<int>(2));
  CTPPDISTRICTA.resize(S, O, D, axis<int>(2));
  CTPPSUMMARY.resize(S, O, axis<int>(kDistrictOther), axis<int>(5));
  CTPPSUMMARYTOTAL.resize(S, O, axis<int>(5));
  CTPPDISTRICTTOTAL.resize(S, O, axis<int>(2));
  CTPPDISTRICTINTRA.resize(S, O, axis<int>(2));
  HWYDATA.resize(axis<int>(6), S, D, D);
}

namespace {

std::string key_text(const std::array<char, 12>& k) { return std::string(k.data(), k.size()); }

std::string table_path(const MODELCOMMON& mc, int k, bool text) {
  const std::string& name = mc.control.INPUTCTPPSKIMFILENAME(Scenario{static_cast<std::int16_t>(k)});
  // A text table is the file named, found whatever its letters' case.
  return text ? platform::find_input(common::trim(name)) : binary_table_name(name);
}

// Debug trace of the pair's market, once per purpose step.
template <class Steps>
void trace_pair(Steps& steps, const PairMarket& m, const CalibrationState& calib, int k, int PURP) {
  using common::format_f;
  using common::format_i;
  steps.trace("Debug: Zone pair market for " + key_text(m.record.P_ZONE) + " " + key_text(m.record.A_ZONE) +
              " iteration" + format_i(calib.ITER, 3) + " scenario" + format_i(k, 2) + " purpose" + format_i(PURP, 2) +
              " step" + format_i(calib.STEP, 3));
  steps.trace("    districts (p,a)           " + format_i(m.PDIST, 10) + format_i(m.ADIST, 10));
  steps.trace("    auto distance, time       " + format_f(m.AUTODIST, 10, 4) + format_f(m.AUTOTIME, 10, 4));
  steps.trace("    air distance, time ratio  " + format_f(m.AIRDIST, 10, 4) + format_f(m.AUTOTIMERATIO, 10, 4));
  steps.trace("    summary classes (p,a)     " + format_i(m.PCLASS, 10) + format_i(m.ACLASS, 10));
  std::string t = "    infloat1 25-28            ", a = "    infloat1 29-32            ";
  for (int i = 24; i < 28; ++i) t += format_f(m.record.INFLOAT1[static_cast<std::size_t>(i)], 10, 4);
  for (int i = 28; i < 32; ++i) a += format_f(m.record.INFLOAT1[static_cast<std::size_t>(i)], 10, 4);
  steps.trace(t);
  steps.trace(a);
}

[[noreturn]] void table_error(const RunMessages& say, const ZoneTableReader& in, const std::string& what) {
  say.error(what + in.path() + " record " + common::trim(common::format_i(in.record_number(), 12)));
}

SubstitutionSettings substitution_settings(const MODELCOMMON& mc) {
  const ControlSettings& c = mc.control;
  SubstitutionSettings s;
  s.ALTKNRFLAG = c.ALTKNRFLAG;
  s.ALTKNRFLAG2 = c.ALTKNRFLAG2;
  s.NOFULLFG_IF_RT0 = c.NOFULLFG_IF_RT0;
  s.ALTKNRFGFULLWEIGHT = c.ALTKNRFGFULLWEIGHT;
  s.ALTKNRFGPARTWEIGHT = c.ALTKNRFGPARTWEIGHT;
  s.EGRESSWEIGHT = c.EGRESSWEIGHT;
  s.XFPENKNR2 = mc.market.settings.XFPENKNR[1];
  return s;
}

// A view of the pair as the later steps of a segment or of the pair read it.
struct PairView {
  // A segment's view leaves its record to the segment's job, which copies
  // the same record at the same moment (segment_record: the segment, -1
  // none; shared_record: its record once the preparation is done); the
  // other views hold their own.
  zp::ZONE2ZONERECORD record;
  std::int32_t segment_record = -1;
  const zp::ZONE2ZONERECORD* shared_record = nullptr;
  PathListSets path_lists;
  std::int32_t p_record = 0, a_record = 0;
  std::int16_t PDIST = 0, ADIST = 0;
  float PLAT = 0, PLON = 0, ALAT = 0, ALON = 0;
  float AUTODIST = 0, AUTOTIME = 0, AUTOTIMECURRENT = 0, AUTOTIMERATIO = 1, AIRDIST = 0;
  std::int64_t PCLASS = 0, ACLASS = 0;
  float PT = 0, PTMARKET = 0;
  std::array<float, 3> DEFAULTSHARE{};
  std::array<std::int16_t, 3> DEFAULTSHARETYPE{};
  std::int64_t records = 0, dropped = 0;
  PathStationsValues stations;
  // The groups of values the pair's own preparation had set when the view
  // was taken (Written); the others are the earlier pairs' (not copied back).
  std::uint16_t written = 0;
};

// The groups of a view's values, by the step that sets them.
enum Written : std::uint16_t {
  kPlaced = 1,       // zone records, districts and positions
  kAutoValues = 2,   // distances and times
  kClasses = 4,      // summary classes
  kPersonTrips = 8,  // PT and PTMARKET
  kStations = 16,    // the path stations of the segment
};

// The pair values a view keeps, copied out of the market and back: both
// sides name them alike.
// The fields copied one by one below are all the record holds.
static_assert(sizeof(zp::ZONE2ZONERECORD) ==
              sizeof(zp::ZONE2ZONERECORD::CITY_CODE) + sizeof(zp::ZONE2ZONERECORD::P_ZONE) +
                  sizeof(zp::ZONE2ZONERECORD::P_DISTRICT) + sizeof(zp::ZONE2ZONERECORD::A_ZONE) +
                  sizeof(zp::ZONE2ZONERECORD::A_DISTRICT) + sizeof(zp::ZONE2ZONERECORD::INFLOAT1) +
                  sizeof(zp::ZONE2ZONERECORD::ININTEGER1) + sizeof(zp::ZONE2ZONERECORD::YEAR) +
                  sizeof(zp::ZONE2ZONERECORD::ININTEGER2) + sizeof(zp::ZONE2ZONERECORD::STOPID));

const zp::ZONE2ZONERECORD& record_of(const PairMarket& m) { return m.record; }
const zp::ZONE2ZONERECORD& record_of(const PairView& v) { return v.shared_record ? *v.shared_record : v.record; }

// with_record false: a segment's view, whose record is its job's.
template <class From, class To>
void copy_pair_values(const From& from, To& to, bool text_form, bool with_record = true) {
  // A binary table's records carry no stop identifiers: they stay as they
  // are through the whole table, so only a text table's are copied.
  const zp::ZONE2ZONERECORD& r = record_of(from);
  if (with_record && text_form) {
    to.record = r;
  } else if (with_record) {
    to.record.CITY_CODE = r.CITY_CODE;
    to.record.P_ZONE = r.P_ZONE;
    to.record.P_DISTRICT = r.P_DISTRICT;
    to.record.A_ZONE = r.A_ZONE;
    to.record.A_DISTRICT = r.A_DISTRICT;
    to.record.INFLOAT1 = r.INFLOAT1;
    to.record.ININTEGER1 = r.ININTEGER1;
    to.record.YEAR = r.YEAR;
    to.record.ININTEGER2 = r.ININTEGER2;
  }
  to.path_lists = from.path_lists;
  to.p_record = from.p_record;
  to.a_record = from.a_record;
  to.PDIST = from.PDIST;
  to.ADIST = from.ADIST;
  to.PLAT = from.PLAT;
  to.PLON = from.PLON;
  to.ALAT = from.ALAT;
  to.ALON = from.ALON;
  to.AUTODIST = from.AUTODIST;
  to.AUTOTIME = from.AUTOTIME;
  to.AUTOTIMECURRENT = from.AUTOTIMECURRENT;
  to.AUTOTIMERATIO = from.AUTOTIMERATIO;
  to.AIRDIST = from.AIRDIST;
  to.PCLASS = from.PCLASS;
  to.ACLASS = from.ACLASS;
  to.PT = from.PT;
  to.PTMARKET = from.PTMARKET;
  to.DEFAULTSHARE = from.DEFAULTSHARE;
  to.DEFAULTSHARETYPE = from.DEFAULTSHARETYPE;
  to.records = from.records;
  to.dropped = from.dropped;
}

// The station-group factors change only in the application pass (from the
// factors of the calibration and of the earlier scenarios); in the passes
// before it every record starts them afresh and keeps them so.
bool group_factors_vary(const CalibrationState& calib) { return calib.ITER == calib.NITER + 1; }

// segment: the segment whose job holds the record (-1: the view holds it).
void save_view(const PairMarket& m, const PathStations& ps, bool group_factors, PairView& v,
               std::int32_t segment = -1) {
  v.segment_record = segment;
  v.shared_record = nullptr;
  copy_pair_values(m, v, m.text_form, segment < 0);
  save_values(ps, v.stations, group_factors);
}

// A prepared pair's view completed with the values its preparation did not
// set, from `last`: the view of the pair before it as the table orders them.
void fill_unwritten(PairView& v, const PairView& last) {
  const std::uint16_t w = v.written;
  if (!(w & kPlaced)) {
    v.p_record = last.p_record;
    v.a_record = last.a_record;
    v.PDIST = last.PDIST;
    v.ADIST = last.ADIST;
    v.PLAT = last.PLAT;
    v.PLON = last.PLON;
    v.ALAT = last.ALAT;
    v.ALON = last.ALON;
  }
  if (!(w & kAutoValues)) {
    v.AUTODIST = last.AUTODIST;
    v.AUTOTIME = last.AUTOTIME;
    v.AUTOTIMECURRENT = last.AUTOTIMECURRENT;
    v.AUTOTIMERATIO = last.AUTOTIMERATIO;
    v.AIRDIST = last.AIRDIST;
  }
  if (!(w & kClasses)) {
    v.PCLASS = last.PCLASS;
    v.ACLASS = last.ACLASS;
  }
  if (!(w & kPersonTrips)) {
    v.PT = last.PT;
    v.PTMARKET = last.PTMARKET;
  }
  if (!(w & kStations)) copy_segment_stations(last.stations, v.stations);
}

// A view holds no project flags: the loads of a segment mark the paths that
// use a project station pair after its view was taken, and the pair's
// outputs read the flags as the segments left them in mc.stations.
// segment_stations false: the segment's path stations are left as they
// are, for the steps that read only the pair's values.
void restore_view(const PairView& v, PairMarket& m, PathStations& ps, bool group_factors,
                  bool segment_stations = true) {
  copy_pair_values(v, m, m.text_form);
  restore_values(v.stations, ps, group_factors, segment_stations);
}

// A segment's project flags as its path stations set them (binary tables
// only: a text table's flags are only ever set by the loads), held with its
// step, and put into the flags the loads and outputs read when its turn comes.
HeldStep held_segment_step(HeldStep::Kind kind, std::int64_t n, PathStations& ps, bool text_form, int PURP,
                           int OWN) {
  HeldStep st{kind, n};
  if (text_form) return st;
  st.has_project = true;
  for (int path = 1; path <= 3; ++path)
    for (int acc = 1; acc <= 3; ++acc)
      st.project[static_cast<std::size_t>(3 * (path - 1) + acc - 1)] = ps.PROJECTFLAG(PURP, path, acc, OWN);
  return st;
}
void set_project_flags(const HeldStep& st, PathStations& ps, int PURP, int OWN) {
  if (!st.has_project) return;
  for (int path = 1; path <= 3; ++path)
    for (int acc = 1; acc <= 3; ++acc)
      ps.PROJECTFLAG(PURP, path, acc, OWN) = st.project[static_cast<std::size_t>(3 * (path - 1) + acc - 1)];
}

// One segment of a record: its job, and what the computation made of it:
// the choice and the amounts its loadings add.
struct SegmentWork {
  SegmentJob job;
  SegmentChoice s;
  SegmentDetail d;
  SegmentAmounts a;
};

// Asks for the bytes from `from` to the end of `to` ahead of their use.
// Reads nothing.
template <class From, class To>
void prefetch_range(const From& from, const To& to) {
  const char* b = reinterpret_cast<const char*>(&from);
  const char* e = reinterpret_cast<const char*>(&to) + sizeof to;
  // (The empty asm keeps the loop: a loop that only prefetches is otherwise
  // dropped as doing nothing.)
  for (const char* p = b; p < e; p += 64) {
    __builtin_prefetch(p);
    asm volatile("" : : "r"(p));
  }
}

// A segment is computed on a worker and applied here later: asks for the
// parts its application reads ahead of its turn, so that this thread does
// not wait on each of them coming from the worker's cache.
void prefetch_segment(const SegmentWork& w) {
  prefetch_range(w.job.k, w.job.k);
  prefetch_range(w.job.nt, w.job.pnr);
  prefetch_range(w.s.TERMS, w.s.TERMS);
  prefetch_range(w.d.density, w.d.nontransit);
  // Of the amounts, what this thread reads while the legs thread adds the
  // segment's tables: the context and split, each cell's head, the last
  // cell's trips and the persons' factor.
  prefetch_range(w.a.c, w.a.split);
  for (const CellAmounts& x : w.a.cells) prefetch_range(x, x.D);
  prefetch_range(w.a.cells.back().R, w.a.cells.back().N);
  prefetch_range(w.a.persons_factor, w.a.persons_factor);
}

// The pair as a segment's loadings read it: the view held for the segment
// (its loadings read the view, not the market and stations).
LoadPair load_pair(PairView& v, bool group_factors, bool debug_pair) {
  LoadPair p = load_pair_of(v, v.stations, group_factors, debug_pair);
  p.stations = &v.stations;
  p.P_ZONE = &record_of(v).P_ZONE;
  p.A_ZONE = &record_of(v).A_ZONE;
  return p;
}

// One record of a block: the record as read, its later steps held with the
// views and segments they refer to, and what its preparation adds to the
// pass's sums. The vectors keep their capacity from block to block.
struct PairBlock {
  std::vector<HeldStep> steps;
  std::vector<PairView> views;
  std::vector<SegmentWork> segs;
  std::size_t nviews = 0, nsegs = 0;

  // As read here: the record (after its special-market merge), its number,
  // the market's default shares, the station-group factors of the earlier
  // scenarios and the special-market record count.
  zp::ZONE2ZONERECORD record;
  std::int64_t records = 0, spec_records = 0;
  bool marked = false;
  std::array<float, 3> DEFAULTSHARE{};
  std::array<std::int16_t, 3> DEFAULTSHARETYPE{};
  std::array<float, 324> factor{};
  std::array<std::int8_t, 324> flag{};
  bool read_ended = false;  // the reading ended the pass here: nothing to prepare

  // From the preparation.
  int prepared_on = -1;  // the worker that prepared it (-1: the reader)
  bool ended = false;    // a fatal error ends the pass at this record
  bool dropped = false;  // a zone not in the zone list
  PairAdds adds;
  // Each segment's input trips in order, with its computed segment (or none).
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::pair<InputTripSegment, std::size_t>> intrips;

  PairBlock() {
    views.reserve(4);
    segs.reserve(3);
    steps.reserve(12);
  }
  void clear() {
    steps.clear();
    intrips.clear();
    adds.clear();
    nviews = nsegs = 0;
    prepared_on = -1;
    read_ended = ended = dropped = false;
  }
  template <class T>
  static T& next(std::vector<T>& v, std::size_t& n) {
    if (n == v.size()) v.emplace_back();
    return v[n++];
  }
  // Once the record is prepared (its segments no longer move): the segment
  // views' records.
  void share_records() {
    for (std::size_t i = 0; i < nviews; ++i) {
      PairView& v = views[i];
      v.shared_record =
          v.segment_record >= 0 ? &segs[static_cast<std::size_t>(v.segment_record)].job.record : nullptr;
    }
  }
};

// What the held steps of a pass's records leave for the steps after them:
// the view they read now, until it is restored into the market and stations
// (only steps other than a segment's read them there), and the last segment
// applied, copied into mc.choice once a block is applied (so that the table
// ends as a one-thread run leaves it), with whether a segment not computed
// followed it.
//
// The pair's closing steps read the pair's values of a view, not the
// segment's path stations (each segment's loads read those from its own
// view, and nothing else in the pass reads them in mc.stations): those are
// left as they are, and the pass puts back the last record's view whole
// once the table is read. (They are 1.8 KB a pair, each first read here
// where a worker wrote it.)
struct AppliedSteps {
  const PairView* view_pending = nullptr;
  const SegmentChoice* last_choice = nullptr;
  bool not_computed_after = false;

  void restore_pending(PairMarket& m, PathStations& ps, bool group_factors, bool segment_stations = true) {
    if (!view_pending) return;
    restore_view(*view_pending, m, ps, group_factors, segment_stations);
    view_pending = nullptr;
  }
  void choice_into(SegmentChoice& out) const {
    if (!last_choice) return;
    out = *last_choice;
    if (not_computed_after) out.computed = false;
  }
};

// A worker's own market and path stations, and the unmatched stops it has
// already passed on in this table.
struct PairWorker {
  PairMarket market;
  PathStations stations;
  std::unordered_set<std::string> sent;
};

// The blocks' records, the workers' states and the market the reading
// reads into, kept from table to table so that their buffers are made once.
struct PairBlocks {
  std::vector<PairBlock> records;
  std::vector<PairWorker> workers;
  PairMarket reading;
};

// What the held steps of a record read and write of the run, on the
// thread that applies them in record order, gathered once per table read:
// each step takes its own part.
struct AppliedRun {
  ChoiceSteps choice;    // a segment's notes, lines and records
  LoadSteps loads;       // its loads (with the legs thread while one runs)
  PairOutputs outputs;   // the pair's outputs
  PairMarket& market;    // the pair the later steps read, set back from its view
  PathStations& stations;  // its path stations and the live project flags
  SpecialMarketBaseFile& base;  // the special-market base records
  const SpecialMarketInputs& special;
  RunMessages say;
  bool group_factors;  // station-group factors vary by pair
  // The segments' notes of their choice on a thread of their own, in record
  // order (null: made here).
  common::SideThread<SegmentWork*>* notes = nullptr;
};

// A segment's notes of its choice (the choice statistics, the PNR density
// notes and saved measures, the key-zone records and detail lines): on the
// notes thread while one runs, except those whose lines order with the
// report's or that end the run, made here once the notes before are done.
void note_choice(const AppliedRun& r, SegmentWork& w) {
  if (r.notes && !segment_notes_order_with_report(r.choice.choice, w.job, w.d)) {
    r.notes->add(&w);
    return;
  }
  if (r.notes) r.notes->drain();
  apply_segment(r.choice, w.job, w.s, w.d);
}
// The run's, with its legs thread while one runs.
AppliedRun applied_run(MODELCOMMON& mc) {
  return {choice_steps(mc),
          load_steps(mc),
          pair_outputs(mc),
          mc.market,
          mc.stations,
          mc.calib.district.base,
          mc.inputs.special_markets,
          mc.say(),
          group_factors_vary(mc.calib)};
}

// The steps of a record after its preparation: done at once in a
// one-thread run, held in the record's block otherwise.
class PairSteps {
 public:
  PairSteps(const AppliedRun& run, int k, int PURP, PairBlock* block, PairMarket& m, PathStations& ps)
      : run_(run), k_(k), PURP_(PURP), b_(block), m_(m), ps_(ps) {}

  // The groups of values the record's preparation has set so far.
  std::uint16_t written = 0;

  void message(const std::string& text) { run_.say.message(text); }
  void trace(const std::string& line) {
    if (b_) b_->steps.push_back({HeldStep::Trace, 0, {line}});
    else trace_line(run_.choice.report, run_.choice.trace, line);
  }
  void report_line(const std::string& text) {
    if (b_) b_->steps.push_back({HeldStep::ReportLine, 0, {text}});
    else if (run_.choice.report.is_open()) run_.choice.report.line(text);
  }
  void dropped() {
    if (b_) b_->dropped = true;
  }
  void begin_pair() { hold_or_run(HeldStep::BeginPair); }
  void finish_unmodelled() {
    view();
    hold_or_run(HeldStep::FinishUnmodelled);
  }
  void finish_pair(bool special, std::int64_t spec_records, const std::string& pk, const std::string& ak) {
    view();
    if (special) {
      HeldStep st{HeldStep::CompleteSpecial, spec_records, {pk, ak}};
      if (b_) b_->steps.push_back(std::move(st));
      else run(run_, k_, PURP_, st, nullptr, nullptr);
    }
    hold_or_run(HeldStep::FinishPair);
  }
  // The first segment pass's group-for-group keys: on one thread only.
  void collect_keys() {
    if (!b_) collect_g4g_key(run_.choice.control, run_.choice.calib, run_.stations, run_.loads.tables.work, run_.say);
  }
  void segment(const PairInputs& in, int OWN, int period, bool debug) {
    if (!b_) {
      const ChoiceSteps& ch = run_.choice;
      if (!choose_segment(ch, in, m_, ps_, k_, PURP_, OWN, period, debug)) return;
      load_segment(run_.loads, load_pass(ch.control, ch.calib, ch.choice, run_.loads.tables.loads.sizes), ch.choice,
                   k_, PURP_, OWN, period);
      note_segment_outputs(run_.outputs.outputs, OWN, ch.choice);
      return;
    }
    SegmentWork& w = PairBlock::next(b_->segs, b_->nsegs);
    InputTripSegment it;
    if (!capture_job(in, m_, ps_, k_, PURP_, OWN, period, debug, it, w.job)) {
      --b_->nsegs;
      b_->intrips.emplace_back(it, PairBlock::kNone);
      b_->steps.push_back(held_segment_step(HeldStep::NotComputed, OWN, ps_, m_.text_form, PURP_, OWN));
      return;
    }
    b_->intrips.emplace_back(it, b_->nsegs - 1);
    view(static_cast<std::int32_t>(b_->nsegs - 1));
    b_->steps.push_back(
        held_segment_step(HeldStep::Segment, static_cast<std::int64_t>(b_->nsegs - 1), ps_, m_.text_form, PURP_, OWN));
  }

  // One held step in its turn.
  static void run(const AppliedRun& r, int k, int PURP, HeldStep& st, PairBlock* b, AppliedSteps* a) {
    if (a && reads_market(st.kind)) a->restore_pending(r.market, r.stations, r.group_factors, !closes_pair(st.kind));
    // A step that ends the run does so once the notes before it are made.
    if (r.notes && ends_run(st.kind)) r.notes->drain();
    switch (st.kind) {
      case HeldStep::Message: r.say.message(st.text[0]); break;
      case HeldStep::Trace: trace_line(r.choice.report, r.choice.trace, st.text[0]); break;
      case HeldStep::ReportLine:
        if (r.choice.report.is_open()) r.choice.report.line(st.text[0]);
        break;
      case HeldStep::BeginPair:
        begin_pair_loads(r.loads.tables.loads);
        // A pair's project flags are its own: a text table's are only ever
        // set by its loads, so the last pair's marks must not carry over.
        r.stations.PROJECTFLAG_.fill(0);
        break;
      case HeldStep::View:
        a->view_pending = &b->views[static_cast<std::size_t>(st.n)];
        // Put back into the market at the next step that reads it there,
        // after the segments between.
        prefetch_range(*a->view_pending, *a->view_pending);
        break;
      case HeldStep::Segment: {
        SegmentWork& w = b->segs[static_cast<std::size_t>(st.n)];
        if (static_cast<std::size_t>(st.n) + 1 < b->nsegs) prefetch_segment(b->segs[static_cast<std::size_t>(st.n) + 1]);
        set_project_flags(st, r.stations, PURP, w.job.OWN);
        // The record's own choice and amounts: nothing after the segment
        // reads them from the run's choice results.
        note_choice(r, w);
        load_segment(r.loads, w.s, w.a);
        note_segment_outputs(r.outputs.outputs, w.job.OWN, w.s);
        a->last_choice = &w.s;
        a->not_computed_after = false;
        break;
      }
      case HeldStep::NotComputed:
        set_project_flags(st, r.stations, PURP, static_cast<int>(st.n));
        r.choice.choice.computed = false;
        if (a) a->not_computed_after = true;
        break;
      case HeldStep::FinishUnmodelled: finish_unmodelled_pair(r.outputs, k, PURP); break;
      case HeldStep::CompleteSpecial:
        complete_special_market_base(r.base, r.choice.calib, r.loads.tables.loads, r.special, r.say, st.n, st.text[0],
                                     st.text[1]);
        break;
      case HeldStep::FinishPair: model::finish_pair(r.outputs, k, PURP); break;
      case HeldStep::Fatal: r.say.error(st.text[0]);
      case HeldStep::FatalNoBox: r.say.error_no_box(st.text[0]);
      case HeldStep::FatalBoxes: r.say.end_with_boxes(st.text, st.list_message);
      case HeldStep::Rethrow: std::rethrow_exception(st.error);
    }
  }

 private:
  // The pair's closing steps: they read the pair's values, not the
  // segment's path stations.
  static bool closes_pair(HeldStep::Kind kind) {
    return kind == HeldStep::FinishPair || kind == HeldStep::FinishUnmodelled || kind == HeldStep::CompleteSpecial;
  }
  static bool ends_run(HeldStep::Kind kind) {
    return kind == HeldStep::Fatal || kind == HeldStep::FatalNoBox || kind == HeldStep::FatalBoxes ||
           kind == HeldStep::Rethrow;
  }
  // Whether a held step reads the pair's market or stations in mc: a
  // segment reads its view itself.
  static bool reads_market(HeldStep::Kind kind) {
    switch (kind) {
      case HeldStep::Message:
      case HeldStep::Trace:
      case HeldStep::ReportLine:
      case HeldStep::BeginPair:
      case HeldStep::View:
      case HeldStep::Segment:
      case HeldStep::NotComputed:
        return false;
      default:
        return true;
    }
  }
  void hold_or_run(HeldStep::Kind kind) {
    HeldStep st{kind};
    if (b_) b_->steps.push_back(std::move(st));
    else run(run_, k_, PURP_, st, nullptr, nullptr);
  }
  // The later steps read the market and stations as they are now (a
  // segment's: with the record its job holds).
  void view(std::int32_t segment = -1) {
    if (!b_) return;
    PairView& v = PairBlock::next(b_->views, b_->nviews);
    save_view(m_, ps_, run_.group_factors, v, segment);
    v.written = written;
    b_->steps.push_back({HeldStep::View, static_cast<std::int64_t>(b_->nviews - 1)});
  }

  const AppliedRun& run_;
  int k_, PURP_;
  PairBlock* b_;
  PairMarket& m_;
  PathStations& ps_;
};

// What the pair pass of one table works with, fixed while it is read.
struct PassSettings {
  int k = 1, PURP = 1;
  bool step_before_last = false;
  SubstitutionSettings subst;
  const ScenarioLists* lists = nullptr;
  const ScenarioZones* zones = nullptr;
};

// One modelled pair: distances, classes, and the ownership and period loops.
// `census`: the census summaries as added so far, where the person trips read them.
void work_pair(const PairInputs& in, const PassSettings& ps_set, PairSteps& steps, PairMarket& m, PathStations& ps,
               PairAdds& adds, const CensusSummaries* census) {
  const int k = ps_set.k, PURP = ps_set.PURP;
  const bool debug = PURP == 1 && is_debug_pair(in.control, m.record);
  pair_auto_values(in, k, m, adds);
  steps.written |= kAutoValues;

  // District totals for the district calibration: every class of the record.
  if (ps_set.step_before_last) adds.district_totals(k, in.all_slot, m.record, m.p_record == m.a_record);

  const int g = in.control.G4GTYPE;
  const bool g4g_keys = in.calib.ITER == 1 && PURP == 1 && (g == 10 || g == 11 || g == 12);
  const bool classes = in.control.SUMMARYTYPE >= 1 && in.control.SUMMARYTYPE <= 5;
  bool traced = false;
  for (int OWN = 1; OWN <= kRunOwn; ++OWN) {
    const float FA = m.record.INFLOAT1[static_cast<std::size_t>(28 + OWN - 1)];
    const bool key_pair = k == 1 && in.inputs.zones.city[0].record(m.p_record).DISTRICTKEYZONE == 1 &&
                          in.inputs.zones.city[0].record(m.a_record).DISTRICTKEYZONE == 1;
    if (FA == 0.0f && !key_pair && !g4g_keys) continue;
    for (int period = 1; period <= kPeriods; ++period) {
      if (!period_worked(in, m.settings, PURP, period)) continue;
      substitute_paths(m.record, m.text_form, period, ps_set.subst, ps_set.lists, &m.path_lists);
      pair_summary_classes(in, m);
      if (classes) steps.written |= kClasses;
      find_path_stations(in, ps, m.path_lists, m.record, static_cast<Own>(OWN), static_cast<Period>(period), adds);
      steps.written |= kStations;
      steps.collect_keys();
      if (period == 1) adds.census_summaries(k, in.all_slot, census_add(m, OWN));
      m.PT = segment_person_trips(in, m, ps, census, k, PURP, OWN, period);
      steps.written |= kPersonTrips;
      if (debug) {
        if (!traced) trace_pair(steps, m, in.calib, k, PURP);
        traced = true;
        steps.trace("    person trips own,period:  " + common::format_i(OWN, 3) + common::format_i(period, 3) +
                    common::format_f(m.PT, 14, 4));
      }
      steps.segment(in, OWN, period, debug);
    }
  }
  if (debug && !traced) trace_pair(steps, m, in.calib, k, PURP);
}

// A record from the zone lookup on, once it is read: unmodelled, or worked
// by work_pair; its later steps done or held by `steps`.
void prepare_pair(const PairInputs& in, const PassSettings& set, PairSteps& steps, PairMarket& m, PathStations& ps,
                  PairAdds& adds, const CensusSummaries* census, bool marked, std::int64_t spec_records) {
  const int k = set.k;
  const std::string pk = key_text(m.record.P_ZONE), ak = key_text(m.record.A_ZONE);
  const std::optional<std::int32_t> pr = in.inputs.zones.find_zone(k, pk);
  const std::optional<std::int32_t> ar = in.inputs.zones.find_zone(k, ak);
  if (!pr || !ar) {
    ++m.dropped;
    steps.dropped();
    steps.report_line("Warning: dropping CTPP record " + zone_search_key(k, pk) + "-" + zone_search_key(k, ak));
    steps.finish_unmodelled();
    return;
  }
  const ZoneRecord& pz = set.zones->record(*pr);
  const ZoneRecord& az = set.zones->record(*ar);
  place_pair(m, *pr, pz, *ar, az);
  steps.written |= kPlaced;
  if (pz.TAZEXCLUDE == 'Y' || az.TAZEXCLUDE == 'Y') {
    steps.finish_unmodelled();
    return;
  }
  work_pair(in, set, steps, m, ps, adds, census);
  // The forecast-year special markets start from this pair's modelled trips.
  steps.finish_pair(marked, spec_records, pk, ak);
}

// The part of the preparation that must follow the table's order, for one
// record of a block, once the records before it have had theirs: what its
// preparation adds to the pass's sums, its segments' input trips and the
// density cells they read, and its views completed from the pair before.
struct PassOrder {
  PassOrder(CensusSummaries& c, std::vector<std::string>& stop_list, PathStations& stop_seen, ChoiceResults& ch,
            int slot)
      : census(c), stops(stop_list), seen(stop_seen), choice(ch), all_slot(slot) {}
  // What the ordering adds to: the census sums, the unmatched stops (and
  // their look-up in the run's path stations), the input-trip tables.
  CensusSummaries& census;
  std::vector<std::string>& stops;
  PathStations& seen;
  ChoiceResults& choice;
  int all_slot;
  PairView start;                 // the pass's market before its first record
  const PairView* last = &start;  // the view of the last record ordered
  std::int64_t dropped = 0;       // records dropped so far
  bool ended = false;             // a record before ended the pass

  void order(const PassSettings& set, PairBlock& b) {
    if (ended) return;
    b.adds.add_recorded(census, set.k, all_slot, stops, seen);
    for (auto& [it, seg] : b.intrips) {
      add_input_trips(choice.intrips, it);
      if (seg != PairBlock::kNone) b.segs[seg].job.cells = segment_cells(choice, choice.intrips, b.segs[seg].job);
    }
    if (b.dropped) ++dropped;
    for (std::size_t v = 0; v < b.nviews; ++v) {
      fill_unwritten(b.views[v], *last);
      b.views[v].dropped = dropped;
    }
    // (A record's views stay until its block's records are read again, two
    // blocks on, by when a later record has been ordered.)
    if (b.nviews > 0) last = &b.views[b.nviews - 1];
    if (b.read_ended || b.ended) ended = true;
  }
};

// Which records of the block being computed each worker takes: first those
// it prepared itself in the run before, whose job, views and steps are
// still in its caches (the views and steps read by another worker were most
// of the workers' cache misses), then any other worker's left. Every record
// is taken once; a run's items are as many as its records, so an item never
// finds none.
class ComputeOwners {
 public:
  explicit ComputeOwners(int workers) : queues_(static_cast<std::size_t>(std::max(1, workers))) {}
  // On this thread, before the run: the block's records by their preparer.
  void start(const std::vector<PairBlock>& records, std::size_t base, std::size_t n) {
    for (Queue& q : queues_) {
      q.records.clear();
      q.next.store(0, std::memory_order_relaxed);
    }
    const std::size_t W = queues_.size();
    for (std::size_t i = 0; i < n; ++i) {
      const int w = records[base + i].prepared_on;
      queues_[w >= 0 && static_cast<std::size_t>(w) < W ? static_cast<std::size_t>(w) : i % W].records.push_back(i);
    }
  }
  // On worker w: the next record to compute.
  std::size_t take(int w) {
    const std::size_t W = queues_.size();
    for (std::size_t j = 0; j < W; ++j) {
      Queue& q = queues_[(static_cast<std::size_t>(w) + j) % W];
      const std::size_t at = q.next.fetch_add(1, std::memory_order_relaxed);
      if (at < q.records.size()) return q.records[at];
    }
    return kNone;  // (not reached: as many items as records)
  }
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

 private:
  // (A line each: the workers' cursors are written all through a run.)
  struct alignas(64) Queue {
    std::vector<std::size_t> records;
    std::atomic<std::size_t> next{0};
  };
  std::vector<Queue> queues_;
};

// The thread that reads the next block and puts the block just read in
// order while this thread applies the block before it, one job per block.
// A job and its end are handed over under one lock, and so is each record
// a worker has prepared. `stop` (also on the way out of a failed pass)
// ends a job that waits for a preparation that will not come, and joins.
class PassReader {
 public:
  PassReader() = default;
  PassReader(const PassReader&) = delete;
  PassReader& operator=(const PassReader&) = delete;
  ~PassReader() { stop(); }

  // Starts job on the reader; records 0 .. records - 1 not yet prepared.
  void start(std::size_t records, std::function<void()> job) {
    {
      std::lock_guard<std::mutex> lock(m_);
      prepared_.assign(records, 0);
      job_ = std::move(job);
      error_ = nullptr;
      busy_ = true;
    }
    if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
    cv_.notify_all();
  }
  // Waits for the job's end; throws what it threw.
  void finish() {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait(lock, [this] { return !busy_; });
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  }
  // On a worker: record i of the block is prepared. The reader is woken
  // only once the records it waits for are all prepared: a wake-up for each
  // record cost more processor time than the ordering it let start.
  void prepared(std::size_t i) {
    bool wake;
    {
      std::lock_guard<std::mutex> lock(m_);
      prepared_[i] = 1;
      wake = waiting_ && all_prepared();
    }
    if (wake) cv_.notify_all();
  }
  // On the reader: waits until record i is prepared; false once stopped.
  // When it is not, waits for the next few records as well, so that the
  // reader sleeps and wakes once for several records.
  bool wait_prepared(std::size_t i) {
    std::unique_lock<std::mutex> lock(m_);
    if (prepared_[i] == 0 && !quit_) {
      wait_from_ = i;
      wait_to_ = std::min(prepared_.size(), i + kWaitRecords);
      waiting_ = true;
      cv_.wait(lock, [&] { return all_prepared() || quit_; });
      waiting_ = false;
    }
    return !quit_;
  }
  void stop() {
    {
      std::lock_guard<std::mutex> lock(m_);
      quit_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  void loop() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
      cv_.wait(lock, [this] { return job_ || quit_; });
      if (!job_) return;
      std::function<void()> job = std::move(job_);
      job_ = nullptr;
      lock.unlock();
      std::exception_ptr error;
      try {
        job();
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      error_ = error;
      busy_ = false;
      cv_.notify_all();
    }
  }

  // Records wait_from_ .. wait_to_ - 1 prepared (under the lock).
  bool all_prepared() const {
    for (std::size_t j = wait_from_; j < wait_to_; ++j)
      if (prepared_[j] == 0) return false;
    return true;
  }
  static constexpr std::size_t kWaitRecords = 16;

  std::mutex m_;
  std::condition_variable cv_;
  std::thread thread_;
  std::function<void()> job_;
  std::vector<char> prepared_;
  std::size_t wait_from_ = 0, wait_to_ = 0;
  bool waiting_ = false;
  std::exception_ptr error_;
  bool busy_ = false, quit_ = false;
};

}  // namespace

int choice_threads(MODELCOMMON& mc) {
  if (mc.threads == 0) {
    const common::ThreadSetting t = common::thread_setting_from_environment();
    if (!t.error.empty()) model_error(mc, t.error);
    mc.threads = t.count;
    // TARVO_PLAIN_PASS=1 (for checks only): the straightforward pass, every
    // step of a pair in turn on this thread and every number printed the
    // long way, against which the faster pass is compared.
    const char* plain = std::getenv("TARVO_PLAIN_PASS");
    if (plain && std::string(plain) == "1") {
      mc.threads = 1;
      common::use_plain_fixed_edit(true);
    }
  }
  return mc.threads;
}

void read_zone_pair_table(MODELCOMMON& mc, Scenario ks, Purpose p, int STEP) {
  mc.calib.zone_table_reads.push_back({mc.calib.ITER, number(ks), number(p), STEP});
  const int k = number(ks), PURP = number(p);
  // The per-pair steps take scenario, purpose and step from the pass state.
  mc.calib.k = k;
  mc.calib.PURP = PURP;
  mc.calib.STEP = STEP;
  PairMarket& m = mc.market;
  const ScenarioLists& lists = mc.inputs.list(k);
  m.text_form = lists.Z2ZOLDORNEW == 1;
  if (m.census.CTPPDISTRICTP.empty()) m.census.reset(std::max(mc.scenarios(), mc.all_slot()));

  const RunMessages say = mc.say();
  const std::string path = table_path(mc, k, m.text_form);
  ZoneTableReader in;
  if (!in.open(path, m.text_form)) say.error("Input CTPPSkim file not found: " + path);

  // Special markets apply to binary tables only.
  const bool special_on = mc.inputs.special_markets.on && !m.text_form;
  SpecialMarketFiles special;
  if (special_on) open_special_market_files(mc.inputs.special_markets, mc.files.staged, say, k, PURP, special);
  begin_pair_outputs(step_outputs(mc), k, PURP, special_on);

  start_choice_step(mc.choice, mc.control, mc.calib, mc.inputs.zones, k, PURP, STEP);
  const SubstitutionSettings subst = substitution_settings(mc);
  const ScenarioZones& zones = mc.inputs.zones.city[static_cast<std::size_t>(k - 1)];
  const std::string cityname = common::pad(mc.control.CITYNAME(ks), 25).substr(0, 25);
  m.records = 0;
  m.dropped = 0;

  const SpecialMarketMerge merge{mc.control,
                                 mc.calib,
                                 mc.inputs.zones,
                                 mc.totals,
                                 mc.inputs.special_markets,
                                 mc.files.RESULTSREPORT,
                                 mc.market.trace,
                                 say};
  // One record read: what must follow the table's order (the read and its
  // errors, the special-market merge, the count and progress message, the
  // pair's start and the factor files read in step with the table), into
  // market rm and the station-group factors given. False at the end of the table.
  const auto read_record = [&](PairMarket& rm, PairSteps& steps, std::array<float, 324>& factor,
                               std::array<std::int8_t, 324>& flag, bool& marked) -> bool {
    const ZoneTableReader::Status st = in.next(rm.record);
    if (st == ZoneTableReader::Status::End) return false;
    rm.path_lists.reset();
    if (st == ZoneTableReader::Status::Short) table_error(say, in, "Input CTPPSkim file cut short: ");
    if (st == ZoneTableReader::Status::BadField)
      table_error(say, in, "Error reading CTPPSkim field " + in.bad_field() + " in ");
    if (st == ZoneTableReader::Status::BadLine)
      say.error(in.bad_line());
    marked = special_on && (rm.record.P_ZONE[5] == '$' || rm.record.A_ZONE[5] == '$');
    if (marked) merge_special_market(merge, rm, k, PURP, special);
    ++rm.records;
    if (rm.records % 10000 == 0)
      steps.message("+Reading CTPP data for Iter:" + common::format_i(mc.calib.ITER, 3) + ", Scenario " +
                    common::format_i(k, 2) + ": " + cityname + " Purpose: " + common::format_i(PURP, 1) +
                    " Record: " + common::format_i(rm.records, 10));
    steps.begin_pair();
    factor.fill(1.0f);
    flag.fill(0);
    read_aligned_factors(mc.control, mc.calib, mc.outputs.files.existing, mc.outputs.files.nobuild, say, k, rm.record,
                         factor, flag);
    return true;
  };

  PassSettings set;
  set.k = k;
  set.PURP = PURP;
  set.step_before_last = STEP < mc.control.NCALDISTCONST;
  set.subst = subst;
  set.lists = &lists;
  set.zones = &zones;
  const PairInputs pin = pair_inputs(mc);

  // The step that collects the group-for-group keys loads each segment's
  // trips under the key its pair has just appended, so the key list and the
  // loads must move together: that step stays on one thread.
  const int threads = g4g_key_scan(mc) ? 1 : choice_threads(mc);
  if (threads <= 1) {
    const AppliedRun run = applied_run(mc);
    PairSteps steps(run, k, PURP, nullptr, m, mc.stations);
    PairAdds now;
    now.census_now = &m.census;
    now.stops_now = &mc.inputs.survey.STATNOTFOUNDSTAT;
    now.seen_now = &mc.stations;
    try {
      for (bool marked = false;
           read_record(m, steps, mc.stations.STATIONGROUPFACTOR_, mc.stations.STATIONGROUPFLAG_, marked);) {
        steps.written = 0;
        prepare_pair(pin, set, steps, m, mc.stations, now, &m.census, marked, special.spec_records);
      }
    } catch (HeldFatal& f) {
      end_with_held_step(mc, f.step);
    }
  } else {
    // Blocks of records read with their later steps held; each record
    // prepared on a worker and put in order on the reader thread, its
    // segments' mode choice computed on a worker, then its held steps
    // applied here in record order. Where a segment's person trips read the
    // census summaries as the pass adds them, the preparation stays with
    // the reading, record after record.
    if (!mc.pair_block) mc.pair_block = std::make_shared<PairBlocks>();
    PairBlocks& blocks = *static_cast<PairBlocks*>(mc.pair_block.get());
    if (blocks.records.size() < kBlocks * kBlockRecords) blocks.records.resize(kBlocks * kBlockRecords);
    if (blocks.workers.size() < static_cast<std::size_t>(threads))
      blocks.workers.resize(static_cast<std::size_t>(threads));
    const bool prepare_here = person_trips_read_census(m.special_type(mc.control.SPECIALMKTSTYPE), PURP);
    const ChoiceSettings choice = choice_settings(mc.control, mc.choice);
    const LoadPass pass = load_pass(mc.control, mc.calib, mc.choice, mc.loads.sizes);
    const LegReads leg_in = leg_reads(mc);
    const bool group_factors = group_factors_vary(mc.calib);
    // The legs' loads of the applied cells on a thread of their own, done
    // with a block before its records are read again.
    LegLoadsScope legs(leg_in, {mc.loads, mc.inputs.work}, mc.legs);
    AppliedRun run = applied_run(mc);
    // The segments' notes of their choice on a thread of their own, done
    // with a block before its records are read again (none to be had: made
    // here).
    std::optional<common::SideThread<SegmentWork*>> notes;
    try {
      notes.emplace([&run](SegmentWork* w) { apply_segment(run.choice, w->job, w->s, w->d); }, 4096);
      run.notes = &*notes;
    } catch (const std::system_error&) {
    }
    AppliedSteps applied;
    PassOrder order(m.census, mc.inputs.survey.STATNOTFOUNDSTAT, mc.stations, mc.choice, mc.all_slot());
    save_view(m, mc.stations, true, order.start);
    for (PairWorker& w : blocks.workers) {
      copy_pair_values(order.start, w.market, m.text_form);
      w.market.text_form = m.text_form;
      w.market.settings = m.settings;
      restore_values(order.start.stations, w.stations, false);
      w.sent.clear();
    }

    // A record of the block prepared with a worker's market and stations.
    // (worker -1: on the reader, with worker 0's market.)
    const auto prepare = [&](PairBlock& b, int worker) {
      if (b.read_ended) return;
      PairWorker& w = blocks.workers[static_cast<std::size_t>(std::max(worker, 0))];
      PairMarket& wm = w.market;
      wm.record = b.record;
      wm.path_lists.reset();
      wm.records = b.records;
      wm.DEFAULTSHARE = b.DEFAULTSHARE;
      wm.DEFAULTSHARETYPE = b.DEFAULTSHARETYPE;
      w.stations.STATIONGROUPFACTOR_ = b.factor;
      w.stations.STATIONGROUPFLAG_ = b.flag;
      PairSteps steps(run, k, PURP, &b, wm, w.stations);
      b.prepared_on = worker;
      b.adds.sent = &w.sent;
      if (prepare_here) b.adds.census_now = &m.census;
      try {
        prepare_pair(pin, set, steps, wm, w.stations, b.adds, prepare_here ? &m.census : nullptr, b.marked,
                     b.spec_records);
      } catch (HeldFatal& f) {
        b.steps.push_back(std::move(f.step));
        b.ended = true;
      } catch (...) {
        HeldStep st{HeldStep::Rethrow};
        st.error = std::current_exception();
        b.steps.push_back(std::move(st));
        b.ended = true;
      }
      b.share_records();
      b.adds.census_now = nullptr;
    };

    // Blocks are read while the blocks before them are applied, which sets
    // the pair's values in mc.market back to each record's: the reading
    // reads into a market of its own (its record, count and default shares).
    PairMarket& rm = blocks.reading;
    rm.record = m.record;
    rm.text_form = m.text_form;
    rm.settings = m.settings;
    rm.records = m.records;
    rm.DEFAULTSHARE = m.DEFAULTSHARE;
    rm.DEFAULTSHARETYPE = m.DEFAULTSHARETYPE;
    bool table_ended = false, more = true;
    // Reads the next block into the records from `base`; their number.
    const auto read_block = [&](std::size_t base) -> std::size_t {
      std::size_t n = 0;
      while (more && n < kBlockRecords) {
        PairBlock& b = blocks.records[base + n++];
        b.clear();
        mc.held = &b.steps;
        try {
          PairSteps steps(run, k, PURP, &b, rm, mc.stations);
          if (!read_record(rm, steps, b.factor, b.flag, b.marked)) {
            mc.held = nullptr;
            --n;
            more = false;
            table_ended = true;
            break;
          }
        } catch (HeldFatal& f) {
          b.steps.push_back(std::move(f.step));
          b.read_ended = true;
          more = false;
        } catch (...) {
          HeldStep st{HeldStep::Rethrow};
          st.error = std::current_exception();
          b.steps.push_back(std::move(st));
          b.read_ended = true;
          more = false;
        }
        mc.held = nullptr;
        b.record = rm.record;
        b.records = rm.records;
        b.spec_records = special.spec_records;
        b.DEFAULTSHARE = rm.DEFAULTSHARE;
        b.DEFAULTSHARETYPE = rm.DEFAULTSHARETYPE;
        if (prepare_here) {
          prepare(b, -1);
          order.order(set, b);
          if (b.ended) more = false;
        }
      }
      return n;
    };

    if (!mc.pool) mc.pool = std::make_shared<common::OrderedPool>(threads);
    // Each run of the pool computes the segments' choice of the block put in
    // order in the run before and prepares the pairs of the block read in the
    // run before, record by record in turn, while this thread applies the
    // held steps of the block computed in the run before, in record order:
    // nothing it applies waits for a worker. Meanwhile the reader reads the
    // block after and then puts the block being prepared in order as its
    // records are prepared; the next run waits for both. The reading and the
    // ordering touch nothing the application reads or writes: the reader's
    // market and files, the held steps of its own blocks (mc.held is per
    // thread), the census sums, input-trip tables, unmatched stops and the
    // new block's views. Errors still end the pass in record order, as the
    // held steps of the block they happen in.
    struct Span {
      std::size_t base = 0, n = 0;
    };
    Span applying, computing, preparing{0, read_block(0)}, reading;
    // (Declared after all its job refers to: on the way out of a failed
    // pass it is stopped and joined before they go.)
    PassReader reader;
    ComputeOwners owners(threads);
    // The legs' cells added by the end of the last two runs: the block the
    // reader reads into was applied two runs before, so only its cells must
    // be loaded when a run starts.
    std::array<std::size_t, 2> legs_added{}, notes_added{};
    for (;;) {
      legs.drain_to(legs_added[0]);
      if (notes) notes->drain_to(notes_added[0]);
      if (applying.n == 0 && computing.n == 0 && preparing.n == 0) break;
      reading = {(preparing.base + kBlockRecords) % (kBlocks * kBlockRecords), 0};
      reader.start(preparing.n, [&] {
        if (more) reading.n = read_block(reading.base);
        if (prepare_here) return;
        for (std::size_t i = 0; i < preparing.n; ++i) {
          if (!reader.wait_prepared(i)) return;
          order.order(set, blocks.records[preparing.base + i]);
        }
      });
      const std::size_t both = std::min(computing.n, preparing.n);
      // Item t: a record of the block prepared (true) or computed. The
      // records to prepare are taken in table order, for the reader that
      // puts them in order; those to compute by their preparer.
      const auto fresh_item = [&](std::size_t t) -> bool {
        if (t < 2 * both) return t % 2 == 1;
        return preparing.n > computing.n;
      };
      owners.start(blocks.records, computing.base, computing.n);
      std::atomic<std::size_t> next_prepared{0};
      mc.pool->run_beside(
          computing.n + preparing.n,
          [&](std::size_t t, int w) {
            if (fresh_item(t)) {
              const std::size_t i = next_prepared.fetch_add(1, std::memory_order_relaxed);
              if (!prepare_here)
                prepare(blocks.records[preparing.base + i], w);
              reader.prepared(i);
              return;
            }
            const std::size_t i = owners.take(w);
            if (i == ComputeOwners::kNone) return;
            PairBlock& b = blocks.records[computing.base + i];
            // Each segment with the view held just before it.
            PairView* v = nullptr;
            for (const HeldStep& st : b.steps) {
              if (st.kind == HeldStep::View) v = &b.views[static_cast<std::size_t>(st.n)];
              if (st.kind != HeldStep::Segment) continue;
              SegmentWork& sw = b.segs[static_cast<std::size_t>(st.n)];
              // (Into the segment's own choice: a copy from the worker's
              // was 3.3 KB more to write a segment.)
              compute_segment(choice, sw.job, sw.s, sw.d);
              if (sw.d.failed) continue;
              const LoadPair pair = load_pair(*v, group_factors, sw.job.debug);
              sw.a.c = segment_context(pass, pair, sw.job.k, sw.job.PURP, sw.job.OWN, sw.job.period);
              segment_amounts(pass, pair, sw.s, sw.a);
              leg_checks(leg_in, sw.a);
            }
          },
          [&] {
            for (std::size_t i = 0; i < applying.n; ++i) {
              PairBlock& b = blocks.records[applying.base + i];
              if (i + 1 < applying.n && blocks.records[applying.base + i + 1].nsegs > 0)
                prefetch_segment(blocks.records[applying.base + i + 1].segs[0]);
              for (HeldStep& st : b.steps) PairSteps::run(run, k, PURP, st, &b, &applied);
            }
            // The block's leg cells and notes to their threads at once.
            legs.flush();
            if (notes) notes->flush();
          });
      applied.choice_into(mc.choice);
      applied.last_choice = nullptr;
      applied.restore_pending(m, mc.stations, group_factors);
      legs_added = {legs_added[1], legs.added()};
      if (notes) notes_added = {notes_added[1], notes->added()};
      reader.finish();
      applying = computing;
      computing = preparing;
      preparing = reading;
    }
    // Every note and leg of the table made, and what failed in them thrown.
    if (notes) notes->drain();
    legs.drain();
    // The pass goes on from the market as the last record left it (the
    // reading's record, of which a view leaves out a binary table's stops).
    if (table_ended) {
      m.record = rm.record;
      restore_view(*order.last, m, mc.stations, group_factors);
    }
  }
  in.close();
  mc.drops.note_pairs_dropped(k, m.dropped);
  end_pair_outputs(step_outputs(mc), k, PURP);
  if (special_on) {
    // (The mode shares of this step become the next step's input once the
    // output records write them.)
    special.close();
    check_special_market_read(mc, k, PURP, mc.calib.ITER);
  }
}

}  // namespace tarvo::model
