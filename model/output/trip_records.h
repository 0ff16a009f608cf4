// The zone-pair trip record of the output data files: the one codec of the
// scratch files (".skr") that the zone-pair pass writes and the summary steps
// at the end of the run merge, compare and condense.
//
// 378 bytes, no record markers: scenario code (3), a blank, production and
// attraction zone keys (12 + 12), the district and distance text (PDIST I3,
// ADIST I3, auto distance F8.2), then 80 4-byte reals of trips by ownership
// 1..4 (outermost), path 1..5, access 1..4 (innermost), then the person trips
// of ownership 1..4.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "platform/stream_buffer.h"

namespace tarvo::model {

inline constexpr std::size_t kTripHeadLength = 42;
inline constexpr int kOutOwn = 4, kOutPath = 5, kOutAcc = 4;
inline constexpr int kTripValues = kOutOwn * kOutPath * kOutAcc;  // 80
inline constexpr int kPersonValues = kOutOwn;
inline constexpr std::size_t kTripRecordLength = kTripHeadLength + 4 * (kTripValues + kPersonValues);  // 378

// Position (from 0) of trips (own, path, access) in the record's trip values.
constexpr int trip_value_index(int own, int path, int acc) {
  return ((own - 1) * kOutPath + (path - 1)) * kOutAcc + (acc - 1);
}

struct TRIPRECORD {
  std::array<char, kTripHeadLength> head{};
  std::array<float, kTripValues> trips{};
  std::array<float, kPersonValues> persons{};

  float& trip(int own, int path, int acc) { return trips[static_cast<std::size_t>(trip_value_index(own, path, acc))]; }
  float trip(int own, int path, int acc) const { return trips[static_cast<std::size_t>(trip_value_index(own, path, acc))]; }
  std::string_view head_text() const { return {head.data(), head.size()}; }
  bool head_blank() const;
};

// The 42-character head: code, blank, keys and the district and distance
// text (a distance too wide for F8.2 prints as asterisks).
std::array<char, kTripHeadLength> trip_record_head(std::string_view city_code, std::string_view p_zone,
                                                   std::string_view a_zone, int PDIST, int ADIST, float auto_dist);

void pack(const TRIPRECORD& r, std::span<unsigned char, kTripRecordLength> out);
void unpack(std::span<const unsigned char, kTripRecordLength> in, TRIPRECORD& r);

// A stream of trip records, written or read.
class TripFile {
 public:
  enum class Status { Ok, End, Short };
  TripFile() = default;
  TripFile(const TripFile&) = delete;
  TripFile& operator=(const TripFile&) = delete;
  ~TripFile() { close(); }

  // Creates (or replaces) the file; false when it cannot be created.
  bool create(const std::string& path);
  // Opens an existing file for reading; false when there is none.
  bool open_read(const std::string& path);
  bool is_open() const { return f_ != nullptr; }
  const std::string& path() const { return path_; }
  // False once any write failed.
  bool write(const TRIPRECORD& r);
  // Short: the file ends inside a record.
  Status read(TRIPRECORD& r);
  std::int64_t records() const { return records_; }
  // Closes; false when any write or the close failed.
  bool close();
  // The error number of the first failed create, write or close, for the
  // message that names the file; 0 when none.
  int error() const { return error_; }

 private:
  std::FILE* f_ = nullptr;
  platform::StreamBuffer buffer_;
  std::string path_;
  bool failed_ = false;
  int error_ = 0;
  void fail(int error);
  std::int64_t records_ = 0;
};

}  // namespace tarvo::model
