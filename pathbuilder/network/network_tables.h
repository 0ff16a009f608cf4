// What the network phases build for the path search: the nearest centroid of
// each stop with the auto skim, the stop-to-stop frequency table, the walk
// results over a street network and the trip-group marks and block order.
// Owned by the run; filled phase by phase.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace pathbuilder::network {

// The planning agency's auto skim: fixed 16-byte records, record
// (P - 1) x N + A for origin P and destination A.
struct AutoSkimRecord {
  std::uint16_t P_MPO = 0, A_MPO = 0;
  float X_Y_DIST = 0, SKIMDIST = 0, SKIMTIME = 0;
};
inline constexpr std::size_t kAutoSkimRecordBytes = 16;

class AutoSkim {
 public:
  AutoSkim() = default;
  AutoSkim(const AutoSkim&) = delete;
  AutoSkim& operator=(const AutoSkim&) = delete;
  ~AutoSkim() { close(); }

  bool open(const std::string& path);
  bool is_open() const { return file_ != nullptr; }
  void close();
  // Record n (from 1); nullopt when the file holds no such record.
  std::optional<AutoSkimRecord> record(std::int64_t n) const;
  // The highest zone: records 1, 2, ... are read while the origin of the
  // record last read is 1; the largest destination read.
  std::int32_t scan_zone_count();

  std::int32_t N = 0;  // highest zone, 0 before the scan

 private:
  std::FILE* file_ = nullptr;
  std::int64_t records_ = 0;
};

// Walk results over the street network: the cost from a centroid to a stop.
struct WalkResults {
  std::vector<std::uint64_t> keys;  // centroid << 32 | stop, ascending
  std::vector<float> cost;          // parallel
  std::optional<float> find(std::int32_t centroid, std::int32_t stop) const;
};

// The stop-to-stop frequency table: one record per ordered stop pair served
// by at least one trip; counts stored as count - 127 (saturating at 254).
struct StopPairTable {
  std::vector<std::uint64_t> s2spair;        // first stop << 32 | second stop, ascending
  std::vector<std::int64_t> stop2stopkey2;   // record number at each position
  std::vector<std::int8_t> window_byte;      // by record number - 1
  std::vector<std::int8_t> day_byte;         // by record number - 1
  std::int64_t maximum = 0;                  // largest live count before a compaction

  std::int64_t size() const { return static_cast<std::int64_t>(s2spair.size()); }
  // Position (from 1) of a pair, 0 when absent.
  std::int64_t find(std::int32_t first, std::int32_t second) const;
  int window_count(std::int64_t position) const;
  int day_count(std::int64_t position) const;
};

struct NetworkTables {
  // Nearest centroid stop of each stop (index stop - 1), 0 = none found.
  std::vector<std::int32_t> nearest_centroid;
  // Skim zone of each centroid (index centroid - 1), 0 = none.
  std::vector<std::int32_t> skim_zone;
  AutoSkim autoskim;
  WalkResults walk;
  bool walk_results_built = false;
  StopPairTable s2s;
  bool reversed = false;  // times held on the mirrored axis of an arrival-based run

  // Connector phase.
  std::int64_t first_connector = 0;       // stoptm index (from 0) of the first connector
  std::int64_t centroids_with_walk = 0;   // zone centroids with at least one walk connector
  std::int64_t centroid_walk = 0, centroid_knr = 0, centroid_pnr = 0;  // connector records by kind
  std::int64_t pnr_stop = 0, transfer = 0;

  // Trip groups.
  std::vector<std::uint8_t> EXPORTMARK;   // per trip
  std::int64_t FREQUSEDCOUNT = 0;
  std::vector<std::int32_t> NEXTTRIPINBLOCK;  // per trip
  std::vector<std::int64_t> block_record;     // record at block position (from 1)
  std::vector<std::int64_t> block_position;   // block position of record
};

}  // namespace pathbuilder::network
