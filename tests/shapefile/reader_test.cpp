// Shape records, boxes, parts, points and dBASE fields read back from sets the
// tests write.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/shapefile/shapefile.h"
#include "shape_fixtures.h"

namespace common::shapefile {
namespace {

using shapefile_test::DbfOptions;
using shapefile_test::TempFolder;
using shapefile_test::TestField;
using shapefile_test::TestShape;

// With the deletion flag the record is 1 + 10 + 12 + 24 + 8 = 55 bytes. POPULATIONX has 11
// characters and fills the name space of a descriptor, leaving no room for a NUL; BIGVALUE is
// wider than the 20 characters that are read as a number.
const std::vector<TestField> kZoneFields = {
    {"NAME", 'C', 10, 0}, {"POP", 'N', 12, 0}, {"BIGVALUE", 'N', 24, 0}, {"POPULATIONX", 'N', 8, 3}};

// Zones: a square with a hole, two squares as one record, a null record and a triangle.
void write_zones(const std::string& stem, const DbfOptions& options = {}) {
  shapefile_test::write_shp(
      stem, 5,
      {shapefile_test::square_with_hole(),
       {5, {{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}, {{5, 5}, {5, 6}, {6, 6}, {6, 5}, {5, 5}}}},
       {0, {}},
       {5, {{{0, 0}, {2, 4}, {4, 0}, {0, 0}}}}});
  // One row for each shape, in the same order, including the null record: shape and attributes
  // belong together only by their record number.
  shapefile_test::write_dbf(stem, kZoneFields,
                            {{"Downtown", "1200", "12345678901234567890123", "0.1"},
                             {"Islands", "12X", "", "-2.5"},
                             {"Nothing", "", "7", "1E3"},
                             {"Tri", "  -42", "1E3", "1.5D2"}},
                            options);
}

SHAPEREADER open_zones(const std::string& stem, const char* program = "CATCHMAP") {
  SHAPEREADER reader(shape_limits(program));
  // Slot 3 rather than 1, so code that ignored the slot number and used the first slot would fail
  // here.
  reader.slot(3).SHAPEFILENAME = stem;
  SHAPEOPEN(reader, 3);
  return reader;
}

TEST(ShapeReader, ReadsPolygonRecordsAndMendsNullRecords) {
  TempFolder tmp;
  write_zones(tmp.path("zones"));
  SHAPEREADER reader = open_zones(tmp.path("zones"));
  const SHAPESLOT& slot = reader.slot(3);
  EXPECT_EQ(slot.SHAPENREC, 4);
  EXPECT_EQ(slot.SHAPETYPE[0], 5);
  EXPECT_EQ(slot.SHAPETYPE[1], 5);

  GETSHAPEREC(reader, 3, 1);
  // Bound to the reader's current record, so it shows the new contents after each GETSHAPEREC
  // below; values needed later would have to be copied.
  const ShapeRecord& r = reader.current;
  EXPECT_EQ(r.SHAPERECBOX, (std::array<double, 4>{0, 0, 10, 10}));
  EXPECT_EQ(r.SHAPERECNPARTS, 2);
  EXPECT_EQ(r.SHAPERECNPOINTS, 10);
  // The starts count from 1, but the point vector is indexed from 0: start 6 is SHAPERECPOINTS[5],
  // the hole's first corner at (4, 4).
  EXPECT_EQ(r.SHAPERECPARTINDEX, (std::vector<std::int32_t>{1, 6}));
  EXPECT_EQ(r.SHAPERECPOINTS[5].x, 4.0);
  EXPECT_EQ(r.SHAPERECPOINTS[7].y, 6.0);

  GETSHAPEREC(reader, 3, 2);
  // One box spans both squares, from the first one's (0, 0) to the second one's (6, 6).
  EXPECT_EQ(r.SHAPERECBOX, (std::array<double, 4>{0, 0, 6, 6}));
  EXPECT_EQ(r.SHAPERECPARTINDEX, (std::vector<std::int32_t>{1, 6}));

  // A null record must not hand on the previous record's geometry.
  GETSHAPEREC(reader, 3, 3);
  EXPECT_EQ(r.SHAPERECTYPE, 0);
  EXPECT_EQ(r.SHAPERECNPARTS, 0);
  EXPECT_EQ(r.SHAPERECNPOINTS, 0);
  EXPECT_EQ(r.SHAPERECBOX, (std::array<double, 4>{0, 0, 0, 0}));
  EXPECT_TRUE(r.SHAPERECPOINTS.empty());

  GETSHAPEREC(reader, 3, 4);
  // The triangle's three corners and the repeated first one; reading the null record before it
  // must not disturb what follows.
  EXPECT_EQ(r.SHAPERECNPOINTS, 4);
  EXPECT_EQ(r.SHAPERECBOX, (std::array<double, 4>{0, 0, 4, 4}));
  // Records read in any order.
  GETSHAPEREC(reader, 3, 1);
  EXPECT_EQ(r.SHAPERECNPOINTS, 10);
}

TEST(ShapeReader, ReadsPointRecordsAsTheirBox) {
  TempFolder tmp;
  for (std::int32_t type : {1, 11, 21}) {
    const std::string stem = tmp.path("pts" + std::to_string(type));
    shapefile_test::write_shp(stem, type, {{type, {{{-122.5, 37.25}}}}, {type, {{{1, 2}}}}});
    shapefile_test::write_dbf(stem, {{"ID", 'N', 4, 0}}, {{"1"}, {"2"}});
    SHAPEREADER reader = open_zones(stem);
    GETSHAPEREC(reader, 3, 1);
    // A point becomes a box without extent, x and y given twice, and has no parts or points. Code
    // that needs its position has to take it from the box.
    EXPECT_EQ(reader.current.SHAPERECBOX, (std::array<double, 4>{-122.5, 37.25, -122.5, 37.25})) << type;
    EXPECT_EQ(reader.current.SHAPERECNPARTS, 0);
    EXPECT_EQ(reader.current.SHAPERECNPOINTS, 0);
  }
}

TEST(ShapeReader, ReadsXYOfZAndMPolygons) {
  TempFolder tmp;
  for (std::int32_t type : {15, 25}) {
    const std::string stem = tmp.path("z" + std::to_string(type));
    TestShape s = shapefile_test::square_with_hole();
    s.type = type;
    shapefile_test::write_shp(stem, type, {s, s});
    shapefile_test::write_dbf(stem, {{"ID", 'N', 4, 0}}, {{"1"}, {"2"}});
    SHAPEREADER reader = open_zones(stem);
    // Reads the second record, so the position after a longer record with Z or M data has to be
    // right too. The last point, (4, 4), would be wrong if values other than x and y were read as
    // points.
    GETSHAPEREC(reader, 3, 2);
    EXPECT_EQ(reader.current.SHAPERECNPOINTS, 10) << type;
    EXPECT_EQ(reader.current.SHAPERECPARTINDEX, (std::vector<std::int32_t>{1, 6}));
    EXPECT_EQ(reader.current.SHAPERECPOINTS[9].x, 4.0);
    EXPECT_EQ(reader.current.SHAPERECPOINTS[9].y, 4.0);
  }
}

TEST(ShapeReader, PolylinesOnlyWhereTheLimitsReadThem) {
  TempFolder tmp;
  const std::string stem = tmp.path("walk");
  shapefile_test::write_shp(stem, 3, {{3, {{{0, 0}, {1, 1}, {2, 0}}}}});
  shapefile_test::write_dbf(stem, {{"DIR", 'N', 2, 0}, {"LENGTH", 'N', 12, 4}}, {{"1", "0.1234"}});

  SHAPEREADER path_builder(shape_limits("SKEDNET"));
  path_builder.slot(1).SHAPEFILENAME = stem;
  SHAPEOPEN(path_builder, 1);
  GETSHAPEREC(path_builder, 1, 1);
  EXPECT_EQ(path_builder.current.SHAPERECNPOINTS, 3);
  std::string buffer;
  GETDBFRECORD(path_builder, buffer, 1, 1);
  EXPECT_EQ(GETDBFFIELDI(path_builder, "dir", buffer, 1), 1);
  // The value must equal the double 0.1234 exactly. The CATCHMAP limits used in
  // FieldLookupAndNumbers round to 32 bits instead.
  EXPECT_EQ(GETDBFFIELDR(path_builder, "LENGTH", buffer, 1), 0.1234);  // 64-bit here

  // The same files open without complaint under the CATCHMAP limits; the type is refused only when
  // the record is read.
  SHAPEREADER zone_tool = open_zones(stem);
  try {
    GETSHAPEREC(zone_tool, 3, 1);
    FAIL() << "a polyline read by a zone tool";
  } catch (const ShapeError& e) {
    EXPECT_EQ(std::string(e.what()), "Unsupported shape type 3 in record 1 of " + stem + ".shp");
  }
}

TEST(DbfReader, FieldTableAndRecordsBehindALongHeader) {
  TempFolder tmp;
  // Extra room after the field table (as some writers leave) and junk after
  // the NUL that ends a field name.
  write_zones(tmp.path("zones"), {.extra_header_bytes = 263, .garbage_after_name_nul = true});
  SHAPEREADER reader = open_zones(tmp.path("zones"));
  const SHAPESLOT& slot = reader.slot(3);
  EXPECT_EQ(slot.SHAPEDBFNFIELD, 4);
  EXPECT_EQ(slot.SHAPEDBFNREC, 4);
  EXPECT_EQ(slot.SHAPEDBFRECL, 55);
  // Names are kept blank-padded to 11 characters, and what followed the NUL in the file is gone.
  EXPECT_EQ(slot.SHAPEDBFFIELDNAME[0], "NAME       ");
  EXPECT_EQ(slot.SHAPEDBFFIELDTYPE[1], 'N');
  EXPECT_EQ(slot.SHAPEDBFFIELDLENGTH[2], 24);
  EXPECT_EQ(slot.SHAPEDBFFIELDDECIMAL[3], 3);
  // Columns count from 1 and column 1 is the deletion flag, so NAME takes 2 to 11 and POP, 12
  // wide, takes 12 to 23.
  EXPECT_EQ(slot.SHAPEDBFFIELDCOLBEG, (std::vector<std::int32_t>{2, 12, 24, 48}));
  EXPECT_EQ(slot.SHAPEDBFFIELDCOLEND, (std::vector<std::int32_t>{11, 23, 47, 55}));

  std::string buffer;
  GETDBFRECORD(reader, buffer, 3, 4);
  EXPECT_EQ(buffer.size(), 55u);
  EXPECT_EQ(buffer[0], ' ');  // the deletion flag comes first
  EXPECT_EQ(GETDBFFIELDC(reader, "name", buffer, 3), "Tri       ");
  GETDBFRECORD(reader, buffer, 3, 1);
  EXPECT_EQ(GETDBFFIELDC(reader, "Name", buffer, 3), "Downtown  ");
  // The text comes back at full field width with its blanks, so callers who compare it have to
  // trim it themselves.
  EXPECT_EQ(GETDBFFIELDC(reader, "POP", buffer, 3), "        1200");
  // Counted from the start of the file: 32 + 128 + 1 + 263 = 424. The extra bytes belong to the
  // header, so its stored length has to be used and not the number of fields.
  EXPECT_EQ(dbf_record_offset(slot, 1), 32 + 4 * 32 + 1 + 263);
}

TEST(DbfReader, FieldLookupAndNumbers) {
  TempFolder tmp;
  write_zones(tmp.path("zones"), {.garbage_after_name_nul = true});
  SHAPEREADER reader = open_zones(tmp.path("zones"));
  // Each record has its own buffer, so the cases can use them in any order without reading the
  // file again.
  std::string rec[4];
  for (int r = 0; r < 4; ++r) GETDBFRECORD(reader, rec[r], 3, r + 1);

  struct Case {
    const char* name;
    int record;
    std::int32_t as_integer;
    // Reals are rounded to 32 bits under these limits, hence the float literals in the cases: 0.1
    // comes back as 0.1f widened to double.
    double as_real;
  };
  // Numbers are right-aligned in their field. BIGVALUE of record 1 has 23 digits in 24 columns, so
  // its first 20 characters are a blank and 19 digits. "1E3" sits in columns 22 to 24 of the same
  // field and is cut off, which leaves blanks and so 0.
  const Case cases[] = {
      {"pop", 1, 1200, 1200.0},
      {"POP", 2, 0, 0.0},                          // "12X" is not a number
      {"pop", 3, 0, 0.0},                          // blank
      {"Pop", 4, -42, -42.0},                      // blanks ignored
      {"BigValue", 1, 0, 1234567890123456789.0f},  // first 20 of 24 characters; too big for 32 bits
      {"bigvalue", 4, 0, 0.0},                     // "1E3" lies beyond the first 20 characters
      {"populationx", 3, 0, 1000.0},               // an exponent is a real, not an integer
      {"populationxyz", 1, 0, static_cast<double>(0.1f)},  // compared on 11 characters
      {"POPULATIONX", 4, 0, 150.0},                // D exponent
      {"POPULATIONX", 2, 0, -2.5},
      {"NOSUCHFIELD", 1, 0, 0.0},
      {"", 1, 0, 0.0},
  };
  for (const Case& c : cases) {
    const std::string& b = rec[c.record - 1];
    EXPECT_EQ(GETDBFFIELDI(reader, c.name, b, 3), c.as_integer) << c.name << " " << c.record;
    EXPECT_EQ(GETDBFFIELDR(reader, c.name, b, 3), c.as_real) << c.name << " " << c.record;
  }
  // A missing field gives an empty string here and 0 from the number calls, so a caller cannot
  // tell it from a blank or zero value without require_dbf_field.
  EXPECT_EQ(GETDBFFIELDC(reader, "NOSUCHFIELD", rec[0], 3), "");
  // A requested name cut at a NUL matches the stored one.
  EXPECT_EQ(GETDBFFIELDC(reader, std::string("POP\0xyz", 7), rec[0], 3), "        1200");

  // A caller may rename a field for later lookups.
  reader.slot(3).SHAPEDBFFIELDNAME[1] = "PERSONS    ";
  // The new name was stored as the reader keeps names, in capitals and padded to 11 characters,
  // and is found in any case. The old name no longer matches and reads as 0.
  EXPECT_EQ(GETDBFFIELDI(reader, "persons", rec[0], 3), 1200);
  EXPECT_EQ(GETDBFFIELDI(reader, "pop", rec[0], 3), 0);

  // A program that opts in refuses text that is no number, naming the record;
  // blanks still read as 0.
  reader.limits.strict_numbers = true;
  reader.slot(3).SHAPEDBFFIELDNAME[1] = "POP        ";
  // rec[1] already holds this text, but a plain string carries no record number. Reading record 2
  // again makes it the latest record read, the one the message is expected to name.
  GETDBFRECORD(reader, rec[1], 3, 2);
  for (const bool integer : {true, false}) {
    try {
      if (integer) GETDBFFIELDI(reader, "POP", rec[1], 3);
      else GETDBFFIELDR(reader, "POP", rec[1], 3);
      ADD_FAILURE() << "12X read as a number";
    } catch (const ShapeError& e) {
      EXPECT_NE(std::string(e.what()).find("dBASE record 2 of " + tmp.path("zones") + ".dbf: field POP is not a number"),
                std::string::npos)
          << e.what();
    }
  }
  EXPECT_EQ(GETDBFFIELDI(reader, "pop", rec[2], 3), 0);
}

TEST(DbfReader, RequiredFieldsNameTheFileAndTheField) {
  TempFolder tmp;
  write_zones(tmp.path("zones"), {.garbage_after_name_nul = true});
  SHAPEREADER reader = open_zones(tmp.path("zones"));
  // Found in any case, or by an alternative name.
  EXPECT_NO_THROW(require_dbf_field(reader, 3, {"pop"}));
  // One match among the names is enough: the first is not in the table, the second is.
  EXPECT_NO_THROW(require_dbf_field(reader, 3, {"ST-CO-TAZ", "Name"}));
  // The message lists the names in the order they were given, joined by "or".
  const struct {
    std::initializer_list<std::string_view> names;
    std::string said;
  } cases[] = {{{"DISTRICT"}, "has no field DISTRICT"}, {{"ST-CO-TAZ", "ST_CO_TAZ"}, "has no field ST-CO-TAZ or ST_CO_TAZ"}};
  for (const auto& c : cases) {
    try {
      require_dbf_field(reader, 3, c.names);
      ADD_FAILURE() << c.said;
    } catch (const ShapeError& e) {
      EXPECT_EQ(std::string(e.what()), "dBASE file " + tmp.path("zones") + ".dbf " + c.said) << e.what();
    }
  }
}

TEST(DbfReader, NulsInNumbersPerDeliverable) {
  TempFolder tmp;
  write_zones(tmp.path("zones"));
  // Built by hand instead of read: 55 characters, the record length of the zones table, because
  // the field columns are applied to it as to a real record.
  std::string buffer(55, ' ');
  // Index 11 is column 12, where POP starts. Nine NULs and " 42" fill its 12 columns; the length
  // has to be passed because the text would otherwise end at the first NUL.
  buffer.replace(11, 12, std::string("\0\0\0\0\0\0\0\0\0 42", 12));
  SHAPEREADER zone_match = open_zones(tmp.path("zones"), "ZONEMATCH");
  // Same files and same buffer as for ZONEMATCH, so only the program's limits can make the
  // difference between 42 and 0.
  SHAPEREADER catch_map = open_zones(tmp.path("zones"), "CATCHMAP");
  EXPECT_EQ(GETDBFFIELDI(zone_match, "POP", buffer, 3), 42);
  EXPECT_EQ(GETDBFFIELDI(catch_map, "POP", buffer, 3), 0);
}

TEST(DbfReader, TablesWithoutFieldsOrRecordsOpen) {
  TempFolder tmp;
  const std::string stem = tmp.path("bare");
  shapefile_test::write_shp(stem, 1, {{1, {{{1, 1}}}}});
  // No fields but one empty row, so the table still has a record, made of the deletion flag alone,
  // to match the one shape.
  shapefile_test::write_dbf(stem, {}, {{}});
  SHAPEREADER reader = open_zones(stem);
  EXPECT_EQ(reader.slot(3).SHAPEDBFNFIELD, 0);
  std::string buffer;
  GETDBFRECORD(reader, buffer, 3, 1);
  EXPECT_EQ(GETDBFFIELDC(reader, "ANY", buffer, 3), "");
  EXPECT_EQ(GETDBFFIELDI(reader, "ANY", buffer, 3), 0);
  EXPECT_EQ(GETDBFFIELDR(reader, "ANY", buffer, 3), 0.0);

  // A set without records opens too; its callers skip it.
  shapefile_test::write_shp(stem, 5, {});
  shapefile_test::write_dbf(stem, {{"ID", 'N', 4, 0}}, {});
  // Opens the slot again under the same name, so the counts of the earlier set have to be replaced
  // by 0.
  SHAPEOPEN(reader, 3);
  EXPECT_EQ(reader.slot(3).SHAPENREC, 0);
  EXPECT_EQ(reader.slot(3).SHAPEDBFNREC, 0);
}

TEST(ShapeReader, FindsExtensionsInAnotherCaseAndReopensSlots) {
  TempFolder tmp;
  write_zones(tmp.path("zones"));
  for (const char* ext : {".shp", ".shx", ".dbf"}) {
    std::string upper = ext;
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::filesystem::rename(tmp.path("zones") + ext, tmp.path("zones") + upper);
  }
  SHAPEREADER reader = open_zones(tmp.path("zones"));
  EXPECT_EQ(reader.slot(3).SHAPENREC, 4);

  const std::string stem = tmp.path("other");
  shapefile_test::write_shp(stem, 1, {{1, {{{3, 4}}}}});
  shapefile_test::write_dbf(stem, {{"ID", 'N', 4, 0}}, {{"9"}});
  reader.slot(3).SHAPEFILENAME = stem + "   ";  // trailing blanks of a fixed-length name
  SHAPEOPEN(reader, 3);
  EXPECT_EQ(reader.slot(3).SHAPENREC, 1);
  // Comparing the whole vector shows that reopening replaced the field table; an appended one
  // would still hold the four zone fields.
  EXPECT_EQ(reader.slot(3).SHAPEDBFFIELDNAME, (std::vector<std::string>{"ID         "}));

  // Closing has to leave the slot unusable, so a later read throws instead of returning a record
  // of the closed set.
  SHAPECLOSE(reader, 3);
  EXPECT_THROW(GETSHAPEREC(reader, 3, 1), ShapeError);
}

// A set larger than the reader's read-ahead window, read in a scrambled order.
TEST(ShapeReader, LargeSetInAnyOrder) {
  TempFolder tmp;
  const std::string stem = tmp.path("many");
  // A point record takes 8 + 20 = 28 bytes, so the .shp holds about 840,000 bytes and the .dbf, at
  // 10 bytes a row, about 300,000.
  constexpr int kCount = 30000;
  std::vector<TestShape> shapes;
  std::vector<std::vector<std::string>> rows;
  for (int k = 1; k <= kCount; ++k) {
    shapes.push_back({1, {{{k * 0.005, -k * 0.0025}}}});
    rows.push_back({std::to_string(k)});
  }
  shapefile_test::write_shp(stem, 1, shapes);
  shapefile_test::write_dbf(stem, {{"ID", 'N', 9, 0}}, rows);
  SHAPEREADER reader(shape_limits("WALKFIELD"));
  reader.slot(1).SHAPEFILENAME = stem;
  SHAPEOPEN(reader, 1);
  std::string buffer;
  for (int step = 0; step < kCount; ++step) {
    // 7919 shares no factor with 30000 = 2^4 * 3 * 5^4, so the steps visit each record exactly
    // once: 1, 7920, 15839, 23758, then 1677. The jumps go both forward and back.
    const int k = 1 + static_cast<int>((step * 7919LL) % kCount);
    GETSHAPEREC(reader, 1, k);
    GETDBFRECORD(reader, buffer, 1, k);
    // Exact comparison is right here: the expression is the one that made the value, and the file
    // stores the full double.
    ASSERT_EQ(reader.current.SHAPERECBOX[0], k * 0.005) << k;
    ASSERT_EQ(reader.current.SHAPERECBOX[3], -k * 0.0025) << k;
    ASSERT_EQ(GETDBFFIELDI(reader, "ID", buffer, 1), k);
  }
}

TEST(ByteOrder, Revorder4) {
  const std::array<char, 4> be = REVORDER4(9994);
  // 9994 is 39 * 256 + 10, so the high bytes come first as 0, 0, 0x27, 0x0A.
  EXPECT_EQ(be, (std::array<char, 4>{0, 0, 0x27, 0x0A}));
  EXPECT_EQ(REVORDER4(be), 9994);
  // A negative value has bytes above 0x7F (here F8 A4 32 EB), which would spoil the result if a
  // signed char were widened while the bytes are put together.
  EXPECT_EQ(REVORDER4(REVORDER4(-123456789)), -123456789);
}

}  // namespace
}  // namespace common::shapefile
