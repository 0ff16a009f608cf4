// The zone-pair pass of one purpose step of one scenario: the scenario's
// zone-to-zone table is read record by record, each pair's zones are found
// in the zone list, and every modelled pair gets its distances, classes,
// substituted paths, census summaries and segment person trips, then the
// mode choice, loads and outputs of its segments. With several threads the
// table is read in blocks: each block's pairs are prepared in record order
// with every later step held, the segments' choice computed on the workers,
// and the held steps applied in record order, so tables, reports and files
// are those of a one-thread run.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "common/fortran_format.h"
#include "common/thread_pool.h"
#include "common/text.h"
#include "model/inputs/zone_table_lists.h"
#include "model/loads/segment_loads.h"
#include "model/calib/special_market_base.h"
#include "model/choice/segment_choice.h"
#include "model/model_common.h"
#include "model/market/program_end.h"
#include "model/market/special_market_check.h"
#include "model/output/pair_output.h"
#include "model/pair/pair_steps.h"
#include "model/pair/special_market_pair.h"
#include "model/pair/zone_table_reader.h"
#include "model/run/model_error.h"
#include "model/run/passes.h"
#include "model/stations/path_stations.h"

namespace tarvo::model {

namespace zp = common::zonepair;

// Records read and prepared ahead of their mode choice when it runs on
// several threads.
constexpr std::size_t kBlockRecords = 512;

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
  return text ? name : binary_table_name(name);
}

void trace(MODELCOMMON& mc, const std::string& line) { trace_line(mc, line); }

// Debug trace of the pair's market, once per purpose step.
void trace_pair(MODELCOMMON& mc, int k, int PURP) {
  const PairMarket& m = mc.market;
  using common::format_f;
  using common::format_i;
  trace(mc, "Debug: Zone pair market for " + key_text(m.record.P_ZONE) + " " + key_text(m.record.A_ZONE) +
                " iteration" + format_i(mc.calib.ITER, 3) + " scenario" + format_i(k, 2) + " purpose" +
                format_i(PURP, 2) + " step" + format_i(mc.calib.STEP, 3));
  trace(mc, "    districts (p,a)           " + format_i(m.PDIST, 10) + format_i(m.ADIST, 10));
  trace(mc, "    auto distance, time       " + format_f(m.AUTODIST, 10, 4) + format_f(m.AUTOTIME, 10, 4));
  trace(mc, "    air distance, time ratio  " + format_f(m.AIRDIST, 10, 4) + format_f(m.AUTOTIMERATIO, 10, 4));
  trace(mc, "    summary classes (p,a)     " + format_i(m.PCLASS, 10) + format_i(m.ACLASS, 10));
  std::string t = "    infloat1 25-28            ", a = "    infloat1 29-32            ";
  for (int i = 24; i < 28; ++i) t += format_f(m.record.INFLOAT1[static_cast<std::size_t>(i)], 10, 4);
  for (int i = 28; i < 32; ++i) a += format_f(m.record.INFLOAT1[static_cast<std::size_t>(i)], 10, 4);
  trace(mc, t);
  trace(mc, a);
}

