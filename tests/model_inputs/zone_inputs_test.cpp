// District, zone summary and population-employment inputs, with the zone
// tools' district table read back.
#include <gtest/gtest.h>

#include "common/fortran_format.h"
#include "common/text.h"
#include "model/inputs/input_lines.h"
#include "model/inputs/zone_inputs.h"
#include "model/inputs/zone_table_lists.h"
#include "common/zonepair/zone2zone_record.h"
#include "tests/model_inputs/fixture.h"
#include "zonetools/areatab/district_table.h"

using namespace tarvo::model;
using namespace model_inputs_test;

namespace {

// Builds a district file line through the zone tools' own record formatter, so the reader under
// test must accept the columns that formatter writes. All lines share the coordinates 40.5 and
// -74.25; only the key, district, label, clone and cost vary.
std::string district_line(const std::string& key, int district, const std::string& description = "",
                          const std::string& clone = "", float cost = 0.0f) {
  zonetools::areatab::DISTRICTRECORD r;
  r.Description = description;
  r.key = key;
  r.District = static_cast<std::int16_t>(district);
  r.YCOORD2 = 40.5f;
  r.XCOORD2 = -74.25f;
  r.TAZMoParkCost = cost;
  r.CloneTAZ = clone;
  return zonetools::areatab::district_record(r);
}

// Lays out only the zone file columns these tests need. The 12-character key starts in column 6,
// so columns 8-14 hold its third to ninth characters, the part an exclusion entry is compared
// with: 060610001000 gives 0610001.
std::string zone_line(const std::string& key, float workers, float hm_density) {
  LineBuilder b;
  b.at(6, key);
  b.num(46, 8, common::format_f(workers, 8, 1));
  b.num(54, 8, "20.");
  b.num(62, 12, "1.5");
  b.num(74, 10, "3");
  b.num(209, 10, common::format_f(hm_density, 10, 1));
  b.num(219, 10, "7");
  b.num(229, 10, "0.5");
  return b;
}

// One set of inputs with its own folder and captured messages. Tests that loop over cases make a
// new one for each case, so counts, flags and messages cannot carry over.
struct Zones {
  TempFolder tmp;
  ZoneInputs z;
  Captured cap;
  void districts(const std::vector<std::string>& lines, int app = 0) {
    write_file(tmp / "d.asc", lines);
    read_district_files({tmp / "d.asc"}, 1, app, z, cap.sink());
  }
};

}  // namespace

TEST(DistrictFile, ZonesKeysLabelsAndTheOtherDistrict) {
  Zones t;
  // Two zones share district 2 and only the first has a description, so the second must not blank
  // the district's name. The empty last line must not count as a zone.
  t.districts({district_line("360610001000", 2, "Downtown Core", "360610002000", 125.5f),
               district_line("360610002000", 2), district_line("340170001000", 5), ""});
  const ScenarioZones& c = t.z.city[0];
  ASSERT_EQ(c.NTAZ(), 3);
  EXPECT_EQ(t.z.DISTRICTMIN, 2);
  EXPECT_EQ(t.z.DISTRICTMAX, 6);  // the district after the highest is "Other"
  // The description is cut to five characters; district 5, which has none, gets a label made from
  // its number.
  EXPECT_EQ(c.DISTRICTNAME[0][2], "Downt");
  EXPECT_EQ(c.DISTRICTNAME[1][5], "BAS 5");
  EXPECT_EQ(c.DISTRICTNAME[0][6], "Other");
  // The district's key is its first zone in file order: a three-letter prefix and the 12-character
  // key, padded with blanks to 20.
  EXPECT_EQ(t.z.DISTRICTKEYNAME[2], "BAS360610001000     ");
  EXPECT_EQ(c.record(1).DISTRICTKEYZONE, 1);
  EXPECT_FLOAT_EQ(c.record(1).TAZMOPARKCOST, 125.5f);
  EXPECT_EQ(c.record(1).TAZCLONE, "360610002000");
  EXPECT_FLOAT_EQ(c.record(3).TAZLAT, 40.5f);
  // Sorted search keys lead to the records.
  EXPECT_EQ(t.z.find_zone(1, "340170001000"), 3);
  // The result is the record's number in file order, counted from 1, not its place among the
  // sorted keys.
  EXPECT_EQ(t.z.find_zone(1, "360610002000"), 2);
  EXPECT_FALSE(t.z.find_zone(1, "999999999999"));
}

