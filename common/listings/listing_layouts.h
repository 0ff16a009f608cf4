// Fixed-column layouts of the text files one program of the suite writes and
// the model reads: the path builder's trip-group, trip-group stop and stop
// listings, the skim merge's stop and trip lists, the zone tools' station and
// district tables, the census extraction's zone summary and the zone match's
// growth factors. Columns count from 1, as the readers' column helper takes
// them; the round-trip tests run each writer's line through the reader.
#pragma once

#include <cstddef>

namespace common::listings {

struct Column {
  std::size_t first;  // from 1
  std::size_t width;
  constexpr std::size_t last() const { return first + width - 1; }
};

// Of a field repeated `count` times side by side: the k-th (from 0).
constexpr Column repeated(Column c, std::size_t k) { return {c.first + k * c.width, c.width}; }

// ---- Path builder: trip_groups.txt (one header line) -----------------------
namespace trip_groups {
inline constexpr Column kTripNo{1, 8};
inline constexpr Column kTripId{10, 25};
inline constexpr Column kRouteNo{36, 8};
inline constexpr Column kRouteId{45, 25};
inline constexpr Column kGroupNo{71, 8};
inline constexpr Column kTime{80, 5};
inline constexpr Column kNextTrip{86, 8};
}  // namespace trip_groups

// ---- Path builder: trip_group_stops.txt (one header line) ------------------
namespace trip_group_stops {
inline constexpr Column kGroupNo{1, 7};
inline constexpr Column kSeqNo{9, 4};
inline constexpr Column kStopNo{14, 8};
inline constexpr std::size_t kStopIdFirst = 23;  // text to the end of the line,
inline constexpr std::size_t kStopIdWidth = 25;  // written 25 wide
}  // namespace trip_group_stops

// ---- Path builder: SKIMstops.txt (one header line) ---------------------------
namespace skim_stops {
inline constexpr Column kStopNo{1, 10};
inline constexpr Column kStopId{23, 25};
inline constexpr Column kStopName{49, 40};
inline constexpr Column kUsedFG{137, 2};  // 1 when a fixed-guideway trip serves the stop
inline constexpr Column kLat{140, 12};
inline constexpr Column kLon{153, 12};
}  // namespace skim_stops

// ---- Skim merge: STOPList.txt and TRIPList.txt (no header) -------------------
// Six schedule sets side by side in the order PK_TR, OP_TR, PK_FG, OP_FG,
// PK_BS, OP_BS: field = 2 x (set - 1) + period, set TRN 1, FG 2, BS 3.
inline constexpr std::size_t kListSets = 6;
inline constexpr int kMaxListNumber = 80000;  // stop and trip numbers 1..80000
constexpr std::size_t list_field(int set, int period) { return static_cast<std::size_t>(2 * (set - 1) + period - 1); }

namespace stop_list {
inline constexpr Column kStopNo{1, 10};
inline constexpr Column kShortId{11, 10};   // x6
inline constexpr Column kStopId{71, 25};    // x6, columns 71-220
inline constexpr Column kStopName{221, 40}; // x6
}  // namespace stop_list

namespace trip_list {
inline constexpr Column kTripNo{1, 10};
inline constexpr Column kShortTripId{11, 10};   // x6
inline constexpr Column kShortRouteId{71, 10};  // x6
inline constexpr Column kMode{131, 2};          // x6
inline constexpr Column kRouteName{143, 40};    // x6
inline constexpr Column kBegin{383, 10};        // x6
inline constexpr Column kEnd{443, 10};          // x6
inline constexpr Column kMileage{503, 10};      // x6
inline constexpr Column kRouteId{563, 25};      // x6, to column 712
}  // namespace trip_list

// ---- Zone tools: StationData.asc (394 columns) --------------------------------
namespace station_table {
inline constexpr Column kName{51, 20};
inline constexpr Column kType{71, 3};
inline constexpr Column kNewExisting{74, 3};
inline constexpr Column kPenalty{77, 7};     // x5 of the table's 25 values
inline constexpr Column kSequence{252, 6};
inline constexpr Column kCode{258, 9};
inline constexpr Column kGroup{267, 8};
inline constexpr Column kGroupName{275, 6};
inline constexpr Column kBoardings{281, 8};
inline constexpr Column kStopId{289, 25};    // x4
inline constexpr Column kFareZone{389, 6};
}  // namespace station_table

// ---- Zone tools: the district table (95 columns) ------------------------------
namespace district_table {
inline constexpr Column kDescription{1, 18};
inline constexpr Column kZoneKey{19, 12};
inline constexpr Column kDistrict{31, 3};
inline constexpr Column kLatitude{34, 20};
inline constexpr Column kLongitude{54, 20};
inline constexpr Column kParkCost{74, 10};
inline constexpr Column kCloneZone{84, 12};
inline constexpr std::size_t kRecordLength = kCloneZone.last();  // 95, as the district converter writes it
}  // namespace district_table

// ---- Census extraction: ZoneSum.asc ----------------------------------------------
namespace zone_summary {
inline constexpr Column kZoneKey{6, 12};
inline constexpr Column kZoneKeyShifted{8, 11};  // when columns 6-7 are blank
inline constexpr Column kWorkers{46, 8};
inline constexpr Column kEmployees{54, 8};
inline constexpr Column kArea{62, 12};
inline constexpr Column kEmpDensity{74, 10};
inline constexpr Column kHalfMileEmpDensity{209, 10};
inline constexpr Column kHalfMileEmp{219, 10};
inline constexpr Column kHalfMileArea{229, 10};
inline constexpr std::size_t kExclusionFirst = 8;  // exclusion keys compare from here
}  // namespace zone_summary

// ---- Zone match: growth factors (population and employment) ----------------------
namespace growth_factors {
inline constexpr Column kZoneKey{1, 12};
// Year option k (0 base, 1..4 forecasts).
constexpr Column population(int k) { return {13 + 14 * static_cast<std::size_t>(k), 14}; }
constexpr Column employment(int k) { return {83 + 14 * static_cast<std::size_t>(k), 14}; }
}  // namespace growth_factors

}  // namespace common::listings