[[noreturn]] void table_error(MODELCOMMON& mc, const ZoneTableReader& in, const std::string& what) {
  model_error(mc, what + in.path() + " record " + common::trim(common::format_i(in.record_number(), 12)));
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
  zp::ZONE2ZONERECORD record;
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

template <class From, class To>
void copy_pair_values(const From& from, To& to, bool text_form) {
  // A binary table's records carry no stop identifiers: they stay as they
  // are through the whole table, so only a text table's are copied.
  if (text_form) {
    to.record = from.record;
  } else {
    to.record.CITY_CODE = from.record.CITY_CODE;
    to.record.P_ZONE = from.record.P_ZONE;
    to.record.P_DISTRICT = from.record.P_DISTRICT;
    to.record.A_ZONE = from.record.A_ZONE;
    to.record.A_DISTRICT = from.record.A_DISTRICT;
    to.record.INFLOAT1 = from.record.INFLOAT1;
    to.record.ININTEGER1 = from.record.ININTEGER1;
    to.record.YEAR = from.record.YEAR;
    to.record.ININTEGER2 = from.record.ININTEGER2;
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
bool group_factors_vary(const MODELCOMMON& mc) { return mc.calib.ITER == mc.calib.NITER + 1; }

void save_view(const MODELCOMMON& mc, PairView& v) {
  copy_pair_values(mc.market, v, mc.market.text_form);
  save_values(mc.stations, v.stations, group_factors_vary(mc));
}

void restore_view(const PairView& v, MODELCOMMON& mc) {
  copy_pair_values(v, mc.market, mc.market.text_form);
  restore_values(v.stations, mc.stations, group_factors_vary(mc));
}

// One segment of a block: its job, and what the computation made of it:
// the choice and the amounts its loadings add.
struct SegmentWork {
  SegmentJob job;
  SegmentChoice s;
  SegmentDetail d;
  SegmentAmounts a;
};

// The pair as a segment's loadings read it: the view held for the segment
// (its loadings read the view, not the market and stations).
LoadPair load_pair(PairView& v, bool group_factors, bool debug_pair) {
  LoadPair p;
  p.PDIST = v.PDIST;
  p.ADIST = v.ADIST;
  p.p_record = v.p_record;
  p.a_record = v.a_record;
  p.PT = v.PT;
  p.PTMARKET = v.PTMARKET;
  p.AUTODIST = v.AUTODIST;
  p.AUTOTIME = v.AUTOTIME;
  p.GLOBALFACT = v.stations.GLOBALFACT;
  if (group_factors) {
    p.group_factor = v.stations.STATIONGROUPFACTOR_.data();
    p.group_flag = v.stations.STATIONGROUPFLAG_.data();
  }
  p.debug_pair = debug_pair;
  p.P_ZONE = &v.record.P_ZONE;
  p.A_ZONE = &v.record.A_ZONE;
  p.records = v.records;
  p.stations = &v.stations;
  return p;
}

// A block of records read and prepared ahead of their mode choice. The
// vectors keep their capacity from block to block.
struct PairBlock {
  std::vector<HeldStep> steps;
  std::vector<std::size_t> record_steps;  // first step of each record, and the end
  std::vector<std::size_t> record_segs;   // first segment of each record, and the end
  std::vector<PairView> views;
  std::vector<SegmentWork> segs;
  std::size_t nviews = 0, nsegs = 0;
  // The last segment applied, copied into mc.choice once the block is
  // applied (so that it ends the table as a one-thread run leaves it), and
  // whether a segment not computed followed it.
  std::int64_t last_choice = -1;
  bool not_computed_after = false;
  // The view the steps read now, until it is restored into the market and
  // stations: only steps other than a segment's read them there.
  std::int64_t view_pending = -1;
  PairBlock() {
    // Room for a block of pairs of three segments each; more grows the vectors.
    views.reserve(4 * kBlockRecords);
    segs.reserve(3 * kBlockRecords);
    steps.reserve(12 * kBlockRecords);
  }
  void clear() {
    steps.clear();
    record_steps.clear();
    record_segs.clear();
    nviews = nsegs = 0;
    last_choice = -1;
    not_computed_after = false;
    view_pending = -1;
  }
  void restore_pending(MODELCOMMON& mc) {
    if (view_pending < 0) return;
    restore_view(views[static_cast<std::size_t>(view_pending)], mc);
    view_pending = -1;
  }
  void choice_into(SegmentChoice& out) const {
    if (last_choice < 0) return;
    out = segs[static_cast<std::size_t>(last_choice)].s;
    if (not_computed_after) out.computed = false;
  }
  std::size_t records() const { return record_steps.size(); }
  template <class T>
  static T& next(std::vector<T>& v, std::size_t& n) {
    if (n == v.size()) v.emplace_back();
    return v[n++];
  }
};

// The steps of a record after its preparation: done at once in a
// one-thread run, held in the block otherwise.
class PairSteps {
 public:
  PairSteps(MODELCOMMON& mc, int k, int PURP, PairBlock* block) : mc_(mc), k_(k), PURP_(PURP), b_(block) {}

  void message(const std::string& text) { mc_.message(text); }
  void report_line(const std::string& text) {
    if (b_) b_->steps.push_back({HeldStep::ReportLine, 0, {text}});
    else if (mc_.files.RESULTSREPORT.is_open()) mc_.files.RESULTSREPORT.line(text);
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
      else run(mc_, k_, PURP_, st, nullptr);
    }
    hold_or_run(HeldStep::FinishPair);
  }
  void end_of_table() { view(); }
  void segment(int OWN, int period, bool debug) {
    if (!b_) {
      if (!choose_segment(mc_, k_, PURP_, OWN, period, debug)) return;
      load_segment(mc_, k_, PURP_, OWN, period);
      note_segment_outputs(mc_, OWN, mc_.choice);
      return;
    }
    SegmentWork& w = PairBlock::next(b_->segs, b_->nsegs);
    if (!capture_segment(mc_, k_, PURP_, OWN, period, debug, w.job)) {
      --b_->nsegs;
      b_->steps.push_back({HeldStep::NotComputed});
      return;
    }
    view();
    b_->steps.push_back({HeldStep::Segment, static_cast<std::int64_t>(b_->nsegs - 1)});
  }

  // One held step in its turn.
  static void run(MODELCOMMON& mc, int k, int PURP, HeldStep& st, PairBlock* b) {
    if (b && reads_market(st.kind)) b->restore_pending(mc);
    switch (st.kind) {
      case HeldStep::Message: mc.message(st.text[0]); break;
      case HeldStep::Trace: trace_line(mc, st.text[0]); break;
      case HeldStep::ReportLine:
        if (mc.files.RESULTSREPORT.is_open()) mc.files.RESULTSREPORT.line(st.text[0]);
        break;
      case HeldStep::BeginPair:
        begin_pair_loads(mc);
        break;
      case HeldStep::View: b->view_pending = st.n; break;
      case HeldStep::Segment: {
        SegmentWork& w = b->segs[static_cast<std::size_t>(st.n)];
        // The block's own choice and amounts: nothing after the segment
        // reads them from mc.choice.
        apply_segment(mc, w.job, w.s, w.d);
        load_segment(mc, w.s, w.a);
        note_segment_outputs(mc, w.job.OWN, w.s);
        b->last_choice = st.n;
        b->not_computed_after = false;
        break;
      }
      case HeldStep::NotComputed:
        mc.choice.computed = false;
        if (b) b->not_computed_after = true;
        break;
      case HeldStep::FinishUnmodelled: finish_unmodelled_pair(mc, k, PURP); break;
      case HeldStep::CompleteSpecial: complete_special_market_base(mc, st.n, st.text[0], st.text[1]); break;
      case HeldStep::FinishPair: model::finish_pair(mc, k, PURP); break;
      case HeldStep::Fatal: model_error(mc, st.text[0]);
      case HeldStep::FatalNoBox: model_error_no_box(mc, st.text[0]);
      case HeldStep::FatalBoxes: end_program_with_boxes(mc, st.text, st.list_message);
      case HeldStep::Rethrow: std::rethrow_exception(st.error);
    }
  }

 private:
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
    else run(mc_, k_, PURP_, st, nullptr);
  }
  // The later steps read the market and stations as they are now.
  void view() {
    if (!b_) return;
    save_view(mc_, PairBlock::next(b_->views, b_->nviews));
    b_->steps.push_back({HeldStep::View, static_cast<std::int64_t>(b_->nviews - 1)});
  }

  MODELCOMMON& mc_;
  int k_, PURP_;
  PairBlock* b_;
};

// One modelled pair: distances, classes, and the ownership and period loops.
void work_pair(MODELCOMMON& mc, PairSteps& steps, int k, int PURP, bool step_before_last,
               const SubstitutionSettings& subst, const ScenarioLists& lists) {
  PairMarket& m = mc.market;
  const bool debug = PURP == 1 && is_debug_pair(mc);
  pair_auto_values(mc, k);

  if (step_before_last) {
    // District totals for the district calibration: every class of the record.
    const bool intra = m.p_record == m.a_record;
    for (int slot : {k, mc.all_slot()}) {
      if (slot < 1 || slot > m.census.CTPPDISTRICTTOTAL.hi(0)) continue;
      const Scenario s{static_cast<std::int16_t>(slot)};
      for (int OWN = 1; OWN <= kRunOwn; ++OWN)
        for (Own o : {static_cast<Own>(OWN), Own::All})
          for (int kk = 1; kk <= 2; ++kk) {
            const float v = m.record.INFLOAT1[static_cast<std::size_t>(kk == 1 ? 24 + OWN - 1 : 28 + OWN - 1)];
            m.census.CTPPDISTRICTTOTAL(s, o, kk) += v;
            if (intra) m.census.CTPPDISTRICTINTRA(s, o, kk) += v;
          }
    }
  }

  const int g = mc.control.G4GTYPE;
  const bool g4g_keys = mc.calib.ITER == 1 && PURP == 1 && (g == 10 || g == 11 || g == 12);
  bool traced = false;
  for (int OWN = 1; OWN <= kRunOwn; ++OWN) {
    const float FA = m.record.INFLOAT1[static_cast<std::size_t>(28 + OWN - 1)];
    const bool key_pair = k == 1 && mc.inputs.zones.city[0].record(m.p_record).DISTRICTKEYZONE == 1 &&
                          mc.inputs.zones.city[0].record(m.a_record).DISTRICTKEYZONE == 1;
    if (FA == 0.0f && !key_pair && !g4g_keys) continue;
    for (int period = 1; period <= kPeriods; ++period) {
      if (!period_worked(mc, PURP, period)) continue;
      substitute_paths(m.record, m.text_form, period, subst, &lists, &m.path_lists);
      pair_summary_classes(mc);
      find_path_stations(mc, m.record, static_cast<Own>(OWN), static_cast<Period>(period));
      if (period == 1) add_census_summaries(mc, k, OWN, step_before_last);
      m.PT = segment_person_trips(mc, k, PURP, OWN, period);
      if (debug) {
        if (!traced) trace_pair(mc, k, PURP);
        traced = true;
        trace(mc, "    person trips own,period:  " + common::format_i(OWN, 3) + common::format_i(period, 3) +
                      common::format_f(m.PT, 14, 4));
      }
      steps.segment(OWN, period, debug);
    }
  }
  if (debug && !traced) trace_pair(mc, k, PURP);
}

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

  const std::string path = table_path(mc, k, m.text_form);
  ZoneTableReader in;
  if (!in.open(path, m.text_form)) model_error(mc, "Input CTPPSkim file not found: " + path);

  // Special markets apply to binary tables only.
  const bool special_on = mc.inputs.special_markets.on && !m.text_form;
  SpecialMarketFiles special;
  if (special_on) open_special_market_files(mc, k, PURP, special);
  begin_pair_outputs(mc, k, PURP, special_on);

  const bool step_before_last = STEP < mc.control.NCALDISTCONST;
  start_choice_step(mc, k, PURP, STEP);
  const SubstitutionSettings subst = substitution_settings(mc);
  const ScenarioZones& zones = mc.inputs.zones.city[static_cast<std::size_t>(k - 1)];
  const std::string cityname = common::pad(mc.control.CITYNAME(ks), 25).substr(0, 25);
  m.records = 0;
  m.dropped = 0;

  // One record read and prepared; its later steps done or held by `steps`.
  // False at the end of the table.
  const auto next_record = [&](PairSteps& steps) -> bool {
    const ZoneTableReader::Status st = in.next(m.record);
    if (st == ZoneTableReader::Status::End) return false;
    m.path_lists.reset();
    if (st == ZoneTableReader::Status::Short) table_error(mc, in, "Input CTPPSkim file cut short: ");
    if (st == ZoneTableReader::Status::BadField)
      table_error(mc, in, "Error reading CTPPSkim field " + in.bad_field() + " in ");
    const bool marked = special_on && (m.record.P_ZONE[5] == '$' || m.record.A_ZONE[5] == '$');
    if (marked) merge_special_market(mc, k, PURP, special);
    ++m.records;
    if (m.records % 10000 == 0)
      steps.message("+Reading CTPP data for Iter:" + common::format_i(mc.calib.ITER, 3) + ", Scenario " +
                    common::format_i(k, 2) + ": " + cityname + " Purpose: " + common::format_i(PURP, 1) +
                    " Record: " + common::format_i(m.records, 10));
    steps.begin_pair();
    mc.stations.reset_group_factors();
    read_aligned_factors(mc, k);

    const std::string pk = key_text(m.record.P_ZONE), ak = key_text(m.record.A_ZONE);
    const std::optional<std::int32_t> pr = mc.inputs.zones.find_zone(k, pk);
    const std::optional<std::int32_t> ar = mc.inputs.zones.find_zone(k, ak);
    if (!pr || !ar) {
      ++m.dropped;
      steps.report_line("Warning: dropping CTPP record " + zone_search_key(k, pk) + "-" + zone_search_key(k, ak));
      steps.finish_unmodelled();
      return true;
    }
    const ZoneRecord& pz = zones.record(*pr);
    const ZoneRecord& az = zones.record(*ar);
    place_pair(m, *pr, pz, *ar, az);
    if (pz.TAZEXCLUDE == 'Y' || az.TAZEXCLUDE == 'Y') {
      steps.finish_unmodelled();
      return true;
    }
    work_pair(mc, steps, k, PURP, step_before_last, subst, lists);
    // The forecast-year special markets start from this pair's modelled trips.
    steps.finish_pair(marked, special.spec_records, pk, ak);
    return true;
  };

  // The step that collects the group-for-group keys loads each segment's
  // trips under the key its pair has just appended, so the key list and the
  // loads must move together: that step stays on one thread.
  const int threads = g4g_key_scan(mc) ? 1 : choice_threads(mc);
  if (threads <= 1) {
    PairSteps steps(mc, k, PURP, nullptr);
    while (next_record(steps)) {
    }
  } else {
    // Blocks of records: read and prepared on this thread with their later
    // steps held, the segments' mode choice computed on the workers, then
    // every held step applied here in record order.
    if (!mc.pair_block) mc.pair_block = std::make_shared<PairBlock>();
    PairBlock& b = *static_cast<PairBlock*>(mc.pair_block.get());
    const ChoiceSettings set = choice_settings(mc);
    const LoadPass pass = load_pass(mc);
    const bool group_factors = group_factors_vary(mc);
    std::vector<SegmentChoice> worker(static_cast<std::size_t>(threads));
    PairSteps steps(mc, k, PURP, &b);
    for (bool more = true; more;) {
      b.clear();
      mc.held = &b.steps;
      try {
        while (b.records() < kBlockRecords) {
          b.record_steps.push_back(b.steps.size());
          b.record_segs.push_back(b.nsegs);
          if (!next_record(steps)) {
            // The end of the table is the block's last step: the pass goes
            // on from the market as the last read left it.
            steps.end_of_table();
            more = false;
            break;
          }
        }
      } catch (HeldFatal& f) {
        b.steps.push_back(std::move(f.step));
        more = false;
      } catch (...) {
        HeldStep st{HeldStep::Rethrow};
        st.error = std::current_exception();
        b.steps.push_back(std::move(st));
        more = false;
      }
      mc.held = nullptr;
      const std::size_t n = b.records();
      b.record_steps.push_back(b.steps.size());
      b.record_segs.push_back(b.nsegs);
      if (!mc.pool) mc.pool = std::make_shared<common::OrderedPool>(threads);
      mc.pool->run(
          n,
          [&](std::size_t i, int w) {
            SegmentChoice& s = worker[static_cast<std::size_t>(w)];
            // Each segment with the view held just before it.
            PairView* v = nullptr;
            for (std::size_t j = b.record_steps[i]; j < b.record_steps[i + 1]; ++j) {
              const HeldStep& st = b.steps[j];
              if (st.kind == HeldStep::View) v = &b.views[static_cast<std::size_t>(st.n)];
              if (st.kind != HeldStep::Segment) continue;
              SegmentWork& sw = b.segs[static_cast<std::size_t>(st.n)];
              compute_segment(set, sw.job, s, sw.d);
              sw.s = s;
              if (sw.d.failed) continue;
              const LoadPair pair = load_pair(*v, group_factors, sw.job.debug);
              sw.a.c = segment_context(pass, pair, sw.job.k, sw.job.PURP, sw.job.OWN, sw.job.period);
              segment_amounts(pass, pair, sw.s, sw.a);
            }
          },
          [&](std::size_t i) {
            for (std::size_t j = b.record_steps[i]; j < b.record_steps[i + 1]; ++j)
              PairSteps::run(mc, k, PURP, b.steps[j], &b);
          });
      b.choice_into(mc.choice);
      b.restore_pending(mc);
    }
  }
  in.close();
  mc.drops.note_pairs_dropped(k, m.dropped);
  end_pair_outputs(mc, k, PURP);
  if (special_on) {
    // (The mode shares of this step become the next step's input once the
    // output records write them.)
    special.close();
    check_special_market_read(mc, k, PURP, mc.calib.ITER);
  }
}

}  // namespace tarvo::model
