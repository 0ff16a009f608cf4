/*
 * Prepares one zone pair for the model: places it in its districts, repairs its auto time and
 * distance, picks its summary classes, substitutes transit paths and computes the person trips of
 * a market segment. The steps share a `PairMarket`, and later ones read what earlier ones stored,
 * so `place_pair` must come before the auto values and the summary classes, and the auto values
 * before the segment trips. What a pair adds to the run's sums goes through `PairAdds`, which
 * either adds at once or records entries that `add_recorded` replays in the order they were met.
 */
#include "model/pair/pair_steps.h"

#include <algorithm>
#include <cmath>

#include "common/distance.h"
#include "common/text.h"
#include "model/model_common.h"
#include "model/pair/special_market_pair.h"
#include "model/stations/path_stations.h"

namespace tarvo::model {

namespace zp = common::zonepair;

namespace {

// At 25 miles an hour, a distance of 5 miles stands for 5 / 25 * 60 = 12 minutes wherever a table
// time is missing or implausible.
constexpr double kSpeedMph = 25.0;
constexpr double kIntrazonalFactor = 0.707;
constexpr double kIntrazonalNoArea = 0.5;
constexpr float kDefaultDistance = 5.0f;
constexpr double kShortTripMiles = 4.0;
constexpr double kShortTripMinutes = 99.0;
constexpr double kTransferWalkWeight = 2.0;

// Record positions count from 1 and the array from 0; the shift is made here, so callers pass the
// position as it stands in the record layout.
float in(const zp::ZONE2ZONERECORD& r, int pos1) { return r.INFLOAT1[static_cast<std::size_t>(pos1 - 1)]; }

// Positions (from 1) of the parts of path set t, period p, access a.
int measure_pos(int t, int p, int a, int m) { return 35 + 54 * (t - 1) + 27 * (p - 1) + 9 * (a - 1) + (m - 1); }
// Each access has 8 stop fields, so a period takes 24 and a path set 48. Set 2, period 1, access 3
// starts at 1 + 48 + 0 + 16 = 65. The third set ends at 144, just before the trip numbers begin at
// 145.
int stop_pos(int t, int p, int a) { return 1 + 48 * (t - 1) + 24 * (p - 1) + 8 * (a - 1); }
int trip_pos(int t, int p, int a) { return 145 + 24 * (t - 1) + 12 * (p - 1) + 4 * (a - 1); }
int flag_pos(int t, int p, int a) { return 1 + 6 * (t - 1) + 3 * (p - 1) + (a - 1); }

// The order is the storage order of the nine values in a path's block, since `measure_pos` adds m
// - 1 to the block start; reordering the names would read other values.
enum Measure { kAccess = 1, kTransfer, kEgress, kFirstWait, kTransferWait, kFgIvtt, kBusIvtt, kBoardings, kFare };
constexpr int kTRN = 1, kFG = 2, kBS = 3;
constexpr int kKNR = 2, kPNR = 3;

float measure(const zp::ZONE2ZONERECORD& r, int t, int p, int a, int m) { return in(r, measure_pos(t, p, a, m)); }

// Copies the parts of (ts, p, as) onto (td, p, ad). A text record has stop
// ids for the TRN and FG sets only and no trip numbers or project flags.
// The copied stop and trip numbers still point into the source's list columns.
void copy_path(zp::ZONE2ZONERECORD& r, PathListSets& lists, bool text_form, int p, int ts, int as, int td, int ad) {
  // The list set travels with the path, so that a later `leg_flags` call on the destination looks
  // its trip numbers up in the columns they were numbered in. After a chain of copies it still
  // names the first source.
  lists.at(td, p, ad) = static_cast<std::int8_t>(lists.of(ts, p, as));
  for (int m = 1; m <= 9; ++m)
    r.INFLOAT1[static_cast<std::size_t>(measure_pos(td, p, ad, m) - 1)] =
        r.INFLOAT1[static_cast<std::size_t>(measure_pos(ts, p, as, m) - 1)];
  const int s0 = stop_pos(ts, p, as) - 1, d0 = stop_pos(td, p, ad) - 1;
  if (text_form) {
    for (int j = 0; j < 8; ++j) {
      const int sj = s0 + j, dj = d0 + j;
      // Stop ids have fewer slots than the layout has positions: a destination past the end is
      // dropped, while a source past the end blanks the destination, so that no id of the replaced
      // path stays behind.
      if (dj >= zp::kStopIdCount) break;
      if (sj < zp::kStopIdCount) r.STOPID[static_cast<std::size_t>(dj)] = r.STOPID[static_cast<std::size_t>(sj)];
      else r.STOPID[static_cast<std::size_t>(dj)].fill(' ');
    }
    return;
  }
  for (int j = 0; j < 8; ++j) r.ININTEGER1[static_cast<std::size_t>(d0 + j)] = r.ININTEGER1[static_cast<std::size_t>(s0 + j)];
  const int ts0 = trip_pos(ts, p, as) - 1, td0 = trip_pos(td, p, ad) - 1;
  for (int j = 0; j < 4; ++j) r.ININTEGER1[static_cast<std::size_t>(td0 + j)] = r.ININTEGER1[static_cast<std::size_t>(ts0 + j)];
  r.ININTEGER2[static_cast<std::size_t>(flag_pos(td, p, ad) - 1)] = r.ININTEGER2[static_cast<std::size_t>(flag_pos(ts, p, as) - 1)];
}

struct LegFlags {
  bool part = false, full = false;
};

// Fixed-guideway leg flags of set t and access a: each leg's mode comes
// from the trip list columns of the set the path was built in, as every set
// numbers its own trips (0 part, neither 0 nor bus full).
LegFlags leg_flags(const zp::ZONE2ZONERECORD& r, const PathListSets& sets, int t, int p, int a,
                   const ScenarioLists* lists) {
  // Without lists both flags stay false, so `flag_weight` adds nothing and the paths are compared
  // on their plain cost.
  LegFlags f;
  if (!lists) return f;
  for (int leg = 0; leg < 4; ++leg) {
    const std::int32_t n = r.ININTEGER1[static_cast<std::size_t>(trip_pos(t, p, a) - 1 + leg)];
    // A number outside 1 to kMaxTrips marks no usable leg and sets neither flag.
    if (n < 1 || n > kMaxTrips) continue;
    const TripEntry* e = lists->trip(list_field(sets.of(t, p, a), p), n);
    // A trip number with no entry in the list counts as mode 0 and therefore as a part leg.
    const int mode = e ? e->TRIP_MODE : 0;
    if (mode == 0) f.part = true;
    else if (mode != 3) f.full = true;
  }
  return f;
}

// Waits and fare are left out. With 3 of transfer walk, 5 access, 4 egress at weight 1.5, 10 on
// fixed guideway, no bus and 2 boardings at penalty 5, the cost is 6 + 5 + 6 + 10 + 0 + 10 = 37.
double path_cost(const zp::ZONE2ZONERECORD& r, int t, int p, int a, const SubstitutionSettings& s) {
  return measure(r, t, p, a, kTransfer) * kTransferWalkWeight + measure(r, t, p, a, kAccess) +
         measure(r, t, p, a, kEgress) * s.EGRESSWEIGHT + measure(r, t, p, a, kFgIvtt) +
         measure(r, t, p, a, kBusIvtt) + measure(r, t, p, a, kBoardings) * s.XFPENKNR2;
}

// The weight a path's leg flags add: one of the two weights, tried in order.
double flag_weight(const LegFlags& f, bool part_first, const SubstitutionSettings& s) {
  // The order matters for a path that has both part and full legs: it gets a single weight, the
  // one tried first, never the sum.
  if (part_first) {
    if (f.part) return s.ALTKNRFGPARTWEIGHT;
    if (f.full) return s.ALTKNRFGFULLWEIGHT;
  } else {
    if (f.full) return s.ALTKNRFGFULLWEIGHT;
    if (f.part) return s.ALTKNRFGPARTWEIGHT;
  }
  return 0.0;
}

}  // namespace

// Debugging is off when both settings are blank. With one of them filled, both ends must still
// match, so the blank one matches just a blank zone key. Trailing blanks are ignored on both
// sides.
bool is_debug_pair(const ControlSettings& c, const zp::ZONE2ZONERECORD& r) {
  const std::string_view i = common::rtrim_view(c.DEBUGTAZI), j = common::rtrim_view(c.DEBUGTAZJ);
  if (i.empty() && j.empty()) return false;
  return common::rtrim_view(std::string_view(r.P_ZONE.data(), r.P_ZONE.size())) == i &&
         common::rtrim_view(std::string_view(r.A_ZONE.data(), r.A_ZONE.size())) == j;
}

// The values are matched to the members by position, so their order must follow the declaration of
// `PairInputs`. Apart from the slot number they are references, so `mc` must outlive the result.
PairInputs pair_inputs(const MODELCOMMON& mc) {
  return {mc.control, mc.inputs, mc.calib, mc.totals, mc.choice, mc.stations, mc.all_slot()};
}

namespace {
// Spreads one packed record over the scenario and the "all" slot, and in each over the own class
// and Own::All. Own class 2, transit, sits at index 1 + 2 * 1 + 0 = 3.
void add_district_totals(CensusSummaries& cs, int k, int all_slot, const std::array<float, 7>& t) {
  const bool intra = t[0] != 0.0f;
  for (int slot : {k, all_slot}) {
    // A slot outside the table is skipped, so an all_slot of 0 means that no run-wide total is
    // kept.
    if (slot < 1 || slot > cs.CTPPDISTRICTTOTAL.hi(0)) continue;
    const Scenario s{static_cast<std::int16_t>(slot)};
    for (int OWN = 1; OWN <= kRunOwn; ++OWN)
      for (Own o : {static_cast<Own>(OWN), Own::All})
        for (int kk = 1; kk <= 2; ++kk) {
          const float v = t[static_cast<std::size_t>(1 + 2 * (OWN - 1) + (kk - 1))];
          cs.CTPPDISTRICTTOTAL(s, o, kk) += v;
          if (intra) cs.CTPPDISTRICTINTRA(s, o, kk) += v;
        }
  }
}

void add_highway_data(CensusSummaries& cs, int k, const PairAdds::HighwayAdd& a) {
  const District M{a.DISTRICTMAX};
  const District P{a.PDIST}, A{a.ADIST};
  const Scenario s{static_cast<std::int16_t>(k)};
  auto& h = cs.HWYDATA;
  // DISTRICTMAX serves as the total row and column: the pair goes into its own cell, the column
  // total, the row total and the corner. Layer 3 counts the pairs summed in layers 1 and 2.
  for (auto [row, col] : {std::pair{P, A}, std::pair{M, A}, std::pair{P, M}, std::pair{M, M}}) {
    h(1, s, row, col) += a.AUTODIST;
    h(2, s, row, col) += a.AUTOTIME;
    h(3, s, row, col) += 1.0f;
  }
}
}  // namespace

// Packs the flag and the sums into one array so that adding now and adding later run through the
// same function. The indexes count from 0 here: 24 + OWN - 1 is the field `census_add` reads as
// position 24 + OWN.
void PairAdds::district_totals(int k, int all_slot, const zp::ZONE2ZONERECORD& r, bool intra) {
  std::array<float, 7> t{};
  t[0] = intra ? 1.0f : 0.0f;
  for (int OWN = 1; OWN <= kRunOwn; ++OWN)
    for (int kk = 1; kk <= 2; ++kk)
      t[static_cast<std::size_t>(1 + 2 * (OWN - 1) + (kk - 1))] =
          r.INFLOAT1[static_cast<std::size_t>(kk == 1 ? 24 + OWN - 1 : 28 + OWN - 1)];
  if (census_now) return add_district_totals(*census_now, k, all_slot, t);
  // Each push onto `order` needs exactly one push onto the matching list, as `add_recorded` steps
  // through the lists by these kinds.
  order.push_back(Totals);
  totals.push_back(t);
}

void PairAdds::highway_data(int k, std::int16_t DISTRICTMAX, std::int16_t PDIST, std::int16_t ADIST, float AUTODIST,
                            float AUTOTIME) {
  const HighwayAdd a{DISTRICTMAX, PDIST, ADIST, AUTODIST, AUTOTIME};
  if (census_now) return add_highway_data(*census_now, k, a);
  order.push_back(Highway);
  highway.push_back(a);
}

void PairAdds::census_summaries(int k, int all_slot, const CensusAdd& a) {
  if (census_now) return add_census_summaries(*census_now, k, all_slot, a);
  order.push_back(Census);
  census.push_back(a);
}

void PairAdds::unmatched_stop(int CITY, std::string_view stop_id) {
  if (stops_now) return note_unmatched_stop(*stops_now, *seen_now, CITY, stop_id);
  // The scenario is kept as a single character, which `add_recorded` turns back into a number, so
  // it has to lie between 0 and 9.
  std::string entry(1, static_cast<char>('0' + CITY));
  entry.append(stop_id);
  // The set holds scenario and id together, so the same id in another scenario is still recorded.
  // The insert copies the entry, which leaves it free to be moved into `stops` below.
  if (sent && !sent->insert(entry).second) return;
  order.push_back(Stop);
  stops.push_back(std::move(entry));
}

void PairAdds::add_recorded(CensusSummaries& cs, int k, int all_slot, std::vector<std::string>& list,
                            PathStations& seen) const {
  // One cursor per list; `order` decides which advances. For Census, Stop, Census the replay takes
  // census[0], stops[0], census[1]. Floating-point sums depend on the order of adding, so grouping
  // the entries by kind could change the last bits.
  std::size_t t = 0, h = 0, c = 0, st = 0;
  for (Kind kind : order) switch (kind) {
      case Totals: add_district_totals(cs, k, all_slot, totals[t++]); break;
      case Highway: add_highway_data(cs, k, highway[h++]); break;
      case Census: add_census_summaries(cs, k, all_slot, census[c++]); break;
      case Stop: {
        const std::string& e = stops[st++];
        note_unmatched_stop(list, seen, e[0] - '0', std::string_view(e).substr(1));
        break;
      }
    }
}

void trace_line(TextFile& report, std::vector<std::string>& trace, const std::string& line) {
  // While steps are being held, the line goes into the held list and touches neither the report
  // nor the trace, which keeps it in sequence with the other held steps.
  if (MODELCOMMON::held) {
    MODELCOMMON::held->push_back({HeldStep::Trace, 0, {line}});
    return;
  }
  if (report.is_open()) report.line(line);
  trace.push_back(line);
}

std::int64_t class_of(double value, const double* limits, int n) {
  for (int i = 0; i < n; ++i)
    if (value <= limits[i]) return i + 1;
  return n + 1;
}

// Copies the zone data into the market, so the later steps need no zone look-up for districts or
// coordinates. `a_record` is kept because summary type 3 goes back to the attraction zone.
void place_pair(PairMarket& m, std::int32_t p_record, const ZoneRecord& pz, std::int32_t a_record,
                const ZoneRecord& az) {
  m.p_record = p_record;
  m.a_record = a_record;
  m.PDIST = pz.TAZDISTRICT;
  m.ADIST = az.TAZDISTRICT;
  m.PLAT = pz.TAZLAT;
  m.PLON = pz.TAZLON;
  m.ALAT = az.TAZLAT;
  m.ALON = az.TAZLON;
}

// The order of the steps counts: the time ratio and the highway sums use the scaled table values,
// then gaps and implausible short trips are repaired, and the surcharge on long times comes last,
// so it also applies to a repaired time.
void pair_auto_values(const PairInputs& in_, int k, PairMarket& m, PairAdds& adds) {
  const ControlSettings& c = in_.control;
  const zp::ZONE2ZONERECORD& r = m.record;
  const float tf = static_cast<float>(c.AUTOTIMEFACTOR), tc = static_cast<float>(c.AUTOTIMECONSTANT);
  // A text record takes its values from positions 33 and 34 even when the setting asks for the
  // current year's.
  if (c.USEEXISTTIMEALWAYS == 1 && !m.text_form) {
    m.AUTODIST = r.YEAR[zp::yi::AutoDistCurrent];
    m.AUTOTIME = r.YEAR[zp::yi::AutoTimeCurrent] * tf + tc;
  } else {
    m.AUTODIST = in(r, 33);
    m.AUTOTIME = in(r, 34) * tf + tc;
  }
  m.AUTOTIMERATIO = 1.0f;
  m.AUTOTIMECURRENT = 0.0f;
  if (k >= 2 && c.OPTIONYEAR(k) >= 2) {
    m.AUTOTIMECURRENT = r.YEAR[zp::yi::AutoTimeCurrent] * tf + tc;
    // A table time of 30 against a current 24 gives 1.25. Without a positive current time the
    // ratio stays at 1, which also avoids dividing by zero.
    if (m.AUTOTIMECURRENT > 0.0f) m.AUTOTIMERATIO = m.AUTOTIME / m.AUTOTIMECURRENT;
  }

  // Highway data takes the table's values, before any repair.
  if (in_.calib.ITER == in_.calib.NITER + 1 && m.PDIST >= 1 && m.ADIST >= 1)
    adds.highway_data(k, static_cast<std::int16_t>(in_.inputs.zones.DISTRICTMAX), m.PDIST, m.ADIST, m.AUTODIST,
                      m.AUTOTIME);

  const float parea = in(r, 5), aarea = in(r, 6);
  m.AIRDIST = kDefaultDistance;
  // A zero coordinate counts as unknown and leaves the default of 5 miles.
  if (m.PLAT != 0.0f && m.PLON != 0.0f && m.ALAT != 0.0f && m.ALON != 0.0f) {
    // Zones at the same point would be 0 miles apart, so the distance comes from the mean of the
    // two areas: a mean of 4 gives 0.707 * 2 = 1.414 miles, and no area gives 0.5.
    if (common::LLSAME(m.PLAT, m.PLON, m.ALAT, m.ALON)) {
      const double mean = (static_cast<double>(parea) + aarea) / 2.0;
      m.AIRDIST = static_cast<float>(mean > 0.0 ? kIntrazonalFactor * std::sqrt(mean) : kIntrazonalNoArea);
    } else {
      m.AIRDIST = static_cast<float>(common::LL2D(m.PLAT, m.PLON, m.ALAT, m.ALON));
    }
  }
  const float t0 = static_cast<float>(m.AIRDIST / kSpeedMph * 60.0);
  if (m.AUTOTIME <= 0.0f) m.AUTOTIME = t0;
  if (m.AUTODIST <= 0.0f) m.AUTODIST = m.AIRDIST;
  // A pair under 4 miles with 99 minutes or more is treated as having no usable time. At 2 miles,
  // 120 minutes become 4.8, and the distance is reset with it so that the two agree.
  if (m.AIRDIST < kShortTripMiles && m.AUTOTIME >= kShortTripMinutes) {
    m.AUTOTIME = t0;
    m.AUTODIST = m.AIRDIST;
  }
  const float limit = static_cast<float>(c.AUTOOVTTTIME);
  // Only the part above the limit is scaled: with a limit of 60 and a factor of 1.5, 80 minutes
  // become 60 + 20 * 1.5 = 90.
  if (m.AUTOTIME > limit) m.AUTOTIME = limit + (m.AUTOTIME - limit) * static_cast<float>(c.AUTOOVTTFACT);
}

// Type 1 needs the districts from `place_pair` and type 2 the repaired distance from
// `pair_auto_values`. An unlisted type leaves both classes as they were.
void pair_summary_classes(const PairInputs& pin, PairMarket& m) {
  const zp::ZONE2ZONERECORD& r = m.record;
  static constexpr double kMiles[] = {1, 2, 3, 5, 10, 15, 20, 25};
  static constexpr double kResDen[] = {1000, 2000, 5000};
  static constexpr double kEmpDen[] = {20000, 40000, 50000, 75000, 100000, 125000, 150000};
  static constexpr double kPed[] = {40, 60, 80, 100, 120, 140};
  switch (pin.control.SUMMARYTYPE) {
    case 1:
      m.PCLASS = m.PDIST;
      m.ACLASS = m.ADIST;
      break;
    case 2:
      m.PCLASS = m.ACLASS = class_of(m.AUTODIST, kMiles, 8);
      break;
    case 3: {
      const float area = in(r, 5);
      // A zone without area gets density 0 and so class 1, instead of a division by zero.
      const double workers = area > 0.0f ? static_cast<double>(in(r, 15) / area) : 0.0;
      m.PCLASS = class_of(workers, kResDen, 3);
      const ZoneRecord& az = pin.inputs.zones.city[static_cast<std::size_t>(pin.calib.k - 1)].record(m.a_record);
      m.ACLASS = class_of(az.TAZHALFMILEEMPDEN, kEmpDen, 7);
      break;
    }
    case 4:
      m.PCLASS = class_of(in(r, 9), kPed, 6);
      m.ACLASS = class_of(in(r, 10), kPed, 6);
      break;
    case 5:
      m.PCLASS = class_of(in(r, 1), kMiles, 8);
      m.ACLASS = class_of(in(r, 3), kMiles, 8);
      break;
    default:
      break;
  }
}

// A period is worth working when any own class has a nonzero factor for the purpose. For purpose 1
// a group-for-group key scan keeps it regardless of the factors.
bool period_worked(const PairInputs& in, const PersonTripSettings& st, int PURP, int period) {
  if (PURP == 1 && g4g_key_scan(in.control, in.calib)) return true;
  const auto& pf = st.PERIODFACTOR[static_cast<std::size_t>(period - 1)][static_cast<std::size_t>(PURP - 1)];
  return pf[0] != 0.0f || pf[1] != 0.0f || pf[2] != 0.0f;
}

// Changes the record in place, and the order matters: the mixed-path step may replace TRN paths
// that the kiss-and-ride step then compares, with their list sets already updated.
void substitute_paths(zp::ZONE2ZONERECORD& r, bool text_form, int p, const SubstitutionSettings& s,
                      const ScenarioLists* lists, PathListSets* path_lists) {
  // Without a caller's `path_lists` a local one follows the copies, so the leg flags below still
  // use the right columns, but it is lost on return.
  PathListSets own;
  PathListSets& L = path_lists ? *path_lists : own;
  // Mixed path: the FG set's mixed path replaces an all-transit path that is not mixed.
  for (int a = 1; a <= 3; ++a) {
    const float F = measure(r, kTRN, p, a, kFgIvtt), B = measure(r, kTRN, p, a, kBusIvtt);
    const float F2 = measure(r, kFG, p, a, kFgIvtt), B2 = measure(r, kFG, p, a, kBusIvtt);
    // A path is mixed when it has both guideway and bus time. A TRN path with 12 and 0 minutes
    // gives way to an FG path with 10 and 6; one with 12 and 3 stays.
    if (!(F != 0.0f && B != 0.0f) && F2 > 0.0f && B2 > 0.0f) copy_path(r, L, text_form, p, kFG, a, kTRN, a);
  }
  if (s.ALTKNRFLAG != 1) return;

  // Kiss-and-ride takes over the park-and-ride path when it is missing or costs more.
  const ScenarioLists* trips = text_form ? nullptr : lists;
  const int rule = s.NOFULLFG_IF_RT0;
  {
    // For the TRN set the park-and-ride path must itself be mixed, otherwise the copy could undo
    // the mixed path just chosen.
    const float pf = measure(r, kTRN, p, kPNR, kFgIvtt), pb = measure(r, kTRN, p, kPNR, kBusIvtt);
    if (pf > 0.0f && pb > 0.0f) {
      const bool part_first = rule == 1;
      const double knr = path_cost(r, kTRN, p, kKNR, s) + flag_weight(leg_flags(r, L, kTRN, p, kKNR, trips), part_first, s);
      const double pnr = path_cost(r, kTRN, p, kPNR, s) + flag_weight(leg_flags(r, L, kTRN, p, kPNR, trips), part_first, s);
      const bool knr_mixed = measure(r, kTRN, p, kKNR, kFgIvtt) != 0.0f && measure(r, kTRN, p, kKNR, kBusIvtt) != 0.0f;
      // A kiss-and-ride path that is not mixed is replaced whatever it costs; a mixed one only
      // when dearer, so 42 against 38 copies and a tie keeps it.
      if (!knr_mixed || knr > pnr) copy_path(r, L, text_form, p, kTRN, kPNR, kTRN, kKNR);
    }
  }
  for (int t : {kFG, kBS}) {
    // Rule 2 puts the part weight first here but not for the TRN set above; rule 1 does so in both
    // places.
    const bool part_first = rule == 1 || rule == 2;
    double knr = path_cost(r, t, p, kKNR, s), pnr = path_cost(r, t, p, kPNR, s);
    // The bus set gets no guideway weights and is compared on plain cost.
    if (t == kFG) {
      knr += flag_weight(leg_flags(r, L, t, p, kKNR, trips), part_first, s);
      pnr += flag_weight(leg_flags(r, L, t, p, kPNR, trips), part_first, s);
    }
    const bool pnr_rides = measure(r, t, p, kPNR, kFgIvtt) > 0.0f || measure(r, t, p, kPNR, kBusIvtt) > 0.0f;
    const bool knr_empty = measure(r, t, p, kKNR, kFgIvtt) == 0.0f && measure(r, t, p, kKNR, kBusIvtt) == 0.0f;
    // An empty kiss-and-ride path is filled from any park-and-ride path that rides at all.
    // Replacing an existing one on cost also needs ALTKNRFLAG2 to be 1.
    if (pnr_rides && ((s.ALTKNRFLAG2 == 1 && knr > pnr) || knr_empty)) copy_path(r, L, text_form, p, t, kPNR, t, kKNR);
  }
}

CensusAdd census_add(const PairMarket& m, int OWN) {
  return {OWN, m.PDIST, m.ADIST, m.PCLASS, m.ACLASS, in(m.record, 24 + OWN), in(m.record, 28 + OWN)};
}

void add_census_summaries(CensusSummaries& cs, int k, int all_slot, const CensusAdd& m) {
  const int OWN = m.OWN;
  const float FT = m.FT, FA = m.FA;
  // An "all" slot outside the table becomes 0 and is skipped below. The scenario slot k gets no
  // such check and must be valid.
  const int all = all_slot > 0 && all_slot <= cs.CTPPDISTRICTP.hi(0) ? all_slot : 0;
  for (int slot : {k, all}) {
    if (slot == 0) continue;
    const Scenario s{static_cast<std::int16_t>(slot)};
    for (Own o : {static_cast<Own>(OWN), Own::All}) {
      if (m.PDIST >= 1 && m.ADIST >= 1) {
        const District P{m.PDIST}, A{m.ADIST};
        cs.CTPPDISTRICTPA(s, o, P, A, 1) += FT;
        cs.CTPPDISTRICTPA(s, o, P, A, 2) += FA;
        cs.CTPPDISTRICTP(s, o, P, 1) += FT;
        cs.CTPPDISTRICTP(s, o, P, 2) += FA;
        cs.CTPPDISTRICTA(s, o, A, 1) += FT;
        cs.CTPPDISTRICTA(s, o, A, 2) += FA;
      }
      // Columns 1 and 2 hold the production side and 4 and 5 the attraction side, transit before
      // all modes. A class outside the table is left out of the totals too, so each total matches
      // the sum of its classes.
      if (m.PCLASS >= 1 && m.PCLASS <= kDistrictOther) {
        cs.CTPPSUMMARY(s, o, static_cast<int>(m.PCLASS), 1) += FT;
        cs.CTPPSUMMARY(s, o, static_cast<int>(m.PCLASS), 2) += FA;
        cs.CTPPSUMMARYTOTAL(s, o, 1) += FT;
        cs.CTPPSUMMARYTOTAL(s, o, 2) += FA;
      }
      if (m.ACLASS >= 1 && m.ACLASS <= kDistrictOther) {
        cs.CTPPSUMMARY(s, o, static_cast<int>(m.ACLASS), 4) += FT;
        cs.CTPPSUMMARY(s, o, static_cast<int>(m.ACLASS), 5) += FA;
        cs.CTPPSUMMARYTOTAL(s, o, 4) += FT;
        cs.CTPPSUMMARYTOTAL(s, o, 5) += FA;
      }
    }
  }
}

namespace {
bool marked(const std::array<char, 12>& key) { return key[5] == '$'; }
}  // namespace

// Tells the caller when `segment_person_trips` may read the census sums, which must then be
// supplied. It looks at the type and not at the zone marks, so it can be true for a pair that ends
// up not using them.
bool person_trips_read_census(const std::string& T, int PURP) {
  return PURP == 3 && (T == "SPECIAL" || T == "INCREMENTAL" || T == "TYPE2 SPEC" || T == "TYPE2 INCR");
}

float segment_person_trips(const PairInputs& pin, PairMarket& m, const PathStations& ps,
                           const CensusSummaries* census, int k, int PURP, int OWN, int period) {
  const ControlSettings& c = pin.control;
  const PersonTripSettings& st = m.settings;
  const std::string& T = m.special_type(c.SPECIALMKTSTYPE);
  const bool pm = marked(m.record.P_ZONE), am = marked(m.record.A_ZONE);
  const bool special = T == "SPECIAL" || T == "INCREMENTAL";
  const bool type2 = T == "TYPE2 SPEC" || T == "TYPE2 INCR";
  const std::size_t pu = static_cast<std::size_t>(PURP - 1), ow = static_cast<std::size_t>(OWN - 1);
  const float FA = in(m.record, 28 + OWN);
  const float pf = st.PERIODFACTOR[static_cast<std::size_t>(period - 1)][pu][ow];
  float PT;
  // One marked end is enough for the special types, while the TYPE2 ones need both. Such a pair
  // takes its trips straight from the table with the period factor, without distance ratio or
  // local adjustment.
  if (((pm || am) && special) || (pm && am && type2)) {
    PT = FA * pf;
  } else {
    const Purpose P{static_cast<std::int16_t>(PURP)};
    double R = c.PURPOSERATIOA(P) * std::pow(static_cast<double>(m.AIRDIST), c.PURPOSERATIOB(P)) + c.PURPOSEADDON(P);
    // The ratio falls or rises with distance as A * distance^B + addon: A = 2, B = -0.5, 4 miles
    // and 0.1 give 1.1. The maximum is applied last, so it wins if the two bounds ever cross.
    R = std::max(R, c.PURPOSERATIOMIN(P));
    R = std::min(R, c.PURPOSERATIOMAX(P));
    const float gen = pin.totals.PERSONTRIPFACTOR(P, static_cast<Own>(OWN));
    const float base = st.NWLOCALADJBASE[pu][ow];
    // A zero base keeps the local adjustment at 1 rather than dividing by 0.
    PT = FA * gen;
    PT = base != 0.0f ? PT * st.NWLOCALADJ[static_cast<std::size_t>(k - 1)][pu][ow] * pf / base : PT * pf;
    PT = PT * static_cast<float>(R);
  }
  if (PURP == 3 && ((!pm && !am && special) || (!(pm && am) && type2))) {
    const Scenario s{static_cast<std::int16_t>(k)};
    const Own o{static_cast<std::int16_t>(OWN)};
    const District PD{m.PDIST};
    double r = 0.0;
    // `census` is dereferenced from here on, so it must not be null for a purpose 3 pair of these
    // types that lacks the required marks.
    const CensusSummaries& cs = *census;
    if (m.PDIST >= 1 && cs.CTPPDISTRICTP(s, o, PD, 1) > 0.0f && cs.CTPPDISTRICTP(s, o, PD, 2) > 0.0f)
      r = static_cast<double>(cs.CTPPDISTRICTA(s, o, PD, 2)) / cs.CTPPDISTRICTP(s, o, PD, 2);
    // The factor is the district's attractions over its productions, all modes: 9000 over 3000
    // triples the trips. It is capped at 50, and where the district is unset or has no transit or
    // total productions it is 0, which removes the trips.
    PT = PT * static_cast<float>(std::min(50.0, std::max(0.0, r)));
  }
  // Stored before the group-for-group factor, so `PTMARKET` can differ from the returned value.
  m.PTMARKET = PT;
  // Group-for-group factor of the pair (walk access to the fixed-guideway path).
  const int g = c.G4GTYPE;
  if (g == 10 || g == 11 || g == 12) {
    const bool special_pair = (T == "SPECIAL" && (pm || am)) || (T == "TYPE2 SPEC" && pm && am);
    // Scenario 1 and option year 1 take the factor even for a special pair; elsewhere a special
    // pair keeps its trips unscaled.
    if (k == 1 || !special_pair || c.OPTIONYEAR(k) == 1) {
      const float global = ps.GLOBALFACT[static_cast<std::size_t>(ps.globalfact_scenario - 1)];
      PT = global * ps.STATIONGROUPFACTOR(1, k, 1, 1, OWN, period) * PT;
    }
  }
  return PT;
}

}  // namespace tarvo::model