TEST(DistrictFile, Errors) {
  struct Case {
    std::vector<std::string> lines;
    std::string message;
    InputEnd end;
  };
  std::vector<std::string> many;
  // Every key differs and district 1 is legal, so neither the duplicate check nor the district
  // range check can end this run before the record limit does.
  for (int i = 0; i < 9001; ++i) many.push_back(district_line(common::format_i(i, 12, 12), 1));
  // The first case holds districts 0 and 99, one on each side of the legal range 1 to 98. Both are
  // counted before the program ends, while the other cases name a single fault and leave by the
  // other kind of end.
  const std::vector<Case> cases = {
      {{district_line("360610001000", 1), district_line("360610002000", 0), district_line("360610003000", 99)},
       "    2 records in the district file have a district number less than 1 or greater than 98.  Please update the "
       "district file with legal district numbers and re-run TARVO",
       InputEnd::ProgramEnd},
      {{LineBuilder().at(19, "360610001000").at(31, " x7").num(74, 10, "0")}, "Non-integer district number0 x7",
       InputEnd::RunExit},
      {{LineBuilder().at(19, "360610001000").at(31, "  7").at(40, "abc").num(74, 10, "0")},
       "Non-numeric data in input district file: ", InputEnd::RunExit},
      {many, "Too many TAZ district records to process", InputEnd::RunExit},
      // A zone listed twice would be taken once, with the later line's district.
      {{district_line("360610001000", 1), district_line("360610002000", 2), district_line("360610001000", 3)},
       "District file zone 360610001000 is given twice, lines 1 and 3: ", InputEnd::RunExit},
  };
  for (const Case& c : cases) {
    Zones t;
    InputEnd end{};
    const std::string msg = input_error([&] { t.districts(c.lines); }, &end);
    // Only the start is compared, because some messages go on with text the case does not list,
    // such as the path of the temporary file.
    EXPECT_EQ(msg.substr(0, c.message.size()), c.message);
    EXPECT_EQ(end, c.end) << c.message;
  }
}

TEST(ZoneFile, ValuesExclusionsAndUnknownZones) {
  Zones t;
  t.districts({district_line("060610001000", 1), district_line("360610002000", 2)});
  // The third zone is missing from the district file. Beside lines that match, it brings only a
  // warning and a count; alone in a file, as further down, it ends the run.
  write_file(t.tmp / "z.asc", {zone_line(" 60610001000", 1200, 45000), zone_line("360610002000", 50, 10),
                               zone_line("360619999000", 1, 1)});
  read_zone_files({t.tmp / "z.asc"}, 1, {"0610001", "", "999"}, t.z, t.cap.sink());
  const ScenarioZones& c = t.z.city[0];
  // A state code written without its leading zero matches the zone.
  EXPECT_EQ(c.record(1).TAZFOUND, 1);
  EXPECT_FLOAT_EQ(c.record(1).TAZWORKERS, 1200.0f);
  EXPECT_FLOAT_EQ(c.record(1).TAZHALFMILEEMPDEN, 45000.0f);
  EXPECT_FLOAT_EQ(c.record(1).TAZAREA, 1.5f);
  EXPECT_FLOAT_EQ(c.record(1).TAZHALFMILEAREA, 0.5f);
  EXPECT_EQ(c.record(1).TAZEXCLUDE, 'Y');  // "0610001" in columns 8-14
  EXPECT_EQ(c.record(2).TAZEXCLUDE, ' ');
  EXPECT_TRUE(t.cap.reported("*** WARNING:  Zone 360619999000 not included in the district file"));
  EXPECT_EQ(t.z.zone_lines_unknown, 1);
  EXPECT_EQ(input_error([&] { read_zone_files({t.tmp / "none.asc"}, 1, {}, t.z, t.cap.sink()); }),
            "Input zone data file not found: " + (t.tmp / "none.asc"));
  write_file(t.tmp / "z.asc", {zone_line("360619999000", 1, 1)});
  EXPECT_EQ(input_error([&] { read_zone_files({t.tmp / "z.asc"}, 1, {}, t.z, t.cap.sink()); }),
            "No record of the zone data file names a zone of the district file: " +
                name_for_message(t.tmp / "z.asc", 40));
  // A zone listed twice (the second without its state's leading zero).
  write_file(t.tmp / "z.asc", {zone_line("060610001000", 1200, 45000), zone_line("360610002000", 50, 10),
                               zone_line(" 60610001000", 900, 45000)});
  // The first and third lines differ as text and match only once the leading zero is restored.
  // These inputs have already taken zone records from an earlier read, so the line numbers 1 and 3
  // also show that duplicates are sought within one file.
  EXPECT_EQ(input_error([&] { read_zone_files({t.tmp / "z.asc"}, 1, {}, t.z, t.cap.sink()); }),
            "Zone data file zone 060610001000 is given twice, lines 1 and 3: " + (t.tmp / "z.asc"));
}

