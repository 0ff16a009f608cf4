#pragma once
// Start-up inputs of a model run: everything read once before the passes.
// Members are grouped by the input that fills them; tables are sized to the
// run's own data and grown as read. Numbers (scenario, period, trip, stop,
// zone record, station, group) are the model's 1-based ones; vectors hold
// number n at index n - 1 unless a member says otherwise.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/summaries/g4g_key.h"
#include "model/types.h"

namespace tarvo::model {

inline constexpr std::int16_t kNoGroupTime = 32700;

// ---- Trip groups, trip-group stops and GTFS stops (per scenario and period) --
struct TripGroup {
  std::string TGRPTRIPID;     // 25: the group's earliest trip
  std::string TGRPROUTEID;    // 25
  std::int32_t TGRPROUTENO = 0;
  std::int16_t TGRPTIME = kNoGroupTime;  // minutes; kNoGroupTime until a trip is met
};

struct TripGroupStop {
  std::int32_t TGRPSTOPSGRPNO = 0;
  std::int32_t TGRPSTOPSSEQNO = 0;
  std::int32_t TGRPSTOPSSTOPNO = 0;
  std::string TGRPSTOPSSTOPID;
  float TGRPSTOPSONS = 0.0f;
  float TGRPSTOPSOFFS = 0.0f;
  std::int16_t TGRPSTOPSTHRUSTART = 0;
  std::int16_t TGRPSTOPSTHRUEND = 0;
};

struct GtfsStop {
  std::string GTFSSTOPID;  // 25; blank for a number the listing skips
  std::string GTFSSTOPNAME;  // 40
  float GTFSSTOPLAT = 0.0f;
  float GTFSSTOPLON = 0.0f;
  bool used_fg = false;  // a fixed-guideway trip serves the stop
};

struct PeriodSchedule {
  std::int32_t NTRIPS = 0;           // largest trip number (at most kMaxTrips)
  std::int32_t NTRIPGROUPS = 0;      // largest trip group number
  std::int32_t NTRIPGROUPSTOPS = 0;  // records of the trip-group stop file
  std::int32_t NGTFSSTOPS = 0;       // largest GTFS stop number
  std::vector<TripGroup> groups;                  // group g at g - 1
  std::vector<std::int32_t> TRIPGROUPNO;          // trip t at t - 1
  std::vector<std::int32_t> TRIPNEXTTRIPINBLOCK;  // trip t at t - 1
  std::vector<TripGroupStop> stops;               // record order
  std::vector<GtfsStop> gtfs_stops;               // stop number n at n - 1
  std::vector<std::int32_t> TGRPSTOPSKEY, TGRPSTOPSLOC;  // filled by the stop loads

  // Group of trip t; 0 for a trip the file does not have.
  std::int32_t group_of_trip(std::int32_t t) const {
    return t >= 1 && t <= static_cast<std::int32_t>(TRIPGROUPNO.size()) ? TRIPGROUPNO[static_cast<std::size_t>(t - 1)] : 0;
  }
};

struct TripGroupInputs {
  std::array<std::array<PeriodSchedule, kPeriods>, kMaxScenarios> schedule;
  std::vector<float> RTE2RTETRIPS;  // route-to-route transfers, kMaxRoutes
  std::int64_t lines_beyond = 0;    // trip group lines and GTFS stops past the table limits

