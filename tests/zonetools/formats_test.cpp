// Record layouts, codes and keys of the zone tools, checked on their columns.
#include <gtest/gtest.h>

#include "zonetools/areatab/district_table.h"
#include "zonetools/catchmap/station_table.h"
#include "zonetools/catchmap/zone_outputs.h"
#include "zonetools/catchmap/zone_pass.h"
#include "zonetools/shared/tool_messages.h"

namespace zc = zonetools::catchmap;

namespace {

// Columns count from 1 and include both ends, so col(r, 11, 30) is substr(10, 20). substr throws
// when the start lies past the end and shortens a range that runs over it, so the tests assert the
// record size first.
std::string col(const std::string& s, int first, int last) {
  return s.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
}

// The name is longer than its 20 columns, the two middle stop fields are empty, and only two of
// the times are set, so one record shows cutting, blank filling and default zeros.
zc::Station sample_station() {
  zc::Station s;
  s.STATLONG = -121.5f;
  s.STATLAT = 38.58f;
  s.STATID = 17;
  s.STATSEQN = 3;
  s.STATNAME = "A station name thirty chars lon";
  s.STATCODE = "CODE9";
  s.STATGRPI = 12;
  s.STATGRPC = "GRP";
  s.STATBRDS = 1234;
  s.STATGTF = {"STOP1&A", "", "", "STOP4"};
  s.STATTYPE = 2;
  s.STATNEWS = 1;
  s.STATTM[0] = 1.25f;
  s.STATTM[4] = 9.5f;
  s.STATFZ = 4;
  return s;
}

}  // namespace

TEST(StationTable, RecordAndListingColumns) {
  const zc::Station s = sample_station();
  const std::string r = zc::station_record(s);
  ASSERT_EQ(r.size(), 394u);
  EXPECT_EQ(col(r, 1, 10), "        17");
  EXPECT_EQ(col(r, 11, 30), "         -121.500000");
  // The float nearest 38.58 shows as 38.580002 at six decimals, so the expected text follows the
  // stored value, not the literal.
  EXPECT_EQ(col(r, 31, 49), "          38.580002");
  EXPECT_EQ(col(r, 51, 70), "A station name thirt");
  EXPECT_EQ(col(r, 71, 76), "  2  1");
  EXPECT_EQ(col(r, 77, 83), "   1.25");
  // Times take 7 columns each from column 77: STATTM[4] starts at 77 + 4 * 7 = 105 and T25 at 77 +
  // 24 * 7 = 245.
  EXPECT_EQ(col(r, 105, 111), "   9.50");
  EXPECT_EQ(col(r, 245, 251), "   0.00");  // T25
  EXPECT_EQ(col(r, 252, 257), "     3");
  EXPECT_EQ(col(r, 258, 266), "CODE9    ");
  EXPECT_EQ(col(r, 267, 274), "      12");
  EXPECT_EQ(col(r, 281, 288), "    1234");
  EXPECT_EQ(col(r, 289, 313), "STOP1&A                  ");
  // Stop fields are 25 wide and empty ones keep their columns, so the fourth starts at 289 + 3 *
  // 25 = 364.
  EXPECT_EQ(col(r, 364, 368), "STOP4");
  EXPECT_EQ(col(r, 389, 394), "     4");

  const std::string l = zc::station_listing_line(1000, s);
  ASSERT_EQ(l.size(), 248u);
  // 1000 needs four digits and the field has three, so it becomes asterisks instead of a cut
  // number.
  EXPECT_EQ(col(l, 1, 3), "***");
  EXPECT_EQ(col(l, 35, 54), "A station name thirt");
  EXPECT_EQ(col(l, 86, 110), "STOP1&A                  ");
  EXPECT_EQ(col(l, 241, 248), "       4");
}

