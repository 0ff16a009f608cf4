// The mode choice of one segment of the zone pair being worked, in the
// model's order: input-trip district tables, auto and walk utilities, then
// for every transit alternative its classification, skim measures, density
// constant, circuity and utility, the key-zone records, and last the direct
// and indirect splits and the transit nest.
//
// A segment is worked in three parts so that the costly middle one can run
// on any thread: `capture_segment` (the thread that reads the table, in
// record order) adds the segment to the input-trip tables and takes
// everything the computation reads into a job; `compute_segment` forms the
// utilities, splits and shares from the job and the run's settings alone,
// touching no table and writing no file; `apply_segment` (back in record
// order) adds what the segment leaves in the run's tables, reports and traces.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/zonepair/zone2zone_record.h"
#include "model/choice/nontransit.h"
#include "model/choice/path_measures.h"
#include "model/choice/transit_density.h"
#include "model/choice/transit_nest.h"
#include "model/choice/input_trips.h"
#include "model/choice/transit_utility.h"
#include "model/pair/pair_prep.h"
#include "model/run_messages.h"

namespace tarvo::model {

struct MODELCOMMON;
struct SegmentChoice;
struct PathStations;
struct ZoneInputs;
class TextFile;

// The run-level settings the computation reads; they change only between
// purpose steps (calibration), never while a table is read.
struct ChoiceSettings {
  const ControlSettings* c = nullptr;
  const NonTransitParams* nontransit = nullptr;
  const ModeConstants* K = nullptr;
  const Table<float, int, Purpose, Own, District, District>* DISTRICTCONST = nullptr;
  const MeasureParams* measures = nullptr;
  const TransitParams* transit = nullptr;
};
ChoiceSettings choice_settings(const ControlSettings& c, const ChoiceResults& ch);

// What a segment's application reads and writes of the run besides the
// segment, in record order: the settings and the pass under way (read), the
// choice's run-level tables, the results report and utility-detail file,
// the debug trace and the messages.
struct ChoiceSteps {
  const ControlSettings& control;
  const CalibrationState& calib;
  ChoiceResults& choice;
  TextFile& report;
  TextFile& detail;
  std::vector<std::string>& trace;  // the debug pair's (with the report)
  RunMessages say;
};
// The run's.
ChoiceSteps choice_steps(MODELCOMMON& mc);

// Everything the computation of one segment reads of the pair and the pass.
struct SegmentJob {
  int k = 1, PURP = 1, OWN = 1, period = 1;
  bool debug = false;        // traced (the debug pair, purpose 1)
  bool key_records = false;  // the key-zone records and detail lines are written
  float PT = 0.0f;
  common::zonepair::ZONE2ZONERECORD record;  // after the period's path substitution
  NonTransitInput nt;
  MeasureInput mi;
  UtilitySegment us;
  PnrDensityInput pnr;   // the pair's PNR inputs (the lot filled per path)
  PnrDensityCells cells;
  std::array<std::int8_t, 36> IJMODE{};  // (path, access, leg) as PathStations holds it
  std::array<std::int32_t, 3> lot{};     // PNR lot stop of each path
  std::array<float, 3> LLAT{}, LLON{};   // and its position (0, 0 unknown)
  // Key-zone records (when written), by alternative: the set of the trip
  // list columns, and per leg the trip and the boarding and alighting stations.
  std::array<int, 9> trip_set{};
  std::array<std::array<std::int32_t, 4>, 9> trip{}, on{}, off{};
  NestInputs ni;
  NonTransitTraceLabels labels;  // debug only
};

// What the computation leaves besides the SegmentChoice itself.
struct SegmentDetail {
  std::array<DensityDetail, 9> density{};  // by alternative, (path - 1) x 3 + access - 1
  NonTransitWeighted nontransit{};         // the non-transit statistics' terms (existing scenario)
  bool auto_check = false;
  int failed = 0;       // alternative (1..9) whose skim has times but no boardings; 0 none
  std::string error;    // its message
  TraceLines head, tail;  // debug lines before and after the alternatives' own
};

// The input-trip tables of ch and the job of the pair in m and ps; false
// when the segment is not computed (no trips and not a key-zone pair).
bool capture_segment(const PairInputs& in, PairMarket& m, const PathStations& ps, ChoiceResults& ch, int k, int PURP,
                     int OWN, int period, bool debug, SegmentJob& job);
// The same in parts, for any thread: the segment's input trips `it` and the
// job of the pair in m and ps, all but its cells (false: not computed)...
bool capture_job(const PairInputs& in, PairMarket& m, const PathStations& ps, int k, int PURP, int OWN, int period,
                 bool debug, InputTripSegment& it, SegmentJob& job);
// ...then, in record order, `it` added to the input-trip tables and the
// job's cells read from them.
PnrDensityCells segment_cells(const ChoiceResults& ch, const InputTripTables& intrips, const SegmentJob& job);
// The utilities, splits and nest of the job into s (any thread).
void compute_segment(const ChoiceSettings& set, const SegmentJob& job, SegmentChoice& s, SegmentDetail& d);
// The segment's notes, lines and records from s (run.choice itself in a
// one-thread run; the later steps read s, not a copy in run.choice); a
// failed alternative ends the run with its message here, after the
// alternatives before it, as the one-thread order has it.
void apply_segment(const ChoiceSteps& run, const SegmentJob& job, const SegmentChoice& s, SegmentDetail& d);
// Whether apply_segment of the segment writes to the results report or the
// debug trace, or ends the run: the debug pair, a failed alternative, the
// nest's auto check and the run's first hundred backtrack cases. The other
// segments' notes write only the choice's own tables, key-zone records and
// detail lines, which nothing else writes and nothing reads while a table is
// read, so they may be made on another thread, in record order.
bool segment_notes_order_with_report(const ChoiceResults& ch, const SegmentJob& job, const SegmentDetail& d);

// Once at start-up (the first purpose step calls it): the settings of the
// mode choice from the control file, the run-level tables sized.
void prepare_mode_choice(ChoiceResults& ch, const ControlSettings& c);
// The input-trip tables start over (the first purpose step of every pass
// calls it).
void clear_choice_pass_tables(ChoiceResults& ch);
// Head of a purpose step of scenario k: the saved PNR density measures start
// over where this step forms them afresh, and the key-zone flags of the
// scenario's zones are set.
void start_choice_step(ChoiceResults& ch, const ControlSettings& c, const CalibrationState& calib,
                       const ZoneInputs& zones, int k, int PURP, int STEP);

// Whether the pair's two zones are district key zones (scenario k).
bool key_zone_pair(const ChoiceResults& ch, const PairMarket& m, int k);

// The segment (scenario k, purpose, ownership, period) of the current pair
// of m, after its person trips (m.PT) and path stations ps. Results go to
// run.choice. Returns false when the segment is not computed (no trips and
// not a key-zone pair). `debug`: the debug pair, purpose 1 (traced).
bool choose_segment(const ChoiceSteps& run, const PairInputs& in, PairMarket& m, const PathStations& ps, int k,
                    int PURP, int OWN, int period, bool debug);

}  // namespace tarvo::model
