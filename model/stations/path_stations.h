// Path stations and station-group factors of a zone-pair segment.
//
// The zone-to-zone table names the stops and trips of each transit leg by
// their numbers in the scenario's stop and trip lists (the text form by stop
// identifier). For every worked period of a segment this turns the legs of
// the nine paths (three paths by three access modes) into GTFS stop
// identifiers and project stations, records each leg's trip and mode, lists
// the stops that match no station, builds the group-for-group key of the
// segment and derives the segment's station-group factors from the group
// trips of the previous pass.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "common/zonepair/zone2zone_record.h"
#include "model/pair/pair_market.h"
#include "model/pair/pair_prep.h"
#include "model/summaries/g4g_key.h"
#include "model/summaries/station_group_balance.h"
#include "model/types.h"

namespace tarvo::model {

struct MODELCOMMON;
struct WorkArrays;
class RunMessages;

inline constexpr int kLegs = 4;
inline constexpr std::size_t kStopIdLength = 25;
inline constexpr std::int32_t kNoStation = 9999999;  // a miss in a station list
inline constexpr std::size_t kMaxUnmatchedStops = 50000;

// Per-pair results; a member group of MODELCOMMON (stations). Paths,
// access modes, legs and ends are 1-based in the accessors.
struct PathStations {
  // ---- per segment, cleared at the start of every worked period ----
  // (path 1..3, access 1..3, leg 1..4, end 1 boarding / 2 alighting)
  // 25-character identifiers, blank = none (fixed arrays: cleared and
  // copied for every segment without a string each).
  using StopId = std::array<char, kStopIdLength>;
  std::array<StopId, 72> IJSTOP_;
  std::array<std::int32_t, 72> IJSTOPGN_{};  // stop number in the stop list, 0 = none
  std::array<std::int32_t, 72> IJSTOPN_{};   // station, 0 = the stop is no station
  std::array<std::int32_t, 72> IJSTOPN1_{}, IJSTOPGN1_{};
  std::array<std::int32_t, 36> IJTRIP_{};    // (path, access, leg): trip number, 0 = no leg
  std::array<std::int8_t, 36> IJMODE_{};     // mode code, -1 = no leg
  // (path, access): the set whose stop and trip list columns IJSTOPGN and
  // IJTRIP point into (the path's own set unless a substitution copied
  // another set's path onto it).
  std::array<std::int8_t, 9> IJLIST_{};
  // (end 1..2, path 1..5, access 1..4, leg 1..4)
  std::array<std::int32_t, 160> STATIONSUSED_{};
  std::array<std::int16_t, 160> STATIONGROUPSUSED_{};
  // Group trips of the previous pass on the legs of cell (path, access):
  // modelled and balanced, direction 1 and 2.
  std::array<double, 9> M1_{}, B1_{}, M2_{}, B2_{};
  // The segment's group-for-group key (group-calibration types 10-12).
  summaries::G4GKEYRECORD G4GKEY = summaries::blank_g4g_key();

  // ---- per pair and run ----
  // PROJECTFLAG(purpose 1..4, path 1..3, access 1..3, ownership 1..4).
  std::array<std::int8_t, 144> PROJECTFLAG_{};
  // STATIONGROUPFACTOR / FLAG(end 1..2, scenario 1..3, path 1..3, access 1..3,
  // ownership 1..3, period 1..2).
  std::array<float, 324> STATIONGROUPFACTOR_;
  std::array<std::int8_t, 324> STATIONGROUPFLAG_{};
  // Group trips of the last pass (layer 1 modelled, 2 balanced), stored by
  // the station-group balancing at the end of each pass.
  summaries::StationGroupMatrix MODELG2GLASTITER;
  // Regional boarding factors of the mode-choice application and the
  // scenario index it keeps (1 at start).
  std::array<float, 3> GLOBALFACT{1.0f, 1.0f, 1.0f};
  int globalfact_scenario = 1;
  // The scenario's station of each GTFS stop identifier (without trailing
  // blanks): the lowest station the four sorted lists give it. Built with the
  // sorted look-up so that each leg end costs one hash look-up.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::int32_t, Hash, std::equal_to<>> stop_station;
  // The entries of the unmatched-stop list, for a look-up per leg end
  // without a search of the sorted list (kept in step with it).
  std::unordered_set<std::string, Hash, std::equal_to<>> unmatched_seen;

