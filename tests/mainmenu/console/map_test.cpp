// Step 13: the trips and travel times of the chosen market written into
// the district-zone table, from fixtures made by the real writers (the
// station-buffer tool's district-zone table, the model's trip dictionary,
// the path builder's skims).
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "common/fortran_format.h"
#include "common/listings/skim_counts.h"
#include "common/shapefile/shapefile.h"
#include "common/table_dictionary.h"
#include "common/text.h"
#include "mainmenu/menu/results.h"
#include "menu_fixture.h"
#include "model/output/dictionaries.h"
#include "pathbuilder/output/skim_set_files.h"
#include "platform/env.h"
#include "zonetools/catchmap/zone_outputs.h"

namespace {

using namespace menu_test;
namespace fs = std::filesystem;
namespace sf = common::shapefile;

// The keys are twelve characters long, the same length as the unknown keys 999999999999 and
// 888888888888 used further down, so those fail for want of a record and not for their form.
const std::string Z1 = "340010001001", Z2 = "340010002002", Z3 = "340010003003", Z4 = "340010004004";

struct Zone {
  std::string key;
  int district;
  std::string name;
};
// Zone 4 twice: the second record of a repeated key receives nothing.
const std::vector<Zone> kZones = {
    {Z1, 12, "Downtown"}, {Z2, 7, "Airport"}, {Z3, 12, "Downtown"}, {Z4, 9, "Mall"}, {Z4, 9, "Mall"}};

struct TripLine {
  std::string p, a;
  double trips;
};

// Holds one menu with its project folder P and its zone table dbf. The helpers work on whatever
// menu t points to, so init must run again after t is replaced. An ASSERT inside a helper leaves
// only that helper, and the calling test goes on.
struct MapFixture : ::testing::Test {
  std::unique_ptr<Menu> t;
  std::string P, dbf;

  void SetUp() override {
    t = std::make_unique<Menu>("", "");
    init(*t);
  }

  // Can be called repeatedly on the same menu: it rewrites the zone table and the HBW trips and
  // sets every map option again, which lets a test damage files or options and then start over.
  void init(Menu& menu) {
    tarvomenu::TARVOMENUGLOBALS& m = menu.m;
    P = menu.dir.path + "/project/";
    fs::create_directories(P);
    m.PROJECTFOLDER = P;
    // The names below are assigned after this call, so the fixture's own values stand whatever it
    // fills in.
    tarvomenu::resolve_project_folders(m, true);
    m.DISTRICTZONESTEM = P + "Districts/TR_TestZone";
    m.DISTRICTZONENAME = m.DISTRICTZONESTEM + ".shp";
    m.DISTRICTFILENAME = P + "Inputs/TR_TestDistrict.asc";
    m.TARVOOUTPUTDATANAME = P + "OutputData/TR_A#B#C_TARVOY2028Results";
    static const char* const code[3] = {"EXST", "NOBL", "BLD-"};
    static const char* const period[2] = {"PK", "OP"};
    static const char* const type[3] = {"TR", "FG", "BS"};
    // The index packs three choices: q / 6 is the scenario, (q % 6) / 2 the path type and q % 2
    // the period. For q = 15 that gives L2, OP, FG and BLD-, so the stem ends in
    // TR_L2_TARVO_Path_OP_FG_BLD-.
    for (int q = 0; q < 18; ++q)
      m.SKEDNETOUTPUTFILENAME[static_cast<std::size_t>(q)] = P + "Skims/TR_L" + std::to_string(q / 6) + "_TARVO_Path_" +
                                                             period[q % 2] + "_" + type[(q % 6) / 2] + "_" +
                                                             code[q / 6];
    m.RESULTSOK = true;
    dbf = m.DISTRICTZONESTEM + ".dbf";
    write_zones(zonetools::catchmap::district_zone_fields());
    // Zone 999999999999 has no record in the zone table. Its 7.0 trips are dropped when
    // productions are mapped, but count for Z1 when attractions are.
    write_trips(
        "HBW",
        {{Z1, Z2, 5.5}, {Z3, Z2, 2.25}, {Z2, Z1, 1.0}, {"999999999999", Z1, 7.0}, {Z4, Z1, 3.0}, {Z1, Z3, 0.75}});
    // The options of "all districts, all access modes" for home-work trips of the project.
    m.MAPSUBMODE = 4, m.MAPACCESSMODE = 4, m.MAPPURPOSE = 1, m.MAPCAR = 3;
    m.MAPALT = "PROJ", m.MAPSKIMALT = "BLD-", m.MAPALTINDEX = 3, m.MAPPRODATTR = 1, m.MAPTIMETYPE = 4,
    m.MAPTIMEINCR = 0;
    // District codes are text three characters wide: "000" selects all districts, and a single one
    // is padded on the left, as in " 12".
    m.MAPDISTRICT = "000", m.MAPDISTRICTDESC = "All Districts", m.MAPZONE = "none";
  }

