// The steps of one zone pair that need no file: auto distance and time
// repair, summary classes, path substitution and segment person trips.
// Kept apart from the record loop so that each can be checked on its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/zonepair/zone2zone_record.h"
#include "model/pair/pair_prep.h"

namespace tarvo::model {

struct ScenarioLists;
struct PathListSets;
struct PairMarket;
struct PersonTripSettings;
struct ZoneRecord;
class TextFile;

// A line of the debug pair's trace: the results report and the pair's trace
// list (held with a block's steps while one is read).
void trace_line(TextFile& report, std::vector<std::string>& trace, const std::string& line);

// Whether the record being worked is the control file's debug pair.
bool is_debug_pair(const ControlSettings& c, const common::zonepair::ZONE2ZONERECORD& r);

// Summary class of a value against ascending limits: a value at or below
// limit k gets class k, above the last the next class.
std::int64_t class_of(double value, const double* limits, int n);

// The pair's zone records (from 1) and their districts and positions.
void place_pair(PairMarket& m, std::int32_t p_record, const ZoneRecord& pz, std::int32_t a_record,
                const ZoneRecord& az);

// Auto distance and time from the record, highway data in the final pass,
// then the straight-line distance and the repairs (scenario k).
void pair_auto_values(const PairInputs& in, int k, PairMarket& m, PairAdds& adds);
// PCLASS and ACLASS by SUMMARYTYPE (other types leave them as they are).
void pair_summary_classes(const PairInputs& in, PairMarket& m);

// Whether period `period` of purpose PURP is worked.
bool period_worked(const PairInputs& in, const PersonTripSettings& st, int PURP, int period);

// Path substitution settings, taken from the control file.
struct SubstitutionSettings {
  int ALTKNRFLAG = 1, ALTKNRFLAG2 = 0, NOFULLFG_IF_RT0 = 0;
  double ALTKNRFGFULLWEIGHT = 0.0, ALTKNRFGPARTWEIGHT = 0.0, EGRESSWEIGHT = 1.5, XFPENKNR2 = 5.0;
};
// Mixed-path and kiss-and-ride substitution of one period, in place. Trip
// modes come from the scenario's trip list (nullptr: no list, as for a text table).
// path_lists follows which set's list columns each path's numbers point into
// (nullptr: each path in its own set's columns before the substitution).
void substitute_paths(common::zonepair::ZONE2ZONERECORD& r, bool text_form, int period,
                      const SubstitutionSettings& s, const ScenarioLists* lists, PathListSets* path_lists = nullptr);

// The census summaries of ownership class OWN of the pair (period 1 only).
CensusAdd census_add(const PairMarket& m, int OWN);
void add_census_summaries(CensusSummaries& cs, int k, int all_slot, const CensusAdd& a);

// Whether a segment's person trips read the census summaries the pass has
// added so far (non-home-based trips of unmarked pairs under a special-market type).
bool person_trips_read_census(const std::string& special_type, int PURP);
// Person trips PT of the segment (PTMARKET as well). `census`: the summaries
// as the pass has added them so far, read where person_trips_read_census.
float segment_person_trips(const PairInputs& in, PairMarket& m, const PathStations& ps,
                           const CensusSummaries* census, int k, int PURP, int OWN, int period);

}  // namespace tarvo::model
