// The zone-to-zone table record shared by the census extraction (writer),
// the skim merge (filler), the growth program, the model and the menu's
// query: the 1756-byte binary record, the 2632-column text record, the
// placeholder of the binary form and the two dictionaries.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace common::zonepair {

inline constexpr std::size_t kBinaryRecordLength = 1756;
inline constexpr std::size_t kTextRecordLength = 2632;
inline constexpr int kFloatCount = 196;     // zone data, flows and skims (INFLOAT1)
inline constexpr int kIntCount = 216;       // stop and trip numbers (ININTEGER1), binary only
inline constexpr int kYearCount = 8;        // auto distance and time by year
inline constexpr int kFlagCount = 18;       // project flags (ININTEGER2), binary only
inline constexpr int kStopIdCount = 96;     // stop ids, text only
inline constexpr int kStopIdWidth = 10;

static_assert(8 + 12 + 4 + 12 + 4 + 4 * kFloatCount + 4 * kIntCount + 4 * kYearCount + 2 * kFlagCount ==
              kBinaryRecordLength);
static_assert(40 + 8 * kFloatCount + kStopIdWidth * kStopIdCount + 8 * kYearCount == kTextRecordLength);

// Positions (0-based) within INFLOAT1 of the fields other programs name.
namespace fi {
inline constexpr int P_ANY_STA_DIST = 0;
inline constexpr int A_EMP_SQ_MILE = 10;   // the one text field written without decimals
inline constexpr int JTW_NM_0 = 16;        // first of the 16 journey-to-work flows
inline constexpr int JTW_All_0 = 28;
inline constexpr int JTW_All_1 = 29;
inline constexpr int JTW_All_2 = 30;
inline constexpr int JTW_All_ALL = 31;
inline constexpr int SKIM_AUTO_DIST = 32;
inline constexpr int SKIM_AUTO_TIME = 33;
// Transit skim: path type p (0 TRN, 1 FG, 2 BS), period s (0 peak, 1 off-peak),
// access a (0 walk, 1 KNR, 2 PNR), measure m (1..9).
constexpr int skim(int p, int s, int a, int m) { return 34 + 54 * p + 27 * s + 9 * a + (m - 1); }
inline constexpr int kMeasureBusIvtt = 7;
}  // namespace fi

// Positions (0-based) within the year block.
namespace yi {
inline constexpr int AutoDistCurrent = 0;
inline constexpr int AutoTimeCurrent = 1;
}  // namespace yi

// One record in memory. The binary form carries the stop and trip numbers and
// the project flags; the text form carries the stop ids in their place.
struct ZONE2ZONERECORD {
  std::array<char, 8> CITY_CODE{};
  std::array<char, 12> P_ZONE{};
  std::int32_t P_DISTRICT = 0;
  std::array<char, 12> A_ZONE{};
  std::int32_t A_DISTRICT = 0;
  std::array<float, kFloatCount> INFLOAT1{};
  std::array<std::int32_t, kIntCount> ININTEGER1{};
  std::array<float, kYearCount> YEAR{};
  std::array<std::int16_t, kFlagCount> ININTEGER2{};
  std::array<std::array<char, kStopIdWidth>, kStopIdCount> STOPID{};

  ZONE2ZONERECORD();
  std::string_view p_zone() const { return {P_ZONE.data(), P_ZONE.size()}; }
  std::string_view a_zone() const { return {A_ZONE.data(), A_ZONE.size()}; }
};

// Copies text into a fixed character field, blank-padded or cut.
template <std::size_t N>
void set_text(std::array<char, N>& field, std::string_view text) {
  field.fill(' ');
  for (std::size_t i = 0; i < N && i < text.size(); ++i) field[i] = text[i];
}

// Binary form, field by field, little-endian.
void pack_binary(const ZONE2ZONERECORD& r, std::span<unsigned char, kBinaryRecordLength> out);
void unpack_binary(std::span<const unsigned char, kBinaryRecordLength> in, ZONE2ZONERECORD& r);

// Reads the next binary record. Returns false at the end of the file; a
// short last record is dropped (and counted in *partial when given).
bool read_binary(std::FILE* f, ZONE2ZONERECORD& r, bool* partial = nullptr);
bool write_binary(std::FILE* f, const ZONE2ZONERECORD& r);
// Record n (from 0) of an open table, for rewriting records in place.
bool read_binary_at(std::FILE* f, long long n, ZONE2ZONERECORD& r);
bool write_binary_at(std::FILE* f, long long n, const ZONE2ZONERECORD& r);

// Text form: one 2632-character line without its line end.
std::string format_text(const ZONE2ZONERECORD& r);
// Parses a text line (a short line reads as if blank-padded). On a field that
// is not a number returns false and names the field in *bad_field.
bool parse_text(std::string_view line, ZONE2ZONERECORD& r, std::string* bad_field = nullptr);

// First text column (from 1) of INFLOAT1 value i (0-based) and of year value i.
constexpr std::size_t text_column_of_float(int i) { return 41 + 8 * static_cast<std::size_t>(i); }
constexpr std::size_t text_column_of_year(int i) { return 2569 + 8 * static_cast<std::size_t>(i); }
constexpr std::size_t text_column_of_stop_id(int i) { return 1609 + 10 * static_cast<std::size_t>(i); }
// First binary byte (from 1) of INFLOAT1 value i and of year value i.
constexpr std::size_t byte_of_float(int i) { return 41 + 4 * static_cast<std::size_t>(i); }
constexpr std::size_t byte_of_year(int i) { return 1689 + 4 * static_cast<std::size_t>(i); }

// Single fields of a packed binary record, for readers that touch only a few.
using BinaryRecordBytes = std::array<unsigned char, kBinaryRecordLength>;
float binary_float(const BinaryRecordBytes& b, int i);            // INFLOAT1 value i (0-based)
void set_binary_float(BinaryRecordBytes& b, int i, float v);
float binary_year(const BinaryRecordBytes& b, int i);             // year value i (0-based)
// Reads the next record's bytes; false at the end (a short last record sets *partial).
bool read_binary_bytes(std::FILE* f, BinaryRecordBytes& b, bool* partial = nullptr);

// An 8-column R value of the text form: 2 decimals (asterisks when too wide).
std::string format_text_value(float v);

// Table form and the placeholder of the binary form.
enum class TableForm { Text = 1, Binary = 2 };
inline constexpr std::string_view kPlaceholderTag = "See binary zone2zone";
inline constexpr std::string_view kPlaceholderLine1 = "See binary zone2zone file";
// True when the first 20 bytes (after a byte-order mark, if any) are the placeholder tag.
bool is_placeholder_prefix(std::string_view first_bytes);

// Dictionaries: title line, record length, one line per field.
struct DictionaryField {
  std::string name;
  char type;          // C, I, F, R
  int start;          // from 1
  int width;
  int display_width;
  int decimals;       // -1: the stop-id form, which has no decimals item
};
const std::vector<DictionaryField>& binary_fields();  // 443 fields
const std::vector<DictionaryField>& text_fields();    // 305 fields
std::vector<std::string> dictionary_lines(TableForm form);
std::string dictionary_line(const DictionaryField& f, bool trailing_comma);

}  // namespace common::zonepair