  // The identification of a record's paths in one period serves all three
  // ownership classes: the last results of each period are kept with what
  // they came from.
  struct Snapshot {
    bool valid = false;
    int CITY = 0, ITER = 0;
    bool text_form = false;
    std::array<std::int32_t, common::zonepair::kIntCount> ININTEGER1{};
    std::array<std::array<char, common::zonepair::kStopIdWidth>, common::zonepair::kStopIdCount> STOPID{};
    std::array<StopId, 72> IJSTOP;
    std::array<std::int32_t, 72> IJSTOPGN{}, IJSTOPN{};
    std::array<std::int32_t, 36> IJTRIP{};
    std::array<std::int8_t, 36> IJMODE{};
    std::array<std::int8_t, 9> IJLIST{};
    std::array<std::int32_t, 160> STATIONSUSED{};
    std::array<std::int16_t, 160> STATIONGROUPSUSED{};
    std::array<double, 9> M1{}, B1{}, M2{}, B2{};
    summaries::G4GKEYRECORD G4GKEY{};
  };
  std::array<Snapshot, 2> by_period;

  PathStations();

  std::string_view IJSTOP(int path, int acc, int leg, int end) const {
    const StopId& id = IJSTOP_[stop_ix(path, acc, leg, end)];
    return {id.data(), id.size()};
  }
  std::int32_t& IJSTOPGN(int path, int acc, int leg, int end) { return IJSTOPGN_[stop_ix(path, acc, leg, end)]; }
  std::int32_t& IJSTOPN(int path, int acc, int leg, int end) { return IJSTOPN_[stop_ix(path, acc, leg, end)]; }
  std::int32_t& IJSTOPN1(int path, int acc, int leg, int end) { return IJSTOPN1_[stop_ix(path, acc, leg, end)]; }
  std::int32_t& IJSTOPGN1(int path, int acc, int leg, int end) { return IJSTOPGN1_[stop_ix(path, acc, leg, end)]; }
  std::int32_t& IJTRIP(int path, int acc, int leg) { return IJTRIP_[leg_ix(path, acc, leg)]; }
  std::int8_t& IJMODE(int path, int acc, int leg) { return IJMODE_[leg_ix(path, acc, leg)]; }
  std::int32_t IJSTOPN1(int path, int acc, int leg, int end) const { return IJSTOPN1_[stop_ix(path, acc, leg, end)]; }
  std::int32_t IJSTOPGN1(int path, int acc, int leg, int end) const { return IJSTOPGN1_[stop_ix(path, acc, leg, end)]; }
  std::int32_t IJTRIP(int path, int acc, int leg) const { return IJTRIP_[leg_ix(path, acc, leg)]; }
  std::int8_t IJMODE(int path, int acc, int leg) const { return IJMODE_[leg_ix(path, acc, leg)]; }
  float STATIONGROUPFACTOR(int end, int city, int path, int acc, int own, int period) const {
    return STATIONGROUPFACTOR_[factor_ix(end, city, path, acc, own, period)];
  }
  std::int8_t STATIONGROUPFLAG(int end, int city, int path, int acc, int own, int period) const {
    return STATIONGROUPFLAG_[factor_ix(end, city, path, acc, own, period)];
  }
  std::int8_t PROJECTFLAG(int purp, int path, int acc, int own) const {
    return PROJECTFLAG_[static_cast<std::size_t>(((purp - 1) * 3 + (path - 1)) * 12 + (acc - 1) * 4 + (own - 1))];
  }
  int IJLIST(int path, int acc) const { return IJLIST_[cell(path, acc)]; }
  std::int32_t& STATIONSUSED(int end, int path, int acc, int leg) { return STATIONSUSED_[used_ix(end, path, acc, leg)]; }
  std::int16_t& STATIONGROUPSUSED(int end, int path, int acc, int leg) {
    return STATIONGROUPSUSED_[used_ix(end, path, acc, leg)];
  }
  std::int8_t& PROJECTFLAG(int purp, int path, int acc, int own) {
    return PROJECTFLAG_[static_cast<std::size_t>(((purp - 1) * 3 + (path - 1)) * 12 + (acc - 1) * 4 + (own - 1))];
  }
  float& STATIONGROUPFACTOR(int end, int city, int path, int acc, int own, int period) {
    return STATIONGROUPFACTOR_[factor_ix(end, city, path, acc, own, period)];
  }
  std::int8_t& STATIONGROUPFLAG(int end, int city, int path, int acc, int own, int period) {
    return STATIONGROUPFLAG_[factor_ix(end, city, path, acc, own, period)];
  }
  // Group trips summed over the legs of cell (path, access).
  double M1(int path, int acc) const { return M1_[cell(path, acc)]; }
  double B1(int path, int acc) const { return B1_[cell(path, acc)]; }
  double M2(int path, int acc) const { return M2_[cell(path, acc)]; }
  double B2(int path, int acc) const { return B2_[cell(path, acc)]; }