  PeriodSchedule& at(int scenario, int period) {
    return schedule[static_cast<std::size_t>(scenario - 1)][static_cast<std::size_t>(period - 1)];
  }
  const PeriodSchedule& at(int scenario, int period) const {
    return schedule[static_cast<std::size_t>(scenario - 1)][static_cast<std::size_t>(period - 1)];
  }
};

// ---- Zone-to-zone table form, stop list and trip list (per scenario) -----------
// Six schedule fields in the lists' order: field = 2 x (set - 1) + period, with
// the sets TRN 1, FG 2, BS 3 (path types 1..3 of the trip arrays).
inline constexpr int kListFields = 6;
constexpr int list_field(int set, int period) { return 2 * (set - 1) + period; }

struct TripEntry {
  std::string TRIP_ROUTEID;  // 25
  std::int8_t TRIP_MODE = 0;
  float TRIP_BEGINTIME = 0.0f;
  float TRIP_ENDTIME = 0.0f;
  float TRIP_MILEAGE = 0.0f;
};

struct ScenarioLists {
  std::int16_t Z2ZOLDORNEW = 0;  // 1 text table, 2 binary table
  // STOP_ID(field, n): stop number n at n - 1, one identifier per field.
  std::vector<std::array<std::string, kListFields>> STOP_ID;
  // Trips of each field, trip number n at n - 1.
  std::array<std::vector<TripEntry>, kListFields> trips;
  // The two lists' file names, for the message when the table names a stop
  // or trip beyond them.
  std::string stop_list_file, trip_list_file;
  // Whether stop (trip) n had a line of its own, at n - 1.
  std::vector<char> stop_listed, trip_listed;
  bool stop_in_list(std::int32_t n) const {
    return n >= 1 && static_cast<std::size_t>(n) <= stop_listed.size() && stop_listed[static_cast<std::size_t>(n - 1)];
  }
  bool trip_in_list(std::int32_t n) const {
    return n >= 1 && static_cast<std::size_t>(n) <= trip_listed.size() && trip_listed[static_cast<std::size_t>(n - 1)];
  }

  // The identifier of stop n in field k (1..6); blank when the list has none.
  std::string_view stop_id(int field, std::int32_t n) const;
  // The trip n of field k (1..6); nullptr when the list has none.
  const TripEntry* trip(int field, std::int32_t n) const;
};

// ---- Route key table and route counts (all scenarios together) -------------------
struct RouteKey {
  std::string ROUTE_KEY;     // 25, table in ascending order of key and name
  std::string ROUTE_NAME;    // 40
  std::int16_t ROUTE_GROUP = 0;
  std::string ROUTE_IDRC;    // 25
  std::string ROUTE_NAMERC;  // 40
  float ROUTE_COUNT = 0.0f;
};

struct RouteCountRecord {
  std::string RCROUTEID;     // 25
  std::int16_t RCROUTEGROUP = 0;
  float RCCOUNT = 0.0f;
  std::string RCROUTENAME;   // 40
};

struct RouteInputs {
  std::vector<RouteKey> routes;            // NROUTEKEY = routes.size(), at most kMaxRoutes
  std::vector<RouteCountRecord> counts;    // NROUTECOUNT = counts.size()
  std::array<float, kMaxRouteGroups + 1> RCGRPCOUNT{};       // group g at g
  std::array<std::string, kMaxRouteGroups + 1> RCGRPNAME{};  // 10 each, group g at g
  std::int16_t NRCGROUP = 0;
  bool counts_read = false;  // a route count file was read
  std::int64_t fields_unread = 0;  // count records with a number that could not be read (taken as 0)
  std::int64_t repeated_records = 0;  // count records of a route listed before (their counts add up)
  // New routes that arrived with the table full, and whether the run has
  // been warned of them (once).
  std::int64_t routes_refused = 0;
  bool refusal_warned = false;

  std::int64_t NROUTEKEY() const { return static_cast<std::int64_t>(routes.size()); }
  std::int64_t NROUTECOUNT() const { return static_cast<std::int64_t>(counts.size()); }
  // Position (from 1) of a route identifier in the key table; 0 when absent.
  int find_route(std::string_view route_id) const;
};

// ---- Districts, zones and population-employment --------------------------------
struct ZoneRecord {
  std::string key;  // ST-CO-TAZ, 12
  std::int16_t TAZDISTRICT = 0;
  float TAZLAT = 0.0f, TAZLON = 0.0f, TAZMOPARKCOST = 0.0f;
  std::string TAZCLONE;  // 12
  float TAZWORKERS = 0.0f, TAZEMPLOYEES = 0.0f, TAZAREA = 0.0f, TAZEMPDEN = 0.0f;
  float TAZHALFMILEEMPDEN = 0.0f, TAZHALFMILEEMP = 0.0f, TAZHALFMILEAREA = 0.0f;
  std::int16_t TAZFOUND = 0;
  char TAZEXCLUDE = ' ';
  std::int16_t DISTRICTKEYZONE = 0;  // scenario 1: the named key zone of its district
};

struct ScenarioZones {
  std::vector<ZoneRecord> zones;       // record r at r - 1 (district-file order)
  std::vector<std::string> TAZNAME;    // 20-character search keys, sorted
  std::vector<std::int32_t> TAZINDEX;  // position p (from 1) at p - 1 -> record r
  // DISTRICTNAME(label, district): two 5-character labels, district d at d.
  std::array<std::array<std::string, kDistrictOther + 1>, 2> DISTRICTNAME;