TEST(StationTable, DictionaryNamesEveryFieldAndTheSequenceTail) {
  const std::string d = zc::station_dictionary_text();
  std::vector<std::string> lines;
  // Only text ended by CRLF is collected; a last line without it would be missing from the count.
  for (std::size_t at = 0, nl; (nl = d.find("\r\n", at)) != std::string::npos; at = nl + 2)
    lines.push_back(d.substr(at, nl - at));
  // Two lines come before the fields, a blank one and the record length, so 44 lines describe 42
  // fields. Their start columns must agree with station_record: the last field starts at 389 and
  // is 6 wide, ending at 394.
  ASSERT_EQ(lines.size(), 44u);
  EXPECT_EQ(lines[0], " ");
  EXPECT_EQ(lines[1], "394");
  EXPECT_EQ(lines[2], "\"SIDNO\",I,1,10,0,10,0,,\"\",\"\",,\"Blank\",");
  EXPECT_EQ(lines[33], "\"T25\",R,245,7,0,7,2,,\"\",\"\",,\"Blank\",");
  EXPECT_EQ(lines[34], "\"STATION_SEQ\",S,252,6,0,6,0,,\"\",\"STATION_Seq\",,\"Blank\",");
  EXPECT_EQ(lines[43], "\"FAREZONE\",I,389,6,0,6,0,,\"\",\"\",,\"Blank\",");
}

// The result holds 1-based reading positions. -5 sorts after 0 and 3 because its minus sign stands
// where they have a blank, and before 12 because '-' is lower than '1' in ASCII.
TEST(StationTable, WriteOrderBySequenceThenReading) {
  std::vector<zc::Station> st(5);
  const int seqs[] = {12, 3, -5, 3, 0};
  for (std::size_t i = 0; i < st.size(); ++i) st[i].STATSEQN = seqs[i];
  // Keys compare as right-aligned text: 0, 3, 3 (read 2nd, then 4th), -5, 12.
  EXPECT_EQ(zc::station_write_order(st), (std::vector<int>{5, 2, 4, 3, 1}));
}

// Both codes are seven columns wide. The zone code comes from the tract, tract plus block group,
// or TAZ; a nonblank LSAD_TRANS changes the key code and leaves the zone code alone.
TEST(ZoneCodes, KeysByGeographyType) {
  struct Case {
    std::string geography, taz, tract, blkgroup, lsad_trans, zone_code, key_code;
  };
  const Case cases[] = {
      {"TR", "", "1234  ", " ", "      ", "123400 ", "123400 "},
      {"AC", "", "000100", " ", "A1    ", "000100 ", "A1     "},
      {"BG", "", "000100", "2", "      ", "0001002", "0001002"},
      {"BG", "", "000100", "2", "A1    ", "0001002", "A1    1"},
      {"TZ", "123456", "", " ", "      ", "123456 ", "123456 "},
  };
  for (const Case& c : cases) {
    zc::ZoneCodes codes{"06  ", "037  ", c.taz, c.lsad_trans, c.tract, c.blkgroup};
    // Cases may give "" for a code they don't use; padding restores the six-column width of these
    // fields.
    codes.TAZ.resize(6, ' ');
    codes.TRACT.resize(6, ' ');
    std::string zone, key;
    zc::zone_and_key_codes(c.geography, codes, zone, key);
    EXPECT_EQ(zone, c.zone_code) << c.geography << " " << c.tract;
    EXPECT_EQ(key, c.key_code) << c.geography << " " << c.lsad_trans;
  }
  // Leading blanks go first, giving "12    ", then the blank last two columns become 00; blanks in
  // between stay.
  EXPECT_EQ(zc::rebuild_tract("  12  "), "12  00");
}

