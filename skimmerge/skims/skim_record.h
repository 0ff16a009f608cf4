// One transit skim record as the merge reads it, from the path builder's
// native binary records (116 or 120 bytes) or the skim merge's own converted
// records (186 bytes, made from comma-separated skims).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/binary_record.h"

namespace skimmerge {

inline constexpr std::size_t kNativeLength = 116;
inline constexpr std::size_t kNativeFareLength = 120;
inline constexpr std::size_t kConvertedLength = 186;

struct SkimRecord {
  std::int16_t access = 0;
  std::string itaz = std::string(12, ' ');
  std::string jtaz = std::string(12, ' ');
  // Access, transfer walk, egress walk, first wait, transfer wait,
  // fixed-guideway and bus in-vehicle times, boardings.
  std::array<float, 8> times{};
  std::array<std::string, 4> istop_in, jstop_in, trip_in;  // 10-character ids
  std::array<std::int16_t, 4> mode_in{};
  // Native records only (0 in converted ones).
  std::array<std::int32_t, 4> istop_no{}, jstop_no{}, trip_no{};
  std::int16_t project_flag = 0;
  float fare = 0.0f;
  SkimRecord();
};

void pack_converted(const SkimRecord& r, std::array<std::uint8_t, kConvertedLength>& out);
void unpack_converted(const std::uint8_t* in, SkimRecord& r);
// The first 116 bytes of a native record (the fare is read separately).
void unpack_native(const std::uint8_t* in, SkimRecord& r);
void pack_native(const SkimRecord& r, std::uint8_t* out, bool with_fare);  // for test fixtures

}  // namespace skimmerge