  std::int64_t NTAZ() const { return static_cast<std::int64_t>(zones.size()); }
  ZoneRecord& record(std::int32_t r) { return zones[static_cast<std::size_t>(r - 1)]; }
  const ZoneRecord& record(std::int32_t r) const { return zones[static_cast<std::size_t>(r - 1)]; }
};

struct ZoneInputs {
  std::array<ScenarioZones, kMaxScenarios> city;
  std::int16_t DISTRICTMIN = 99;
  std::int16_t DISTRICTMAX = 0;  // after the files: the "Other" district
  std::array<std::string, kDistrictOther + 1> DISTRICTKEYNAME;  // district d at d
  // TAZPOPULATION(r, c), TAZEMPLOYMENT(r, c): scenario 1's record r at r - 1, year c 0..3.
  std::vector<std::array<float, kYears>> TAZPOPULATION, TAZEMPLOYMENT;
  std::int64_t popemp_records = 0, popemp_known = 0;
  std::int64_t zone_lines_unknown = 0;  // zone summary lines of zones the district file lacks
  // Whether scenario 1's zone record r (at r - 1) had a population-employment line.
  std::vector<char> popemp_found;

  // Record of a zone key (12 characters) in a scenario, by binary search of
  // the sorted keys; nullopt when the scenario has no such zone.
  std::optional<std::int32_t> find_zone(int scenario, std::string_view key12) const;
};

// The search key of a zone: scenario code, zone key (12) and five blanks.
std::string zone_search_key(int scenario, std::string_view key12);

// ---- Summary classes ---------------------------------------------------------
struct SummaryClasses {
  int prod_first = 1, prod_last = 0;  // production classes
  int attr_first = 1, attr_last = 0;  // attraction classes
  // SUMMARYNAME(slot, class): 1-5 the production label, 6-10 the attraction
  // label; slot s at s - 1 (slot NCITY + 1 is the all-scenario sums), class c at c.
  std::vector<std::array<std::string, kDistrictOther + 2>> SUMMARYNAME;
};

// ---- Stations ------------------------------------------------------------------
struct StationRecord {
  std::string STATIONNO;    // 6: station sequence text
  std::array<std::string, 4> STATIONGTFSTOP;  // 25 each, STATIONGTFSTOP1..4
  std::string STATIONNAME;  // 20
  std::string STATIONCODE;  // 9
  std::int32_t STATIONGROUP = 0;
  std::int16_t STATIONTYPE = 0;
  char STATIONEXISTING_OR_NEW = 'E';
  float STATIONWALKPEN = 0.0f, STATIONKNRPEN = 0.0f, STATIONPNRPEN = 0.0f;
  float STATIONSAMEGTFS = 0.0f, STATIONDIFFGTFS = 0.0f;
  std::int16_t STATIONFAREZONE = 0;
  std::int16_t STATIONSEQSLOT = 0;
  float STATIONBOARDINGS = 0.0f;
  // By purpose HBW, HBO, NHB, HBS (comma form only).
  std::array<float, 4> STATIONPURPBOARDINGS{};     // STATIONHBWBOARDINGS ..
  float INAREASTATIONBOARDINGS = 0.0f;
  std::array<float, 4> INAREAPURPBOARDINGS{};      // INAREASTATIONHBWBOARDINGS ..
  float STATIONSURVBOARDINGS = 0.0f;
  std::array<float, 4> SURVPURPBOARDINGS{};
  float INAREASTATIONSURVBOARDINGS = 0.0f;
  std::array<float, 4> INAREASURVPURPBOARDINGS{};
};

struct ScenarioStations {
  std::vector<StationRecord> stations;  // station i (sorted order) at i - 1
  std::int64_t NSEQN = 0;
  std::vector<std::string> STATIONSEQNAME;  // sequence k at k - 1 (20)
  std::vector<std::string> STATIONSEQCODE;  // sequence k at k - 1 (9)
  std::array<std::string, kStationGroupSlots + 1> GROUPNAME;  // group g at g (6)
  std::int16_t LOIGRP = 0, HIIGRP = 0, LOJGRP = 0, HIJGRP = 0;
  std::vector<float> SURVEYSTOTAL;                           // station i at i - 1
  std::array<float, kStationGroupSlots + 1> SURVEYGTOTAL{};  // group g at g