TEST(ZoneCodes, StateListAndFileNumbers) {
  zc::CatchmapParams p;
  p.state_ids = {"06", "32", "41"};
  p.geography_type = "TR";
  zc::StateList s = zc::build_state_list(p);
  // With TR each state gets its own file number, in list order. A state that isn't listed looks up
  // as 0, so 0 can't serve as a file number.
  EXPECT_EQ(s.CTPP3FILENO, (std::vector<std::int16_t>{1, 2, 3}));
  EXPECT_EQ(zc::state_file_number(s, "41"), 3);
  EXPECT_EQ(zc::state_file_number(s, "04"), 0);
  p.geography_type = "TZ";
  EXPECT_EQ(zc::build_state_list(p).CTPP3FILENO, (std::vector<std::int16_t>{1, 1, 1}));
  // Entries of "0 " are dropped from the list. The geography type is still TZ here, so the number
  // 1 doesn't depend on the state's position.
  p.state_ids = {"0 ", "32", "0 "};
  s = zc::build_state_list(p);
  EXPECT_EQ(s.CTPP3FILESTATE, std::vector<std::string>{"32"});
  EXPECT_EQ(s.CTPP3FILENO, std::vector<std::int16_t>{1});
}

TEST(ZoneOutputs, ZoneRecordAndDistrictAttributes) {
  zc::ZoneValues z;
  z.FIPS = " 06037  ";
  z.TAZ2 = "123400 ";
  z.CFN = 1;
  z.AREA2 = "0.512345";
  z.PCT1All2 = z.PCT2All2 = z.PCT6PNR2 = "0.000000";
  z.YCOORD2 = 38.5f;
  z.XCOORD2 = -121.25f;
  z.key = "06037123400 ";
  z.ZoneType = "YY";
  z.ZonePop = 1234.0f;
  z.ZoneEmp = 5.5f;
  const std::string r = zc::zone_data_record(z);
  ASSERT_EQ(r.size(), 130u);
  // Fields touch without separators: FIPS takes 8 columns, the zone code 7 and the file number 3.
  // A reader has to cut by column.
  EXPECT_EQ(col(r, 1, 18), " 06037  123400   1");
  EXPECT_EQ(col(r, 19, 28), "0.512345  ");
  EXPECT_EQ(col(r, 29, 52), "0.0000000.0000000.000000");
  EXPECT_EQ(col(r, 53, 72), "           38.500000");
  EXPECT_EQ(col(r, 93, 106), "06037123400 YY");
  EXPECT_EQ(col(r, 107, 130), "     1234.00        5.50");

  const std::string fresh = zc::district_zone_dbf_record(z, nullptr);
  ASSERT_EQ(fresh.size(), 119u);
  // Offset 53 is the deletion flag (1), the key (12) and two coordinates (20 each). Without an
  // earlier row the clone key and name are blank and the district is 99.
  EXPECT_EQ(fresh.substr(53, 33), std::string(12, ' ') + " 99" + std::string(18, ' '));
  EXPECT_EQ(fresh.substr(86), "      0.00      0.00      0.00  0");
  zc::DistrictRow earlier{"Downtown", 7, "06037000100 "};
  const std::string kept = zc::district_zone_dbf_record(z, &earlier);
  EXPECT_EQ(kept.substr(53, 33), "06037000100   7Downtown          ");
}

TEST(DistrictTable, RecordColumnsAndOverflow) {
  zonetools::areatab::DISTRICTRECORD d{"North", "06037123400", 12, 38.5f, -121.25f, 150.0f, "06037000100"};
  std::string r = zonetools::areatab::district_record(d);
  ASSERT_EQ(r.size(), 95u);
  // The name takes 18 columns, the key 12 and the district 3, which leaves room for districts up
  // to 999; 1000 overflows to asterisks below.
  EXPECT_EQ(col(r, 1, 33), "North             06037123400  12");
  EXPECT_EQ(col(r, 74, 95), "    150.0006037000100 ");
  d.District = 1000;
  EXPECT_EQ(col(zonetools::areatab::district_record(d), 31, 33), "***");
}

TEST(ToolMessages, RunStamp) {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so 124 and 2 mean March 2024.
  t.tm_year = 124;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 7;
  t.tm_min = 4;
  t.tm_sec = 9;
  const std::string s = zonetools::run_stamp(t, 42);
  EXPECT_EQ(s, "03-05-2024     07:04:09.042" + std::string(8, ' '));
}