  // The field list is a parameter so that a test can write a table lacking the map fields. Records
  // follow the order of kZones, which is the order of every expected vector in the tests.
  void write_zones(const std::vector<zonetools::DbfFieldSpec>& fields) {
    std::tm date{};
    // A fixed day keeps the table the same from run to run; tm_year counts from 1900 and tm_mon
    // from zero.
    date.tm_year = 124, date.tm_mon = 0, date.tm_mday = 1;
    zonetools::PolygonShapefileWriter w(t->m.DISTRICTZONESTEM, fields, date);
    double x = -74.0;
    for (const Zone& z : kZones) {
      zonetools::catchmap::ZoneValues v;
      v.key = z.key;
      zonetools::catchmap::DistrictRow row{z.name, static_cast<std::int16_t>(z.district), ""};
      std::string rec = zonetools::catchmap::district_zone_dbf_record(v, &row);
      // The record is built for the full field list. With a shortened list it is longer than the
      // table's record and is cut here to fit.
      rec.resize(static_cast<std::size_t>(w.dbf_record_length()), ' ');
      // Each step of 0.02 is twice the width of a square, so neighbouring zones neither touch nor
      // overlap.
      w.write(square(x += 0.02), rec);
    }
    ASSERT_EQ(w.commit(), zonetools::PolygonShapefileWriter::Part::None);
  }

  // The model's dictionary of the purpose's trip table, and the table with
  // the same trips in every trip column the tests map.
  void write_trips(const std::string& purpose, const std::vector<TripLine>& lines, const std::string& alt = "PROJ") {
    using tarvo::model::Purpose;
    // Every purpose name other than HBW, such as TOT, takes the dictionary for all purposes; the
    // name itself still goes into the file name.
    const Purpose p = purpose == "HBW" ? Purpose::HBW : Purpose::All;
    const common::TableDictionary d = tarvo::model::data_out_dictionary(p);
    const std::string stem = t->m.TARVOOUTPUTDATANAME + purpose + alt;
    ASSERT_TRUE(common::write_table_dictionary(stem + ".dct", d));
    std::string asc;
    for (const TripLine& l : lines) {
      // Starting from blanks at the full record length keeps the fields not filled below at their
      // places, so each record is as long as the dictionary says.
      std::string rec(static_cast<std::size_t>(d.record_length), ' ');
      for (const auto& f : d.fields) {
        // Dictionary positions count from 1, string offsets from 0.
        const auto at = static_cast<std::size_t>(f.start - 1);
        const auto w = static_cast<std::size_t>(f.width);
        if (f.name == "PZONE") rec.replace(at, w, common::pad(l.p, w));
        if (f.name == "AZONE") rec.replace(at, w, common::pad(l.a, w));
        // Every real field ten wide gets the same trips, so the expected sums hold for whichever
        // of these columns the map options select.
        if (f.type == 'R' && f.width == 10) rec.replace(at, w, common::format_f(l.trips, 10, 2));
      }
      asc += rec + "\r\n";
    }
    write_file(stem + ".asc", asc);
  }

  // Gives the peak stem only, with scenarios counted from 1. For scenario 3 and "FG" the index is
  // 6 * 2 + 2 * 1 = 14, the BLD- fixed-guideway set. A type other than TR or FG falls through to
  // BS.
  std::string skim_stem(int scenario, const std::string& type = "TR") {
    const int t_index = type == "TR" ? 0 : type == "FG" ? 1 : 2;
    return t->m.SKEDNETOUTPUTFILENAME[static_cast<std::size_t>(6 * (scenario - 1) + 2 * t_index)];
  }

