/*
 * Pins the fixed layouts of the zone-pair and special-market records, since a shifted field would
 * still read back as plausible numbers. One filled record feeds the zone-pair tests, which check
 * packed bytes, records rewritten in a file, text columns and the dictionary lines that describe
 * both forms. Offsets are hard-coded on purpose: a layout change has to be made in the record
 * code, the dictionary and these numbers together.
 */
#include "common/zonepair/zone2zone_record.h"
#include "common/zonepair/special_market_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace common::zonepair;

namespace {

// Takes positions counted from 1, as the dictionary does, so 165 reads b[164] to b[167].
float float_at(const std::array<unsigned char, kBinaryRecordLength>& b, std::size_t byte_from_1) {
  float v;
  unsigned char le[4] = {b[byte_from_1 - 1], b[byte_from_1], b[byte_from_1 + 1], b[byte_from_1 + 2]};
  std::memcpy(&v, le, 4);  // the build hosts are little-endian
  return v;
}

// Values grow with the index, so a field read from a neighbour's place gives a different number.
// Quarter steps are exact in a float and in two decimals: index 31 holds 7.75. The negative
// district and flags exercise the sign.
ZONE2ZONERECORD sample() {
  ZONE2ZONERECORD r;
  set_text(r.CITY_CODE, "EXST");
  set_text(r.P_ZONE, "17031$000001");
  set_text(r.A_ZONE, "17043$000002");
  r.P_DISTRICT = 7;
  r.A_DISTRICT = -3;
  for (int i = 0; i < kFloatCount; ++i) r.INFLOAT1[static_cast<std::size_t>(i)] = 0.25f * static_cast<float>(i);
  for (int i = 0; i < kIntCount; ++i) r.ININTEGER1[static_cast<std::size_t>(i)] = 100000 + i;
  for (int i = 0; i < kYearCount; ++i) r.YEAR[static_cast<std::size_t>(i)] = 10.5f + static_cast<float>(i);
  for (int i = 0; i < kFlagCount; ++i) r.ININTEGER2[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i - 9);
  return r;
}

}  // namespace

TEST(Zone2ZoneBinary, FieldsSitAtTheirBytesAndRoundTrip) {
  ZONE2ZONERECORD r = sample();
  std::array<unsigned char, kBinaryRecordLength> b{};
  pack_binary(r, b);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[8]), 12), "17031$000001");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[24]), 12), "17043$000002");
  EXPECT_EQ(b[20], 7);
  EXPECT_EQ(b[36], 0xFD);  // -3, two's complement, low byte first
  EXPECT_EQ(b[39], 0xFF);
  EXPECT_EQ(float_at(b, 165), r.INFLOAT1[fi::JTW_All_ALL]);    // JTW_All_ALL
  EXPECT_EQ(float_at(b, 153), r.INFLOAT1[fi::JTW_All_0]);      // JTW_All_0
  EXPECT_EQ(float_at(b, 169), r.INFLOAT1[fi::SKIM_AUTO_DIST]);
  // Floats start at byte 41, four bytes each, so byte 633 is index (633 - 41) / 4 = 148, holding
  // 37.0.
  EXPECT_EQ(float_at(b, 633), r.INFLOAT1[fi::skim(2, 0, 0, fi::kMeasureBusIvtt)]);  // bus IVTT peak walk BS
  EXPECT_EQ(float_at(b, 813), r.INFLOAT1[fi::skim(2, 1, 2, fi::kMeasureBusIvtt)]);
  EXPECT_EQ(float_at(b, 1689), r.YEAR[0]);
  EXPECT_EQ(b[1754], 8);  // last project flag, 17 - 9
  EXPECT_EQ(b[824], 100000 & 0xFF);   // stop numbers begin at byte 825
  // The integers run on from byte 825, so byte 1401 is index (1401 - 825) / 4 = 144, hence 100144.
  EXPECT_EQ(b[1400], 100144 & 0xFF);  // trip numbers at byte 1401

  ZONE2ZONERECORD back;
  unpack_binary(b, back);
  std::array<unsigned char, kBinaryRecordLength> again{};
  pack_binary(back, again);
  // Comparing repacked bytes covers the whole record, where a field lost or moved in unpacking
  // shows up without being listed here.
  EXPECT_EQ(b, again);
  EXPECT_EQ(back.ININTEGER1[215], 100215);
}

