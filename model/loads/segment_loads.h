// Tables and loadings of one segment of the zone pair being worked: the
// person trips split by mode into the district tables, then for every
// transit cell (path x access) the cell trips with their calibration
// factors, the district trip tables and person-miles, and the loads of each
// leg on routes, trip-group stops, stations and station groups.
#pragma once

#include <string>

#include "model/loads/load_tables.h"

namespace tarvo::model {

struct SegmentChoice;

// Everything a segment's loadings read besides the tables: the segment's
// indices and what the pass, the pair and the run settings make of them.
struct SegmentContext {
  int k = 1, PURP = 1, OWN = 1, period = 1;
  Scenario s{1};
  Purpose p{1};
  Own o{1};
  bool districts = false;  // both districts in the tables' range
  District P{1}, A{1};     // production and attraction district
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
};

// The context of the segment (k, PURP, OWN, period) of mc's current pair.
SegmentContext segment_context(MODELCOMMON& mc, int k, int PURP, int OWN, int period);

// The whole per-segment step, called once the segment's mode choice is in
// mc.choice: the district mode split, the cell loop and the person trips
// carried to the outputs.
void load_segment(MODELCOMMON& mc, int k, int PURP, int OWN, int period);

// ---- the steps, in the order load_segment runs them -----------------------

// Auto, walk, transit and unclassified trips by district pair, key-zone
// copies and key-zone logsums.
void split_segment(MODELCOMMON& mc, const SegmentContext& c, const SegmentChoice& sc);

// The production-end and attraction-end factors of a cell under the
// station-group calibration type; factored is false where the type applies
// none (the cell's two directions are then plain halves of its trips).
struct DirectionFactors {
  float F1 = 1.0f, F2 = 1.0f;
  bool factored = false;
};
DirectionFactors direction_factors(MODELCOMMON& mc, const SegmentContext& c, const SegmentChoice& sc, Path path,
                                   Access acc, float distP, float distA);

// Linked trips of a cell before any factor (0 without transit).
quad unfactored_cell_trips(const SegmentContext& c, const SegmentChoice& sc, Path path, Access acc);

// The multiplier that keeps the segment's factored trips (summed over its
// cells) within its person trips (times the regional factor when that is
// below 1) times the nest's share cap: 1 when they are within it.
quad factored_trip_limit(const SegmentContext& c, const SegmentChoice& sc, quad factored_trips);

// Cell trips of (path, access): RTRIPS and RTRIPSNOADJUST in sc, the
// cell's factors in mc.loads.cell, the district transit tables, the pair
// summary and the scenario totals. f is the cell's direction_factors;
// limit (factored_trip_limit) scales the factored directions. False when the
// cell has no transit (nothing further to load).
bool cell_trips(MODELCOMMON& mc, const SegmentContext& c, SegmentChoice& sc, Path path, Access acc,
                const DirectionFactors& f, quad limit = 1);

// District trip tables, key-zone copies, person-miles and home-based attractions.
void district_trip_tables(MODELCOMMON& mc, const SegmentContext& c, const SegmentChoice& sc, Path path, Access acc);

// Leg loads of the cell: routes, trip-group stops, stations and project
// trips, station groups.
void leg_loads(MODELCOMMON& mc, const SegmentContext& c, const SegmentChoice& sc, Path path, Access acc);

// Person trips carried to the outputs, with the factors of the last cell.
void person_trips_out(MODELCOMMON& mc, const SegmentContext& c);

// Debug trace of the segment's split (debug pair, final pass).
void trace_split(MODELCOMMON& mc, const SegmentContext& c, const SegmentChoice& sc);
// Debug trace of a cell's trips.
void trace_cell(MODELCOMMON& mc, const SegmentContext& c, const SegmentChoice& sc, Path path, Access acc);

// Bounds of the station-group calibration factors of a type, for the
// adjusted share (as the transit nest applies them).
struct FactorBounds {
  float dist_lo = 1.0f, dist_hi = 1.0f, group_lo = 1.0f, group_hi = 1.0f;
};
FactorBounds factor_bounds(int group_calibration_type);

}  // namespace tarvo::model