TEST(PopEmpFile, YearOptionsAndCounts) {
  Zones t;
  t.districts({district_line("360610001000", 1), district_line("360610002000", 2)});
  // Writes five population columns from column 13 and five employment columns from column 83, each
  // 14 wide. Column k holds base + k and ten times that, so a value read back tells which column
  // it came from.
  auto line = [](const std::string& key, int base) {
    LineBuilder b;
    b.at(1, key);
    for (int k = 0; k <= 4; ++k) {
      b.num(13 + 14 * k, 14, std::to_string(base + k));
      b.num(83 + 14 * k, 14, std::to_string(10 * (base + k)));
    }
    return std::string(b);
  };
  write_file(t.tmp / "pe.asc", {line("360610002000", 100), line("999999999999", 5)});
  // Each option picks a column, counted from 0, for the table slot at its own position. With base
  // 100, option 3 in slot 1 gives population 103, and option 4 in slot 2 gives employment 10 x 104
  // = 1040.
  read_popemp(t.tmp / "pe.asc", {0, 3, 4, 0}, t.z, t.cap.sink());
  EXPECT_EQ(t.z.popemp_records, 2);
  EXPECT_EQ(t.z.popemp_known, 1);
  EXPECT_FLOAT_EQ(t.z.TAZPOPULATION[1][0], 100.0f);
  EXPECT_FLOAT_EQ(t.z.TAZPOPULATION[1][1], 103.0f);
  EXPECT_FLOAT_EQ(t.z.TAZEMPLOYMENT[1][2], 1040.0f);
  EXPECT_FLOAT_EQ(t.z.TAZPOPULATION[0][0], 0.0f);
  EXPECT_TRUE(t.cap.reported(" Population/employment records with known TAZ:          1"));
  // One flag per zone in district file order: the first zone had no record and keeps zero figures.
  EXPECT_EQ(t.z.popemp_found, (std::vector<char>{0, 1}));
  // A zone listed twice with other figures: which would count is not for
  // the reader to choose.
  write_file(t.tmp / "pe.asc", {line("360610002000", 100), line("360610001000", 7), line("360610002000", 300)});
  EXPECT_EQ(input_error([&] { read_popemp(t.tmp / "pe.asc", {0, 3, 4, 0}, t.z, t.cap.sink()); }),
            "Pop emp data file zone 360610002000 is given twice, lines 1 and 3: " + (t.tmp / "pe.asc"));
  // A file none of whose records names a zone (another file, or garbage) is refused.
  write_file(t.tmp / "pe.asc", {line("garbage", 7), line("999999999999", 5)});
  EXPECT_EQ(input_error([&] { read_popemp(t.tmp / "pe.asc", {0, 3, 4, 0}, t.z, t.cap.sink()); }),
            "No record of the pop emp data file names a zone of the district file: " +
                name_for_message(t.tmp / "pe.asc", 40));
}

