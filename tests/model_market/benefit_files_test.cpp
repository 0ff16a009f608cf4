// The user-benefit trip file codec (binary versions 1 and 2, text form) and
// the exchange files of the application pass.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "common/text.h"
#include "model/benefits/exchange_files.h"
#include "model/benefits/ub_trip_file.h"
#include "model/model_common.h"
#include "tests/support/temp_folder.h"

using namespace tarvo::model;
using namespace tarvo::model::benefits;

namespace {

// The texts are given at their full field widths (6, 6 and 60 characters), because the reader
// hands them back with their padding and the tests compare them whole.
UBHEADER header() {
  UBHEADER h;
  h.NFILEZONE = 1234;
  h.NFILESEG = 3;
  h.RFILECOEFT = -0.025f;
  h.RFILECOEFA = -0.025f;
  h.CFILEPURP = "HBW   ";
  h.CFILETOD = "Allday";
  h.CFILEALT = common::pad("No Build", 60);
  return h;
}

UBRECORD record(std::int16_t p, std::int16_t a, std::int16_t s) {
  UBRECORD r;
  r.PZONE = p;
  r.AZONE = a;
  r.SEGNO = s;
  // Multiples of 1/8 are exact in a float, so a round trip can be compared without a tolerance.
  // With p = 12 the first value is 1.5; with p = -1 it is -0.125, which brings in a negative
  // value.
  for (int i = 0; i < kUBValues; ++i) r.VALUES[static_cast<std::size_t>(i)] = 0.125f * static_cast<float>(i + p);
  return r;
}

// Exact equality on the key and on the whole value array; it relies on record() making values that
// a float holds exactly.
bool same(const UBRECORD& a, const UBRECORD& b) {
  return a.PZONE == b.PZONE && a.AZONE == b.AZONE && a.SEGNO == b.SEGNO && a.VALUES == b.VALUES;
}

std::string slurp(const std::string& name) {
  // Binary mode keeps line ends as they are, so the length of the string is the number of bytes in
  // the file.
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// Writes a head and two records in both binary forms and reads them with the same calls. The
// reader is not told the form and must find the version from the file.
TEST(BenefitCodec, BinaryFormsRoundTripThroughTheSharedReader) {
  TempFolder dir;
  for (UBForm form : {UBForm::Binary, UBForm::Version2}) {
    const std::string name = dir / "t.bin";
    std::FILE* f = std::fopen(name.c_str(), "wb");
    ASSERT_TRUE(write_head(f, form, header(), 0));
    ASSERT_TRUE(write_record(f, form, record(12, 345, 2)));
    ASSERT_TRUE(write_record(f, form, record(-1, 9000, 3)));
    std::fclose(f);
    // The version 2 head is four bytes longer than the version 1 head.
    const std::size_t head = form == UBForm::Version2 ? 92 : 88;
    // Nothing stands between or after the records, so the size is the head plus whole records. The
    // cuts in the next test count on this layout.
    EXPECT_EQ(slurp(name).size(), head + 2 * kUBRecordLength);

    f = std::fopen(name.c_str(), "rb");
    UBHEADER h;
    int version = 0;
    ASSERT_EQ(read_binary_head(f, h, version), ReadStatus::Ok);
    EXPECT_EQ(version, form == UBForm::Version2 ? 2 : 1);
    EXPECT_EQ(h.NFILEZONE, 1234);
    EXPECT_EQ(h.RFILECOEFT, -0.025f);
    EXPECT_EQ(h.CFILEPURP, "HBW   ");
    EXPECT_EQ(h.CFILEALT, common::pad("No Build", 60));
    UBRECORD r;
    ASSERT_EQ(read_binary_record(f, r), ReadStatus::Ok);
    EXPECT_TRUE(same(r, record(12, 345, 2)));
    ASSERT_EQ(read_binary_record(f, r), ReadStatus::Ok);
    EXPECT_TRUE(same(r, record(-1, 9000, 3)));
    // At a record boundary the reader says End; a file that stops inside a record gives Short
    // instead, as the next test shows.
    EXPECT_EQ(read_binary_record(f, r), ReadStatus::End);
    std::fclose(f);
  }
}

TEST(BenefitCodec, ShortRecordsAndHeadsAndOtherTagsAreReported) {
  TempFolder dir;
  const std::string name = dir / "t.bin";
  std::FILE* f = std::fopen(name.c_str(), "wb");
  write_head(f, UBForm::Binary, header(), 0);
  write_record(f, UBForm::Binary, record(1, 2, 1));
  std::fclose(f);
  // Leaves the whole 88-byte head and the first 40 bytes of the record, so the head still reads as
  // Ok and the record is Short.
  std::filesystem::resize_file(name, 88 + 40);
  f = std::fopen(name.c_str(), "rb");
  UBHEADER h;
  int version = 0;
  ASSERT_EQ(read_binary_head(f, h, version), ReadStatus::Ok);
  UBRECORD r;
  EXPECT_EQ(read_binary_record(f, r), ReadStatus::Short);
  std::fclose(f);

  // Now the cut falls inside the head itself.
  std::filesystem::resize_file(name, 50);
  f = std::fopen(name.c_str(), "rb");
  EXPECT_EQ(read_binary_head(f, h, version), ReadStatus::Short);
  std::fclose(f);

  f = std::fopen(name.c_str(), "wb");
  // A four-character tag in front of a version 1 head. The reader hands the tag back through the
  // last argument, reports version 1 and still finds the header fields behind the tag.
  std::fputs("v003", f);
  write_head(f, UBForm::Binary, header(), 0);
  std::fclose(f);
  f = std::fopen(name.c_str(), "rb");
  std::string tag;
  ASSERT_EQ(read_binary_head(f, h, version, &tag), ReadStatus::Ok);
  EXPECT_EQ(tag, "v003");
  EXPECT_EQ(version, 1);
  EXPECT_EQ(h.NFILEZONE, 1234);
  std::fclose(f);
}

TEST(BenefitCodec, TextFormLinesRoundTrip) {
  const UBRECORD r = record(12, 345, 2);
  const std::string line = text_record_line(r);
  // Two zones in six columns each, the fixed words, then the segment in the last five columns: 30
  // characters before the first value.
  EXPECT_EQ(line.substr(0, 30), "    12   345 pzone  azone    2");
  // 25 values of 15 columns follow, 405 characters in all.
  EXPECT_EQ(line.size(), 30u + 25u * 15u);
  UBRECORD back;
  ASSERT_TRUE(parse_text_record_line(line, back));
  EXPECT_TRUE(same(back, r));
  // 100 characters hold the key, four whole values and part of a fifth. The parser must refuse the
  // line instead of filling in the rest.
  EXPECT_FALSE(parse_text_record_line(line.substr(0, 100), back));  // cut short

  const std::string head = text_header_line(header());
  // These 50 characters end just before the 60-character alternative name, which is why the
  // written file is checked from position 50 further down.
  EXPECT_EQ(head.substr(0, 50), "Header  1234  3   -0.0250   -0.0250 HBW    Allday ");
  UBHEADER h;
  ASSERT_TRUE(parse_text_header_line(head, h));
  EXPECT_EQ(h.NFILEZONE, 1234);
  EXPECT_EQ(h.CFILETOD, "Allday");
  EXPECT_EQ(parse_text_info_line(text_info_line(42)), 42);
}

namespace {
// Scenario 1 zones: records 1 (district 5), 2 (district 3), 3 (district 4,
// a key whose fourth character is blank).
void three_zones(MODELCOMMON& mc) {
  ScenarioZones& z = mc.inputs.zones.city[0];
  const std::vector<std::pair<std::string, int>> zones = {{"06001000011", 5}, {"06001000012", 3}, {" 6001000099", 4}};
  for (const auto& [key, d] : zones) {
    ZoneRecord r;
    r.key = key;
    r.TAZDISTRICT = static_cast<std::int16_t>(d);
    z.zones.push_back(r);
  }
  // The names stand in search order, and a blank sorts before "0", so the third record comes
  // first. TAZINDEX holds the record number, counted from 1, for each name: places 1, 2, 3 are
  // records 3, 1, 2.
  z.TAZNAME = {zone_search_key(1, " 6001000099"), zone_search_key(1, "06001000011"), zone_search_key(1, "06001000012")};
  z.TAZINDEX = {3, 1, 2};
}
}  // namespace

TEST(BenefitFiles, NamesAndEquivalenceLines) {
  // Trailing blanks of the output prefix are dropped before the name is added.
  EXPECT_EQ(equivalence_file_name("out/run1_  "), "out/run1_Quorix.eqv");
  // Purpose 2 gives HBO and scenario 2 gives NOBL; the form decides the extension, .bin here and
  // .txt for text.
  EXPECT_EQ(trip_file_name("out/run1_", 2, 2, UBForm::Version2), "out/run1_HBONOBLQuorix.bin");
  EXPECT_EQ(trip_file_name("out/run1_", 3, 3, UBForm::Text), "out/run1_NHBBLD-Quorix.txt");
  // Form 0 stands for no trip file, so there is no value rather than a default form.
  EXPECT_EQ(ub_form(0), std::nullopt);
  EXPECT_EQ(ub_form(3), UBForm::Text);

  MODELCOMMON mc;
  three_zones(mc);
  std::vector<std::int32_t> TAZINDEX2;
  const auto lines = equivalence_lines(mc.inputs.zones.city[0], TAZINDEX2);
  // The blank-led key looks for its "0" form, which is not in the list.
  ASSERT_EQ(lines.size(), 2u);
  // The text part is padded to 80 columns and the search key follows it, so a reader can take the
  // key from a fixed position.
  EXPECT_EQ(lines[0], common::pad("DIST  5 = 1", 80) + zone_search_key(1, "06001000011"));
  EXPECT_EQ(lines[1].substr(0, 12), "DIST  3 = 2 ");
  EXPECT_EQ(lines[1].substr(80), zone_search_key(1, "06001000012"));
  // The entries follow the search order. The first belongs to the blank-led key, whose look-up
  // finds nothing and leaves 0.
  EXPECT_EQ(TAZINDEX2, (std::vector<std::int32_t>{0, 2, 3}));
}

// Runs a calibration pass and then an application pass for the text form and for binary version 2.
// A pass is the application pass once ITER is above NITER.
TEST(BenefitFiles, ApplicationPassWritesSortedRecordsAndTheRealCount) {
  for (int form : {3, 2}) {
    TempFolder dir;
    MODELCOMMON mc;
    three_zones(mc);
    mc.control.QUORIXFORM = form;
    mc.control.OUTPUTDATA = dir / "run_";
    mc.control.IVTTCOEFFICIENT = -0.025;
    // The values not listed are zero.
    const std::array<float, kUBValues> v{1.0f, 0.5f};
    // A calibration pass only counts.
    mc.calib.ITER = 1;
    mc.calib.NITER = 1;
    begin_user_benefit_pass(mc, 1, 1);
    mc.benefits.add(1, 2, 1, v);
    end_user_benefit_pass(mc, 1);
    // The count outlives the pass although no file is written.
    EXPECT_EQ(mc.benefits.largest_count, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "run_Quorix.eqv"));

    mc.calib.ITER = 2;
    // The record of the calibration pass must not carry over: the file below holds 3 records, not
    // 4.
    begin_user_benefit_pass(mc, 1, 1);
    // The order in the file is production zone, attraction zone, segment: 1-2-1, 1-2-3, 3-1-2. The
    // last two records share a zone pair, so the segment number has to settle their order.
    mc.benefits.add(3, 1, 2, v);  // not in key order
    mc.benefits.add(1, 2, 3, v);
    mc.benefits.add(1, 2, 1, v);
    end_user_benefit_pass(mc, 1);
    // Staged with the run's outputs until the run completes.
    EXPECT_FALSE(std::filesystem::exists(dir / "run_Quorix.eqv"));
    // The files appear under their own names at this call; reading them before it would find
    // nothing.
    ASSERT_TRUE(mc.files.staged.commit_all().empty());
    EXPECT_TRUE(std::filesystem::exists(dir / "run_Quorix.eqv"));

    if (form == 3) {
      std::ifstream in(dir / "run_HBWEXSTQuorix.txt");
      std::vector<std::string> lines;
      for (std::string l; std::getline(in, l);) lines.push_back(l);
      // Header, info and field-name lines, then the three records.
      ASSERT_EQ(lines.size(), 6u);
      EXPECT_EQ(lines[0].substr(0, 43), "Header     3  3   -0.0250   -0.0250 HBW    ");
      EXPECT_EQ(lines[0].substr(50), common::pad("Existing", 60));
      // The number of records really written, not the largest count of an earlier pass.
      EXPECT_EQ(lines[1], "Info            3");
      EXPECT_EQ(lines[2], std::string(kUBFieldsLine));
      EXPECT_EQ(lines[3].substr(0, 30), "     1     2 pzone  azone    1");
      EXPECT_EQ(lines[4].substr(0, 30), "     1     2 pzone  azone    3");
      EXPECT_EQ(lines[5].substr(0, 30), "     3     1 pzone  azone    2");
    } else {
      std::FILE* f = std::fopen((dir / "run_HBWEXSTQuorix.bin").c_str(), "rb");
      ASSERT_NE(f, nullptr);
      UBHEADER h;
      int version = 0;
      ASSERT_EQ(read_binary_head(f, h, version), ReadStatus::Ok);
      EXPECT_EQ(version, 2);
      // The number of zones of the scenario, which happens to equal the number of records here.
      EXPECT_EQ(h.NFILEZONE, 3);
      UBRECORD r;
      int n = 0;
      while (read_binary_record(f, r) == ReadStatus::Ok) ++n;
      // The loop stops at whatever status is not Ok, so the count is what shows that the three
      // records were read in full.
      EXPECT_EQ(n, 3);
      std::fclose(f);
    }
  }
}
