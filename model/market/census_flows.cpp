/*
 * Sums the census flows of one zone-to-zone table by ownership class and district, then uses the
 * class totals to rescale the person trip factors so that estimated transit trips meet the user's
 * targets. The prepass picks the table, has the binary or the text reader pass every record to the
 * same adder, and hands the totals to the adjustment, whose lines go to the results report. All of
 * them work on one MarketTotals. The trip factors must be initialised before the prepass, because
 * the adjustment starts from them and overwrites them in place.
 */
#include "model/market/census_flows.h"

#include <fstream>
#include <stdexcept>

#include "common/fortran_format.h"
#include "common/text.h"
#include "model/model_common.h"
#include "model/model_error.h"
#include "platform/paths.h"
#include "platform/stream_buffer.h"

namespace tarvo::model {

namespace zp = common::zonepair;
using common::format_f;
using common::format_i;

namespace {
// These casts check no range: the caller keeps each number within the axis of the table it
// indexes.
constexpr Own own(int o) { return static_cast<Own>(o); }
constexpr Purpose purp(int p) { return static_cast<Purpose>(p); }
constexpr District dist(int d) { return static_cast<District>(d); }
}  // namespace

// Sizes the flow tables by ownership slot and district, the bounds that add_census_flows checks
// against. Both factor tables start at 1, so a class that is never given a rate or target leaves
// its product unchanged.
MarketTotals::MarketTotals() {
  JTWFORSPECTRN.resize(axis<Own>(kOwnSlots), axis<District>(kDistrictOther), axis<District>(kDistrictOther));
  JTWFORSPECTOT.resize(axis<Own>(kOwnSlots), axis<District>(kDistrictOther), axis<District>(kDistrictOther));
  for (auto* t : {&JTWROWSPECTRN, &JTWROWSPECTOT, &JTWCOLSPECTRN, &JTWCOLSPECTOT})
    t->resize(axis<Own>(kOwnSlots), axis<District>(kDistrictOther));
  PERSONTRIPFACTOR.fill(1.0f);
  TRANSITTRIPFACTOR.fill(1.0f);
}

// Zeroes the flow sums only. The trip factors and the prepass marks keep their values.
void MarketTotals::clear_sums() {
  for (auto* t : {&JTWFORSPECTRN, &JTWFORSPECTOT}) t->clear();
  for (auto* t : {&JTWROWSPECTRN, &JTWROWSPECTOT, &JTWCOLSPECTRN, &JTWCOLSPECTOT}) t->clear();
  JTWTOTSPECTRN.fill(0.0f);
  JTWTOTSPECTOT.fill(0.0f);
}

// Takes the starting person trip factors from the control file's rates, for the run's purposes and
// ownership classes; other slots keep what they hold. Calling it after the prepass would discard
// the adjusted factors.
void init_trip_factors(MODELCOMMON& mc) {
  MarketTotals& t = mc.totals;
  for (int p = 1; p <= kRunPurposes; ++p)
    for (int o = 1; o <= kRunOwn; ++o)
      t.PERSONTRIPFACTOR(purp(p), own(o)) = static_cast<float>(mc.control.TRIPGENRATE(purp(p), own(o)));
}

// Adds one record to the district-pair, row, column and overall sums. Each end is checked on its
// own, so a record with only its production district in range still counts in the rows, though not
// in the pairs or columns.
void add_census_flows(MarketTotals& t, const zp::ZONE2ZONERECORD& r, int pdist, int adist) {
  const bool p_ok = pdist >= 1 && pdist <= kDistrictOther;
  const bool a_ok = adist >= 1 && adist <= kDistrictOther;
  for (int o = 1; o <= kOwnSlots; ++o) {
    // The index is zero-based: ownership 1 reads elements 24 and 28, ownership 2 reads 25 and 29.
    const float T = r.INFLOAT1[static_cast<std::size_t>(23 + o)];
    const float A = r.INFLOAT1[static_cast<std::size_t>(27 + o)];
    if (p_ok && a_ok) {
      t.JTWFORSPECTRN(own(o), dist(pdist), dist(adist)) += T;
      t.JTWFORSPECTOT(own(o), dist(pdist), dist(adist)) += A;
    }
    if (p_ok) {
      t.JTWROWSPECTRN(own(o), dist(pdist)) += T;
      t.JTWROWSPECTOT(own(o), dist(pdist)) += A;
    }
    if (a_ok) {
      t.JTWCOLSPECTRN(own(o), dist(adist)) += T;
      t.JTWCOLSPECTOT(own(o), dist(adist)) += A;
    }
    // Outside the district checks on purpose: the totals take every record, so they can exceed the
    // sum of the district tables.
    t.JTWTOTSPECTRN(own(o)) += T;
    t.JTWTOTSPECTOT(own(o)) += A;
  }
}

// Adds to whatever t already holds and returns the number of records read. On a throw, the flows
// of the records before the failure stay in t.
std::int64_t sum_census_flows(MarketTotals& t, std::FILE* table, const std::string& name, const ZoneInputs& zones,
                              int scenario) {
  const ScenarioZones& z = zones.city[static_cast<std::size_t>(scenario - 1)];
  // A zone missing from the scenario's list falls to district DISTRICTMAX instead of being
  // dropped.
  const auto district_of = [&](std::string_view key) -> int {
    const auto r = zones.find_zone(scenario, key);
    return r ? z.record(*r).TAZDISTRICT : zones.DISTRICTMAX;
  };
  zp::ZONE2ZONERECORD r;
  std::int64_t n = 0;
  bool partial = false;
  while (zp::read_binary(table, r, &partial)) {
    ++n;
    add_census_flows(t, r, district_of(r.p_zone()), district_of(r.a_zone()));
  }
  // A record cut short would take its flows out of the targets' base.
  if (partial)
    throw std::runtime_error("Zone-to-zone table " + common::rtrim(name) + " ends inside record " +
                             std::to_string(n + 1));
  // A read error also ends the loop, so it has to be told apart from the end of the file here.
  if (std::ferror(table)) throw std::runtime_error("Unable to read zone-to-zone table " + common::rtrim(name));
  return n;
}

std::vector<std::string> adjust_person_trip_factors(MarketTotals& t, int scenario,
                                                    const Table<double, Scenario, Purpose, Own>& targets) {
  const Scenario k = static_cast<Scenario>(scenario);
  // An empty target table reads as 0 everywhere, which the tests below take as no target, so the
  // factors stay as they are.
  const auto target = [&](int p, int o) { return targets.empty() ? 0.0 : targets(k, purp(p), own(o)); };
  std::vector<std::string> out = {
      "",
      " Adjustment of Person Trip Factors for scenario:" + format_i(scenario, 5),
      " This adjustment updates the CTPP estimates of transit trips to match the user-defined target transit trips.",
      " It does this by preserving the transit share and scaling person trips so that transit trips match.",
      " --before adjustment--",
      " Pur- Autos Target Linked CTPP Person  CTPP Estimated",
      " pose Owned Transit Trips Trip Factor   Transit Trips ",
      " ==== ===== ============= ============= ============="};
  for (int p = 1; p <= kRunPurposes; ++p)
    for (int o = 1; o <= kRunOwn; ++o) {
      const float E = t.JTWTOTSPECTRN(own(o)) * t.PERSONTRIPFACTOR(purp(p), own(o)) *
                      t.TRANSITTRIPFACTOR(purp(p), own(o));
      // The field widths 5, 6, 14, 14 and 14 line up with the ruled heading above.
      out.push_back(format_i(p, 5) + format_i(o, 6) + format_f(target(p, o), 14, 2) +
                    format_f(t.PERSONTRIPFACTOR(purp(p), own(o)), 14, 2) + format_f(E, 14, 2));
    }

  // Per-class targets of HBW first. A transit factor of 0 would make the
  // quotient infinite: such a class keeps its factor.
  bool adjusted = false;
  for (int o = 1; o <= kRunOwn; ++o) {
    float& f = t.PERSONTRIPFACTOR(Purpose::HBW, own(o));
    const float flows = t.JTWTOTSPECTRN(own(o));
    const float trn = t.TRANSITTRIPFACTOR(Purpose::HBW, own(o));
    if (target(1, o) > 0 && flows > 0 && f > 0 && trn > 0) {
      // Solves flows x factor x transit factor = target for the factor. With a target of 500,
      // flows of 1000 and a transit factor of 0.5, it becomes 1, whatever positive value it had.
      f = static_cast<float>(target(1, o) / (static_cast<double>(flows) * static_cast<double>(trn)));
      out.push_back("Adjusted HBW Person Trip Factor for ownership" + format_i(o, 5) + "=" + format_f(f, 14, 6));
      adjusted = true;
    }
  }
  // One class adjusted by its own target is enough to leave the all-classes target unused.
  if (adjusted) return out;

  // Otherwise the all-classes target scales the three factors by one ratio.
  float T = 0.0f;
  for (int o = 1; o <= kRunOwn; ++o) T += t.JTWTOTSPECTRN(own(o)) * t.PERSONTRIPFACTOR(Purpose::HBW, own(o));
  out.push_back("JTWTotTemp" + format_f(T, 14, 4));
  // Slot 4 of the ownership axis holds the target for all classes together.
  const double all = target(1, 4);
  if (all > 0 && T > 0) {
    for (int o = 1; o <= kRunOwn; ++o) {
      float& f = t.PERSONTRIPFACTOR(Purpose::HBW, own(o));
      // T was summed before any factor changed, so every class gets the same ratio: with a target
      // of 1200 and T of 800, a factor of 2 becomes 3 and the proportions between classes hold.
      f = static_cast<float>(static_cast<double>(f) * all / static_cast<double>(T));
      out.push_back("Person Trip Adjustment 2" + format_i(1, 5) + format_i(o, 5) + format_f(f, 14, 6));
    }
  }
  return out;
}

// Text counterpart of sum_census_flows, with the same districts and sums. The file is opened in
// binary mode, so carriage returns are stripped by hand.
std::int64_t sum_census_flows_text(MarketTotals& t, const std::string& path, const ZoneInputs& zones, int scenario) {
  const ScenarioZones& z = zones.city[static_cast<std::size_t>(scenario - 1)];
  const auto district_of = [&](std::string_view key) -> int {
    const auto r = zones.find_zone(scenario, key);
    return r ? z.record(*r).TAZDISTRICT : zones.DISTRICTMAX;
  };
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Input CTPPSkim file not found: " + common::rtrim(path));
  zp::ZONE2ZONERECORD r;
  std::int64_t n = 0;
  std::string line, bad;
  // The pass reads the same lines with every check of a record; here only
  // the census flows are taken.
  while (std::getline(in, line)) {
    while (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines are skipped before counting, so the record number in an error message can be
    // lower than the line number in the file.
    if (common::trim(line).empty()) continue;
    ++n;
    if (!zp::parse_text(line, r, &bad))
      throw std::runtime_error("Error reading CTPPSkim field " + bad + " in " + common::rtrim(path) + " record " +
                               std::to_string(n));
    add_census_flows(t, r, district_of(r.p_zone()), district_of(r.a_zone()));
  }
  if (in.bad()) throw std::runtime_error("Unable to read zone-to-zone table " + common::rtrim(path));
  return n;
}

// Runs at most once per MarketTotals after a table has been found.
void census_flow_prepass(MODELCOMMON& mc) {
  MarketTotals& t = mc.totals;
  if (t.prepass_done != 0) return;
  // The first binary table; without one, the first text table, which holds
  // the same census flows in its columns.
  int first = 0;
  // A binary table wins even over an earlier text one: with text in scenario 1 and binary in
  // scenario 2, scenario 2 is read.
  for (int k = 1; k <= mc.control.NCITY && first == 0; ++k)
    if (mc.inputs.list(k).Z2ZOLDORNEW == 2) first = k;
  for (int k = 1; k <= mc.control.NCITY && first == 0; ++k)
    if (mc.inputs.list(k).Z2ZOLDORNEW == 1) first = k;
  // Without a table of either kind the marks stay unset and the factors unadjusted.
  if (first == 0) return;
  const int k = first;
  t.prepass_done = 1;
  t.prepass_scenario = k;
  t.prepass_text = mc.inputs.list(k).Z2ZOLDORNEW == 1;
  const std::string& name = mc.control.INPUTCTPPSKIMFILENAME(static_cast<Scenario>(k));
  if (mc.inputs.list(k).Z2ZOLDORNEW == 1) {
    try {
      sum_census_flows_text(t, platform::find_input(common::trim(name)), mc.inputs.zones, k);
    } catch (const std::runtime_error& e) {
      model_error(mc, e.what());
    }
  } else {
    // One sequential pass over the whole table.
    platform::BufferedFile f(std::fopen(common::rtrim(name).c_str(), "rb"), 1 << 20);
    if (!f) model_error(mc, "Input CTPPSkim file not found: " + common::rtrim(name));
    try {
      sum_census_flows(t, f.get(), name, mc.inputs.zones, k);
    } catch (const std::runtime_error& e) {
      f.close();
      model_error(mc, e.what());
    }
    f.close();
  }
  // The factors are adjusted from the chosen scenario's flows and targets alone, even when the run
  // has several scenarios.
  for (const std::string& line : adjust_person_trip_factors(t, k, mc.control.TARGETLINKEDTRIPS))
    mc.files.RESULTSREPORT.line(line);
}

}  // namespace tarvo::model