  // Every factor 1.0 and every flag 0 (all scenarios, cells and periods):
  // the start of each record of the table.
  void reset_group_factors();

  static std::size_t stop_ix(int path, int acc, int leg, int end) {
    return static_cast<std::size_t>(((((path - 1) * 3 + (acc - 1)) * 4) + (leg - 1)) * 2 + (end - 1));
  }
  static std::size_t leg_ix(int path, int acc, int leg) {
    return static_cast<std::size_t>(((path - 1) * 3 + (acc - 1)) * 4 + (leg - 1));
  }
  static std::size_t used_ix(int end, int path, int acc, int leg) {
    return static_cast<std::size_t>((((end - 1) * 5 + (path - 1)) * 4 + (acc - 1)) * 4 + (leg - 1));
  }
  static std::size_t cell(int path, int acc) { return static_cast<std::size_t>((path - 1) * 3 + (acc - 1)); }
  static std::size_t factor_ix(int end, int city, int path, int acc, int own, int period) {
    return static_cast<std::size_t>(
        (((((end - 1) * 3 + (city - 1)) * 3 + (path - 1)) * 3 + (acc - 1)) * 3 + (own - 1)) * 2 + (period - 1));
  }
};

// Record positions (0-based) of the path sets: set t is TRN 1, FG 2, BS 3.
constexpr int stop_number_index(int set, int period, int acc, int leg, int end) {
  return 48 * (set - 1) + 24 * (period - 1) + 8 * (acc - 1) + 2 * (leg - 1) + (end - 1);
}
constexpr int trip_number_index(int set, int period, int acc, int leg) {
  return 144 + 24 * (set - 1) + 12 * (period - 1) + 4 * (acc - 1) + (leg - 1);
}
constexpr int project_flag_index(int set, int period, int acc) { return 6 * (set - 1) + 3 * (period - 1) + (acc - 1); }
// The path set of path 1 ("Fixed Guideway Only"), 2 ("Fixed Guideway+Bus"), 3 ("Bus Only").
constexpr int path_set(int path) { return path == 1 ? 2 : path == 2 ? 1 : 3; }

// The per-pair step: called by the zone-pair pass for every worked period
// of segment (ownership class own) of the current record, after the summary
// classes. Scenario, purpose, pass and district-calibration step come from
// in.calib, the station index and the last pass's group trips from
// in.stations; the results go to ps (which may be in.stations itself) and
// the unmatched stops to `adds`. `lists`: the list columns of the record's
// paths. An error ends the pass with HeldFatal.
void find_path_stations(const PairInputs& in, PathStations& ps, const PathListSets& lists,
                        const common::zonepair::ZONE2ZONERECORD& rec, Own own, Period period, PairAdds& adds);
// The same on mc's own market and stations, with the first segment pass's
// collection of the group-for-group keys (a test's and one-off's shorthand).
void find_path_stations(MODELCOMMON& mc, const common::zonepair::ZONE2ZONERECORD& rec, Own own, Period period);
// That collection alone: the segment's key (in ps) into the work arrays' key
// list, while the pass under way collects them (a full store ends the run).
void collect_g4g_key(const ControlSettings& c, const CalibrationState& calib, const PathStations& ps, WorkArrays& w,
                     const RunMessages& say);

// Whether the zone-pair pass under way collects the group-for-group keys
// (group calibration types 10 to 12): the first step of the first purpose in
// the first pass, whether that step is the first of a district calibration
// or the purpose's only step.
bool g4g_key_scan(const ControlSettings& c, const CalibrationState& calib);
bool g4g_key_scan(const MODELCOMMON& mc);

// Station of a GTFS stop identifier: the lowest station number the four
// sorted station lists give it, or 0 (prepare_station_lookup builds the index).
std::int32_t station_of_stop(const PathStations& index, std::string_view stop_id);
std::int32_t station_of_stop(const MODELCOMMON& mc, std::string_view stop_id);
// Once per pass and scenario: the look-up lists sorted and indexed.
void prepare_station_lookup(MODELCOMMON& mc);

// The per-segment and per-pair values, as later steps of a pair read them
// (copied out when the next pairs are prepared before those steps run).
// (The copies IJSTOPN1 and IJSTOPGN1 and the group trips M1 .. B2 are not
// kept: only the preparation of the segment reads them, right after
// find_path_stations sets them. Nor are the project flags: the loads change
// them after the view is taken, so the applying thread keeps them.)
struct PathStationsValues {
  std::array<std::int32_t, 72> IJSTOPGN_{}, IJSTOPN_{};
  std::array<std::int32_t, 36> IJTRIP_{};
  std::array<std::int8_t, 36> IJMODE_{};
  std::array<std::int8_t, 9> IJLIST_{};
  std::array<std::int32_t, 160> STATIONSUSED_{};
  std::array<std::int16_t, 160> STATIONGROUPSUSED_{};
  summaries::G4GKEYRECORD G4GKEY{};
  std::array<float, 324> STATIONGROUPFACTOR_{};
  std::array<std::int8_t, 324> STATIONGROUPFLAG_{};
  std::array<float, 3> GLOBALFACT{};
  int globalfact_scenario = 1;
};

// A segment's path stations (stops, trips, modes, lists, stations and
// groups used, the group-for-group key), between stations and views alike.
// The stop identifiers are not kept: they are the station look-up's own
// scratch, set afresh by every find_path_stations before it reads them and
// read by no later step (copying 72 strings was a tenth of the main thread).
template <class From, class To>
void copy_segment_stations(const From& from, To& to) {
  to.IJSTOPGN_ = from.IJSTOPGN_;
  to.IJSTOPN_ = from.IJSTOPN_;
  to.IJTRIP_ = from.IJTRIP_;
  to.IJMODE_ = from.IJMODE_;
  to.IJLIST_ = from.IJLIST_;
  to.STATIONSUSED_ = from.STATIONSUSED_;
  to.STATIONGROUPSUSED_ = from.STATIONGROUPSUSED_;
  to.G4GKEY = from.G4GKEY;
}
// group_factors false: the station-group factors and flags are left out,
// for a pass in which they keep their values of the start of every record;
// segment_stations false: the segment's path stations are (for steps that
// read only the pair's values).
void save_values(const PathStations& from, PathStationsValues& to, bool group_factors = true);
void restore_values(const PathStationsValues& from, PathStations& to, bool group_factors = true,
                    bool segment_stations = true);

// Lists an unmatched stop once: under the first scenario that met it
// (`seen`: the list's look-up, kept in its unmatched_seen).
void note_unmatched_stop(std::vector<std::string>& list, PathStations& seen, int CITY, std::string_view stop_id);

}  // namespace tarvo::model

namespace tarvo::model {

// Sorts the scenario's four station look-up lists once per pass and
// scenario: each entry arrives as the 25-character identifier followed by
// the station number in six columns and leaves as the identifier and six
// blanks, with the station number at the same position of the I list.
// Entries already sorted this way keep their numbers.
void sort_station_lookup(StationLookup& look);

}  // namespace tarvo::model