TEST(Zone2ZoneBinary, RewritesARecordInPlace) {
  std::FILE* f = std::tmpfile();
  ZONE2ZONERECORD a = sample(), b = sample();
  set_text(b.P_ZONE, "17031$000009");
  ASSERT_TRUE(write_binary(f, a));
  ASSERT_TRUE(write_binary(f, a));
  // Record indexes count from 0, so this replaces the second record; reading index 0 below shows
  // that the first was left alone.
  ASSERT_TRUE(write_binary_at(f, 1, b));
  ZONE2ZONERECORD r;
  ASSERT_TRUE(read_binary_at(f, 1, r));
  EXPECT_EQ(r.p_zone(), "17031$000009");
  ASSERT_TRUE(read_binary_at(f, 0, r));
  EXPECT_EQ(r.p_zone(), "17031$000001");
  EXPECT_FALSE(read_binary_at(f, 2, r));
  // A short last record is not a record.
  std::fseek(f, 0, SEEK_END);
  std::fputc('x', f);
  // Going back to the start is needed both to count from the first record and to switch the stream
  // from writing to reading.
  std::rewind(f);
  bool partial = false;
  int n = 0;
  while (read_binary(f, r, &partial)) ++n;
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(partial);
  std::fclose(f);
}

TEST(Zone2ZoneText, FormatsAndParsesTheColumns) {
  ZONE2ZONERECORD r = sample();
  set_text(r.STOPID[0], "STOP_A");
  // This column prints no decimals but keeps the point, so the .4 is lost in the text. That is why
  // the round trip below compares formatted lines, not this float.
  r.INFLOAT1[fi::A_EMP_SQ_MILE] = 1234.4f;
  std::string line = format_text(r);
  ASSERT_EQ(line.size(), kTextRecordLength);
  EXPECT_EQ(line.substr(20, 4), "   7");
  EXPECT_EQ(line.substr(text_column_of_float(fi::A_EMP_SQ_MILE) - 1, 8), "   1234.");
  EXPECT_EQ(line.substr(text_column_of_float(fi::JTW_All_ALL) - 1, 8), "    7.75");
  EXPECT_EQ(line.substr(1608, 10), "STOP_A    ");
  EXPECT_EQ(line.substr(2568, 8), "   10.50");

  ZONE2ZONERECORD back;
  ASSERT_TRUE(parse_text(line, back));
  EXPECT_EQ(back.p_zone(), "17031$000001");
  EXPECT_EQ(back.A_DISTRICT, -3);
  EXPECT_FLOAT_EQ(back.INFLOAT1[fi::JTW_All_ALL], 7.75f);
  EXPECT_EQ(format_text(back), line);
}

TEST(Zone2ZoneText, OverflowAndBadNumbers) {
  // With two decimals 123456.00 needs nine characters, so the eight-wide field fills with stars;
  // -9999.99 takes exactly eight and fits.
  EXPECT_EQ(format_text_value(123456.0f), "********");
  EXPECT_EQ(format_text_value(-9999.99f), "-9999.99");
  std::string line = format_text(sample());
  // The replacement is eight characters wide as well, so the later columns stay in place and only
  // this field is bad.
  line.replace(text_column_of_float(fi::JTW_All_1) - 1, 8, "   12x.0");
  ZONE2ZONERECORD r;
  std::string bad;
  EXPECT_FALSE(parse_text(line, r, &bad));
  EXPECT_EQ(bad, "JTW_All_1");
  // A short line reads as if padded with blanks.
  ASSERT_TRUE(parse_text(line.substr(0, 36), r));
  // The cut at 36 characters ends with the attraction zone, before the spoiled column, so the
  // numbers after it are blank and read as zero.
  EXPECT_EQ(r.INFLOAT1[fi::JTW_All_ALL], 0.0f);
}

