// The tables a pass accumulates from the trips of the zone pairs: the
// district mode-split and trip tables, person-miles, route and route-group
// loads, trip-group stop loads, station loads and project trips, and the
// station-group flows; with the per-pair summary the output records read.
//
// Every table is sized once at start-up from the run's own counts (scenario
// slots, districts, zones, stations, routes, station groups, trip-group
// stops), so the pair loop never allocates; the head of each pass clears
// them. A member group of MODELCOMMON (loads).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/summaries/group_district_sums.h"
#include "model/summaries/station_group_balance.h"
#include "model/types.h"
#include "platform/quad.h"

namespace tarvo::model {

struct MODELCOMMON;

using platform::quad;

// Highest mode code of a trip that the route-group mode table keeps.
inline constexpr int kMaxTripMode = 10;
// Trip-group stop exceptions kept per run.
inline constexpr std::size_t kMaxStopExceptions = 2000;
// Station sequence slots the station-to-station tables accept.
inline constexpr int kMaxSeqSlot = 1000;
// Station groups of the route-group tables.
inline constexpr int kMaxRouteTableGroups = 999;

// The sizes the tables were made with.
struct LoadTableSizes {
  int scenario_slots = 0;       // scenarios, or the all-scenario slot when higher
  int districts = 0;            // district axis 1..districts
  int zones = 0;                // highest zone count of the scenarios
  int stations = 0;             // highest station count of the scenarios
  int routes = 0;               // routes of the route key table
  int route_groups = 0;         // highest station group (route-group tables)
  int stop_records = 0;         // most trip-group stop records of a scenario and period
  int trip_groups = 0;          // most trip groups of a scenario and period
  bool group_districts = true;  // the station-group tables by district (large)
};

// District tables by (scenario, purpose 1..4, ownership 1..4, production
// district, attraction district).
using DistrictTable = Table<float, Scenario, Purpose, Own, District, District>;
// Trip tables by (scenario, purpose, path, access, ownership, districts).
using TripTable = Table<float, Scenario, Purpose, Path, Access, Own, District, District>;
using TripMargin = Table<float, Scenario, Purpose, Path, Access, Own, District>;
using TripTotal = Table<float, Scenario, Purpose, Path, Access, Own>;

// Factors of the last transit cell loaded (the cell's direction trips
// RTRIPS sit with the segment's choice results): production end, attraction
// end and the global factor; 1 when none applies.
struct CellFactors {
  float F1 = 1.0f, F2 = 1.0f, G = 1.0f;
};

struct LoadTables {
  LoadTableSizes sizes;

  // ---- district mode split --------------------------------------------
  DistrictTable MODELAUTO{"MODELAUTO"}, MODELWALK{"MODELWALK"}, MODELTRANSIT{"MODELTRANSIT"}, MODELTOTAL{"MODELTOTAL"},
      MODELUNKNOWN{"MODELUNKNOWN"};
  DistrictTable MODELAUTOKYZ{"MODELAUTOKYZ"}, MODELWALKKYZ{"MODELWALKKYZ"}, MODELTRANSITKYZ{"MODELTRANSITKYZ"},
      MODELTOTALKYZ{"MODELTOTALKYZ"}, MODELUNKNOWNKYZ{"MODELUNKNOWNKYZ"};
  // Key-zone pairs: auto time and the auto and transit logsums in minutes
  // (overwritten, not added).
  DistrictTable DISTRICTKEYAUTOTIME{"DISTRICTKEYAUTOTIME"}, DISTRICTKEYAUTOUTIL{"DISTRICTKEYAUTOUTIL"},
      DISTRICTKEYTRANSITUTIL{"DISTRICTKEYTRANSITUTIL"};

