// Census journey-to-work sums of the region and the person-trip factors.
//
// Once per run, the first binary zone-to-zone table is read through ahead of
// the passes: its transit and all-mode census flows are summed by district
// pair, by district and for the region (the default shares use them), and
// the home-based work person-trip factors are corrected so that the transit
// trips the census flows imply meet the planner's linked-trip targets.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "common/zonepair/zone2zone_record.h"
#include "model/types.h"

namespace tarvo::model {

struct MODELCOMMON;
struct ZoneInputs;

// Census sums and trip factors; a member group of MODELCOMMON (totals).
struct MarketTotals {
  // JTWFORSPECTRN/TOT(o, PDIST, ADIST), o 1..4 (4 all classes), districts 1..99.
  Table<float, Own, District, District> JTWFORSPECTRN{"JTWFORSPECTRN"}, JTWFORSPECTOT{"JTWFORSPECTOT"};
  Table<float, Own, District> JTWROWSPECTRN{"JTWROWSPECTRN"}, JTWROWSPECTOT{"JTWROWSPECTOT"};  // by production district
  Table<float, Own, District> JTWCOLSPECTRN{"JTWCOLSPECTRN"}, JTWCOLSPECTOT{"JTWCOLSPECTOT"};  // by attraction district
  Fixed<float, Own, 1, 4> JTWTOTSPECTRN{}, JTWTOTSPECTOT{};   // region
  // 1 once the census sums have been taken (once per run).
  int prepass_done = 0;
  // The scenario whose table the census sums were taken from (0: none) and
  // whether that table was in text form.
  int prepass_scenario = 0;
  bool prepass_text = false;
  // Person trips per census work flow (HBWGEN-0CAR .. NHBGEN-2CAR; HBW may
  // be corrected to the targets) and transit trips per census transit flow.
  Fixed2<float, Purpose, 1, 4, Own, 1, 4> PERSONTRIPFACTOR{}, TRANSITTRIPFACTOR{};

  MarketTotals();
  void clear_sums();
};

// Sets the factors from the control settings (before any correction).
void init_trip_factors(MODELCOMMON& mc);

// Adds one record's census flows: T(o) = INFLOAT1(24 + o), A(o) =
// INFLOAT1(28 + o). A district of 0 skips the district tables it indexes.
void add_census_flows(MarketTotals& t, const common::zonepair::ZONE2ZONERECORD& r, int pdist, int adist);

// Sums a whole binary table that is open at its start, with zones of the
// scenario looked up in the zone list (a zone not in it takes the "Other"
// district). Returns the number of records; throws std::runtime_error naming
// the file and record when the last record is cut short.
std::int64_t sum_census_flows(MarketTotals& t, std::FILE* table, const std::string& name, const ZoneInputs& zones,
                              int scenario);

// The same for a text table at path; throws std::runtime_error naming the file and the bad record.
std::int64_t sum_census_flows_text(MarketTotals& t, const std::string& path, const ZoneInputs& zones, int scenario);

// The correction of the HBW person-trip factors to the targets of the
// scenario, with its report lines (the "before" table and what changed).
// targets(p, o): Purpose 1..3, Own 1..4.
std::vector<std::string> adjust_person_trip_factors(MarketTotals& t, int scenario,
                                                    const Table<double, Scenario, Purpose, Own>& targets);

// Start-up step: the census sums of the first scenario whose table is in
// binary form (without one, of the first text table) and the factor
// correction, written to the results report.
void census_flow_prepass(MODELCOMMON& mc);

}  // namespace tarvo::model
