// The special-market records: the four-year table of the census extraction
// (316 bytes) and the one-year table of the growth program that the model
// reads (100 bytes), packed field by field, little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace common::zonepair {

inline constexpr std::size_t kSpecMkt4YRecordLength = 316;
inline constexpr std::size_t kSpecMktRecordLength = 100;
static_assert(12 + 12 + 4 + 4 * 72 == kSpecMkt4YRecordLength);
static_assert(12 + 12 + 4 + 4 * 18 == kSpecMktRecordLength);

struct SPECMKT4YRECORD {
  std::array<char, 12> P_ZONE{};
  std::array<char, 12> A_ZONE{};
  std::int32_t SPECIALFLAG = 0;
  std::array<float, 72> SMVAL{};  // value n at index n-1: 24(p-1) + 6(y-1) + 2c + m
};

struct SPECMKTRECORD {
  std::array<char, 12> P_ZONE{};
  std::array<char, 12> A_ZONE{};
  std::int32_t SPECIALFLAG = 0;
  std::array<float, 18> VALUES{};  // purpose, then cars, then transit before total
};

void pack(const SPECMKT4YRECORD& r, std::span<unsigned char, kSpecMkt4YRecordLength> out);
void unpack(std::span<const unsigned char, kSpecMkt4YRecordLength> in, SPECMKT4YRECORD& r);
void pack(const SPECMKTRECORD& r, std::span<unsigned char, kSpecMktRecordLength> out);
void unpack(std::span<const unsigned char, kSpecMktRecordLength> in, SPECMKTRECORD& r);

// Sequential reading and writing; a short last record ends the file.
bool read_record(std::FILE* f, SPECMKT4YRECORD& r);
bool read_record(std::FILE* f, SPECMKTRECORD& r);
bool write_record(std::FILE* f, const SPECMKT4YRECORD& r);
bool write_record(std::FILE* f, const SPECMKTRECORD& r);

// The dictionary of the one-year table, line by line.
std::vector<std::string> specmkt_dictionary_lines();

}  // namespace common::zonepair
