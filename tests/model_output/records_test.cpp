// The output records and their dictionaries: the trip record and the factor
// record as bytes, and each dictionary as the text a reader takes it from.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/binary_record.h"
#include "common/table_dictionary.h"
#include "model/output/dictionaries.h"
#include "model/output/trip_records.h"
#include "tests/model_output/output_fixture.h"

namespace model_output_test {
namespace {

std::string le32(float v) {
  std::string s(4, '\0');
  std::uint32_t u;
  std::memcpy(&u, &v, 4);
  for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
  return s;
}

TEST(TripRecord, LayoutOfTheScratchRecord) {
  TRIPRECORD r;
  // The head is 42 characters: 4 for the city code and its blank, 12 for each of the two zones, 3
  // for each of the two districts and 8 for the distance with two decimals.
  r.head = trip_record_head("BLD", "060010000101", "06001$000201", 3, 14, 1000.0f);
  EXPECT_EQ(std::string(r.head_text()), "BLD 06001000010106001$000201  3 14 1000.00");
  r.trip(1, 1, 1) = 1.5f;   // first trip value
  r.trip(1, 1, 2) = 2.0f;   // access is fastest
  r.trip(2, 1, 1) = 3.0f;   // ownership is slowest: value 21
  r.trip(4, 5, 4) = 4.0f;   // the last of the 80
  r.persons[3] = 99.0f;
  std::array<unsigned char, kTripRecordLength> b;
  pack(r, b);
  // 42 head bytes, 80 trip values and 4 person totals of 4 bytes each: 42 + 320 + 16 = 378.
  ASSERT_EQ(b.size(), 378u);
  const std::string bytes(b.begin(), b.end());
  EXPECT_EQ(bytes.substr(0, 42), std::string(r.head_text()));
  EXPECT_EQ(bytes.substr(42, 4), le32(1.5f));
  EXPECT_EQ(bytes.substr(46, 4), le32(2.0f));
  EXPECT_EQ(bytes.substr(42 + 4 * 20, 4), le32(3.0f));
  // Each ownership class spans 20 values and each path 4, so trip(4, 5, 4) is at 3 * 20 + 4 * 4 +
  // 3 = 79 counted from 0. The person totals follow directly, the last of them at 42 + 320 + 12 =
  // 374.
  EXPECT_EQ(bytes.substr(42 + 4 * 79, 4), le32(4.0f));
  EXPECT_EQ(bytes.substr(374, 4), le32(99.0f));
  TRIPRECORD back;
  unpack(b, back);
  EXPECT_EQ(back.head, r.head);
  EXPECT_EQ(back.trips, r.trips);
  EXPECT_EQ(back.persons, r.persons);
  // A distance too wide for its field shows as asterisks, never a wider head.
  EXPECT_EQ(std::string(trip_record_head("BAS", "A", "B", 1, 2, 123456.0f).data(), 42).substr(34), "********");
  // The districts as I3, likewise: as "%3d" prints them where that fits.
  for (int d = -150; d <= 1100; ++d) {
    char want[16];
    // snprintf returns the length the number needs, so any result but 3 means it overflows the
    // field: -99 and 999 still fit, while -100 and 1000 need four characters and must show as
    // asterisks. The district 5 beside it must keep its own columns either way.
    if (std::snprintf(want, sizeof want, "%3d", d) != 3) std::strcpy(want, "***");
    const std::string head(trip_record_head("BAS", "A", "B", d, 5, 1.0f).data(), 42);
    EXPECT_EQ(head.substr(28, 6), std::string(want) + "  5") << d;
  }
}

TEST(TripRecord, ReadingStopsAtTheEndAndReportsARecordCutShort) {
  TempFolder tmp;
  TripFile f;
  ASSERT_TRUE(f.create(tmp / "t.skr"));
  TRIPRECORD r;
  r.head.fill('x');
  ASSERT_TRUE(f.write(r));
  ASSERT_TRUE(f.close());
  {
    // Appended only after close(), so the 7 stray bytes land behind the complete record. The first
    // read then succeeds and the second finds too little for a record, which must be told apart
    // from a good read.
    std::ofstream app(tmp / "t.skr", std::ios::binary | std::ios::app);
    app << "partial";
  }
  TripFile in;
  EXPECT_FALSE(in.open_read(tmp / "never.skr"));
  ASSERT_TRUE(in.open_read(tmp / "t.skr"));
  EXPECT_EQ(in.read(r), TripFile::Status::Ok);
  EXPECT_EQ(in.read(r), TripFile::Status::Short);
}

// Trip records that cannot be written (a full disk: /dev/full refuses every
// write) keep the cause for the message that names the file.
TEST(TripRecord, AWriteThatFailsKeepsItsCause) {
  TripFile f;
  ASSERT_TRUE(f.create("/dev/full"));
  TRIPRECORD r;
  r.head.fill('x');
  // A single write may succeed into a buffer and fail only when that is flushed, so the loop
  // offers up to 2000 records, about 750 KB, and stops at the first refusal. Whether or not a
  // write reported it, close() has to return false and leave the cause in error().
  for (int i = 0; i < 2000 && f.write(r); ++i) {
  }
  EXPECT_FALSE(f.close());
  EXPECT_EQ(f.error(), ENOSPC);
  TempFolder tmp;
  // The same object is used again, so the new cause must replace the ENOSPC kept from the
  // disk-full case.
  EXPECT_FALSE(f.create(tmp / "missing-folder/t.skr"));
  EXPECT_EQ(f.error(), ENOENT);
}

TEST(FactorRecord, BytesFollowTheFactorsDictionary) {
  FACTORSRECORD f;
  std::copy_n("NOB", 3, f.CITYCODE.begin());
  f.PZONE = key12("060010000101");
  f.AZONE = key12("060010000102");
  // Each factor is a different number, so a value stored in the wrong place can't pass. The flags
  // cycle through -1, 0 and 1, which also checks that the sign survives the single byte.
  for (int i = 0; i < kFactorValues; ++i) {
    f.factor[static_cast<std::size_t>(i)] = 1.0f + static_cast<float>(i);
    f.flag[static_cast<std::size_t>(i)] = static_cast<std::int8_t>(i % 3 - 1);
  }
  FactorRecordBytes b;
  pack(f, b);
  // 3 + 12 + 12 key bytes, 108 factors of 4 bytes and 108 flags of 1 byte: 27 + 432 + 108 = 567.
  ASSERT_EQ(b.size(), 567u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 27), "NOB060010000101060010000102");
  // Every field of the dictionary finds its value at its start: a factor
  // stem + P1/P2/O1/O2 is (period 1/2, end 1/2) of its path, access and ownership.
  const common::TableDictionary d = factor_out_dictionary();
  const common::ConstBytes cb(b.data(), b.size());
  int factors = 0, flags = 0;
  for (const auto& fld : d.fields) {
    if (fld.type == 'C') continue;
    // The indices come from the field name alone, so the dictionary and the packing are checked
    // against each other. FLGBOPNR2O2 loses its FLG and gives path 3, access 3, ownership 3,
    // period 2, end 2.
    const bool flag = fld.name.rfind("FLG", 0) == 0;
    const std::string stem = fld.name.substr(flag ? 3 : 0);
    const int h = stem.substr(0, 2) == "RO" ? 1 : stem.substr(0, 2) == "RB" ? 2 : 3;
    const int a = stem.substr(2, 3) == "WLK" ? 1 : stem.substr(2, 3) == "KNR" ? 2 : 3;
    const int o = stem[5] - '0' + 1;
    const int t = stem[6] == 'P' ? 1 : 2, e = stem[7] - '0';
    const auto i = static_cast<std::size_t>(factor_value_index(h, a, o, t, e));
    if (flag) {
      ++flags;
      // Dictionary starts count from 1, byte offsets from 0.
      EXPECT_EQ(common::get_i8(cb, static_cast<std::size_t>(fld.start - 1)), f.flag[i]) << fld.name;
    } else {
      ++factors;
      EXPECT_EQ(common::get_f32(cb, static_cast<std::size_t>(fld.start - 1)), f.factor[i]) << fld.name;
    }
  }
  // Without these counts a dictionary with missing fields would pass, since the loop checks only
  // the fields it finds.
  EXPECT_EQ(factors, 108);
  EXPECT_EQ(flags, 108);
  FACTORSRECORD back;
  unpack(b, back);
  EXPECT_EQ(back.factor, f.factor);
  EXPECT_EQ(back.flag, f.flag);
  EXPECT_EQ(back.AZONE, f.AZONE);
}

// Splits at CR LF only, so a bare line feed stays inside its line and shows up in the comparison.
// A closing CR LF adds no empty line, and a last line without one is still kept.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    out.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 2;
  }
  return out;
}

