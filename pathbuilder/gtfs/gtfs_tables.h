// The tables the GTFS loading fills: routes, trips, day types, edit list,
// stops, frequency records, coded transfers and the stop-time table, with
// their sorted indexes. One GtfsTables belongs to the run and lives until it
// ends. Storage grows with the input; each table's limit stays a named
// constant with its message.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pathbuilder/gtfs/idcode.h"

namespace pathbuilder::gtfs {

inline constexpr int kMaxRoutes = 2000;
inline constexpr int kMaxTrips = 70000;
inline constexpr int kMaxNoOpTrips = 500000;
inline constexpr int kMaxDayTypes = 50000;
inline constexpr int kMaxNotOperated = 10000;
inline constexpr int kMaxEdits = 50000;
inline constexpr int kMaxRerouteStations = 5000;
inline constexpr int kMaxStops = 70000;
inline constexpr int kMaxFrequencies = 5000;
inline constexpr int kMaxTransfers = 10000;
inline constexpr std::int64_t kMaxStopTimes = 5000000;
inline constexpr std::int64_t kMaxFeedStopTimes = 3000000;  // usable lines of one feed
inline constexpr int kEditSlots = 20;

// Unset trip times.
inline constexpr float kUnsetLow = -9000.0f;
inline constexpr float kUnsetHigh = 9000.0f;

// Where a route, trip or stop was read, for the message of an id given
// twice: its line in its file (from 1, the header being line 1; 0 for a
// record no file gives) and, when the feed's column settings kept only part
// of the id, the id as the file gives it.
struct RecordSource {
  std::int32_t line = 0;
  std::string uncut_id;
};

struct RouteRecord {
  IdCode code;                 // route code
  std::string short_name;      // route_short_name, or the long name when blank (40)
  std::string long_name;       // route_long_name (40)
  std::string desc;            // route_desc (40)
  int route_type = 0;          // 0..8: its basic type; a type without one is 8 (Other)
  int use_flag = 0;
  char suffix = ' ';
  int feed = 0;                // 1 .. NFEEDS
  int new_route = 0;
  float board_fare = 0.0f;
  RecordSource source;
};

// The stops of one trip matched by re-route and begin/end records.
struct EditSlot {
  std::uint8_t first_mark = 0, second_mark = 0;
  std::int32_t first_record = 0, second_record = 0;
  float start_value = 0, end_value = 0, first_arrival = 0, second_arrival = 0;
};
using EditSlots = std::array<EditSlot, kEditSlots>;

struct TripRecord {
  std::int64_t route_no = 0;
  IdCode route_code;
  IdCode trip_code;
  IdCode block_code;            // blank when none
  int route_type = 0;
  int direction = 0;
  float user_wait = 0.0f;
  int feed = 0;                 // feed the trip was read from
  std::uint8_t freq_mark = 0;   // 1: template of a frequency record
  std::int32_t copy_count = 0;  // copies made from it so far
  float first_min = kUnsetHigh; // earliest arrival of its kept stop times
  float last_min = kUnsetLow;   // latest departure
  // Edit-list fields (see editlist_apply.h).
  float EditTime1 = kUnsetHigh;
  float EditTime2 = kUnsetLow;
  float begin_bound = kUnsetLow;
  float end_bound = kUnsetHigh;
  std::int32_t reroute1 = 0, reroute2 = 0;
  // Positions in the stop-time order list (movement step), 0 = none.
  std::int64_t first_pos = 0, last_pos = 0;
  RecordSource source;          // trips.txt (a frequency trip: its template's)
};

struct EditRecord {
  int feed = 0;
  int command = 0;              // 1 .. 14
  int first_station = 0;        // position in REROUTE, 0 = none
  int last_station = -1;        // -1 = none
  IdCode stop1 = kWildcard, stop2 = kWildcard, route = kWildcard, trip = kWildcard;
  int rerouting_type = 4;       // 1 Replace Start, 2 Replace Middle, 3 Replace End, 4 No change
};

struct RerouteStation {
  IdCode code;
  float run_time = 0.0f;        // minutes, as given
  float cum_time = 0.0f;        // sum of the record's running times so far
};

// One stop of the stop table: zone centroid, park-and-ride facility or GTFS stop.
struct StopRecord {
  IdCode stop_id;
  std::string stop_name;        // 40
  std::string stop_desc;        // 40
  float stop_lat = 0.0f, stop_lon = 0.0f;
  IdCode parent_sta = "          ";
  int stop_pnrtype = 0;
  float stop_pnrcost = 0.0f;
  int stop_used = 0, stop_usedFG = 0;
  int gtfs_set = 0;             // feed, 0 for centroids
  char stop_suffix = ' ';
  std::array<std::int32_t, 10> next_stop;
  std::array<float, 10> next_time;
  float walk_pen = 0, knr_pen = 0, pnr_pen = 0, same_xfer = 0, diff_xfer = 0;
  int new_sta = 0;
  int ConnectingFlag = 0;
  int zone_link = 0;
  int trip_end = 0;
  int fare_zone = 0;
  RecordSource source;          // stops.txt; line 0 for centroids and facilities
  StopRecord() { next_stop.fill(-999); next_time.fill(-999.0f); }
};

struct FreqRecord {
  IdCode trip_code;
  float start = 0, end = 0, headway = 0;  // minutes
  float reference = 9999.0f;
  std::int64_t lo_index = 9999, hi_index = -9999;  // headway index range
  int first_copy = 0;          // copy number of the first trip made from the record
  int template_missing = 0;
  int FREQUSEDMARK = 0;
  int offset = 0;              // minutes
  std::int64_t base_trip = 0;
  // The same times in double precision, from which departures are counted
  // (start + k x headway), so that the last departure is not lost to rounding.
  double start_d = 0, end_d = 0, headway_d = 0;
  // Another record of the same trip starts at this one's end: the departure
  // at that minute is the next record's, and this one's end is not a departure.
  bool end_shared = false;
};

struct TransferRecord {
  IdCode from_code, to_code;
  int transfer_type = 0;
  int used = 0;
  float min_time = 0.0f;       // seconds
  std::int64_t from_stop = 0, to_stop = 0;
};

// One record of the stop-time table: a trip at a stop (with the movement
// from its previous stop once the movement step ran), or a connector
// (trip -1 walk/transfer, -2 kiss-and-ride, -3 park-and-ride).
struct StopTime {
  std::int32_t trip_no = 0;
  std::int32_t a_stop = 0;
  float dep_tim = 0.0f;
  std::int32_t b_stop = 0;
  float arr_tim = 0.0f;
  float dep_nxt = 0.0f;
  std::uint8_t pu_a = 0;        // pickup type at a_stop
  std::uint8_t do_b = 0;        // drop-off type at b_stop
  std::uint8_t pu_b = 0;        // pickup type at b_stop
  std::uint8_t status1 = 1;     // 1 = time given
  std::uint8_t feed = 0;
  std::uint8_t status2 = 1;
  std::int32_t recno = 0;       // line number in stop_times.txt, 0 when synthesized
};

// A latitude band of the study region (bounds included).
struct LatBand {
  float lat_min = 0, lat_max = 0, lon_min = 0, lon_max = 0;
};
using Bands = std::array<LatBand, 8>;

// What the stop table needs of a zone centroid.
struct CentroidPoint {
  std::string zone_key;  // 12
  std::string fips;      // 8
  int cfn = 0;
  float lat = 0.0f, lon = 0.0f;
};

// A sorted index from code to number (ROUTEKEY, STOPKEY, TRIPKEY).
struct CodeIndex {
  std::vector<IdCode> codes;           // ascending
  std::vector<std::int64_t> numbers;   // parallel
  // Number of a code, 0 when absent.
  std::int64_t find(std::string_view code) const;
};

struct GtfsTables {
  LongNameList longnames;