  // ---- cell trips and calibration factors ---------------------------------
  // Transit trips by factoring stage: before the factors, the change they
  // made, after them.
  DistrictTable MODELTRANSIT1{"MODELTRANSIT1"}, MODELTRANSIT2{"MODELTRANSIT2"}, MODELTRANSIT3{"MODELTRANSIT3"};
  DistrictTable MODELTRANSIT1KYZ{"MODELTRANSIT1KYZ"}, MODELTRANSIT2KYZ{"MODELTRANSIT2KYZ"},
      MODELTRANSIT3KYZ{"MODELTRANSIT3KYZ"};
  // AVERAGEPNRADJ(1..2, scenario, path 1..3, districts): (1) person trips x
  // the PNR adjustment, (2) person trips, PNR cells with trips only.
  Table<float, int, Scenario, Path, District, District> AVERAGEPNRADJ{"AVERAGEPNRADJ"};
  Fixed<double, Scenario, 1, kMaxScenarios> TOTALLINKEDTRIPS, TOTALBOARDS;
  // The same linked trips by (scenario, purpose, ownership): what the
  // linked-trip targets are held to.
  Table<double, Scenario, Purpose, Own> LINKEDTRIPS;
  // What the cap that keeps a segment's factored trips within its person
  // trips took from the cells it held back, counted where the linked trips
  // and boardings are: linked trips by (scenario, purpose, ownership),
  // boardings by scenario, and boardings by (scenario, station group), half
  // of each leg at each end's group as the route-group loads count them.
  struct CapTaken {
    Table<double, Scenario, Purpose, Own> trips;
    Table<double, Scenario> boards;
    Table<double, Scenario, StationGroup> group_boards;
  } cap;

  // ---- per zone pair (cleared before each pair) ---------------------------
  // DATAOUT(access 1..4, ownership 1..4, path 1..5): linked transit trips.
  Table<float, Access, Own, Path> DATAOUT{"DATAOUT"};
  // All-mode person trips carried to the outputs, by ownership 1..4.
  Fixed<float, Own, 1, kOwnSlots> PERSONTRIPSOUT, PERSONTRIPSOUT2;
  // The pair's person trips without calibration factors, for the user benefits.
  Fixed<float, Own, 1, kOwnSlots> PERSONTRIPSMARKET;

  // ---- district trip tables and person-miles ------------------------------
  TripTable MODELTRIPDATA{"MODELTRIPDATA"}, MODELTRIPDATAKYZ{"MODELTRIPDATAKYZ"}, PMTTRIPDATA{"PMTTRIPDATA"};
  TripMargin MODELROWSUM{"MODELROWSUM"}, MODELCOLSUM{"MODELCOLSUM"}, MODELROWSUMKYZ{"MODELROWSUMKYZ"},
      MODELCOLSUMKYZ{"MODELCOLSUMKYZ"}, PMTROWSUM{"PMTROWSUM"}, PMTCOLSUM{"PMTCOLSUM"};
  TripTotal MODELTOTSUM{"MODELTOTSUM"}, MODELTOTSUMKYZ{"MODELTOTSUMKYZ"}, PMTTOTSUM{"PMTTOTSUM"};
  // Home-based transit attractions by attraction zone (record in the
  // scenario's zone list), scenario and ownership 1..3.
  Table<float, Zone, Scenario, Own> TAZHBATTRACTIONS{"TAZHBATTRACTIONS"};
  Table<float, Scenario, Own> TAZSUMHBATTRACTIONS{"TAZSUMHBATTRACTIONS"};

  // ---- route and route-group loads -----------------------------------------
  // Routes are positions in the route key table.
  Table<double, Scenario, Access, Route> MODELBYROUTE{"MODELBYROUTE"};
  Table<double, Scenario, Access> SUMMODELBYROUTE{"SUMMODELBYROUTE"};
  // Index 1..3 the access mode of the first boarding, 4 transfer boardings,
  // 5 all boardings.
  Table<double, Scenario, int, Route> MODELBYROUTE2{"MODELBYROUTE2"};
  Table<double, Scenario, int> SUMMODELBYROUTE2{"SUMMODELBYROUTE2"};
  Table<float, Scenario, Route, Route> RTE2RTETRIPS{"RTE2RTETRIPS"};  // previous leg's route, this leg's
  Table<double, Scenario, Access, Route, StationGroup> MODELBYROUTEGRP{"MODELBYROUTEGRP"};
  Table<double, Scenario, Access, StationGroup> SUMMODELBYROUTEGRP{"SUMMODELBYROUTEGRP"};
  Table<double, Scenario, int> SUMMODELBYROUTEGRPMODE{"SUMMODELBYROUTEGRPMODE"};  // mode 0..10
  Table<double, int, Route> PROJECTBYROUTE2{"PROJECTBYROUTE2"};            // build scenario, 1..5
  Fixed<double, int, 1, 5> SUMPROJECTBYROUTE2;

