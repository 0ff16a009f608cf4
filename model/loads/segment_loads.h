// Tables and loadings of one segment of the zone pair being worked: the
// person trips split by mode into the district tables, then for every
// transit cell (path x access) the cell trips with their calibration
// factors, the district trip tables and person-miles, and the loads of each
// leg on routes, trip-group stops, stations and station groups.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/loads/accumulate.h"
#include "model/loads/leg_loads.h"
#include "model/loads/load_tables.h"
#include "model/run_messages.h"

namespace tarvo::model {

struct SegmentChoice;
struct ChoiceResults;
struct GroupCalibrationState;
struct PathStationsValues;
struct PathStations;
struct PairMarket;
class TextFile;

// Everything a segment's loadings read besides the tables: the segment's
// indices and what the pass, the pair and the run settings make of them.
struct SegmentContext {
  int k = 1, PURP = 1, OWN = 1, period = 1;
  Scenario s{1};
  Purpose p{1};
  Own o{1};
  bool districts = false;  // both districts in the tables' range
  District P{1}, A{1};     // production and attraction district
  std::int32_t a_record = 0;  // attraction zone record
  bool key_pair = false;   // both zones are their districts' key zones (as the mode choice finds them)
  bool final_pass = false;
  bool last_step = false;   // last district-calibration step of the purpose
  bool calib_pass = false;  // ITER below NITER + 1
  int t = 1;                // station-group calibration type
  int kglobal = 1;          // global factor slot
  float G = 1.0f;           // GLOBALFACT(kglobal)
  float PT = 0.0f;          // person trips of the segment
  float PTMARKET = 0.0f;    // the same before any calibration factor of the scenario
  bool debug = false;       // the debug pair, purpose 1: traced to the report
  // The pair's zones, the records read so far, and the path stations the
  // legs are loaded from (nullptr: the live ones, LoadSteps::stations).
  const std::array<char, 12>* P_ZONE = nullptr;
  const std::array<char, 12>* A_ZONE = nullptr;
  std::int64_t records = 0;
  PathStationsValues* stations = nullptr;
};

// What the loadings read of the run and of the pass under way: fixed while
// a zone-pair table is read, so that a segment's amounts can be worked out
// on any thread from this, the pair and the segment's choice alone.
struct LoadPass {
  int districts = 0;  // the tables' district axis
  bool final_pass = false, calib_pass = false, last_step = false;
  int t = 1;  // station-group calibration type
  int APPLICATIONTYPE = 0;
  const std::vector<std::int8_t>* key_zone = nullptr;  // district key-zone flags by zone record
  int key_scenario = 0;                                // the scenario they hold
  const GroupCalibrationState* group = nullptr;        // district factors of the group calibration
  double IVTTCOEFFICIENT = 0.0, NESTCOEFFTRANSIT = 0.0;
};
LoadPass load_pass(const ControlSettings& c, const CalibrationState& calib, const ChoiceResults& ch,
                   const LoadTableSizes& sizes);

// What the loadings read of the pair.
struct LoadPair {
  std::int16_t PDIST = 0, ADIST = 0;
  std::int32_t p_record = 0, a_record = 0;
  float PT = 0.0f, PTMARKET = 0.0f, AUTODIST = 0.0f, AUTOTIME = 0.0f;
  std::array<float, 3> GLOBALFACT{1.0f, 1.0f, 1.0f};
  // The pair's station-group factors and flags, laid out as PathStations
  // holds them; nullptr: every factor 1 and every flag 0 (the values each
  // record starts from).
  const float* group_factor = nullptr;
  const std::int8_t* group_flag = nullptr;
  bool debug_pair = false;  // the control file's debug pair
  const std::array<char, 12>* P_ZONE = nullptr;
  const std::array<char, 12>* A_ZONE = nullptr;
  std::int64_t records = 0;
  PathStationsValues* stations = nullptr;  // nullptr: the live ones
};
// The current pair of market m with its path stations ps.
LoadPair load_pair(const ControlSettings& c, const PairMarket& m, const PathStations& ps);
// The pair as the loads read it from the market or a view of it, with their
// path stations (both name the values alike); group_factors false: every
// factor 1 and flag 0.
template <class Pair, class Stations>
LoadPair load_pair_of(const Pair& m, const Stations& st, bool group_factors, bool debug_pair) {
  LoadPair p;
  p.PDIST = m.PDIST;
  p.ADIST = m.ADIST;
  p.p_record = m.p_record;
  p.a_record = m.a_record;
  p.PT = m.PT;
  p.PTMARKET = m.PTMARKET;
  p.AUTODIST = m.AUTODIST;
  p.AUTOTIME = m.AUTOTIME;
  p.GLOBALFACT = st.GLOBALFACT;
  if (group_factors) {
    p.group_factor = st.STATIONGROUPFACTOR_.data();
    p.group_flag = st.STATIONGROUPFLAG_.data();
  }
  p.debug_pair = debug_pair;
  p.P_ZONE = &m.record.P_ZONE;
  p.A_ZONE = &m.record.A_ZONE;
  p.records = m.records;
  return p;
}

// The context of the segment (k, PURP, OWN, period) of the pair.
SegmentContext segment_context(const LoadPass& pass, const LoadPair& pair, int k, int PURP, int OWN, int period);

// What a cell's legs do that must keep the pass's order, worked out with
// its amounts on a worker when the legs are loaded on a thread of their own
// (from the view of path stations and the station file alone).
struct CellLegChecks {
  bool checked = false;
  bool marks = false;  // a project station pair marks the cell's project flag
  int mismatches = 0;  // legs whose station groups differ from the path builder's
  bool fault = false;  // a station out of sequence ends the run
};

// What one transit cell adds, worked out from the segment's choice before
// any table is touched; the tables then take the amounts in their order.
// The head holds what the pass's applying thread reads of a cell when the
// legs thread takes its tables: one cache line, first read where a worker
// wrote it.
struct alignas(64) CellAmounts {
  bool transit = false;    // the segment has transit: the cell's trips are worked out
  bool loaded = false;     // trips to load on the district tables and legs
  bool no_boards = false;  // factored trips without boardings (ends the run)
  CellLegChecks legs;
  CellFactors f;
  wide D = 0;  // factored trips
  std::array<quad, 3> R{}, N{};  // RTRIPS and RTRIPSNOADJUST of the cell
  bool pnr_adjust = false;  // the PNR adjustment is averaged over this cell
  wide pnr_adj = 0;         // person trips x the PNR adjustment
  wide R3 = 0, change = 0;  // unfactored, and the factored less the unfactored
  wide capped = 0;          // what the segment's cap took from the factored trips
  float RBOARDS = 0.0f;     // boardings of the cell's path
  wide boards = 0;          // D x the boardings
  wide DM = 0;              // D x the auto miles the trips stand for (districts known)
  std::array<wide, 2> Rd{};        // each direction
  std::array<wide, 2> adjusted{};  // each direction less its unadjusted trips (build, final pass)
  bool positive = false;           // R[2] > 0
};

// The district mode split of a segment, as amounts.
struct SplitAmounts {
  wide autos = 0, walks = 0, transit = 0, unknown = 0, persons = 0;
  bool ratio_line = false;  // the auto share error line of the results report
  double A = 0, AW = 0, ratio = 0;
  bool logsums = false;  // the key-zone logsums are set
  float autotime = 0.0f, autoutil = 0.0f, transitutil = 0.0f;
};

struct SegmentAmounts {
  SegmentContext c;
  SplitAmounts split;
  std::array<CellAmounts, 9> cells;
  // The factor the segment's cells carry on average, weighted by their
  // trips before any factor (each factored cell's regional factor times the
  // mean of its two ends' factors, 1 for a cell without factors); negative
  // when the segment has no transit trips.
  quad persons_factor = -1;
};

// The amounts of the segment in a.c (set by the caller) from its choice.
// Reads no table: any thread.
void segment_amounts(const LoadPass& pass, const LoadPair& pair, const SegmentChoice& sc, SegmentAmounts& a);

// What a segment's loadings read and add to beyond the segment itself, in
// record order: the legs' inputs and tables, the live project flags (and a
// one-thread pass's path stations), the results report and trace, and the
// legs thread of a threaded pass.
struct LoadSteps {
  LegReads reads;
  LegTables tables;
  PairMarket& market;  // its special-market type (looked up once, then kept)
  PathStations& stations;
  TextFile& report;
  std::vector<std::string>& trace;  // the debug pair's (with the report)
  RunMessages say;
  LegLoadsThread* legs = nullptr;  // null: the legs are loaded in place
};
// The run's, with its legs thread while one runs.
LoadSteps load_steps(MODELCOMMON& mc);

// The whole per-segment step of the current pair of run.market and
// run.stations, once the segment's mode choice is in sc: the district mode
// split, the cell loop and the person trips carried to the outputs.
void load_segment(const LoadSteps& run, const LoadPass& pass, SegmentChoice& sc, int k, int PURP, int OWN, int period);
// The same with the amounts already worked out: only the tables are added
// to, in the order of the step above (sc takes each cell's trips in turn).
void load_segment(const LoadSteps& run, SegmentChoice& sc, const SegmentAmounts& a);

// ---- the steps, in the order load_segment runs them -----------------------

// Auto, walk, transit and unclassified trips by district pair, key-zone
// copies and key-zone logsums.
SplitAmounts split_amounts(const LoadPass& pass, const LoadPair& pair, const SegmentContext& c,
                           const SegmentChoice& sc);
// (report: the auto share error line.) The two halves of it: the line, in
// the report's order, and the tables.
void add_split(LoadTables& t, TextFile& report, const SegmentContext& c, const SplitAmounts& a);
void note_split(TextFile& report, const SegmentContext& c, const SplitAmounts& a);
void add_split_tables(LoadTables& t, const SegmentContext& c, const SplitAmounts& a);

// Positions in a district table (or any of its shape) of the segment's four
// cells at its districts: (purpose, ownership), (all purposes, ownership),
// (purpose, all ownerships), (all, all).
std::array<std::size_t, 4> district_cells(const DistrictTable& t, const SegmentContext& c);

// The production-end and attraction-end factors of a cell under the
// station-group calibration type; factored is false where the type applies
// none (the cell's two directions are then plain halves of its trips).
struct DirectionFactors {
  float F1 = 1.0f, F2 = 1.0f;
  bool factored = false;
};
// The pair's station-group flags and factors, or the district factors
// distP and distA of its two ends, by type.
DirectionFactors direction_factors(int APPLICATIONTYPE, const LoadPair& pair, const SegmentContext& c,
                                   const SegmentChoice& sc, Path path, Access acc, float distP, float distA);

// Linked trips of a cell before any factor (0 without transit): the
// segment's person trips times its transit, access and path shares, in that
// order. The first two products are the same for every cell of an access:
// unfactored_access_trips gives them once, by access, for
// unfactored_cell_trips to finish.
std::array<quad, 3> unfactored_access_trips(const SegmentContext& c, const SegmentChoice& sc);
quad unfactored_cell_trips(const SegmentChoice& sc, const std::array<quad, 3>& access_trips, Path path, Access acc);
quad unfactored_cell_trips(const SegmentContext& c, const SegmentChoice& sc, Path path, Access acc);

// The multiplier that keeps the segment's factored trips (summed over its
// cells) within its person trips (times the regional factor when that is
// below 1) times the nest's share cap: 1 when they are within it.
quad factored_trip_limit(const SegmentContext& c, const SegmentChoice& sc, quad factored_trips);

// Cell trips of (path, access) in two halves. The amounts (any thread): f
// is the cell's direction_factors, limit (factored_trip_limit) scales the
// factored directions, AUTODIST is the pair's, unfactored the cell's
// unfactored_cell_trips. Their addition: RTRIPS and
// RTRIPSNOADJUST in sc, the cell's factors in t.cell, the district
// transit tables, the pair summary and the scenario totals (nothing when the
// segment has no transit).
CellAmounts cell_amounts(int APPLICATIONTYPE, const SegmentContext& c, const SegmentChoice& sc, Path path, Access acc,
                         const DirectionFactors& f, quad limit, float AUTODIST, quad unfactored);
void add_cell_trips(LoadTables& t, const RunMessages& say, const SegmentContext& c, SegmentChoice& sc, Path path,
                    Access acc, const CellAmounts& a);
// The parts of add_cell_trips: the cell's trips in the segment's RTRIPS,
// what the pair's later steps read (the cell's factors in t.cell and the
// pair summary), the run's end for trips without boardings (cell_ends_run)
// and the district and scenario tables, which nothing reads while a table
// is read.
void set_cell_trips(SegmentChoice& sc, const CellAmounts& a);
void note_cell_trips(LoadTables& t, const SegmentContext& c, Path path, Access acc, const CellAmounts& a);
bool cell_ends_run(const SegmentContext& c, const CellAmounts& a);
void add_cell_tables(LoadTables& t, const SegmentContext& c, Path path, Access acc, const CellAmounts& a);

// District trip tables, key-zone copies, person-miles and home-based attractions.
void district_trip_tables(LoadTables& t, const SegmentContext& c, const CellAmounts& a, Path path, Access acc);

// The additions of a segment to the tables nothing reads while a table is
// read (its district mode split, its cells' district and scenario tables
// and district trip tables), in load_segment's order: the legs thread's
// part of the segment when there is one.
void segment_tables(LoadTables& t, const SegmentAmounts& a);

// Leg loads of the cell: routes, trip-group stops, stations and project
// trips, station groups (on run.legs when there is one and c holds a view).
void leg_loads(const LoadSteps& run, const SegmentContext& c, const CellAmounts& a, Path path, Access acc);

// Person trips carried to the outputs. In the final pass of a type below 10
// they take the factors the segment's transit trips carry (persons_factor of
// SegmentAmounts, when not negative), so no zone pair carries more transit
// trips than travellers; without transit trips, the factors of the last cell.
void person_trips_out(const LoadSteps& run, const SegmentContext& c, quad persons_factor = -1);

// Debug trace of the segment's split (debug pair, final pass).
void trace_split(TextFile& report, std::vector<std::string>& trace, const SegmentContext& c, const SegmentChoice& sc);
// Debug trace of a cell's trips, with the factors f of the cell just added.
void trace_cell(TextFile& report, std::vector<std::string>& trace, const CellFactors& f, const SegmentContext& c,
                const SegmentChoice& sc, Path path, Access acc);

// Bounds of the station-group calibration factors of a type, for the
// adjusted share (as the transit nest applies them).
struct FactorBounds {
  float dist_lo = 1.0f, dist_hi = 1.0f, group_lo = 1.0f, group_hi = 1.0f;
};
FactorBounds factor_bounds(int group_calibration_type);

}  // namespace tarvo::model
