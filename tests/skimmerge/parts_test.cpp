// The skim merge's pieces on their own: the line splitter, the conversion of
// comma-separated skim lines, route names, auto skim lines and the census
// block factors.
#include <gtest/gtest.h>

#include "common/text.h"
#include "skimmerge/autoskim/auto_skim.h"
#include "skimmerge/blocks/census_blocks.h"
#include "skimmerge/parse/parseit.h"
#include "skimmerge/skims/listings.h"
#include "skimmerge/skims/skim_sets.h"
#include "tests/skimmerge/project_fixture.h"

namespace skimmerge {
namespace {

using skimmerge_test::pad;

// Slots count from 1. Dropping the padding lets the cases give their texts without trailing
// blanks.
std::string slot_text(const std::string& f, std::size_t k) { return common::rtrim(std::string(slot(f, k))); }

TEST(Parseit, SplitsIntoFixedSlots) {
  struct Case {
    std::string line;
    std::vector<std::pair<std::size_t, std::string>> slots;  // slot, text (trailing blanks dropped)
  };
  const std::string s25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  // These two lines pin the limit of 1000 characters. Here the comma is character 999 and Z is
  // character 1000, the last one that still counts.
  std::string at1000(999, 'a');
  at1000[998] = ',';
  at1000 += "Z";
  // Here the comma itself is character 1000, so the tail lies beyond the limit and slot 2 stays
  // empty.
  std::string comma1000(999, 'b');
  comma1000 += ",tail-never-seen";
  std::string hundred;
  // The line is only 295 characters long, so the 101st number is lost to the number of slots and
  // not to the length limit.
  for (int i = 1; i <= 101; ++i) hundred += (i > 1 ? "," : "") + std::to_string(i);
  const std::vector<Case> cases = {
      {"12,34,ABC", {{1, "12"}, {2, "34"}, {3, "ABC"}, {4, ""}, {100, ""}}},
      {",5", {{1, ""}, {2, "5"}}},
      {"a,,b", {{1, "a"}, {2, ""}, {3, "b"}}},
      {"a, b", {{2, " b"}}},
      {s25 + ",next", {{1, s25.substr(0, 20)}, {2, "next"}}},
      {"\"x,y\",z", {{1, "\"x"}, {2, "y\""}, {3, "z"}}},
      {"   ", {{1, ""}, {2, ""}}},
      {at1000, {{1, std::string(20, 'a')}, {2, "Z"}}},
      {comma1000, {{1, std::string(20, 'b')}, {2, ""}}},
      {hundred, {{1, "1"}, {100, "100"}}},  // the 101st field has no slot
  };
  // One buffer serves all the cases, so text left over from an earlier line would show up in slots
  // expected to be empty.
  std::string FIELDC;
  for (const auto& c : cases) {
    PARSEIT(c.line, FIELDC);
    // 100 slots of 20 characters. Asserted first, since the slots are then read by position.
    ASSERT_EQ(FIELDC.size(), 2000u);
    for (const auto& [k, text] : c.slots) EXPECT_EQ(slot_text(FIELDC, k), text) << c.line.substr(0, 40) << " slot " << k;
  }
  // Blanks stay inside the slot.
  PARSEIT("a, b ,c", FIELDC);
  EXPECT_EQ(std::string(slot(FIELDC, 2)), pad(" b ", 20));
}

TEST(SkimConversion, BuildsTheConvertedRecord) {
  using skimmerge_test::CsvLeg;
  std::array<double, 16> c{};
  // Sixteen different values let each expected time show which columns it was built from: column n
  // holds n - 3.
  for (std::size_t i = 0; i < 16; ++i) c[i] = static_cast<double>(i + 1);  // columns 4..19 = 1..16
  const std::string line = skimmerge_test::csv_skim_line(
      2, "480010000001", "480010000002", c,
      {{3, "T1", "ZSTOP1", "ZSTOP2"}, {-2, "T2", "S3", "S4"}, {}, {1, "T4", "S7", "S8"}});
  std::string FIELDC;
  PARSEIT(line, FIELDC);
  SkimRecord r;
  ASSERT_TRUE(convert_skim_fields(FIELDC, r));
  EXPECT_EQ(r.access, 2);
  EXPECT_EQ(r.itaz, "480010000001");
  EXPECT_FLOAT_EQ(r.times[0], 1);                                  // access
  EXPECT_FLOAT_EQ(r.times[4], 5);                                  // transfer wait
  // The sum is 89. Value 10 is missing from it because it goes to times[6] alone, and value 6 is
  // left out.
  EXPECT_FLOAT_EQ(r.times[5], 7 + 8 + 9 + 11 + 12 + 13 + 14 + 15);  // all in-vehicle but bus and "ivtt"
  EXPECT_FLOAT_EQ(r.times[6], 10);                                 // bus
  EXPECT_FLOAT_EQ(r.times[7], 16);                                 // boardings
  EXPECT_EQ(r.mode_in[0], 3);
  EXPECT_EQ(r.istop_in[0], std::string(10, ' '));  // boarding id starting with Z is blanked
  EXPECT_EQ(r.jstop_in[0], pad("ZSTOP2", 10));      // alighting id is not
  EXPECT_EQ(r.mode_in[1], 0);                      // negative route type
  EXPECT_EQ(r.mode_in[2], 0);                      // empty leg
  EXPECT_EQ(r.trip_in[2], std::string(10, ' '));
  EXPECT_EQ(r.trip_in[3], pad("T4", 10));

  std::array<std::uint8_t, kConvertedLength> bytes{};
  pack_converted(r, bytes);
  SkimRecord back;
  // Unpacking into a fresh record means the values compared below can only have come through the
  // packed bytes.
  unpack_converted(bytes.data(), back);
  EXPECT_EQ(back.jstop_in[3], pad("S8", 10));
  EXPECT_FLOAT_EQ(back.times[5], r.times[5]);

  // Unreadable numbers: a time, and a fifth leg that is never written.
  std::vector<std::string> cols;
  // Splits the good line at its commas, keeping empty fields, so that a single column can be
  // spoiled and the line joined again with the rest unchanged.
  for (std::size_t at = 0;;) {
    const std::size_t e = line.find(',', at);
    cols.push_back(line.substr(at, e == std::string::npos ? e : e - at));
    if (e == std::string::npos) break;
    at = e + 1;
  }
  cols[49] = "q";  // route type of leg 5
  std::string leg5;
  for (std::size_t i = 0; i < cols.size(); ++i) leg5 += (i ? "," : "") + cols[i];
  // The short line fails at its fourth field, the first time. The long one is readable but for the
  // one spoiled column, so its failure comes from that column alone.
  for (const std::string& bad : std::vector<std::string>{"1,A,B,x", leg5}) {
    PARSEIT(bad, FIELDC);
    EXPECT_FALSE(convert_skim_fields(FIELDC, r)) << bad;
  }
  // A header line is refused in the same way, as its first field is no number.
  PARSEIT("accesstype,TAZ_i", FIELDC);
  EXPECT_FALSE(convert_skim_fields(FIELDC, r));
}

TEST(SkimConversion, DictionaryDescribesThe186ByteRecord) {
  const std::string d = converted_dictionary_text();
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < d.size()) {
    const std::size_t e = d.find("\r\n", at);
    lines.push_back(d.substr(at, e - at));
    at = e + 2;
  }
  // Asserted so that the fixed indexes below, up to 28, are within the list.
  ASSERT_EQ(lines.size(), 29u);  // title, length, 27 fields
  EXPECT_EQ(lines[0], "  ");
  EXPECT_EQ(lines[1], "186");
  // The two numbers after the type letter are the start, counted from 1, and the width. They chain
  // without gaps: 8 times of 4 bytes lead from 27 to 59, 8 stop ids of 10 to 139, 4 modes of 2 to
  // 147, and 4 trip ids of 10 end at byte 186.
  EXPECT_EQ(lines[2], "\"MODE\",I,1,2,0,10,0,,\"\",\"\",,\"Blank\",");
  EXPECT_EQ(lines[5], "\"ACC_TIME\",F,27,4,0,8,2,,\"\",\"\",,\"Blank\",");
  EXPECT_EQ(lines[13], "\"ISTOP-01\",C,59,10,0,10,0,,\"\",\"\",,\"Blank\",");
  EXPECT_EQ(lines[21], "\"MODE-01\",I,139,2,0,2,0,,\"\",\"\",,\"Blank\",");
  EXPECT_EQ(lines[28], "\"TRIP-04\",C,177,10,0,10,0,,\"\",\"\",,\"Blank\",");
}

TEST(Listings, RouteNames) {
  // The explicit length is needed: built from the literal alone, the string would end at the NUL
  // and hold only "Ma".
  const std::string nul("Ma\0n", 4);
  const std::vector<std::array<std::string, 4>> cases = {
      {"10", "Main St", "", "--10-Main St"},
      {"", "Main St", "", "--Main St"},
      {"", "", "", "-"},
      {"  10", "", "", "--10"},
      {"", nul, "", "--Ma n"},
      {std::string(40, 'a'), std::string(40, 'b'), "c", "--" + std::string(38, 'a')},
  };
  // Names come back padded to 40 characters. In the last case the two leading dashes and 38
  // letters fill them, so nothing of the second and third parts is left.
  for (const auto& c : cases) EXPECT_EQ(compose_route_name(c[0], c[1], c[2]), pad(c[3], 40)) << c[3];
}

TEST(AutoSkim, LinesAreReadFreeFormatWithYearFill) {
  std::string FIELDC;
  AutoSkimLine v;
  // The empty third field is skipped and not read as 0, so 5.5 and 20 become the first year's
  // distance and time, and the three years without values take them over.
  ASSERT_TRUE(parse_auto_skim_line("12,34,,5.5,20", v, FIELDC));
  EXPECT_EQ(v.origin, 12);
  EXPECT_EQ(v.destination, 34);
  for (int y = 0; y < 4; ++y) {
    EXPECT_FLOAT_EQ(v.values[2 * y], 5.5f);
    EXPECT_FLOAT_EQ(v.values[2 * y + 1], 20.0f);
  }
  // After the two zones the numbers pair up as 4 and 12.5, 0 and 0, -1 and -2, 7 and 8: a distance
  // and a time for each of four years.
  ASSERT_TRUE(parse_auto_skim_line("12.9,3,4,12.5,0,0,-1,-2,7 8", v, FIELDC));
  EXPECT_FLOAT_EQ(v.origin, 12.9f);       // truncated to zone 12 by its user
  EXPECT_FLOAT_EQ(v.values[2], 4.0f);     // distance 0 takes year 1's
  EXPECT_FLOAT_EQ(v.values[3], 12.5f);    // time 0 takes year 1's
  EXPECT_FLOAT_EQ(v.values[4], -1.0f);    // negatives stay
  EXPECT_FLOAT_EQ(v.values[6], 7.0f);     // a field holding two numbers gives two
  EXPECT_FLOAT_EQ(v.values[7], 8.0f);
  // An empty line is accepted and reads as zeros; v still held 12.9 from the line before, so this
  // also shows that it is reset.
  ASSERT_TRUE(parse_auto_skim_line("", v, FIELDC));
  EXPECT_EQ(v.origin, 0);
  // Words, a quoted number and a number with a letter behind it each make the whole line fail.
  for (const char* bad : {"orig,dest,dist,time", "1,2,\"3\",4", "1,2,3x,4"})
    EXPECT_FALSE(parse_auto_skim_line(bad, v, FIELDC)) << bad;
}

}  // namespace
}  // namespace skimmerge
