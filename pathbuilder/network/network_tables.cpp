/*
 * Reads fixed-size records from the auto skim file and answers lookups in two tables sorted by a
 * packed 64-bit key. The file must be opened before records are read or zones scanned; without it
 * a record is nullopt and the scan gives 0. Stop-pair positions count from 1, and the count
 * methods take such a position, not a stop number.
 */
#include "pathbuilder/network/network_tables.h"

#include <algorithm>
#include <cstring>

namespace pathbuilder::network {

namespace {

// Low byte first, whatever the host's byte order: bytes 34 12 (hex) give 0x1234.
std::uint16_t get_u16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

float get_f32(const unsigned char* p) {
  const std::uint32_t u = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                          (static_cast<std::uint32_t>(p[2]) << 16) |
                          (static_cast<std::uint32_t>(p[3]) << 24);
  float f;
  // Copies the bit pattern instead of converting the number: bytes 00 00 80 3F (hex) become 1.0,
  // not 1065353216.
  std::memcpy(&f, &u, sizeof f);
  return f;
}

}  // namespace

bool AutoSkim::open(const std::string& path) {
  close();
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) return false;
  if (std::fseek(file_, 0, SEEK_END) != 0) {
    close();
    return false;
  }
  const long size = std::ftell(file_);
  if (size < 0) {
    close();
    return false;
  }
  // Integer division drops an incomplete record at the end: 40 bytes count as 2 records.
  records_ = static_cast<std::int64_t>(size) / static_cast<std::int64_t>(kAutoSkimRecordBytes);
  return true;
}

void AutoSkim::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  records_ = 0;
}

std::optional<AutoSkimRecord> AutoSkim::record(std::int64_t n) const {
  if (!file_ || n < 1 || n > records_) return std::nullopt;
  unsigned char b[kAutoSkimRecordBytes];
  // Record 3 starts at byte 32. Each call seeks for itself, so records can be read in any order,
  // but the calls share one file position and must not overlap between threads.
  if (std::fseek(file_, static_cast<long>((n - 1) * static_cast<std::int64_t>(kAutoSkimRecordBytes)),
                 SEEK_SET) != 0 ||
      std::fread(b, 1, sizeof b, file_) != sizeof b)
    return std::nullopt;
  AutoSkimRecord r;
  r.P_MPO = get_u16(b);
  r.A_MPO = get_u16(b + 2);
  r.X_Y_DIST = get_f32(b + 4);
  r.SKIMDIST = get_f32(b + 8);
  r.SKIMTIME = get_f32(b + 12);
  return r;
}

std::int32_t AutoSkim::scan_zone_count() {
  std::int32_t n = 0;
  for (std::int64_t k = 1;; ++k) {
    const auto r = record(k);
    if (!r) break;  // every record has origin 1: the end of the file ends the scan
    // The destination is counted before the origin is tested. With 3 zones, records 1 to 3 give 1,
    // 2, 3 and record 4 (origin 2, destination 1) ends the scan without changing the maximum.
    n = std::max<std::int32_t>(n, r->A_MPO);
    if (r->P_MPO != 1) break;
  }
  N = n;
  return n;
}

std::optional<float> WalkResults::find(std::int32_t centroid, std::int32_t stop) const {
  // The casts through 32 bits stop a negative stop number from spreading its sign into the
  // centroid half. Centroid 2 and stop 5 give 0x0000000200000005.
  const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(centroid)) << 32) |
                            static_cast<std::uint32_t>(stop);
  auto it = std::lower_bound(keys.begin(), keys.end(), key);
  if (it == keys.end() || *it != key) return std::nullopt;
  return cost[static_cast<std::size_t>(it - keys.begin())];
}

std::int64_t StopPairTable::find(std::int32_t first, std::int32_t second) const {
  const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(first)) << 32) |
                            static_cast<std::uint32_t>(second);
  auto it = std::lower_bound(s2spair.begin(), s2spair.end(), key);
  if (it == s2spair.end() || *it != key) return 0;
  return static_cast<std::int64_t>(it - s2spair.begin()) + 1;
}

// The position must lie between 1 and size(), so a 0 from find has to be ruled out first. Bytes
// are held by record number, hence the step through stop2stopkey2; a stored -126 reads back as 1.
int StopPairTable::window_count(std::int64_t position) const {
  const auto r = static_cast<std::size_t>(stop2stopkey2[static_cast<std::size_t>(position - 1)] - 1);
  return window_byte[r] + 127;
}

int StopPairTable::day_count(std::int64_t position) const {
  const auto r = static_cast<std::size_t>(stop2stopkey2[static_cast<std::size_t>(position - 1)] - 1);
  return day_byte[r] + 127;
}

}  // namespace pathbuilder::network