  std::vector<RouteRecord> ROUTE;      // route n at [n-1]
  CodeIndex ROUTEKEY;

  // Service ids that run on the service day (control-file DayType lines first).
  std::vector<std::string> DAYTYPE;
  std::vector<char> DAYTYPESUFFIX;
  std::vector<std::string> NOTOPERATED;
  std::vector<char> NOTOPERATEDSUFFIX;
  std::vector<std::string> not_operated_sorted;  // 101-character keys, ascending
  int period_first = 0, period_last = 0;         // period window, minutes
  // The dates each feed's calendars cover (YYYYMMDD, 0 when none), per
  // feed from 1 at [k-1], for the message of a service day they miss.
  struct FeedDates {
    int first = 0, last = 0;
    void cover(int from, int to) {
      if (first == 0 || from < first) first = from;
      if (to > last) last = to;
    }
  };
  std::vector<FeedDates> feed_dates;
  // The files each feed's routes, trips and stops were read from, per feed
  // from 1 at [k-1], for messages.
  struct FeedFiles {
    std::string routes, trips, stops;
  };
  std::vector<FeedFiles> feed_files;
  // Feed k's entry, the list grown to it (k from 1).
  FeedFiles& record_files_of_feed(int k);
  // Feed k's files; none for a feed not read (or k 0, a centroid's).
  const FeedFiles& files_of_feed(int k) const;