TEST(Dictionaries, TripTableDictionaryText) {
  const auto l = lines_of(common::format_table_dictionary(data_out_dictionary(Purpose::HBW)));
  // Two heading lines come before the 91 fields, so line i describes fields[i - 2].
  ASSERT_EQ(l.size(), 2u + 91u);
  EXPECT_EQ(l[0], " ");
  EXPECT_EQ(l[1], "882");
  EXPECT_EQ(l[2], "\"CITYCODE\",C,1,3,0,12,0,,\"\",\"\",,\"Blank\",");
  EXPECT_EQ(l[6], "\"PDIST\",I,29,3,0,3,0,,\"\",\"\",,\"Blank\",");
  EXPECT_EQ(l[8], "\"AutoDist\",R,35,8,0,8,2,,\"\",\"\",,\"Blank\",");
  EXPECT_EQ(l[9], "\"HBWWLK0RO\",R,43,10,0,10,2,,\"\",\"\",,\"Blank\",");
  EXPECT_EQ(l[10], "\"HBWKNR0RO\",R,53,10,0,10,2,,\"\",\"\",,\"Blank\",");
  EXPECT_EQ(l[13], "\"HBWWLK0RB\",R,83,10,0,10,2,,\"\",\"\",,\"Blank\",");
  EXPECT_EQ(l[29], "\"HBWWLK1RO\",R,243,10,0,10,2,,\"\",\"\",,\"Blank\",");
  EXPECT_EQ(l[88], "\"HBWALLTFG\",R,833,10,0,10,2,,\"\",\"\",,\"Blank\",");
  EXPECT_EQ(l[89], "\"HBW0ToTrp\",R,843,10,0,10,2,,\"\",\"\",,\"Blank\",");
  EXPECT_EQ(l[92], "\"HBWTToTrp\",R,873,10,0,10,2,,\"\",\"\",,\"Blank\",");
  const auto tot = data_out_dictionary(Purpose::All);
  EXPECT_EQ(tot.fields[7].name, "TOTWLK0RO");
  EXPECT_EQ(tot.fields[90].name, "TOTTToTrp");
  EXPECT_EQ(tot.end(), 882);
}

