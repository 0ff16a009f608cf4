// Every failure of the reader ends with its message: missing and mismatched
// files, limits, and truncated or corrupt files (no read outside the file or
// the record, which the sanitizer build would catch).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "common/shapefile/shapefile.h"
#include "shape_fixtures.h"

namespace common::shapefile {
namespace {

using shapefile_test::TempFolder;
using shapefile_test::TestShape;

// Writes a sound set: a square with a hole, a null record and a triangle, with one dBASE row for
// each. Calling it again replaces all three files, which is how the tests below undo a removed or
// patched file. The byte offsets used further down depend on these exact records and fields.
void write_set(const std::string& stem) {
  shapefile_test::write_shp(stem, 5,
                            {shapefile_test::square_with_hole(),
                             {0, {}},
                             {5, {{{0, 0}, {2, 4}, {4, 0}, {0, 0}}}}});
  shapefile_test::write_dbf(stem, {{"NAME", 'C', 10, 0}, {"POP", 'N', 8, 0}},
                            {{"a", "1"}, {"b", "2"}, {"c", "3"}});
}

// Opens slot 1 and reads every record and field; "" when all went well, else
// the reader's message.
std::string read_everything(const std::string& stem, ShapeLimits limits = shape_limits("CATCHMAP")) {
  // Only ShapeError is turned into a message; any other exception leaves the function and fails
  // the test. The reader is new on each call, so nothing carries over from an earlier, damaged
  // set.
  try {
    SHAPEREADER reader(limits);
    reader.slot(1).SHAPEFILENAME = stem;
    SHAPEOPEN(reader, 1);
    std::string buffer;
    // Records are numbered from 1, and the count is the reader's own, so deleted records are not
    // asked for.
    for (int r = 1; r <= reader.slot(1).SHAPENREC; ++r) {
      GETSHAPEREC(reader, 1, r);
      GETDBFRECORD(reader, buffer, 1, r);
      GETDBFFIELDC(reader, "NAME", buffer, 1);
      GETDBFFIELDR(reader, "POP", buffer, 1);
    }
    return "";
  } catch (const ShapeError& e) {
    return e.what();
  }
}

void patch_le32(const std::string& path, std::size_t at, std::int32_t v) {
  std::vector<char> b = shapefile_test::read_bytes(path);
  // at() stops a patch that starts past the end of the file. The bytes are copied in host order,
  // so this gives a little-endian value on a little-endian host, as the record contents and the
  // dBASE header need.
  std::memcpy(&b.at(at), &v, 4);
  shapefile_test::write_bytes(path, b);
}
// For the .shx fields that are stored high byte first: the file length in its header and the
// offset and length in each entry.
void patch_be32(const std::string& path, std::size_t at, std::int32_t v) {
  const std::array<char, 4> be = REVORDER4(v);
  std::vector<char> b = shapefile_test::read_bytes(path);
  std::memcpy(&b.at(at), be.data(), 4);
  shapefile_test::write_bytes(path, b);
}
// Low byte first. Two bytes are always written, so patching the one-byte field length at 80 also
// sets the decimal count at 81, which is 0 in this set anyway.
void patch_le16(const std::string& path, std::size_t at, int v) {
  std::vector<char> b = shapefile_test::read_bytes(path);
  b.at(at) = static_cast<char>(v & 0xFF);
  b.at(at + 1) = static_cast<char>(v >> 8);
  shapefile_test::write_bytes(path, b);
}

TEST(ShapeReaderErrors, SlotAndUnitChecks) {
  SHAPEREADER zone_tool(shape_limits("CATCHMAP"));
  SHAPEREADER path_builder(shape_limits("SKEDNET"));
  // The same number can be good for one program and not for another: the limits decide how many
  // slots there are, and slot 2 is already too high for SKEDNET.
  for (auto [reader, slot] : {std::pair{&zone_tool, 0}, {&zone_tool, 11}, {&path_builder, 2}}) {
    try {
      SHAPEOPEN(*reader, slot);
      FAIL() << slot;
    } catch (const ShapeError& e) {
      EXPECT_STREQ(e.what(), "illegal unit number");
    }
  }
  // A unit of 0 counts as not set. No file name has been given either, so the expected message
  // also shows that the unit is checked before a file is opened.
  zone_tool.ISHAPEUNIT1 = 0;
  try {
    SHAPEOPEN(zone_tool, 1);
    FAIL();
  } catch (const ShapeError& e) {
    EXPECT_STREQ(e.what(), "ishapeunit1 not defined");
  }
}

TEST(ShapeReaderErrors, MissingFilesAndTypeMismatch) {
  TempFolder tmp;
  const std::string stem = tmp.path("zones");
  for (const char* ext : {".shp", ".shx", ".dbf"}) {
    // Puts back the file removed in the round before, so exactly one is missing each time.
    write_set(stem);
    std::filesystem::remove(stem + ext);
    EXPECT_EQ(read_everything(stem), "Error opening: " + stem + ext);
  }
  write_set(stem);
  // Byte 32 of the header holds the shape type. The .shp still says 5, so the two disagree; the
  // message shows the main file's type first, each number right-aligned in 15 columns.
  patch_le32(stem + ".shx", 32, 1);
  EXPECT_EQ(read_everything(stem), "Shapetype mismatch: " + std::string(14, ' ') + "5" + std::string(14, ' ') + "1");
}

TEST(ShapeReaderErrors, LimitsAcceptTheLimitAndRefuseOneMore) {
  TempFolder tmp;
  const std::string stem = tmp.path("zones");
  write_set(stem);  // 3 records, 2 fields, at most 2 parts and 10 points a record
  struct Case {
    // Sets one limit and leaves the others at the program's own values, so only the limit under
    // test can be the one that refuses.
    std::function<void(ShapeLimits&, std::int64_t)> set;
    std::int64_t limit;
    std::string message;
  };
  const Case cases[] = {
      {[](ShapeLimits& l, std::int64_t v) { l.max_records = v; }, 3,
       "No. of shape records exeeds limit:   1              3              2"},
      {[](ShapeLimits& l, std::int64_t v) { l.max_fields = v; }, 2,
       "No. of shape fields exeeds limit:   1              2              1"},
      {[](ShapeLimits& l, std::int64_t v) { l.max_parts = v; }, 2,
       "No. of shape parts exceeds limit:   1              2              1"},
      {[](ShapeLimits& l, std::int64_t v) { l.max_points = v; }, 10,
       "No. of shape polygon points exceeds limit:   1             10              9"},
  };
  // The set's own count is accepted and one less is refused. The numbers in the message are the
  // slot, the count found and the limit: for points 1, 10 and 9, because the square with its hole
  // has 10 points.
  for (const Case& c : cases) {
    ShapeLimits limits = shape_limits("CATCHMAP");
    c.set(limits, c.limit);
    EXPECT_EQ(read_everything(stem, limits), "") << c.message;
    c.set(limits, c.limit - 1);
    EXPECT_EQ(read_everything(stem, limits), c.message);
  }
}

TEST(ShapeReaderErrors, UnsupportedTypeAndRecordNumbers) {
  TempFolder tmp;
  const std::string stem = tmp.path("multi");
  shapefile_test::write_shp(stem, 31, {{31, {{{0, 0}, {1, 1}}}}});
  shapefile_test::write_dbf(stem, {{"ID", 'N', 4, 0}}, {{"1"}});
  EXPECT_EQ(read_everything(stem), "Unsupported shape type 31 in record 1 of " + stem + ".shp");

  write_set(tmp.path("zones"));
  SHAPEREADER reader(shape_limits("CATCHMAP"));
  reader.slot(1).SHAPEFILENAME = tmp.path("zones");
  SHAPEOPEN(reader, 1);
  std::string buffer;
  // The set has records 1 to 3, so 0 and 4 are the nearest numbers outside it on either side.
  EXPECT_THROW(GETSHAPEREC(reader, 1, 0), ShapeError);
  EXPECT_THROW(GETSHAPEREC(reader, 1, 4), ShapeError);
  EXPECT_THROW(GETDBFRECORD(reader, buffer, 1, 4), ShapeError);
  EXPECT_THROW(GETSHAPEREC(reader, 2, 1), ShapeError);  // a slot never opened
}

// A record marked deleted leaves the numbering; the flag of record 2 of the
// set is at 97 + 19.
TEST(ShapeReaderErrors, DeletedRecordIsSkipped) {
  TempFolder tmp;
  const std::string stem = tmp.path("zones");
  write_set(stem);
  std::vector<char> dbf = shapefile_test::read_bytes(stem + ".dbf");
  // Record 1 fills bytes 97 to 115, so byte 116 is the flag of record 2; '*' marks a record as
  // deleted and a blank marks it as live.
  dbf.at(97 + 19) = '*';
  shapefile_test::write_bytes(stem + ".dbf", dbf);
  SHAPEREADER reader(shape_limits("CATCHMAP"));
  reader.slot(1).SHAPEFILENAME = stem;
  SHAPEOPEN(reader, 1);
  EXPECT_EQ(reader.slot(1).SHAPENREC, 2);
  EXPECT_EQ(reader.slot(1).SHAPEDELETED, 1);
  std::string buffer;
  // Both calls must skip the same record. If only the dBASE side skipped it, the shape would be
  // the null record with 0 points beside the attributes of record 3.
  GETSHAPEREC(reader, 1, 2);
  GETDBFRECORD(reader, buffer, 1, 2);
  EXPECT_EQ(reader.current.SHAPERECNPOINTS, 4);  // the triangle of record 3
  EXPECT_EQ(GETDBFFIELDI(reader, "POP", buffer, 1), 3);
  EXPECT_EQ(read_everything(stem), "");
}

// Cut each file of a set at every few bytes: each run must end with the
// reader's message, except where the cut leaves every byte that is read.
TEST(ShapeReaderErrors, TruncatedFilesEndWithTheMessage) {
  TempFolder tmp;
  const std::string good = tmp.path("good"), cut = tmp.path("cut");
  write_set(good);
  for (const char* ext : {".shp", ".shx", ".dbf"}) {
    const std::vector<char> whole = shapefile_test::read_bytes(good + ext);
    // The .dbf ends with an end-of-file mark that is never read.
    const std::size_t needed = whole.size() - (std::string(ext) == ".dbf" ? 1 : 0);
    // Copies all three files again, because the round before left its own file cut short. Only the
    // file under test is then damaged, and overwriting has to be allowed since the copies already
    // exist.
    for (const char* other : {".shp", ".shx", ".dbf"})
      std::filesystem::copy_file(good + other, cut + other,
                                 std::filesystem::copy_options::overwrite_existing);
    // Starts with an empty file, so a header that is missing altogether is covered as well as one
    // cut in the middle.
    for (std::size_t length = 0; length < whole.size(); length += 3) {
      shapefile_test::write_bytes(cut + ext, std::vector<char>(whole.begin(), whole.begin() + length));
      const std::string message = read_everything(cut);
      if (length < needed)
        EXPECT_NE(message, "") << ext << " cut at " << length;
      else
        EXPECT_EQ(message, "") << ext << " cut at " << length;
    }
  }
}

// For coordinates and box values, which the .shp stores as 8-byte doubles in little-endian order.
void patch_f64(const std::string& path, std::size_t at, double v) {
  std::vector<char> b = shapefile_test::read_bytes(path);
  std::memcpy(&b.at(at), &v, 8);
  shapefile_test::write_bytes(path, b);
}

TEST(ShapeReaderErrors, CorruptCountsAndOffsets) {
  TempFolder tmp;
  const std::string stem = tmp.path("zones");
  // Record 1 of the .shp: header at 100, content at 108: part count at 144,
  // point count at 148, part starts at 152 and 156. Its .shx entry is at 100.
  struct Case {
    const char* what;
    // Run only after a fresh set has been written. The lambdas capture stem by reference, so it
    // has to outlive the table.
    std::function<void()> spoil;
    std::string message;
  };
  // Shared start of the messages for a record whose counts, part starts or values do not fit. Part
  // starts in the file count from 0, so with 10 points a start of 10 is already one too many, and
  // -3 falls before the first part's 0.
  const std::string rec1 = "Corrupt shape record 1 in " + stem + ".shp";
  // Offsets and lengths in the .shx count 16-bit words. Record 1 belongs at word 50, byte 100;
  // word 10 is byte 20, inside the file header. A content length of 20 words is 40 bytes, less
  // than the 44 that type, box and counts take. An index length of 4050 words is 8100 bytes, and
  // (8100 - 100) / 8 gives the 1000 records in the message. In the .dbf, a header length of 129
  // leaves 155 - 129 = 26 bytes, room for one 19-byte record.
  const Case cases[] = {
      {"part count past the record", [&] { patch_le32(stem + ".shp", 144, 1000); }, rec1},
      {"negative part count", [&] { patch_le32(stem + ".shp", 144, -1); }, rec1},
      {"point count past the record", [&] { patch_le32(stem + ".shp", 148, 5000); }, rec1},
      {"negative point count", [&] { patch_le32(stem + ".shp", 148, -7); }, rec1},
      {"part start at the point count", [&] { patch_le32(stem + ".shp", 156, 10); }, rec1},
      {"part starts out of order", [&] { patch_le32(stem + ".shp", 156, -3); }, rec1},
      // Its box at 112, its points from 160 (x, then y).
      {"a point's y not a number", [&] { patch_f64(stem + ".shp", 168, std::nan("")); },
       rec1 + ": point 1 has a coordinate that is not a number"},
      {"a box value not a number", [&] { patch_f64(stem + ".shp", 112, HUGE_VAL); },
       rec1 + ": its bounding box holds a value that is not a number"},
      // An index entry past the main file is refused when the set is opened.
      {"record offset past the file", [&] { patch_be32(stem + ".shx", 100, 0x00FFFFFF); },
       "Shapefile shorter than its index says: " + stem + ".shp (record 1 of 3 ends past the file)"},
      {"record offset inside the header", [&] { patch_be32(stem + ".shx", 100, 10); }, rec1},
      {"record offset negative", [&] { patch_be32(stem + ".shx", 100, -2); },
       "Shapefile shorter than its index says: " + stem + ".shp (record 1 of 3 ends past the file)"},
      {"content too short for its counts", [&] { patch_be32(stem + ".shx", 104, 20); }, rec1},
      {"index length past the file", [&] { patch_be32(stem + ".shx", 24, 4050); },
       "Shapefile index shorter than its header says: " + stem + ".shx (3 whole records of 1000)"},
      {"index length below its header", [&] { patch_be32(stem + ".shx", 24, 3); },
       "Corrupt shapefile index: " + stem + ".shx"},
      {"dBASE header shorter than its start", [&] { patch_le16(stem + ".dbf", 8, 20); },
       "Corrupt dBASE header: " + stem + ".dbf"},
      {"dBASE header longer than the file", [&] { patch_le16(stem + ".dbf", 8, 0xFFFF); },
       "Corrupt dBASE header: " + stem + ".dbf"},
      // The header of the set is 97 bytes: 2 descriptors and the terminator
      // at byte 96; a record is 1 + 10 + 8 = 19 bytes.
      {"dBASE header length one byte short", [&] { patch_le16(stem + ".dbf", 8, 96); },
       "Corrupt dBASE header: " + stem + ".dbf (the field descriptors do not end where the header length says)"},
      {"dBASE header length one byte long", [&] { patch_le16(stem + ".dbf", 8, 98); },
       "Corrupt dBASE header: " + stem + ".dbf (the header length reaches into the first record)"},
      {"dBASE records not starting with a deletion flag",
       [&] {
         // With the header one byte too long, record 1 seems to start at byte 98, which holds the
         // 'a' of its NAME field instead of the flag at 97.
         patch_le16(stem + ".dbf", 8, 98);
         // The count has to drop as well: 98 + 3 * 19 = 155 is the whole file, and with 3 records
         // the case above ends with a different message.
         patch_le32(stem + ".dbf", 4, 2);
       },
       "Corrupt dBASE record 1 in " + stem +
           ".dbf (its deletion flag is neither blank nor '*': the header length may be wrong)"},
      {"dBASE header length a descriptor short", [&] { patch_le16(stem + ".dbf", 8, 65); },
       "Corrupt dBASE header: " + stem + ".dbf (the field descriptors do not end where the header length says)"},
      {"dBASE record shorter than its fields", [&] { patch_le16(stem + ".dbf", 10, 5); },
       "Corrupt dBASE header: " + stem + ".dbf (the record length is not 1 + the sum of the field lengths)"},
      {"dBASE record longer than its fields", [&] { patch_le16(stem + ".dbf", 10, 20); },
       "Corrupt dBASE header: " + stem + ".dbf (the record length is not 1 + the sum of the field lengths)"},
      {"dBASE field of length 0", [&] { patch_le16(stem + ".dbf", 32 + 32 + 16, 0); },
       "Corrupt dBASE header: " + stem + ".dbf (field POP has length 0)"},
      {"dBASE records past the file", [&] { patch_le16(stem + ".dbf", 8, 129); },
       "dBASE file shorter than its header says: " + stem + ".dbf (1 whole records of 3)"},
      {"dBASE record count past the file", [&] { patch_le32(stem + ".dbf", 4, 4); },
       "dBASE file shorter than its header says: " + stem + ".dbf (3 whole records of 4)"},
      // A record the header does not count would put later readers off.
      {"dBASE record count short of the file", [&] { patch_le32(stem + ".dbf", 4, 2); },
       "dBASE file longer than its header says (20 bytes after record 2): " + stem + ".dbf"},
  };
  for (const Case& c : cases) {
    // Each case starts from a sound set, so damage does not add up and the message can be compared
    // in full.
    write_set(stem);
    c.spoil();
    EXPECT_EQ(read_everything(stem), c.message) << c.what;
  }
}

}  // namespace
}  // namespace common::shapefile