  std::int64_t NSTATION() const { return static_cast<std::int64_t>(stations.size()); }
};

struct StationInputs {
  std::array<ScenarioStations, kMaxScenarios> city;
  std::int16_t READOK = 1;  // 0 after a station-count or group limit was passed
  std::string failed_file;  // the station file named by "Errors reading station file "
};

// ---- Special markets -----------------------------------------------------------
inline constexpr int kSpecialMarketValues = 18;

struct SpecialMarketInputs {
  bool on = false;
  std::array<std::string, kMaxScenarios> SPECIALMKTSFILENAME;  // ".bin" names
  std::string stem;  // the mode-share files are named after it
  std::array<std::int64_t, kMaxScenarios> NSPECRECORDS{};
  // SPECIALMARKETSSUM(kind 1..2, scenario, i 1..18) at [kind-1][scenario-1][i-1].
  std::array<std::array<std::array<double, kSpecialMarketValues>, kMaxScenarios>, 2> SPECIALMARKETSSUM{};
};

// ---- Survey trip tables --------------------------------------------------------
struct SurveyInputs {
  // SURVEYTRIPDATA(slot, purpose, path, access, own, i, j) over the class ranges;
  // slot NCITY + 1 holds the sums when the application type is not 0.
  Table<float, Scenario, Purpose, Path, Access, Own, District, District> SURVEYTRIPDATA{"SURVEYTRIPDATA"};
  Table<float, Scenario, Purpose, Path, Access, Own, District> SURVEYROWSUM{"SURVEYROWSUM"},
      SURVEYCOLSUM{"SURVEYCOLSUM"};
  Table<float, Scenario, Purpose, Path, Access, Own> SURVEYTOTSUM{"SURVEYTOTSUM"};
  std::vector<std::string> STATNOTFOUNDSTAT;  // sorted, scenario digit + stop identifier
  std::vector<std::string> BADSURVEYTAZ;      // zone keys already reported
  // What each scenario's survey held, for the log and the report's head:
  // a survey stands for the riders it was expanded to, so its records and
  // trips are told, and what it could not tie to the project is counted.
  struct Read {
    std::int64_t records = 0;
    double trips = 0;           // every trip value of the file
    double taken = 0;           // what went into the survey matrices
    double expand_to = 0;       // the linked trips the targets give (0: none)
    std::int64_t zones_unknown = 0;  // distinct zone keys the district file lacks
    double trips_unknown = 0;        // trips of the pairs with such a zone
    std::int64_t groups_unread = 0;  // trip groups that do not convert (skipped)
    std::vector<std::string> far_values;  // "line n: value", the first few
    std::int64_t far_count = 0;
  };
  std::array<Read, kMaxScenarios> read{};
  // Scenarios whose survey total is off its targets' linked trips beyond
  // the warning bound (the run goes on), each as a sentence.
  std::vector<std::string> total_notes;
};

// ---- Station-group and station-to-station work arrays ----------------------
inline constexpr std::int64_t kG4GRecords = 3500000;
inline constexpr std::size_t kG4GKeyLength = 145;

struct WorkArrays {
  int S = 0;  // station-to-station dimension
  Table<float, Scenario, Purpose, Path, Access, Own, StationSeq, StationSeq> MODELS2SPA{"MODELS2SPA"};
  Table<float, Purpose, Path, Access, Own, StationSeq, StationSeq> MODELS2SPPA{"MODELS2SPPA"};
  summaries::G4GKEYLIST G4GKEY;  // the keys and how many are in use
  std::vector<float> G4GTRIPS;  // (2, 5, 4, record), first index fastest
  bool g4g_allocated = false;
};

// ---- Everything read at start-up --------------------------------------------
struct StartupInputs {
  TripGroupInputs trip_groups;
  std::array<ScenarioLists, kMaxScenarios> lists;
  RouteInputs routes;
  ZoneInputs zones;
  SummaryClasses summary;
  StationInputs stations;
  SpecialMarketInputs special_markets;
  SurveyInputs survey;
  WorkArrays work;

  ScenarioLists& list(int scenario) { return lists[static_cast<std::size_t>(scenario - 1)]; }
  const ScenarioLists& list(int scenario) const { return lists[static_cast<std::size_t>(scenario - 1)]; }
};

}  // namespace tarvo::model