// Every zone of the zone-to-zone table that the district file has needs its
// zone data and population-employment record: a file cut at a line end shows
// only here. Zones the district file lacks (their pairs are dropped and
// counted) and excluded zones (not worked) need no population record.
TEST(TableZones, EachZoneOfTheTableHasItsZoneDataAndPopEmpRecord) {
  TempFolder tmp;
  // The table, written by the shared record writer: pairs of zones A, B, C and X (not in the district file).
  const std::string A = "360610001000", B = "360610002000", C = "360610003000", X = "999990000000";
  std::FILE* f = std::fopen((tmp / "t.bin").c_str(), "wb");
  for (const auto& [p, a] : {std::pair{A, B}, {A, C}, {B, C}, {X, A}, {C, C}}) {
    common::zonepair::ZONE2ZONERECORD r;
    std::copy(p.begin(), p.end(), r.P_ZONE.begin());
    std::copy(a.begin(), a.end(), r.A_ZONE.begin());
    common::zonepair::write_binary(f, r);
  }
  // Closing flushes the buffered records; the table is read back by name next and could otherwise
  // look cut short.
  std::fclose(f);
  // Each zone comes back once however many pairs name it, and X is kept although no district file
  // has it.
  const std::vector<std::string> keys = binary_table_zones(tmp / "t.bin");
  EXPECT_EQ(keys, (std::vector<std::string>{A, B, C, X}));

  // Fills only the last employment column, which the year options used below do not pick. A zone
  // is therefore covered by having a record, whatever its figures.
  auto pe_line = [](const std::string& key) {
    LineBuilder b;
    b.at(1, key).num(139, 14, "1");
    return std::string(b);
  };
  struct Case {
    std::vector<std::string> zone_keys, popemp_keys, exclude;
    std::string error;  // "" when the files cover the table
  };
  // X is in neither file in any case and is never reported. In the last case B and C both lack a
  // population record, but 0610002 excludes B, so the count is 1 and the first zone named is C.
  const std::vector<Case> cases = {
      {{A, B, C}, {A, B, C}, {}, ""},
      {{A, C}, {A, B, C}, {}, "Input zone data file lacks 1 table zones, first 360610002000: "},
      {{A, B, C}, {A, C}, {}, "Input pop emp data file lacks 1 table zones, first 360610002000: "},
      {{A, B, C}, {A}, {"0610002"}, "Input pop emp data file lacks 1 table zones, first 360610003000: "},
  };
  for (const Case& c : cases) {
    Zones t;
    t.districts({district_line(A, 1), district_line(B, 1), district_line(C, 2)});
    std::vector<std::string> zl, pl;
    for (const auto& k : c.zone_keys) zl.push_back(zone_line(k, 1, 1));
    for (const auto& k : c.popemp_keys) pl.push_back(pe_line(k));
    write_file(t.tmp / "z.asc", zl);
    write_file(t.tmp / "pe.asc", pl);
    read_zone_files({t.tmp / "z.asc"}, 1, c.exclude, t.z, t.cap.sink());
    read_popemp(t.tmp / "pe.asc", {0, 1, 2, 2}, t.z, t.cap.sink());
    // The check relies on what both reads left in the zone inputs, so it has to come after them.
    const std::string e =
        input_error([&] { check_table_zones(1, keys, t.tmp / "z.asc", t.tmp / "pe.asc", t.z, t.cap.sink()); });
    if (c.error.empty()) {
      EXPECT_EQ(e, "");
    } else {
      EXPECT_EQ(e.substr(0, c.error.size()), c.error);
      // Stops here when nothing was reported, since taking the last element of an empty list is
      // undefined.
      ASSERT_FALSE(t.cap.messages.empty());
      EXPECT_NE(t.cap.messages.back().find("without a"), std::string::npos) << t.cap.messages.back();
    }
  }
}