TEST(Dictionaries, FactorsDictionaryText) {
  const auto l = lines_of(common::format_table_dictionary(factor_out_dictionary()));
  ASSERT_EQ(l.size(), 221u);
  EXPECT_EQ(l[0], " ");
  EXPECT_EQ(l[1], "567");
  EXPECT_EQ(l[3], "\"PZONE\",C,4,12,0,12,0,,\"\",\"\",,\"Blank\",");
  EXPECT_EQ(l[5], "\"ROWLK0P1\",F,28,4,0,8,2,,\"\",\"\",,\"Blank\",");
  EXPECT_EQ(l[6], "\"ROWLK0P2\",F,32,4,0,10,4,,\"\",\"\",,\"Blank\",");
  // One path holds 9 groups of 4 factors, so the next path starts 36 * 4 = 144 bytes after 28, at
  // 172.
  EXPECT_EQ(l[5 + 4 * 9], "\"RBWLK0P1\",F,172,4,0,8,2,,\"\",\"\",,\"Blank\",");
  EXPECT_EQ(l[113], "\"FLGROWLK0P1\",I,460,1,0,2,0,,\"\",\"\",,\"Blank\",");
  EXPECT_EQ(l[220], "\"FLGBOPNR2O2\",I,567,1,0,2,0,,\"\",\"\",,\"Blank\",");
}

TEST(Dictionaries, WrittenUnderTheOutputNamesAndReplaced) {
  OutRun run;
  const std::string name = run.out("HBWNOBLfactors.dcb");
  {
    // The target exists beforehand, so the byte comparison below also proves that nothing of the
    // old content survives.
    std::ofstream old(name);
    old << "stale text that must go\n";
  }
  MAKEFACTOUTDCB(run.mc.files.staged, run.mc.control.OUTPUTDATA, run.mc.say(), Purpose::HBW, "NOBL");
  MAKEDATAOUTDCT(run.mc.files.staged, run.mc.control.OUTPUTDATA, run.mc.say(), Purpose::All, "PROJ");
  // The dictionaries are only staged until this commit, so it has to come before they are read
  // back under their final names.
  ASSERT_TRUE(run.mc.files.staged.commit_all().empty());
  const auto f = common::read_table_dictionary(name);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->record_length, 567);
  EXPECT_EQ(f->fields.size(), 219u);
  EXPECT_EQ(bytes_of(name), common::format_table_dictionary(factor_out_dictionary()));
  const auto d = common::read_table_dictionary(run.out("TOTPROJ.dct"));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->fields.back().name, "TOTTToTrp");
  // A dictionary that cannot be written ends the run.
  run.mc.control.OUTPUTDATA = run.tmp / "no-such-folder/out";
  // No commit follows here: the run must end while the dictionary is being made. OUTPUTDATA is a
  // name prefix, not a folder, hence "out" running straight into HBWEXST.dct.
  EXPECT_EQ(run_end([&] { MAKEDATAOUTDCT(run.mc.files.staged, run.mc.control.OUTPUTDATA, run.mc.say(), Purpose::HBW, "EXST"); }),
            "Unable to open output data dictionary file: " + run.tmp / "no-such-folder/outHBWEXST.dct" +
                ": no such file or directory");
}

}  // namespace
}  // namespace model_output_test
