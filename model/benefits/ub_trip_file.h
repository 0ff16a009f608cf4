// The user-benefit trip file: the one codec that the model's writer and the
// user-benefit analysis's reader share.
//
// Binary forms are plain little-endian byte streams: version 1 is the 88-byte
// header followed by 66-byte records; version 2 puts the tag "v002" before
// the same header. The text form is three header lines ("Header ", "Info   ",
// "Fields: ") and one line per record. Records carry the production and
// attraction zone numbers, the segment (car-ownership class 1..3) and 15
// values in the order of the "Fields: " line.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarvo::model::benefits {

inline constexpr std::size_t kUBHeaderLength = 88;
inline constexpr std::size_t kUBRecordLength = 66;
inline constexpr std::size_t kUBTagLength = 4;
inline constexpr std::string_view kUBVersion2Tag = "v002";
inline constexpr int kUBValues = 15;

// Form of the files: binary version 1, binary version 2 (tagged), text.
enum class UBForm : char { Binary = 'B', Version2 = '2', Text = 'A' };

struct UBHEADER {
  std::int32_t NFILEZONE = 0;
  std::int32_t NFILESEG = 3;
  float RFILECOEFT = 0.0f;  // transit coefficient (utility per minute)
  float RFILECOEFA = 0.0f;  // auto coefficient
  std::string CFILEPURP;    // 6: purpose code, blank-padded
  std::string CFILETOD;     // 6: "Allday"
  std::string CFILEALT;     // 60: alternative name
};

// Positions (0-based) of the 15 values.
namespace uv {
inline constexpr int PersonTrips = 0, MotorizedTrips = 1, AutoUtil = 2, PctCW = 3, TrnShareCW = 4, PctMD = 5,
                     TrnShareMD = 6, Adjust1 = 7, Adjust2 = 8, WalkTransit = 9, KnrTransit = 10, PnrTransit = 11,
                     WalkProject = 12, KnrProject = 13, PnrProject = 14;
}

struct UBRECORD {
  std::int16_t PZONE = 0, AZONE = 0, SEGNO = 0;
  std::array<float, kUBValues> VALUES{};
};

inline constexpr std::string_view kUBFieldsLine =
    "Fields: pzone,azone,segment,person_trips,motorized_trips,auto_util,pct_cw,trnshare_cw,pct_md,trnshare_md,"
    "adjust1,adjust2,wlk-trn-trips,knr-trn-trips,pnr-trn-trips,wlk-proj-trips,knr-proj-trips,pnr-trn-trips";

void pack(const UBHEADER& h, std::span<std::uint8_t, kUBHeaderLength> out);
void unpack(std::span<const std::uint8_t, kUBHeaderLength> in, UBHEADER& h);
void pack(const UBRECORD& r, std::span<std::uint8_t, kUBRecordLength> out);
void unpack(std::span<const std::uint8_t, kUBRecordLength> in, UBRECORD& r);

// Text form: the "Header " line (without the "Info" and "Fields" lines), the
// "Info   " line with a count, a record line and their readers.
std::string text_header_line(const UBHEADER& h);
std::string text_info_line(std::int64_t count);
std::string text_record_line(const UBRECORD& r);
bool parse_text_header_line(std::string_view line, UBHEADER& h);
std::optional<std::int64_t> parse_text_info_line(std::string_view line);
bool parse_text_record_line(std::string_view line, UBRECORD& r);

// ---- Streams --------------------------------------------------------------

// The head of a trip file: binary forms write the tag (version 2) and the
// header; the text form writes its three lines with an Info count of
// `count`. False on a write failure.
bool write_head(std::FILE* f, UBForm form, const UBHEADER& h, std::int64_t count);
bool write_record(std::FILE* f, UBForm form, const UBRECORD& r);
// Text form: rewrites the Info count of a file whose head starts at byte 0.
bool patch_text_info(std::FILE* f, const UBHEADER& h, std::int64_t count);

enum class ReadStatus { Ok, End, Short };
// Binary head: the tag decides the version (2 for "v002"; an untagged file
// is read from its first byte as version 1); `unsupported_tag` is set to the
// four bytes of a "v00x" tag other than "v002", after which the header
// follows the tag. Short when the file ends inside the head.
ReadStatus read_binary_head(std::FILE* f, UBHEADER& h, int& version, std::string* unsupported_tag = nullptr);
// The next binary record: End at the end of the file, Short when the file
// ends inside a record.
ReadStatus read_binary_record(std::FILE* f, UBRECORD& r);

}  // namespace tarvo::model::benefits