TEST(Zone2ZoneDictionary, LinesMatchTheLayout) {
  auto bin = dictionary_lines(TableForm::Binary);
  auto txt = dictionary_lines(TableForm::Text);
  // Two heading lines, then one per field: 2 + 5 + 196 floats + 216 integers + 8 years + 18 flags
  // = 445. The text form has 96 stop names in place of the integers and no flags: 2 + 5 + 196 + 96
  // + 8 = 307.
  ASSERT_EQ(bin.size(), 445u);
  ASSERT_EQ(txt.size(), 307u);
  EXPECT_EQ(bin[0], " ");
  EXPECT_EQ(bin[1], "1756");
  EXPECT_EQ(txt[1], "2632");
  auto has = [](const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  };
  // Lines must match character for character, including whether a comma ends them and the 11
  // against 12 for P_ZONE in the two forms.
  for (const char* s : {R"("CITY_CODE",C,1,8,0,8,0,,"","",,"Blank",)", R"("P_ZONE",C,9,12,0,11,0,,"","",,"Blank",)",
                        R"("JTW_All_2",F,161,4,0,8,2,,"","",,"Blank",)", R"("JTW_All_ALL",F,165,4,0,8,2,,"","",,"Blank")",
                        R"("Walk_Time_Peak_Walk-TRN",F,177,4,0,8,2,,"","",,"Blank")",
                        R"("I_STOPNO_1_Peak_Walk_BS",I,1209,4,0,8,0,,"","",,"Blank")",
                        R"("TRIPNO_1_Peak_Walk-TRN",I,1401,4,0,8,0,,"","",,"Blank")",
                        R"("ProjectFlg_OP_PNR-BS",I,1755,2,0,8,2,,"","",,"Blank")",
                        R"("Bus_IVTT_Time_Off-Peak_PNR-BS",F,813,4,0,8,2,,"","",,"Blank")",
                        R"("Drive_Time_Peak_KNR-FG",F,429,4,0,8,2,,"","",,"Blank")"})
    EXPECT_TRUE(has(bin, s)) << s;
  for (const char* s : {R"("P_ZONE",C,9,12,0,12,0,,"","",,"Blank",)", R"("P_ANY_STA_DIST",R,41,8,0,8,2,,"","",,"Blank",)",
                        R"("I_StopID_1_Peak_Walk_TR",C,1609,10,0,2,,"","",,"Blank")",
                        R"("AutoTime20yr",R,2625,8,0,8,2,,"","",,"Blank")"})
    EXPECT_TRUE(has(txt, s)) << s;
  const auto& lastb = binary_fields().back();
  // The last field must end where the record does: 1755 + 2 - 1 = 1756, the length given in the
  // dictionary's second line.
  EXPECT_EQ(lastb.start + lastb.width - 1, 1756);
  const auto& lastt = text_fields().back();
  EXPECT_EQ(lastt.start + lastt.width - 1, 2632);
}

TEST(SpecialMarketRecord, BytesAndDictionary) {
  SPECMKTRECORD r;
  set_text(r.P_ZONE, "17031$000001");
  set_text(r.A_ZONE, "17031 000002");
  r.SPECIALFLAG = 1;
  for (int k = 0; k < 18; ++k) r.VALUES[static_cast<std::size_t>(k)] = static_cast<float>(k + 1);
  std::array<unsigned char, kSpecMktRecordLength> b{};
  pack(r, b);
  EXPECT_EQ(b[24], 1);
  float v;
  // Values follow the four-byte flag from byte 29, so the 18th starts at 29 + 17 * 4 = 97, index
  // 96.
  std::memcpy(&v, &b[96], 4);  // value 18 starts at byte 97
  EXPECT_EQ(v, 18.0f);
  auto d = specmkt_dictionary_lines();
  ASSERT_EQ(d.size(), 23u);
  EXPECT_EQ(d[4], R"("SPECIALFLAG",I,25,4,0,8,2,,"","",,"Blank",)");
  EXPECT_EQ(d[5], R"("HBW-0car-TRN",F,29,4,0,8,2,,"","",,"Blank",)");
  EXPECT_EQ(d[22], R"("NHB-2car-TOT",F,97,4,0,8,2,,"","",,"Blank",)");
}