  std::vector<TripRecord> TRIP;        // trip n at [n-1]
  std::vector<IdCode> NOOPTRIP;        // trips not run on the service day (sorted after trips)
  CodeIndex TRIPKEY;

  std::vector<EditRecord> EDITLIST;
  std::vector<RerouteStation> REROUTE;
  std::vector<EditSlots> edit_slots;   // per trip, only when a feed has re-route records

  std::vector<StopRecord> STOP;        // stop n at [n-1]
  CodeIndex STOPKEY;
  int NCENT = 0;
  int pnr_count = 0;

  std::vector<FreqRecord> FREQ;
  std::vector<TransferRecord> XFER;

  std::vector<StopTime> stoptm;        // record n at [n-1]
  std::int64_t stoptm_before_frequencies = 0;
  // Movement step: stop-time order list (record numbers in trip/time order).
  std::vector<std::int64_t> stoptm_order;
  std::vector<std::int64_t> stoptm_position;  // position of each record in the order

  std::int64_t NROUTE() const { return static_cast<std::int64_t>(ROUTE.size()); }
  std::int64_t NTRIP() const { return static_cast<std::int64_t>(TRIP.size()); }
  std::int64_t NS() const { return static_cast<std::int64_t>(STOP.size()); }
  std::int64_t NF() const { return static_cast<std::int64_t>(FREQ.size()); }
  std::int64_t NX() const { return static_cast<std::int64_t>(XFER.size()); }
  std::int64_t NEDIT() const { return static_cast<std::int64_t>(EDITLIST.size()); }
};

// GETORIGNAME with the frequency form: the GTFS id behind any code.
std::string orig_name(const GtfsTables& t, std::string_view code);
// The first n characters of orig_name, blank-padded to n.
std::string orig_name_padded(const GtfsTables& t, std::string_view code, std::size_t n);
// The id as its feed writes it, for messages: orig_name without the feed
// suffix the code carries.
std::string feed_id(const GtfsTables& t, std::string_view code);

// The source of a record read from line li (from 0) of its file, whose id
// the feed's column settings kept as `kept`.
RecordSource record_source(std::size_t li, std::string_view id, std::string_view kept);
// What follows a duplicate key's message: the id as the feed gives it, both
// lines and the file ("stop_id A5 is given twice: lines 3 and 9 of .../stops.txt");
// two ids the column settings cut to one are both named. Empty when either
// record has no line.
std::string given_twice(std::string_view what, const std::string& kept, const RecordSource& a,
                        const std::string& file_a, const RecordSource& b, const std::string& file_b);

}  // namespace pathbuilder::gtfs
