// The end of the work on one zone pair: the trips on the project added to
// the project tables and, in the output pass, the auto-distance check and the
// pair's trip, project and factor records; the special-market mode-share
// record of the first pass; the user-benefit records. Also the set-up and
// close of the purpose step's output files and, in the later scenarios of
// the output pass, the factor records read in step with the table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/zonepair/zone2zone_record.h"
#include "model/output/output_tables.h"
#include "model/run_messages.h"

namespace tarvo::model {

struct MODELCOMMON;
struct SegmentChoice;
struct ControlSettings;
struct CalibrationState;
struct PairMarket;
struct PathStations;
struct LoadTables;
namespace benefits {
struct UserBenefitOutput;
}
}  // namespace tarvo::model
namespace platform {
class StagingSet;
}
namespace tarvo::model {

// What the end of a pair reads of the run, and what it writes: the pair's
// loads (their all-household person trips are summed here), the output
// tables and files, and the user-benefit records.
struct PairOutputs {
  const ControlSettings& control;
  const CalibrationState& calib;
  const PairMarket& market;
  const PathStations& stations;
  LoadTables& loads;
  OutputTables& outputs;
  benefits::UserBenefitOutput& benefits;
  RunMessages say;
};
PairOutputs pair_outputs(MODELCOMMON& mc);

// What the start and the end of a purpose step's outputs read of the run,
// and what they write: the shape of the pair's trip vector, the output
// tables and files, and the run's staged files.
struct StepOutputs {
  const ControlSettings& control;
  const CalibrationState& calib;
  const std::string& special_stem;  // the special markets' mode-share stem
  int threads;                      // the run's threads (files written in the background when > 1)
  LoadTables& loads;
  OutputTables& outputs;
  platform::StagingSet& staged;
  RunMessages say;
};
StepOutputs step_outputs(MODELCOMMON& mc);

// Start of a purpose step of scenario k, before the table is opened: the
// output files of the output pass (with their dictionaries) and, in the first
// pass of the existing scenario with special markets on, the step's
// mode-share file.
void begin_pair_outputs(const StepOutputs& so, int k, int PURP, bool special_on);
// End of the table: files closed and checked; the mode shares of a step
// before the purpose's last become the input of the next step.
void end_pair_outputs(const StepOutputs& so, int k, int PURP);

// Factor alignment (output pass, scenarios 2 and 3): the next factor record
// of the existing (and in scenario 3 the no-build) factor file into the
// scenarios' slots; a record of another scenario or zone pair ends the program.
// The pair is that of record `rec`; its factors and flags go to those given
// (of the run's path stations, or of a copy of the pair's). Of the pass's
// files it reads only the two factor files read in step with the table
// (existing and nobuild of PassOutputFiles), so that it may run beside the
// steps that write the others.
void read_aligned_factors(const ControlSettings& c, const CalibrationState& calib, FactorFile& existing,
                          FactorFile& nobuild, const RunMessages& say, int k,
                          const common::zonepair::ZONE2ZONERECORD& rec, std::array<float, 324>& factor,
                          std::array<std::int8_t, 324>& flag);

// After each mode-choice segment of ownership class OWN (1..3): the values
// the user-benefit records keep per class, from the segment's choice s.
void note_segment_outputs(OutputTables& o, int OWN, const SegmentChoice& s);

// A modelled pair, once its trips are known.
void finish_pair(const PairOutputs& out, int k, int PURP);
// A record that is not modelled (a zone not in the list, or an excluded
// zone) still gets the records that other files keep in step with the table.
void finish_unmodelled_pair(const PairOutputs& out, int k, int PURP);

// The auto-distance check of the output pass: above 1,000 miles the program
// ends with a message naming the scenario, the two zones and, when the
// auto-equivalence file knows them, their MPO zones.
void check_auto_distance(const ControlSettings& c, const RunMessages& say, int k, std::string_view p_zone,
                         std::string_view a_zone, float auto_dist);
// The MPO zones (5 characters each, blank when not found) of two zone keys.
struct MpoZones {
  std::string p, a;
};
MpoZones mpo_zones(const std::string& equivalence_file, std::string_view p_zone, std::string_view a_zone,
                   bool* opened);

// The step's mode-share file: the special-market stem + "MS" + purpose code +
// the step as two digits + ".bin".
std::string step_mode_share_name(const std::string& stem, int PURP, int STEP);

}  // namespace tarvo::model
