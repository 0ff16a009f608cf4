/*
 * Carries one segment of a zone pair from the pair's data to its mode shares and the run's
 * statistics. On one thread choose_segment chains the stages: capture_job copies the inputs into a
 * SegmentJob, the segment's trips go into the input-trip tables, segment_cells reads them back,
 * compute_segment fills a SegmentChoice and apply_segment writes the shared tables and reports.
 * start_choice_step has to come first in a step, since it prepares the tables and sets the
 * key-zone flags that let a segment without trips be worked. What is found in compute_segment but
 * must be written in record order waits in SegmentDetail.
 */
#include "model/choice/segment_choice.h"

#include <algorithm>
#include <string>

#include "common/text.h"
#include "model/choice/input_trips.h"
#include "model/choice/key_records.h"
#include "model/choice/nontransit.h"
#include "model/choice/path_measures.h"
#include "model/choice/transit_density.h"
#include "model/choice/transit_nest.h"
#include "model/choice/transit_trace.h"
#include "model/choice/transit_utility.h"
#include "model/model_common.h"
#include "model/pair/pair_steps.h"

namespace tarvo::model {

namespace {

// Takes the full 12 characters, padding included, because the array has a fixed length and need
// not end in a null.
std::string key_text(const std::array<char, 12>& k) { return std::string(k.data(), k.size()); }

// Emptying the list after writing lets the caller fill it again without the same lines going out
// twice.
void flush_trace(const ChoiceSteps& run, TraceLines& lines) {
  for (const std::string& l : lines) trace_line(run.report, run.trace, l);
  lines.clear();
}

}  // namespace

// start_choice_step calls this while ch.ready is false. A later call would put the control file's
// constants back over the calibrated ones and start the statistics again.
void prepare_mode_choice(ChoiceResults& ch, const ControlSettings& c) {
  ch.nontransit = make_nontransit_params(c);
  ch.measures = make_measure_params(c);
  ch.transit_params = make_transit_params(c);
  // The mode constants start from the control file's; a calibration run
  // moves them from pass to pass.
  for (Purpose p : each<Purpose>(1, 4))
    for (Own o : each<Own>(1, 4)) {
      ch.K.KWLK(p, o) = static_cast<float>(c.KWLK(p, o));
      ch.K.KKNR(p, o) = static_cast<float>(c.KKNR(p, o));
      ch.K.KPNR(p, o) = static_cast<float>(c.KPNR(p, o));
      ch.K.KAUTO(p, o) = static_cast<float>(c.KAUTO(p, o));
      ch.K.KWALKMODE(p, o) = static_cast<float>(c.KWALKMODE(p, o));
    }
  ch.transit.reset();
  ch.intrips.reset();
  // At least one scenario is sized, even when NCITY is 0.
  ch.keys.reset(std::max(1, c.NCITY));
  const auto P = axis<Purpose>(kPurposeSlots);
  const auto O = axis<Own>(kOwnSlots);
  const auto D = axis<District>(kDistrictOther);
  ch.DISTRICTCONST.resize(axis<int>(2), P, O, D, D);
  ch.CONSTANTSTATSNONTRAN.resize(axis<int>(10), axis<Purpose>(kRunPurposes), axis<Own>(kRunOwn), axis<int>(2), D);
  // Scenarios count from 1, so 0 matches none and the first start_choice_step builds the key-zone
  // flags.
  ch.key_scenario = 0;
  ch.ready = true;
}

void clear_choice_pass_tables(ChoiceResults& ch) { ch.intrips.reset(); }

namespace {
// start_choice_step and capture_job both decide through this test, so the step that clears the
// saved measures is also one whose segments form them again. If the two tests differed, measures
// could be added onto old ones or wiped and not refilled.
bool fresh_density(const CalibrationState& calib, const ControlSettings& c, int k, int PURP, int STEP) {
  return density_fresh(k, PURP, calib.ITER, calib.NITER, STEP, c.NCALDISTCONST);
}
}  // namespace

void start_choice_step(ChoiceResults& ch, const ControlSettings& c, const CalibrationState& calib,
                       const ZoneInputs& zones, int k, int PURP, int STEP) {
  if (!ch.ready) prepare_mode_choice(ch, c);
  // The input-trip tables hold one pass: they start over with the first
  // step the pass reads (and stay readable after it until then).
  if (ch.intrips_pass != calib.ITER) {
    // Runs when the pass number changes, not at every step, so the purposes of one pass add up in
    // the same tables.
    clear_choice_pass_tables(ch);
    ch.intrips_pass = calib.ITER;
  }
  // Only the steps that form the measure clear it: a later scenario's step
  // must read what the existing scenario saved.
  if (fresh_density(calib, c, k, PURP, STEP)) ch.transit.saves.clear();
  // Key-zone flags of the scenario's zone records: a zone is its district's
  // key zone when the district file names it so.
  if (ch.key_scenario != k) {
    const ScenarioZones& z = zones.city[static_cast<std::size_t>(k - 1)];
    // Every zone starts as not a key zone; those skipped below for a district out of range keep
    // the 0.
    ch.key_zone.assign(z.zones.size(), 0);
    for (std::size_t r = 0; r < z.zones.size(); ++r) {
      const ZoneRecord& zr = z.zones[r];
      if (zr.TAZDISTRICT < 1 || zr.TAZDISTRICT > kDistrictOther) continue;
      const std::string& key = zones.DISTRICTKEYNAME[static_cast<std::size_t>(zr.TAZDISTRICT)];
      // The trim serves only the test for a blank name, which must not match a zone. The
      // comparison itself takes the name untrimmed, so its padding has to agree with that of the
      // search key.
      if (!common::trim(key).empty() && key == zone_search_key(1, zr.key)) ch.key_zone[r] = 1;
    }
    ch.key_scenario = k;
  }
}

// The flags belong to one scenario at a time, so a question about another scenario is answered
// false instead of being read from the wrong zones.
bool key_zone_pair(const ChoiceResults& ch, const PairMarket& m, int k) {
  if (ch.key_scenario != k) return false;
  const auto flag = [&](std::int32_t r) {
    // Record numbers count from 1: record 1 reads key_zone[0]. Record 0 or one past the end counts
    // as not a key zone.
    return r >= 1 && static_cast<std::size_t>(r) <= ch.key_zone.size() && ch.key_zone[static_cast<std::size_t>(r - 1)] == 1;
  };
  return flag(m.p_record) && flag(m.a_record);
}

// Holds pointers, not copies: c and ch must outlive the result, and a change to the constants in
// ch is seen at once by whoever holds it.
ChoiceSettings choice_settings(const ControlSettings& c, const ChoiceResults& ch) {
  ChoiceSettings set;
  set.c = &c;
  set.nontransit = &ch.nontransit;
  set.K = &ch.K;
  set.DISTRICTCONST = &ch.DISTRICTCONST;
  set.measures = &ch.measures;
  set.transit = &ch.transit_params;
  return set;
}

ChoiceSteps choice_steps(MODELCOMMON& mc) {
  return {mc.control, mc.calib, mc.choice, mc.files.RESULTSREPORT, mc.files.DETAIL, mc.market.trace, mc.say()};
}

namespace {

// Maps path and access, both from 1, to 0..8 with access running fastest: path 2 with access 3
// gives 3 x 1 + 3 - 1 = 5.
std::size_t alt_index(int path, int acc) { return static_cast<std::size_t>(3 * (path - 1) + acc - 1); }

// The PNR inputs are copied so that set_lot can change the lot per path while the job stays
// constant. The run tables are left unset here; apply_segment attaches them, as compute_segment
// must not touch them.
UtilityInputs utility_inputs(const ChoiceSettings& set, const SegmentJob& job) {
  UtilityInputs ui;
  ui.p = set.transit;
  ui.c = set.c;
  ui.k = set.K;
  ui.pnr = job.pnr;
  return ui;
}

// The park-and-ride lot of the path's first leg, for its circuity.
void set_lot(UtilityInputs& ui, const SegmentJob& job, int path) {
  const auto pi = static_cast<std::size_t>(path - 1);
  ui.pnr.lot_stop = job.lot[pi];
  ui.pnr.LLAT = job.LLAT[pi];
  ui.pnr.LLON = job.LLON[pi];
}

TransitTraceLabels transit_labels(const ChoiceSteps& run, const SegmentJob& job, Path P, Access A) {
  TransitTraceLabels tl;
  tl.cityname = run.control.CITYNAME(Scenario{static_cast<std::int16_t>(job.k)});
  tl.pzone = key_text(job.record.P_ZONE);
  tl.azone = key_text(job.record.A_ZONE);
  tl.ITER = run.calib.ITER;
  tl.NITER = run.calib.NITER;
  tl.STEP = run.calib.STEP;
  tl.distP = job.ni.distP(P, A);
  tl.distA = job.ni.distA(P, A);
  return tl;
}

}  // namespace

// The segment's trips are added before its cells are read, so the transit share of the attraction
// district includes the segment itself. The trips are also added when the segment turns out not to
// be computed; in that case ch.computed is false and the job has no cells.
bool capture_segment(const PairInputs& in, PairMarket& m, const PathStations& ps, ChoiceResults& ch, int k, int PURP,
                     int OWN, int period, bool debug, SegmentJob& job) {
  InputTripSegment it;
  const bool computed = capture_job(in, m, ps, k, PURP, OWN, period, debug, it, job);
  add_input_trips(ch.intrips, it);
  ch.computed = false;
  if (!computed) return false;
  job.cells = segment_cells(ch, ch.intrips, job);
  return true;
}

PnrDensityCells segment_cells(const ChoiceResults& ch, const InputTripTables& intrips, const SegmentJob& job) {
  // The cells as the segments read so far left them.
  PnrDensityInput cin = job.pnr;
  // capture_job leaves these three fields of the PNR inputs unset, so they are filled in on a copy
  // before the table lookup.
  cin.scenario = job.k;
  cin.purpose = job.PURP;
  cin.ADIST = job.us.ADIST;
  return pnr_density_cells(ch.transit, ch.transit_params, intrips, cin);
}

// Reads the run's choice results through a const reference and writes its results to `it` and
// `job`, which is what lets it run apart from the table updates. On a false return `it` is
// complete but `job` has not been touched.
bool capture_job(const PairInputs& in, PairMarket& m, const PathStations& ps, int k, int PURP, int OWN, int period,
                 bool debug, InputTripSegment& it, SegmentJob& job) {
  const ChoiceResults& ch = in.choice;
  const ControlSettings& c = in.control;
  const auto& rec = m.record;
  const ScenarioZones& zones = in.inputs.zones.city[static_cast<std::size_t>(k - 1)];
  const ZoneRecord& az = zones.record(m.a_record);
  const float PT = m.PT;

  // Input-trip district tables.
  {
    it = InputTripSegment{};
    it.purpose = PURP;
    it.own = OWN;
    it.PT = PT;
    // The ownership classes lie next to each other in two blocks that start at 24 and 28: OWN 3
    // reads index 26 here and 30 for FA.
    it.FT = rec.INFLOAT1[static_cast<std::size_t>(24 + OWN - 1)];
    it.FA = rec.INFLOAT1[static_cast<std::size_t>(28 + OWN - 1)];
    it.PDIST = m.PDIST;
    it.ADIST = m.ADIST;
    // A district out of range has no row in the factor tables, so F, CP and CA then keep their
    // defaults.
    if (m.PDIST >= 1 && m.ADIST >= 1 && m.PDIST <= kDistrictOther && m.ADIST <= kDistrictOther) {
      const District PD{m.PDIST}, AD{m.ADIST};
      // Three factors multiply: the one for purpose and ownership, the production district's and
      // the attraction district's. With 2, 0.5 and 1.5, F is 1.5.
      it.F = in.totals.TRANSITTRIPFACTOR(Purpose{static_cast<std::int16_t>(PURP)}, Own{static_cast<std::int16_t>(OWN)}) *
             static_cast<float>(c.TRANSITTRIPFACTORPDIST(PD)) * static_cast<float>(c.TRANSITTRIPFACTORADIST(AD));
      it.CP = c.AGGREGATECALDIST(1, PD);
      it.CA = c.AGGREGATECALDIST(2, AD);
    }
    it.special = input_trip_special_pair(m.special_type(c.SPECIALMKTSTYPE), rec.P_ZONE, rec.A_ZONE);
  }

  // A segment without trips is computed only between key zones.
  const bool key_pair = key_zone_pair(ch, m, k);
  // This exit must stay below the block that fills `it`, because the caller adds `it` to the
  // tables whatever the result.
  if (!segment_computed(PT, key_pair)) return false;

  job.k = k;
  job.PURP = PURP;
  job.OWN = OWN;
  job.period = period;
  job.debug = debug;
  job.key_records = key_records_apply(key_pair, PURP, period);
  job.PT = PT;
  job.record = rec;

  NonTransitInput& nt = job.nt;
  // This block and the other input blocks below are set back to their defaults before filling, so
  // a job object used for several segments carries no value over in them.
  nt = NonTransitInput{};
  nt.purpose = PURP;
  nt.own = OWN;
  nt.PDIST = m.PDIST;
  nt.ADIST = m.ADIST;
  nt.Ppef = rec.INFLOAT1[8];
  nt.Apef = rec.INFLOAT1[9];
  nt.x = az.TAZHALFMILEEMPDEN;
  nt.park_cost = az.TAZMOPARKCOST;
  nt.AUTODIST = m.AUTODIST;
  nt.AUTOTIME = m.AUTOTIME;
  // The labels are built for traced segments alone, which spares the string copies elsewhere.
  // compute_segment reads them under the same flag, so labels left from an earlier segment do no
  // harm.
  if (debug) {
    NonTransitTraceLabels& l = job.labels;
    l.cityname = c.CITYNAME(Scenario{static_cast<std::int16_t>(k)});
    l.purpname = std::string(PURPNAME(Purpose{static_cast<std::int16_t>(PURP)}));
    l.ownname = std::string(OWNNAME(Own{static_cast<std::int16_t>(OWN)}));
    l.pzone = key_text(rec.P_ZONE);
    l.azone = key_text(rec.A_ZONE);
    l.city = k;
    l.AUTOTIMEFACTOR = c.AUTOTIMEFACTOR;
    l.AUTOTIMECONSTANT = c.AUTOTIMECONSTANT;
    l.AUTOTOOVTTTIMEFACT = c.AUTOOVTTFACT;
    l.AUTOTOOVTTTIME = c.AUTOOVTTTIME;
  }

  MeasureInput& mi = job.mi;
  mi = MeasureInput{};
  mi.scenario = k;
  mi.period = period;
  mi.AUTODIST = m.AUTODIST;
  mi.AUTOTIME = m.AUTOTIME;
  mi.AUTOTIMECURRENT = m.AUTOTIMECURRENT;
  UtilitySegment& us = job.us;
  us = UtilitySegment{};
  us.scenario = k;
  us.purpose = PURP;
  us.own = OWN;
  us.period = period;
  us.PDIST = m.PDIST;
  us.ADIST = m.ADIST;
  us.AUTODIST = m.AUTODIST;
  us.AUTOTIME = m.AUTOTIME;
  us.PT = PT;
  // Without a valid attraction district the saved target percentage keeps the default of
  // UtilitySegment.
  if (m.ADIST >= 1 && m.ADIST <= kDistrictOther)
    us.pcttargetsave = ch.transit.PCTTARGETSAVE(Own{static_cast<std::int16_t>(OWN)}, District{m.ADIST});

  PnrDensityInput& pnr = job.pnr;
  pnr = PnrDensityInput{};
  pnr.zone = m.a_record;
  pnr.employment = 0.0f;
  {
    const auto& emp = in.inputs.zones.TAZEMPLOYMENT;
    // Column 0 holds the census figure, so scenario k reads column k, and scenarios past the last
    // column share it. With kYears at 3, scenarios 1 and 2 read columns 1 and 2, and scenario 4
    // reads column 2 again.
    if (m.a_record >= 1 && static_cast<std::size_t>(m.a_record) <= emp.size())
      pnr.employment = emp[static_cast<std::size_t>(m.a_record - 1)][static_cast<std::size_t>(std::min(k, kYears - 1))];
  }
  // Decides whether the PNR measure is formed from this pair or taken from the saved tables; it
  // must agree with the clearing in start_choice_step.
  pnr.fresh = fresh_density(in.calib, c, k, PURP, in.calib.STEP);
  pnr.area = az.TAZAREA;
  pnr.census_emp = az.TAZEMPLOYEES;
  pnr.census_empden = az.TAZEMPDEN;
  {
    const auto& emp = in.inputs.zones.TAZEMPLOYMENT;
    if (m.a_record >= 1 && static_cast<std::size_t>(m.a_record) <= emp.size()) {
      pnr.mpo_emp_census = emp[static_cast<std::size_t>(m.a_record - 1)][0];
      pnr.mpo_emp_current = emp[static_cast<std::size_t>(m.a_record - 1)][1];
    }
  }
  pnr.AUTOTIMERATIO = m.AUTOTIMERATIO;
  pnr.PLAT = m.PLAT;
  pnr.PLON = m.PLON;
  pnr.ALAT = m.ALAT;
  pnr.ALON = m.ALON;
  // (The cells come from the input-trip tables as the segments before this
  // one left them: segment_cells, in record order.)

  const PeriodSchedule& sched = in.inputs.trip_groups.at(k, period);
  for (int path = 1; path <= kRunPaths; ++path) {
    // The modes are packed with 12 places per path and 4 per access: path 2, access 3, leg 1 lands
    // at 12 + 8 + 0 = 20. compute_segment unpacks them with the same arithmetic, so the two must
    // change together.
    for (int acc = 1; acc <= kRunAccess; ++acc)
      for (int leg = 1; leg <= 4; ++leg)
        job.IJMODE[static_cast<std::size_t>(12 * (path - 1) + 4 * (acc - 1) + leg - 1)] = ps.IJMODE(path, acc, leg);
    const auto pi = static_cast<std::size_t>(path - 1);
    const std::int32_t lot = ps.IJSTOPGN1(path, 3, 1, 1);
    job.lot[pi] = lot;
    // Position 0, 0 stands for an unknown lot; pnr_backtrack tests for it and then leaves the
    // backtrack factor at 0.
    job.LLAT[pi] = job.LLON[pi] = 0.0f;
    // The stop number counts from 1 and is checked against both the schedule's own count and the
    // length of the list before it is used as an index.
    if (lot >= 1 && lot <= sched.NGTFSSTOPS && static_cast<std::size_t>(lot) <= sched.gtfs_stops.size()) {
      job.LLAT[pi] = sched.gtfs_stops[static_cast<std::size_t>(lot - 1)].GTFSSTOPLAT;
      job.LLON[pi] = sched.gtfs_stops[static_cast<std::size_t>(lot - 1)].GTFSSTOPLON;
    }
  }

  // These station and trip numbers are copied only where apply_segment will write key-zone
  // records. Otherwise the arrays keep what they held and are not read.
  if (job.key_records)
    for (int path = 1; path <= kRunPaths; ++path)
      for (int acc = 1; acc <= kRunAccess; ++acc) {
        const std::size_t a = alt_index(path, acc);
        job.trip_set[a] = ps.IJLIST(path, acc);
        for (int leg = 1; leg <= 4; ++leg) {
          const auto l = static_cast<std::size_t>(leg - 1);
          job.trip[a][l] = ps.IJTRIP(path, acc, leg);
          job.on[a][l] = ps.IJSTOPN1(path, acc, leg, 1);
          job.off[a][l] = ps.IJSTOPN1(path, acc, leg, 2);
        }
      }

  const TransitParams& tp = ch.transit_params;
  NestInputs& ni = job.ni;
  ni = NestInputs{};
  ni.scenario = k;
  ni.own = OWN;
  ni.e = tp.direct_exponent[static_cast<std::size_t>(k - 1)];
  ni.NESTAADJ = tp.NESTAADJ[static_cast<std::size_t>(k - 1)];
  ni.NESTT = tp.NESTT;
  // Only this exact text turns the incremental treatment on; any other market type leaves it off.
  ni.incremental = m.special_type(c.SPECIALMKTSTYPE) == "INCREMENTAL";
  ni.DEFAULTSHARE = m.DEFAULTSHARE[static_cast<std::size_t>(OWN - 1)];
  ni.MAXINCRGROWTH = static_cast<float>(c.MAXINCRGROWTH);
  ni.group_type = c.G4GTYPE;
  ni.APPLICATIONTYPE = c.APPLICATIONTYPE;
  // The district calibration factors of the two ends, from the station-group
  // calibration of the earlier passes (1 until it has run).
  const GroupCalibrationState& gs = in.calib.group;
  for (int path = 1; path <= kRunPaths; ++path)
    for (int acc = 1; acc <= kRunAccess; ++acc) {
      const Path P{static_cast<std::int16_t>(path)};
      const Access A{static_cast<std::int16_t>(acc)};
      ni.distP(P, A) = district_factor(gs.DISTGFACTORP, PURP, path, acc, OWN, m.PDIST);
      ni.distA(P, A) = district_factor(gs.DISTGFACTORA, PURP, path, acc, OWN, m.ADIST);
      ni.G1(P, A) = ps.STATIONGROUPFACTOR(1, k, path, acc, OWN, period);
      ni.G2(P, A) = ps.STATIONGROUPFACTOR(2, k, path, acc, OWN, period);
    }
  return true;
}

// Writes to nothing but s and d, so threads may run it side by side if each has its own pair of
// them. On a failed skim it returns early, with neither splits nor nest formed; d.failed must then
// be heeded before s is used.
void compute_segment(const ChoiceSettings& set, const SegmentJob& job, SegmentChoice& s, SegmentDetail& d) {
  d.auto_check = false;
  d.failed = 0;
  d.error.clear();
  d.head.clear();
  d.tail.clear();
  s.computed = false;
  nontransit_utilities(*set.nontransit, *set.K, *set.DISTRICTCONST, job.nt, s);
  // The weighted terms wait in d, because the statistics table they belong to is shared. For other
  // scenarios d.nontransit is not refreshed, and apply_segment tests k == 1 again before reading
  // it.
  if (job.k == 1) d.nontransit = nontransit_weighted(*set.K, job.nt, s, job.PT);
  if (job.debug) trace_nontransit(d.head, *set.nontransit, *set.K, job.nt, s, job.labels);

  // The nine transit alternatives.
  UtilityInputs ui = utility_inputs(set, job);
  const TransitParams& tp = *set.transit;
  s.ORIGACC.fill(0.0f);
  for (int path = 1; path <= kRunPaths; ++path)
    for (int acc = 1; acc <= kRunAccess; ++acc) {
      const Path P{static_cast<std::int16_t>(path)};
      const Access A{static_cast<std::int16_t>(acc)};
      const std::size_t mi = static_cast<std::size_t>(12 * (path - 1) + 4 * (acc - 1));
      const std::array<std::int8_t, 4> modes{job.IJMODE[mi], job.IJMODE[mi + 1], job.IJMODE[mi + 2], job.IJMODE[mi + 3]};
      // The steps of an alternative build on each other: the flags steer the discount, the
      // discount works on the times just loaded, and the transfer counts and the utility come from
      // the discounted times. Moving one of them changes the shares.
      const PathClass pc = classify_path(set.measures->NOFULLFG_IF_RT0, path, modes);
      s.DIRECTFLAG(P, A) = pc.direct;
      s.INDIRECTFLAG(P, A) = pc.indirect;
      s.INDIRECTTYPE(P, A) = pc.indirect_type;
      s.MIXEDFGFLAG(P, A) = pc.mixed;
      if (!load_path_measures(*set.measures, job.record, job.mi, path, acc, s)) {
        // The number is one above the index so that 0 can mean no failure: path 2 with access 1
        // has index 3 and is reported as 4.
        d.failed = static_cast<int>(alt_index(path, acc)) + 1;
        d.error = missing_boardings_message(job.record);
        return;
      }
      // s may still hold the previous segment's terms, so they are cleared before the discount
      // writes its own.
      s.TERMS(P, A) = AltTerms{};
      apply_fg_discount(tp, job.us, P, pc.direct, pc.indirect, pc.mixed, s.ALT(P, A), s.TERMS(P, A));
      finish_path_measures(job.mi, path, acc, s.TRANSFERFACTOR, s);
      // The lot changes at access 3 only. During access 1 and 2 of the next path, ui still holds
      // the lot of the path before, so the lot fields have meaning for park-and-ride alone.
      if (acc == 3) set_lot(ui, job, path);
      DensityDetail& dd = d.density[alt_index(path, acc)];
      dd = DensityDetail{};
      transit_path_value(ui, job.cells, job.us, s, P, A, dd);
    }

  // Direct and indirect splits, then the nest.
  const int PURP = job.PURP;
  // The splits and the nest need all nine alternatives, so they follow the loop. Their debug lines
  // go to d.tail, because the lines of the alternatives are written later by apply_segment and
  // must come before them.
  direct_indirect_splits(s, job.ni.e, job.debug ? &d.tail : nullptr, PURPNAME(Purpose{static_cast<std::int16_t>(PURP)}));
  d.auto_check = transit_nest(s, job.ni, job.debug ? &d.tail : nullptr);
  // The share line appears for the third ownership class only.
  if (job.debug && job.OWN == 3)
    d.tail.push_back(nest_share_line(s, PURP, job.OWN, Path::AllTransit, Access::All, job.period));
}

// Walks the alternatives in the same order as compute_segment and writes what that function had to
// hold back. Calls must follow record order, since the saved density measures, the backtrack count
// and the report lines depend on which segment comes first.
void apply_segment(const ChoiceSteps& run, const SegmentJob& job, const SegmentChoice& s, SegmentDetail& d) {
  ChoiceResults& ch = run.choice;
  const int k = job.k, PURP = job.PURP, OWN = job.OWN;
  const bool debug = job.debug;
  if (k == 1) add_nontransit_stats(ch.CONSTANTSTATSNONTRAN, job.nt, d.nontransit, s, job.PT);
  if (debug) flush_trace(run, d.head);

  UtilityInputs ui = utility_inputs(choice_settings(run.control, ch), job);
  // Attached only now: from here on the code runs in record order and may touch the run's tables.
  ui.intrips = &ch.intrips;
  ui.tables = &ch.transit;
  // The pass after the NITER calibration passes is the final one: with NITER 5 it is pass 6.
  const bool last_pass = run.calib.ITER == run.calib.NITER + 1;
  TraceLines trace;
  for (int path = 1; path <= kRunPaths; ++path)
    for (int acc = 1; acc <= kRunAccess; ++acc) {
      const Path P{static_cast<std::int16_t>(path)};
      const Access A{static_cast<std::int16_t>(acc)};
      // The message is raised when the loop reaches the failed alternative, so those before it
      // have been noted. With d.failed at 4, the three of path 1 are done; from the fourth on,
      // compute_segment formed no values.
      if (d.failed == static_cast<int>(alt_index(path, acc)) + 1) run.say.error(d.error);
      if (acc == 3) set_lot(ui, job, path);
      DensityDetail& dd = d.density[alt_index(path, acc)];
      note_transit_path(ch.transit, ui, job.us, s, P, A, dd);
      // The count is tested before it goes up, so cases 1 to 100 pass and the next is refused.
      const bool backtrack_case = A == Access::PNR && dd.pnr.circ.backtrack && ch.transit.backtrack_cases < 100;
      if (debug || backtrack_case) {
        // The labels cost several string copies, so they are made only for an alternative that
        // writes lines.
        const TransitTraceLabels tl = transit_labels(run, job, P, A);
        if (debug) trace_transit_alternative(trace, tl, ui, job.us, s, P, A, dd);
        if (backtrack_case) {
          // The first hundred cases of the run go to the results report.
          TraceLines bt;
          // The count rises here even when no report is open, so the limit that
          // segment_notes_order_with_report tests is reached in either case.
          backtrack_case_lines(bt, ++ch.transit.backtrack_cases, tl, job.us, ui, s.ALT(P, A), dd.pnr.circ, P, A);
          if (run.report.is_open())
            for (const std::string& line : bt) run.report.line(line);
        }
      }
      if (job.key_records) {
        KeyRecordInput kr;
        kr.scenario = k;
        kr.purpose = PURP;
        kr.own = OWN;
        kr.PDIST = job.us.PDIST;
        kr.ADIST = job.us.ADIST;
        kr.AUTODIST = job.us.AUTODIST;
        const std::size_t a = alt_index(path, acc);
        kr.trip_set = job.trip_set[a];
        kr.trip = job.trip[a];
        kr.on = job.on[a];
        kr.off = job.off[a];
        write_key_records(ch.keys, kr, P, A, s, ch.transit_params);
        // The detail file receives its lines in the final pass alone, while the key records above
        // are written in each pass.
        if (last_pass && run.detail.is_open()) run.detail.line(utility_detail_line(kr, P, A, s, ch.transit_params));
      }
    }
  if (debug) {
    // Joins the lines in the order of the work: the head went out earlier, then come the
    // alternatives, then the splits and the nest.
    trace.insert(trace.end(), d.tail.begin(), d.tail.end());
    flush_trace(run, trace);
  }
  if (d.auto_check && run.report.is_open()) run.report.line(nest_auto_check_line(s));
}

// Mirrors the conditions under which apply_segment writes to the report or trace. A new report
// line there needs its condition here too, or it may come out of order when notes are made on
// another thread.
bool segment_notes_order_with_report(const ChoiceResults& ch, const SegmentJob& job, const SegmentDetail& d) {
  if (job.debug || d.failed != 0 || d.auto_check) return true;
  // The count never falls during a run of segments, so once the limit is reached the backtrack
  // cases need no further look.
  if (ch.transit.backtrack_cases >= 100) return false;
  for (int path = 1; path <= kRunPaths; ++path)
    if (d.density[alt_index(path, 3)].pnr.circ.backtrack) return true;
  return false;
}

// The one-thread form, in which ch serves both as the source of the settings and as the
// SegmentChoice to fill. On a false return the other results in ch are still those of an earlier
// segment.
bool choose_segment(const ChoiceSteps& run, const PairInputs& in, PairMarket& m, const PathStations& ps, int k,
                    int PURP, int OWN, int period, bool debug) {
  ChoiceResults& ch = run.choice;
  SegmentJob job;
  SegmentDetail detail;
  if (!capture_segment(in, m, ps, ch, k, PURP, OWN, period, debug, job)) return false;
  compute_segment(choice_settings(run.control, ch), job, ch, detail);
  apply_segment(run, job, ch, detail);
  return true;
}

}  // namespace tarvo::model