  // Field values of every record, in record order, read back by the shapefile reader.
  std::vector<std::string> fields(const char* name) {
    // A new reader for each call picks up what the step has just written. Values come back with
    // their padding, so the tests compare full field widths, such as "      6.25".
    sf::SHAPEREADER reader(sf::shape_limits("TARVOMENU"));
    reader.slot(1).SHAPEFILENAME = t->m.DISTRICTZONESTEM;
    sf::SHAPEOPEN(reader, 1);
    std::vector<std::string> out;
    std::string rec;
    // Record numbers start at 1.
    for (int r = 1; r <= reader.slot(1).SHAPENREC; ++r) {
      sf::GETDBFRECORD(reader, rec, 1, r);
      out.push_back(sf::GETDBFFIELDC(reader, name, rec, 1));
    }
    sf::SHAPECLOSE(reader, 1);
    return out;
  }
};

// Builds one text skim record without its line end. The total time tested below is access plus
// first wait plus in-vehicle time: 5, 2 and 20 make 27, and the bus value of 8 is not added again.
std::string csv_line(int access, const std::string& i, const std::string& j, double acc, double wait, double ivtt,
                     double bus) {
  // access, TAZ_i, TAZ_j, access, transfer walk, egress, first wait, transfer wait, ivtt, three modes, bus, rest.
  char buf[256];
  std::snprintf(buf, sizeof buf, "%d,%s,%s,%.2f,0.00,0.00,%.2f,0.00,%.2f,0,0,0,%.2f,0,0,0,0,0,1,0,0", access, i.c_str(),
                j.c_str(), acc, wait, ivtt, bus);
  return buf;
}

// Productions are summed by zone: Z1 gets 5.5 + 0.75 = 6.25, Z2 1.00, Z3 2.25 and Z4 3.00, with
// nothing for the second Z4 record. With all districts chosen there is no target to travel to, so
// times and destination marks stay zero.
TEST_F(MapFixture, AllDistrictsSumsTheTripsOfEveryZoneAndLeavesTheOtherBytesAlone) {
  const std::string before = read_file(dbf);
  ASSERT_TRUE(tarvomenu::write_trip_time_map_data(t->m)) << t->boxes();
  EXPECT_EQ(t->boxes(), "");
  EXPECT_EQ(fields("TRIPS"),
            (std::vector<std::string>{"      6.25", "      1.00", "      2.25", "      3.00", "      0.00"}));
  EXPECT_EQ(fields("TIME"), std::vector<std::string>(5, "      0.00"));
  EXPECT_EQ(fields("DEST_ZONE"), std::vector<std::string>(5, "  0"));
  // Only the bytes of the three fields (record bytes 97-119) changed.
  const std::string after = read_file(dbf);
  ASSERT_EQ(after.size(), before.size());
  sf::SHAPEREADER reader(sf::shape_limits("TARVOMENU"));
  reader.slot(1).SHAPEFILENAME = t->m.DISTRICTZONESTEM;
  sf::SHAPEOPEN(reader, 1);
  const auto header = static_cast<std::size_t>(reader.slot(1).SHAPEDBFHEADERLENGTH);
  const auto recl = static_cast<std::size_t>(reader.slot(1).SHAPEDBFRECL);
  sf::SHAPECLOSE(reader, 1);
  EXPECT_EQ(recl, 119u);
  for (std::size_t k = 0; k < before.size(); ++k) {
    // Offsets count from 0, so 96 is record byte 97, and the three fields of 10, 10 and 3
    // characters run to the record's end at 119. The upper bound keeps whatever follows the five
    // records among the bytes that must not change.
    const bool in_fields = k >= header && (k - header) % recl >= 96 && k < header + 5 * recl;
    if (!in_fields) {
      ASSERT_EQ(before[k], after[k]) << "byte " << k;
    }
  }
  // The trace file is created even without travel times.
  EXPECT_TRUE(fs::exists(P + "Scratch/MAPBLD-Skim.CSV"));

  // Attractions swap the zone ends of the trip table.
  t->m.MAPPRODATTR = 2;
  // By attraction end Z1 receives 1.0 + 7.0 + 3.0 = 11.00, Z2 5.5 + 2.25 = 7.75 and Z3 0.75. The
  // second run also shows that earlier values are replaced and not added to.
  ASSERT_TRUE(tarvomenu::write_trip_time_map_data(t->m));
  EXPECT_EQ(fields("TRIPS"),
            (std::vector<std::string>{"     11.00", "      7.75", "      0.75", "      0.00", "      0.00"}));
}

// District 12 holds Z1 and Z3, with Z1 as the key zone. The time is the build average minus the
// no-build average, each taken over the records that reach the district.
TEST_F(MapFixture, ADistrictAveragesTheTextSkimsAgainstTheNoBuild) {
  tarvomenu::TARVOMENUGLOBALS& m = t->m;
  m.MAPACCESSMODE = 1, m.MAPCAR = 3, m.MAPTIMEINCR = 1;
  m.MAPDISTRICT = " 12", m.MAPDISTRICTDESC = "Downtown", m.MAPZONE = Z1;
  const std::string header = pathbuilder::skim_csv_header();
  // Build: zone 2 reaches the district twice (27 and 14 minutes); a
  // kiss-and-ride record, a repeated header, a pair outside the district and
  // a zone without a record are passed over.
  write_file(skim_stem(3) + "skim.csv",
             header + "\r\n" + csv_line(1, Z2, Z1, 5, 2, 20, 8) + "\r\n" + csv_line(2, Z2, Z1, 50, 0, 0, 0) + "\r\n" +
                 header + "\r\n" + csv_line(1, Z2, Z3, 3, 1, 10, 10) + "\r\n" + csv_line(1, Z4, Z2, 1, 1, 1, 1) +
                 "\r\n" + csv_line(1, "888888888888", Z1, 1, 1, 1, 1) + "\r\n");
  // No-build: zone 2 at 30 minutes, zone 4 reached only here.
  write_file(skim_stem(2) + "skim.csv",
             header + "\r\n" + csv_line(1, Z2, Z1, 10, 0, 20, 0) + "\r\n" + csv_line(1, Z4, Z1, 2, 0, 10, 10) + "\r\n");
  ASSERT_TRUE(tarvomenu::write_trip_time_map_data(m)) << t->boxes();
  // No answer is scripted for this question, and the step goes on to average: the 14 minutes to
  // Z3, which is not the key zone, count below.
  EXPECT_EQ(t->boxes(),
            "Question: OK to average skims over all zones in the target district? (\"No\" will show skims for just the "
            "target district key zone)\n");
  // Z2 averages (27 + 14) / 2 = 20.5 in the build and 30 in the no-build, hence -9.50. Z4 has no
  // usable build record, which counts as 0, against 2 + 10 = 12 in the no-build, hence -12.00.
  EXPECT_EQ(fields("TIME"),
            (std::vector<std::string>{"      0.00", "     -9.50", "      0.00", "    -12.00", "      0.00"}));
  // Only the key zone is marked; Z3 lies in the same district and keeps 0.
  EXPECT_EQ(fields("DEST_ZONE"), (std::vector<std::string>{"  1", "  0", "  0", "  0", "  0"}));
  // Trips whose attraction end lies in district 12 only.
  EXPECT_EQ(fields("TRIPS"),
            (std::vector<std::string>{"      0.75", "      1.00", "      0.00", "      3.00", "      0.00"}));
  EXPECT_NE(read_file(P + "Scratch/MAPBLD-Skim.CSV").find(" no idbfrec for 888888888888<"), std::string::npos);
}

// A skim file cut exactly at a line or record end is told by the record
// counts the path builder writes beside its set; a set without counts (an
// older run) is read as it is.
TEST_F(MapFixture, SkimFilesAreHeldAgainstTheRecordCountsBesideTheirSet) {
  namespace counts = common::listings::skim_counts;
  // The fixture's menu is shared by all the cases below; only the count files and MAPSUBMODE
  // differ from one to the next.
  tarvomenu::TARVOMENUGLOBALS& m = t->m;
  m.MAPACCESSMODE = 1, m.MAPCAR = 3, m.MAPTIMEINCR = 1;
  m.MAPDISTRICT = " 12", m.MAPDISTRICTDESC = "Downtown", m.MAPZONE = Z1;
  const std::string header = pathbuilder::skim_csv_header();
  const std::string build = skim_stem(3), no_build = skim_stem(2);
  // The build file has two data records and the no-build file one. The header is not a record, so
  // the counts that hold are 2 and 1.
  write_file(build + "skim.csv",
             header + "\r\n" + csv_line(1, Z2, Z1, 5, 2, 20, 8) + "\r\n" + csv_line(1, Z4, Z1, 1, 1, 1, 1) + "\r\n");
  write_file(no_build + "skim.csv", header + "\r\n" + csv_line(1, Z2, Z1, 10, 0, 20, 0) + "\r\n");
  // Binary fixed-guideway skims of both sets, two whole records each.
  const std::string bin_set = skim_stem(3, "FG");
  std::string bin;
  for (const std::string& z : {Z2, Z4}) {
    const pathbuilder::SkimBytes b = pathbuilder::pack_skim_record({1, z, Z1, 4, 1, 2, 3, 0, 0, 10, 1});
    bin.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  // The one-line skim.csv takes the place of text records and sends the reader to the binary
  // files. Access mode 1 reads the WLK pair, the dictionary and the data it describes.
  for (const std::string& set : {bin_set, skim_stem(2, "FG")}) {
    write_file(set + "skim.csv", " Skims contained in binary files organized by access mode\r\n");
    write_file(set + "WLKskim.dcb", pathbuilder::skim_dictionary_text(true));
    write_file(set + "WLKskim.bin", bin);
  }
  const std::string suffix(counts::kSuffix);
  struct Case {
    const char* what;
    int submode;  // 4: all transit (the text sets), 1: fixed guideway (the binary sets)
    // Sets not named here have no count file, so a case can hold back the counts of one set or of
    // all.
    std::vector<std::pair<std::string, std::string>> count_files;  // set, counts
    std::string box;                                               // "" when the step completes
  };
  // In the case of binary counts that hold, KNRskim.bin is counted as 0 and no such file is
  // written; the walk map still completes.
  const std::vector<Case> cases = {
      {"no counts", 4, {}, ""},
      {"counts that hold",
       4,
       {{build, counts::format({{"skim.csv", 2}})}, {no_build, counts::format({{"skim.csv", 1}})}},
       ""},
      {"a text file cut at a line end", 4, {{build, counts::format({{"skim.csv", 3}})}},
       "Error: Input map skim file " + build +
           "skim.csv holds 2 records where the path builder wrote 3, so it is cut short or altered. Hit OK to return "
           "to menu\n"},
      {"counts of another form", 4, {{no_build, counts::format({{"WLKskim.bin", 1}})}},
       "Error: Input map skim counts " + no_build + suffix +
           " have no count for skim.csv, so the file is left from another run. Hit OK to return to menu\n"},
      {"binary counts that hold", 1, {{bin_set, counts::format({{"WLKskim.bin", 2}, {"KNRskim.bin", 0}})}}, ""},
      {"a binary file cut at a record end", 1, {{bin_set, counts::format({{"WLKskim.bin", 3}})}},
       "Error: Input map skim file " + bin_set +
           "WLKskim.bin holds 2 records where the path builder wrote 3, so it is cut short or altered. Hit OK to "
           "return to menu\n"},
  };
  for (const Case& c : cases) {
    // Counts left by the case before would decide this one. Removing a file that is not there is
    // no error.
    for (const std::string& set : {build, no_build, bin_set}) fs::remove(set + suffix);
    for (const auto& [set, text] : c.count_files) write_file(set + suffix, text);
    m.MAPSUBMODE = c.submode;
    // The box log grows over the whole test, so its length before the call marks where this case's
    // boxes begin.
    const std::string table = read_file(dbf), seen = t->boxes();
    EXPECT_EQ(tarvomenu::write_trip_time_map_data(m), c.box.empty()) << c.what;
    std::string boxes = t->boxes().substr(seen.size());
    const std::string question = "Question: OK to average";
    // The averaging question comes before the result and is not what is tested here; it is cut off
    // up to its line end, leaving only an error box, if there is one.
    if (boxes.compare(0, question.size(), question) == 0) boxes.erase(0, boxes.find('\n') + 1);
    EXPECT_EQ(boxes, c.box) << c.what;
    // Only a refused run must leave the table as it was; a completed one writes its times into it.
    if (!c.box.empty()) {
      EXPECT_EQ(read_file(dbf), table) << c.what;
    }
  }
}

// Access mode 3 reads the PNR files. MAPTIMEINCR stays 0 from init, so the build times are mapped
// as they are and no no-build set is needed.
TEST_F(MapFixture, BinarySkimsWithFaresGiveTheWeightedTime) {
  tarvomenu::TARVOMENUGLOBALS& m = t->m;
  m.MAPACCESSMODE = 3, m.MAPTIMETYPE = 6;
  m.MAPDISTRICT = " 12", m.MAPDISTRICTDESC = "Downtown", m.MAPZONE = Z1;
  m.parms.PARMXFRBALANCE = "2.0";
  m.parms.PARMFGTYPE0FACTOR = "0.5";
  m.parms.PARMFGOTHERFACTOR = "0.25";
  m.WALKCOSTTEXT = "3.00";
  const std::string stem = skim_stem(3);
  write_file(stem + "skim.csv", " Skims contained in binary files organized by access mode\r\n");
  write_file(stem + "PNRskim.dcb", pathbuilder::skim_dictionary_text(true));
  std::string bin, bin116;
  // Packs a record once and stores it in both layouts: all 120 bytes, and the first 116, which
  // leave out the four bytes of the fare at the end.
  const auto add = [&](pathbuilder::SKIMRECORD r) {
    const pathbuilder::SkimBytes b = pathbuilder::pack_skim_record(r);
    bin.append(reinterpret_cast<const char*>(b.data()), 120);
    bin116.append(reinterpret_cast<const char*>(b.data()), 116);
  };
  pathbuilder::SKIMRECORD bus_only{3, Z2, Z1, 4, 1, 2, 3, 0, 0, 10, 1};
  // The fare must not enter the weighted time: the run without fares expects the same 58.00 for
  // this record.
  bus_only.FARE = 2.5f;
  add(bus_only);                                     // 4*1.5 + 3*3 + 3 + 10 + 1*5*2 + 20 = 58
  add({1, Z2, Z1, 99, 99, 99, 99, 99, 99, 99, 99});  // walk access: not this map's
  // The 0.95 on the 12 fixed-guideway minutes is 1 - 0.2 * 0.25, the same discount as for the
  // record below but with the other factor.
  pathbuilder::SKIMRECORD both{3, Z3, Z1, 2, 0, 0, 1, 1, 12, 5, 2};
  both.TRIP_NO = {7, 8, 0, 0};
  both.LEGMODE = {3, 5, 0, 0};  // a leg of another mode: the other factor, 0.25
  add(both);                    // 3 + 1 + 1 + 12*0.95 + 5 + 20 + 20*0.75 + 15*0.25 = 60.15
  pathbuilder::SKIMRECORD fg_only{3, Z4, Z1, 0, 0, 0, 0, 0, 10, 0, 0};
  fg_only.TRIP_NO = {7, 0, 0, 0};
  add(fg_only);  // 10 * (1 - 0.2*0.5), no constant
  write_file(stem + "PNRskim.bin", bin);
  ASSERT_TRUE(tarvomenu::write_trip_time_map_data(m)) << t->boxes();
  // Z1 has no record of its own to the district, and the second Z4 record repeats a key, so both
  // stay at zero.
  const std::vector<std::string> times = {"      0.00", "     58.00", "     60.15", "      9.00", "      0.00"};
  EXPECT_EQ(fields("TIME"), times);
  // The same records without fares.
  write_file(stem + "PNRskim.dcb", pathbuilder::skim_dictionary_text(false));
  // Data and dictionary must change together, since the dictionary tells how long a record is.
  write_file(stem + "PNRskim.bin", bin116);
  ASSERT_TRUE(tarvomenu::write_trip_time_map_data(m)) << t->boxes();
  EXPECT_EQ(fields("TIME"), times);
  // The dictionary with fares has to be back first, so that the refusal below comes from the cut
  // and not from a record length that does not match.
  write_file(stem + "PNRskim.dcb", pathbuilder::skim_dictionary_text(true));

  // A set cut inside its last record is refused and the table stays as it was.
  const std::string before = read_file(dbf);
  // Four records make 480 bytes; seven fewer leave three whole records and 113 bytes of the
  // fourth. No counts lie beside this set, so the length alone gives the cut away.
  write_file(stem + "PNRskim.bin", bin.substr(0, bin.size() - 7));
  EXPECT_FALSE(tarvomenu::write_trip_time_map_data(m));
  EXPECT_NE(t->boxes().find("Error: Input map skim file " + stem + "PNRskim.bin ends inside a record"),
            std::string::npos)
      << t->boxes();
  EXPECT_EQ(read_file(dbf), before);
}

// Each case breaks one input or option after a clean init and expects the exact box, a false
// return and a table with the same bytes as before the call.
TEST_F(MapFixture, FaultsEndTheStepWithTheirBoxAndLeaveTheTableUnchanged) {
  struct Case {
    const char* what;
    std::function<void(MapFixture&)> setup;
    std::string box;
  };
  const std::string out = P + "OutputData/TR_A#B#C_TARVOY2028Results";
  const std::vector<Case> cases = {
      {"no map fields",
       [](MapFixture& f) {
         auto fields = zonetools::catchmap::district_zone_fields();
         // Seven fields end before TRIPS, so the table is well formed but has no place for map
         // data.
         fields.resize(7);
         f.write_zones(fields);
       },
       "Error: The district zone table " + P +
           "Districts/TR_TestZone.dbf has no TRIPS field, so no map data can be "
           "written into it. Hit OK to return to menu\n"},
      {"table read-only", [](MapFixture& f) { fs::permissions(f.dbf, fs::perms::owner_read | fs::perms::group_read); },
       "Error: The district zone table " + P +
           "Districts/TR_TestZone.dbf is read-only, so no map data can be written "
           "into it. Hit OK to return to menu\n"},
      {"shapefile missing", [](MapFixture& f) { fs::remove(f.t->m.DISTRICTZONESTEM + ".shx"); },
       "Error: Input district zone cannot be opened: " + P + "Districts/TR_TestZone.shp. Hit OK to return to menu\n"},
      {"skim file missing",
       [](MapFixture& f) { f.t->m.MAPDISTRICT = " 12", f.t->m.MAPZONE = Z1, f.t->m.MAPACCESSMODE = 1; },
       "Question: OK to average skims over all zones in the target district? (\"No\" will show skims for just the "
       "target district key zone)\nError: Input map skim file does not exist: " +
           P + "Skims/TR_L2_TARVO_Path_PK_TR_BLD-skim.csv. Hit OK to return to menu\n"},
      {"trip table missing", [](MapFixture& f) { f.t->m.MAPALT = "GAIN"; },
       "Error: Could not open output trip file: " + out + "HBWGAIN.dct. Hit OK to return to menu\n"},
      {"no PZONE",
       [out](MapFixture&) {
         std::string d = read_file(out + "HBWPROJ.dct");
         // The new name is as long as the old one, so only the lookup by name fails.
         d.replace(d.find("\"PZONE\""), 7, "\"QZONE\"");
         write_file(out + "HBWPROJ.dct", d);
       },
       "Error: Could not find PZONE in the output trip file\n"},
      {"no trip column",
       [out](MapFixture&) {
         std::string d = read_file(out + "HBWPROJ.dct");
         // This is the column that the fixture's options select: home-work trips, all households,
         // all access modes and all transit.
         d.replace(d.find("\"HBWALLTFG\""), 11, "\"HBWALLXFG\"");
         write_file(out + "HBWPROJ.dct", d);
       },
       "Error: Could not find HBWALLTFG in the output trip file\n"},
      {"short record",
       [out](MapFixture&) {
         std::string a = read_file(out + "HBWPROJ.asc");
         // The short line goes in after the first line end and so becomes record 2, the number in
         // the expected box.
         a.insert(a.find("\r\n") + 2, "34001\r\n");
         write_file(out + "HBWPROJ.asc", a);
       },
       "Error: Record 2 of the output trip file " + out +
           "HBWPROJ.asc is shorter than its dictionary says. Hit OK to return to menu\n"},
  };
  for (const Case& c : cases) {
    // Undoes the damage of the case before, both in the files and in the options.
    init(*t);
    c.setup(*this);
    // Read after setup, because a setup may itself rewrite the table.
    const std::string table = read_file(dbf), seen = t->boxes();
    EXPECT_FALSE(tarvomenu::write_trip_time_map_data(t->m)) << c.what;
    EXPECT_EQ(t->boxes().substr(seen.size()), c.box) << c.what;
    EXPECT_EQ(read_file(dbf), table) << c.what;
  }
}

TEST_F(MapFixture, TooManyZonesAreRefused) {
  std::tm date{};
  std::vector<zonetools::DbfFieldSpec> f = zonetools::catchmap::district_zone_fields();
  zonetools::PolygonShapefileWriter w(t->m.DISTRICTZONESTEM, f, date);
  zonetools::catchmap::ZoneValues v;
  const std::string rec = zonetools::catchmap::district_zone_dbf_record(v, nullptr);
  // Counting from 0 through 30000 writes 30001 records, one more than the limit. Their shapes and
  // keys are all alike, as only the number matters.
  for (int k = 0; k <= 30000; ++k) w.write(square(-74.0), rec);
  ASSERT_EQ(w.commit(), zonetools::PolygonShapefileWriter::Part::None);
  EXPECT_FALSE(tarvomenu::write_trip_time_map_data(t->m));
  EXPECT_EQ(t->boxes(), "Error: Too many records in zone district file 30000. Hit OK to return to menu\n");
}

TEST_F(MapFixture, TheStepSetsTheAddInVariablesAndAsksForTheMapByHand) {
  // Without the reset, make_unique would build the new menu, with its scripted console, while the
  // old one still exists.
  t.reset();
  // Not ready: only the box, no dialog, no refresh.
  t = std::make_unique<Menu>("", "");
  init(*t);
  // Must follow init, which sets the flag to true.
  t->m.RESULTSOK = false;
  tarvomenu::step_trip_time_map(t->m);
  EXPECT_EQ(t->boxes(), "Error: Not ready to create results map, Hit OK to return to main menu\n");
  EXPECT_FALSE(t->m.REFRESHFLAG);
  t.reset();

  // The dialog confirmed as it opens: all purposes, access modes and households.
  t = std::make_unique<Menu>("click 1\n", "ok");
  // The new menu has its own folder, so the project is built again and P and dbf now point into
  // it.
  init(*t);
  write_file(t->m.DISTRICTFILENAME, "Downtown          340010001001 12\n");
  // The dialog opens on all purposes, so the step reads the TOT table. The 4.00 found below comes
  // from there; the HBW table would give Z1 6.25.
  write_trips("TOT", {{Z1, Z2, 4.0}});
  tarvomenu::step_trip_time_map(t->m);
  EXPECT_EQ(t->boxes(), "Manual User Step: Use Your GIS to thematically plot times and trips from: " + P +
                            "Districts/TR_TestZone.shp. Hit OK to continue\n");
  EXPECT_TRUE(t->m.REFRESHFLAG);
  EXPECT_EQ(fields("TRIPS")[0], "      4.00");
  // Numbers are written two characters wide with a leading blank, and district codes keep all
  // three characters.
  const std::vector<std::pair<const char*, std::string>> env = {
      {"TARVOSkimName", "FG time BLD-, time/path/access: PK_TR_WLK"},
      {"MapSubMode", " 4"},
      {"MapAccessMode", " 4"},
      {"MapPurpose", " 4"},
      {"MapCar", " 3"},
      {"MapDistrict", "000"},
      {"MapDistrictDesc", "All Districts"},
      {"MapZone", "none"},
      {"MapAlt", "PROJ"},
      {"MapSkimAlt", "BLD-"},
      {"TARVOOutputDataFile", P + "OutputData/TR_A#B#C_TARVOY2028Results"}};
  for (const auto& [name, value] : env) EXPECT_EQ(platform::get_env(name), value) << name;
}

// The names depend on the options alone, so plain globals do, with no project or window.
TEST(MapNames, SkimNameAndTitleFollowTheOptions) {
  tarvomenu::TARVOMENUGLOBALS m;
  m.MAPSUBMODE = 2, m.MAPACCESSMODE = 1, m.MAPPURPOSE = 1, m.MAPCAR = 3, m.MAPALT = "PROJ", m.MAPSKIMALT = "BLD-";
  // An increment of 1 adds "vs. NOBL" to the skim name. The blanks after the district name must
  // not reach the title.
  m.MAPTIMETYPE = 4, m.MAPTIMEINCR = 1, m.MAPDISTRICTDESC = "Downtown          ";
  EXPECT_EQ(tarvomenu::trip_time_skim_name(m), "Total time BLD- vs. NOBL, time/path/access: PK_TR_WLK");
  m.MAPSUBMODE = 4;
  EXPECT_EQ(tarvomenu::trip_time_map_title(m), "PROJ-HBW-AllHH-Walk-TotalFG Trips to Downtown");
  // The weighted measure passes the 60 characters and loses its end.
  m.MAPTIMETYPE = 6, m.MAPPURPOSE = 2, m.MAPACCESSMODE = 3, m.MAPSUBMODE = 3;
  EXPECT_EQ(tarvomenu::trip_time_skim_name(m), "Weighted total time+cost (minutes) BLD- vs. NOBL, time/path/");
}

}  // namespace