  // ---- trip-group stop loads (final pass) ----------------------------------
  // (scenario, trip-group stop record of the scenario and period, period).
  Table<quad, Scenario, int, Period> TGRPSTOPSONS{"TGRPSTOPSONS"}, TGRPSTOPSOFFS{"TGRPSTOPSOFFS"};
  // (scenario, trip group, period): riders carried in from the previous
  // trip of the block and on into the next.
  Table<quad, Scenario, int, Period> TGRPSTOPSTHRUSTART{"TGRPSTOPSTHRUSTART"}, TGRPSTOPSTHRUEND{"TGRPSTOPSTHRUEND"};
  // Stops that matched no trip-group stop, over the whole run: the listed
  // line, and the set whose trip list columns its trip number points into.
  struct StopException {
    std::string line;
    std::int8_t list_set = 0;
  };
  std::vector<StopException> TGRPEXCEPTIONS;

  // ---- station loads and project trips -------------------------------------
  // MODELMOA(kind 1..3, scenario, purpose, path, mode 0..4, ownership, station).
  Table<float, int, Scenario, Purpose, Path, Access, Own, Station> MODELMOA{"MODELMOA"};
  Table<float, Scenario, Purpose, Path, Access, Own> PROJECTTRIPS{"PROJECTTRIPS"};

  // ---- station-group flows -------------------------------------------------
  summaries::StationGroupMatrix MODELG2G;
  // By production and attraction district; held apart because of their size,
  // made at start-up (absent only in fixtures that do not need them).
  std::unique_ptr<summaries::GroupDistrictArray> MODELG2G_DP, MODELG2G_DA;
  std::unique_ptr<summaries::GroupDistrictTotals> MODELG2G_DPT, MODELG2G_DAT;
  summaries::ScenarioGroupTotals SURVEYG2TOTAL;
  // (1..4, origin group, destination group): build trips and project trips.
  Table<float, int, StationGroup, StationGroup> TRIPFACTORRESULTG2G{"TRIPFACTORRESULTG2G"};
  Table<double, int, StationGroup, StationGroup> TRIPFACTORRESULTG2GP{"TRIPFACTORRESULTG2GP"};
  int group_mismatches = 0;  // reported per run, not per pass

  // ---- look-ups made at start-up -------------------------------------------
  // Route position of each trip of each list field (scenario, field 1..6,
  // trip n at n - 1); 0 for a trip without a known route.
  std::array<std::array<std::vector<std::int16_t>, 6>, kMaxScenarios> trip_route;
  // Trip-group stops of each scenario and period sorted by (trip group,
  // stop number), with the record each key belongs to.
  struct StopKeys {
    std::vector<std::int64_t> key;
    std::vector<std::int32_t> loc;
  };
  std::array<std::array<StopKeys, kPeriods>, kMaxScenarios> stop_keys;

  CellFactors cell;

  bool sized() const { return sizes.scenario_slots > 0; }
};

// Sizes every table from the run's inputs (scenarios, districts, zones,
// stations, routes, groups, trip-group stops) and builds the look-ups.
void size_load_tables(MODELCOMMON& mc);
// The same with explicit sizes (fixtures); the look-ups from mc's inputs.
void size_load_tables(MODELCOMMON& mc, const LoadTableSizes& sizes);
// Head of a pass: every accumulator to 0. The station-group tables by
// district and the group-for-group trips keep their values into the
// application pass (calibration_pass false).
void clear_load_tables(MODELCOMMON& mc, bool calibration_pass);
// Before each zone pair: the pair's summary and person trips to 0.
void begin_pair_loads(LoadTables& t);

}  // namespace tarvo::model
