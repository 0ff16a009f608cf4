// Step 6, station locations: the attribute field formats, the station
// shapefile writer and the reader of an existing set, the GTFS test listing
// import, the step's questions and its sources, the GIS scripts, and the
// step on a generated sample project with the path builder's real listings.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "common/shapefile/shapefile.h"
#include "common/text.h"
#include "mainmenu/menu/stations.h"
#include "menu_fixture.h"
#include "platform/paths.h"

namespace {

using namespace menu_test;
namespace fs = std::filesystem;
namespace st = tarvomenu::stations;

// ---- small byte helpers -------------------------------------------------

std::int32_t be32(const std::string& b, std::size_t at) {
  // The bytes go through unsigned char because a plain char of 0x80 or above may be negative, and
  // its sign bits would spread over the higher bytes.
  return static_cast<std::int32_t>(static_cast<unsigned char>(b[at]) << 24 | static_cast<unsigned char>(b[at + 1]) << 16 |
                                   static_cast<unsigned char>(b[at + 2]) << 8 | static_cast<unsigned char>(b[at + 3]));
}
// This and f64 below copy the bytes in the order of the machine, which gives the file's
// little-endian value only on a little-endian machine. memcpy also allows an offset that is not
// aligned, such as 140 for a double.
std::int32_t le32(const std::string& b, std::size_t at) {
  std::int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
double f64(const std::string& b, std::size_t at) {
  double v;
  std::memcpy(&v, b.data() + at, 8);
  return v;
}
void put_be32(std::string& o, std::int32_t v) {
  for (int s = 24; s >= 0; s -= 8) o.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> s) & 0xFF));
}
void put_le(std::string& o, const void* p, std::size_t n) { o.append(static_cast<const char*>(p), n); }

// A shapefile set written field by field, for tables a GIS may leave behind
// (other field names, cases and widths, extra fields, other shape types).
struct Fixture {
  struct Field {
    std::string name;
    char type;
    int width;
  };
  std::vector<Field> fields;
  struct Row {
    double x, y;
    // May be shorter than fields; the columns without a value are written blank.
    std::vector<std::string> values;
    // The dBASE deletion mark of the row: blank for a live record, * for a deleted one.
    char flag = ' ';
    // The shape type stored in the point record; 1 is a point, 0 a null shape.
    std::int32_t type = 1;
  };
  std::vector<Row> rows;
  std::int32_t dbf_records = -1;  // as stored; -1: the row count

  // Builds the three files in memory and writes them without checks, so a test can ask for a set
  // that does not agree with itself, as with a wrong dbf_records or a shape type other than point.
  void write(const std::string& base) const {
    std::string shp, shx, dbf;
    // Both .shp and .shx start with 100 bytes of this form: 28 big-endian ones ending in the file
    // length, then version, shape type and 64 bytes of bounding box, left at zero.
    auto header = [&](std::string& o, std::int32_t words) {
      put_be32(o, 9994);
      for (int i = 0; i < 5; ++i) put_be32(o, 0);
      put_be32(o, words);
      std::int32_t version = 1000, type = 1;
      put_le(o, &version, 4);
      put_le(o, &type, 4);
      o.append(64, '\0');
    };
    const auto n = static_cast<std::int32_t>(rows.size());
    // Lengths count 16-bit words: 50 for the header and 14 for a record, which is 4 words of
    // record header and 10 of content. Two rows give 78 words, or 156 bytes.
    header(shp, 50 + 14 * n);
    header(shx, 50 + 4 * n);
    for (std::int32_t i = 0; i < n; ++i) {
      const Row& r = rows[static_cast<std::size_t>(i)];
      put_be32(shp, i + 1);
      // Content length in words: a 4-byte type and two 8-byte coordinates are 20 bytes. It stays
      // 10 for other shape types too.
      put_be32(shp, 10);
      put_le(shp, &r.type, 4);
      put_le(shp, &r.x, 8);
      put_le(shp, &r.y, 8);
      // The offset of the record in the .shp, in words: 50 for the first row, 64 for the second.
      put_be32(shx, 50 + 14 * i);
      put_be32(shx, 10);
    }
    int recl = 1;
    for (const auto& f : fields) recl += f.width;
    const std::int32_t stored = dbf_records < 0 ? n : dbf_records;
    // The header length is 32 bytes, 32 for each field and 1 for the end mark; the suite's table
    // of 20 fields gives 673.
    const std::int16_t hl = static_cast<std::int16_t>(33 + 32 * fields.size()), rl = static_cast<std::int16_t>(recl);
    dbf += '\x03';
    dbf += std::string("\x7C\x01\x01", 3);
    put_le(dbf, &stored, 4);
    put_le(dbf, &hl, 2);
    put_le(dbf, &rl, 2);
    dbf.append(20, '\0');
    for (const auto& f : fields) {
      std::string name = f.name;
      name.resize(11, '\0');
      dbf += name;
      dbf += f.type;
      dbf.append(4, '\0');
      dbf += static_cast<char>(f.width);
      // Completes the 32-byte descriptor. The decimal count is the first of these bytes, so even
      // LATITUDE is declared with 0 decimals and its text stands as given.
      dbf.append(15, '\0');
    }
    dbf += '\x0D';
    for (const auto& r : rows) {
      dbf += r.flag;
      for (std::size_t k = 0; k < fields.size(); ++k)
        dbf += common::pad(k < r.values.size() ? r.values[k] : "", static_cast<std::size_t>(fields[k].width));
    }
    dbf += '\x1A';
    write_file(base + ".shp", shp);
    write_file(base + ".shx", shx);
    write_file(base + ".dbf", dbf);
  }
};

// ---- a project on the console --------------------------------------------

// A project folder with an empty parameter file, and a menu on it whose
// preamble has run once, so the project's file names are set. open() starts
// a fresh menu (new box answers) on the same project and menu folder.
struct Project {
  TempFolder folder;
  // Declared after folder, so it is destroyed first and the menu is gone before its project
  // folder.
  std::unique_ptr<Menu> t;
  std::string P;
  explicit Project(const std::string& answers = "") {
    P = folder.path + "/proj/";
    write_file(P + "run.ctl", "");
    open(answers);
  }
  void open(const std::string& answers) {
    // Without the reset, make_unique would build the new menu before the assignment released the
    // old one, and two would exist for a moment.
    t.reset();  // one scripted console at a time
    t = std::make_unique<Menu>("", answers);
    // The template is looked for below this folder, which starts without one; a test that wants it
    // writes it to templ().
    t->m.PROGRAMCWD = folder.path + "/menu";
    t->m.SETTINGSFOLDER = t->dir.path;
    t->window->set_text(1006, P + "run.ctl");
    // A status pass fills the file names from the text in 1006, and base(), hold() and listing()
    // depend on them.
    tarvomenu::REFRESH(t->m);
  }
  tarvomenu::TARVOMENUGLOBALS& m() { return t->m; }
  std::string base() const { return t->m.STATIONFILENAME3; }
  std::string hold() const { return read_file(t->m.STATIONHOLDFILENAME); }
  std::string templ() const { return folder.path + "/menu/DataTemplates/TARVOStations"; }
  void step() { tarvomenu::run_step_button(t->m, tarvomenu::Step::SpecStatLoc); }
  // Parts are counted from 1 and the array from 0. The tests use part 1 for the existing scenario,
  // 7 for the no-build and 13 for the build one.
  std::string listing(int part) const { return t->m.SKEDNETOUTPUTFILENAME[static_cast<std::size_t>(part - 1)] + "_TESTinfo.prn"; }
};

const std::string kHeader = std::string(st::kListHeader) + "\r\n";

// A line of the path builder's stop ID listing: name in columns 23-62,
// latitude and longitude in 63-75 and 76-88 (13 wide, 6 decimals), the
// original stop_id in 90-114.
std::string listing_line(const std::string& id, const std::string& name, double lat, double lon) {
  char coords[40];
  std::snprintf(coords, sizeof coords, "%13.6f%13.6f", lat, lon);
  // The first 11 characters are filler, then the stop's ID takes columns 12-21 and the name starts
  // at 23 after one blank. The ID is repeated in the wider last column, which keeps up to 25
  // characters.
  return "  FG" + std::string(7, ' ') + common::pad(id, 10) + " " + common::pad(name, 40) + coords + " " +
         common::pad(id, 25);
}
const std::string kUnderline =
    "========== ========== ======================================== ============ ============ =========================";

// Record i, counted from 1: a 673-byte header is followed by records of 273, so record 2 starts at
// byte 946.
std::string dbf_record(const std::string& dbf, int i) { return dbf.substr(673 + 273 * static_cast<std::size_t>(i - 1), 273); }

// The fields of station i of a written table, by name.
std::string field(const std::string& dbf, int i, const std::string& name) {
  const std::string rec = dbf_record(dbf, i);
  // Position 0 is the deletion mark, so the first field starts at 1. Each field before the wanted
  // one adds its width, as for STATIONSEQ: 1 + 13 + 13 = 27.
  std::size_t at = 1;
  for (const auto& f : st::station_fields()) {
    if (f.name == name) return rec.substr(at, static_cast<std::size_t>(f.width));
    at += static_cast<std::size_t>(f.width);
  }
  return "?";
}

// Returns what the command prints to standard output; a command that cannot be started gives an
// empty text, and the exit status is dropped.
std::string run(const std::string& command) {
  std::string out;
  if (std::FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}
bool have_ogrinfo() { return std::system("command -v ogrinfo > /dev/null 2>&1") == 0; }

}  // namespace

namespace {

// ---- the step on a generated sample project --------------------------------

TEST(StationsSample, GtfsStopsAreAddedToTheSampleStationsAndTheSetOpensInGdal) {
  TempFolder folder;
  const std::string P = folder.path + "/sample project/";
  // The paths are quoted for the shell because the project folder has a blank in its name.
  const std::string command = "python3 '" + std::string(TARVO_SOURCE_DIR) +
                              "/examples/sample/generate.py' --size small '" + P + "' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const auto menu = [&](const std::string& input, const std::string& answers) {
    auto t = std::make_unique<Menu>(input, answers);
    t->m.PROGRAMCWD = fs::path(TARVO_PROGRAM_DIR).parent_path().string();
    t->m.SETTINGSFOLDER = t->dir.path;
    t->window->set_text(1006, P + "SampleMetro.ctl");
    return t;
  };
  const std::string base = P + "Inputs/TARVOStations";
  std::string listing;
  {
    // The GTFS test of the existing scenario without paths writes the stop listings.
    auto t = menu("click 1125\n", "yes,yes,yes,no,no");
    tarvomenu::run_step_button(t->m, tarvomenu::Step::GtfsTestExst);
    // Kept outside the block because this menu, and its file names, end with it; the listing file
    // itself stays in the project for the next menu.
    listing = t->m.SKEDNETOUTPUTFILENAME[0] + "_TESTinfo.prn";
    ASSERT_TRUE(fs::exists(listing)) << t->boxes();
  }
  const std::string before = read_file(base + ".dbf");
  auto t = menu("", "yes,yes,ok");
  tarvomenu::run_step_button(t->m, tarvomenu::Step::SpecStatLoc);
  const std::string hold = t->m.STATIONHOLDFILENAME;
  EXPECT_EQ(t->boxes(), "Question: StationFile " + base + ".shp already exists. Do you want to check output of "
                        "steps 5a/5b/5c to see if new stations should be added?\n"
                        "Notice: Finshed creating " + hold + ". You can open it in an editor if you would like to "
                        "review or change this file. If it is OK to proceed then hit Yes to continue or No to abort "
                        "this import.\n"
                        "Manual User Step: Use Your GIS to edit " + base + ".shp. Hit OK to continue\n");
  // The sample's stations come first, then every stop of the listing that
  // none of them covers (its bus stops); the rail stops are covered.
  const std::string list = read_file(hold);
  // The first line is the header and the rest are one station each, so this is the record count
  // expected in the table.
  const auto lines = static_cast<int>(std::count(list.begin(), list.end(), '\n')) - 1;
  // First and last occurrence are the same place, so the rail stop is not listed a second time
  // from the listing.
  EXPECT_EQ(list.find("\"BL01&A"), list.rfind("\"BL01&A"));
  EXPECT_NE(list.find("38.449566,-121.749550,-1,\"Crosstown 101 stop 1\", ,0, ,0,\"S10101&A\", , , ,1,0,"),
            std::string::npos);
  const std::string dbf = read_file(base + ".dbf");
  EXPECT_EQ(le32(dbf, 4), lines);
  // Header, records and the one-byte end mark; two stations would make 673 + 546 + 1 = 1220.
  EXPECT_EQ(dbf.size(), 673u + 273u * static_cast<std::size_t>(lines) + 1u);
  EXPECT_EQ(read_file(base + "_backup.dbf"), before);

  // The sample's own stations keep their values through the reader, the
  // list and the writer.
  common::shapefile::SHAPEREADER reader(common::shapefile::shape_limits("TARVOMENU"));
  // The backup holds the set as it was before the step, so the same station is compared on both
  // sides of the rewrite.
  reader.slot(1).SHAPEFILENAME = base + "_backup";
  common::shapefile::SHAPEOPEN(reader, 1);
  std::string old;
  common::shapefile::GETDBFRECORD(reader, old, 1, 1);
  EXPECT_EQ(common::rtrim(common::shapefile::GETDBFFIELDC(reader, "STATION", old, 1)),
            common::rtrim(field(dbf, 1, "STATION")));
  EXPECT_EQ(common::shapefile::GETDBFFIELDI(reader, "DAILYBOARD", old, 1), std::stoi(field(dbf, 1, "DAILYBOARD")));
  EXPECT_EQ(common::shapefile::GETDBFFIELDI(reader, "FAREZONE", old, 1), std::stoi(field(dbf, 1, "FAREZONE")));

  // GTEST_SKIP leaves the test here, so the checks that need no GDAL have to stand above it.
  if (!have_ogrinfo()) GTEST_SKIP() << "ogrinfo not on PATH: the GDAL check is left out";
  const std::string summary = run("ogrinfo -ro -so -al '" + base + ".shp'");
  EXPECT_NE(summary.find("Geometry: Point"), std::string::npos) << summary;
  EXPECT_NE(summary.find("Feature Count: " + std::to_string(lines)), std::string::npos) << summary;
  for (const auto& f : st::station_fields()) {
    // GDAL names the type from the dBASE type and decimals: character columns are String, numbers
    // with decimals Real, those without Integer.
    const std::string kind = f.type == 'C' ? "String" : f.decimals > 0 ? "Real" : "Integer";
    const std::string line = f.name + ": " + kind;
    EXPECT_NE(summary.find(line), std::string::npos) << line << "\n" << summary;
  }
  // The double quotes keep the shell from reading the & of the stop ID as its own sign; the single
  // quotes inside them belong to the query.
  const std::string stop = run("ogrinfo -ro -al -q -where \"STOP_ID1='S10101&A'\" '" + base + ".shp'");
  for (const char* value : {"STATION (String) = Crosstown 101 stop 1", "STATIONSEQ (Integer) = -1",
                            "TARVOTYPE (Integer) = 1", "NEWSTATION (Integer) = 0", "WALK_PEN (Real) = 0.00",
                            "POINT (-121.74955 38.449566)"})
    EXPECT_NE(stop.find(value), std::string::npos) << value << "\n" << stop;
}

}  // namespace

namespace {

// ---- attribute field formats ------------------------------------------------

TEST(StationFields, NumbersTakeTheWidthAndDecimalsOfTheirField) {
  const auto& table = st::station_fields();
  struct Case {
    // Counted from 1 as in the table's own numbering, hence the - 1 below. A number too wide for
    // its field becomes asterisks: 123456789 needs 9 characters where 8 are there, while -99999
    // fills its 6 exactly.
    int field;
    double value;
    std::string expected;
  } cases[] = {
      {1, 38.889484, "    38.889484"},  {2, -77.035278, "   -77.035278"}, {1, 40.1234567, "    40.123457"},
      {3, 12, "    12"},                {6, 0, "       0"},             {15, 1.5, "      1.50"},
      {15, 0.25, "      0.25"},         {15, 0.5, "      0.50"},         {15, -1.25, "     -1.25"},
      {8, 123456789, "********"},       {3, 1234567, "******"},         {3, -99999, "-99999"},
      {20, 2147483647, "2147483647"},   {16, 1.0e9, "**********"},
  };
  for (const auto& c : cases) {
    const auto& f = table[static_cast<std::size_t>(c.field - 1)];
    const std::string got = f.decimals > 0 ? st::dbf_real_field(c.value, f.width, f.decimals)
                                           : st::dbf_integer_field(static_cast<std::int64_t>(c.value), f.width);
    EXPECT_EQ(got, c.expected) << f.name << " " << c.value;
  }
}

TEST(StationFields, TextsLoseTheirOuterQuotesAndFillTheirWidth) {
  struct Case {
    std::string in, expected;
  } cases[] = {
      {"\"Main St\"", "Main St  "}, {"Main St\"", "Main St  "}, {"\"Main St", "Main St  "},
      {"A \"B\" C", "A \"B\" C  "}, {"Union Station West", "Union Sta"}, {"", "         "},
      // A character of several bytes is never cut in half.
      {"Caf\xC3\xA9 Plaza", "Caf\xC3\xA9 Pla"}, {"Stra\xC3\x9F" "eBahn", "Stra\xC3\x9F" "eBa"},
  };
  for (const auto& c : cases) EXPECT_EQ(st::dbf_text_field(c.in, 9), c.expected) << c.in;
  // The two-byte character would need bytes 9 and 10, so it is left out whole and a blank takes
  // its place.
  EXPECT_EQ(st::dbf_text_field("12345678\xC3\xA9", 9), "12345678 ");
}

TEST(StationFields, ARecordIs273CharactersInTheTableOrder) {
  st::StationValues v;
  v.LATITUDE = 38.889484;
  v.LONGITUDE = -77.035278;
  v.STATIONSEQ = 12;
  v.STATION = "\"Metro Center\"";
  v.STOP_ID = {"A01", "", "C01", ""};
  v.FAREZONE = -3;
  const std::string r = st::station_record(v);
  ASSERT_EQ(r.size(), 273u);
  // One deletion mark, two coordinates of 13 and a sequence of 6 make the first 33 characters.
  EXPECT_EQ(r.substr(0, 33), "     38.889484   -77.035278    12");
  EXPECT_EQ(r.substr(33, 35), common::pad("Metro Center", 35));
  EXPECT_EQ(r.substr(99, 25), common::pad("A01", 25));
  // The third stop ID stands at 99 + 2 x 25; the empty second one still takes its 25 characters.
  EXPECT_EQ(r.substr(149, 25), common::pad("C01", 25));
  EXPECT_EQ(r.substr(199, 6), "     1");  // TARVOTYPE's default
  EXPECT_EQ(r.substr(263), "        -3");
  const auto& table = st::station_fields();
  EXPECT_EQ(st::field_width(table, 20), 10);
  EXPECT_EQ(st::field_decimals(table, 15), 2);
  // Field numbers run from 1 to 20, and a number outside them throws instead of reading past the
  // table.
  EXPECT_THROW(st::field_width(table, 0), std::logic_error);
  EXPECT_THROW(st::field_decimals(table, 21), std::logic_error);
}

// ---- the shapefile writer ------------------------------------------------------

TEST(StationWriter, AListWithoutStationsGivesAnEmptySet) {
  Project p;
  write_file(p.P + "list.txt", kHeader);
  EXPECT_EQ(st::build_station_shapefile(p.m(), p.P + "list.txt"), st::BuildOutcome::Written);
  const std::string shp = read_file(p.base() + ".shp"), shx = read_file(p.base() + ".shx"),
                    dbf = read_file(p.base() + ".dbf");
  // Without records the file is its 100-byte header, whose length field says 50 words; the .shx
  // header is then the same byte for byte.
  ASSERT_EQ(shp.size(), 100u);
  EXPECT_EQ(shx, shp);
  EXPECT_EQ(be32(shp, 0), 9994);
  EXPECT_EQ(be32(shp, 24), 50);
  EXPECT_EQ(le32(shp, 28), 1000);
  EXPECT_EQ(le32(shp, 32), 1);
  // The box order is least x, least y, greatest x, greatest y. With no station the minimum stays
  // at 1000000 and the maximum at -1000000, an inverted box that a first point would replace.
  EXPECT_EQ(f64(shp, 36), 1000000.0);
  EXPECT_EQ(f64(shp, 44), 1000000.0);
  EXPECT_EQ(f64(shp, 52), -1000000.0);
  EXPECT_EQ(f64(shp, 60), -1000000.0);
  ASSERT_EQ(dbf.size(), 674u);
  EXPECT_EQ(dbf[0], '\x03');
  EXPECT_EQ(le32(dbf, 4), 0);
  EXPECT_EQ(dbf.substr(8, 4), std::string("\xA1\x02\x11\x01", 4));  // 673 and 273
  EXPECT_EQ(dbf.substr(32, 11), std::string("LATITUDE\0\0\0", 11));
  EXPECT_EQ(dbf.substr(43, 1), "N");
  // The first field descriptor starts at 32; its bytes 16 and 17 are width and decimals.
  EXPECT_EQ(dbf[48], 13);
  EXPECT_EQ(dbf[49], 6);
  EXPECT_EQ(dbf[672], '\x0D');
  EXPECT_EQ(dbf[673], '\x1A');
  EXPECT_EQ(p.t->boxes(), "");
}

TEST(StationWriter, ColumnsAreFoundByNameInAnyCaseAndOrder) {
  Project p;
  // Lower case and blanks in the names, another order, no TARVOTYPE and no
  // FAREZONE, a FAREZONE that only the 31st field would carry, blank lines.
  std::string header = "Station, latitude,LONG ITUDE,stop_id1,DailyBoard,WALK_PEN";
  // These 24 unused names follow six used ones, so FAREZONE becomes the 31st column, and the
  // written field is expected to keep its default 0.
  for (int i = 7; i <= 30; ++i) header += ",x" + std::to_string(i);
  header += ",FAREZONE\r\n";
  std::string filler;
  for (int i = 7; i <= 30; ++i) filler += ",";
  write_file(p.P + "list.txt", header + "\"Metro Center, North\",38.889484,-77.035278,A01,1200,0.5" + filler + "7\r\n" +
                                   "\r\n    \r\n" + "\"Gallery Pl\",38.898,-77.0219,B02,-5,-1.25" + filler + "7\r\n");
  ASSERT_EQ(st::build_station_shapefile(p.m(), p.P + "list.txt"), st::BuildOutcome::Written);
  const std::string shp = read_file(p.base() + ".shp"), shx = read_file(p.base() + ".shx"),
                    dbf = read_file(p.base() + ".dbf");
  // A header of 100 bytes and two records of 28, or 78 words in the length field; the index is 50
  // + 2 x 4 = 58 words.
  ASSERT_EQ(shp.size(), 156u);
  EXPECT_EQ(be32(shp, 24), 78);
  EXPECT_EQ(be32(shx, 24), 58);
  // The second index entry starts at byte 108. Its offset of 64 words is byte 128 of the .shp,
  // where the record number is read next.
  EXPECT_EQ(be32(shx, 108), 64);  // record 2: offset and length
  EXPECT_EQ(be32(shx, 112), 10);
  EXPECT_EQ(be32(shp, 128), 2);  // record number 2, then its length and point
  EXPECT_EQ(le32(shp, 136), 1);
  EXPECT_EQ(f64(shp, 140), -77.0219);
  EXPECT_EQ(f64(shp, 148), 38.898);
  // The first station is the western one and gives the least x; the second is the northern one and
  // gives the greatest y at byte 60.
  EXPECT_EQ(f64(shp, 36), -77.035278);  // the box
  EXPECT_EQ(f64(shp, 60), 38.898);
  EXPECT_EQ(le32(dbf, 4), 2);
  ASSERT_EQ(dbf.size(), 673u + 2 * 273u + 1u);
  EXPECT_EQ(field(dbf, 1, "STATION"), common::pad("Metro Center, North", 35));
  EXPECT_EQ(field(dbf, 2, "STATION"), common::pad("Gallery Pl", 35));
  EXPECT_EQ(field(dbf, 1, "LATITUDE"), "    38.889484");
  EXPECT_EQ(field(dbf, 2, "STOP_ID1"), common::pad("B02", 25));
  EXPECT_EQ(field(dbf, 2, "DAILYBOARD"), "      -5");
  EXPECT_EQ(field(dbf, 1, "WALK_PEN"), "      0.50");
  EXPECT_EQ(field(dbf, 2, "WALK_PEN"), "     -1.25");
  // Columns missing from the list take the defaults of the record: 1 for TARVOTYPE, 0 for FAREZONE
  // and STATIONSEQ.
  EXPECT_EQ(field(dbf, 1, "TARVOTYPE"), "     1");
  EXPECT_EQ(field(dbf, 1, "FAREZONE"), "         0");
  EXPECT_EQ(field(dbf, 1, "STATIONSEQ"), "     0");
  EXPECT_EQ(p.t->boxes(), "");
  EXPECT_EQ(p.t->list(p.t->list_count() - 1), "     1. Creating output statopm shape file: " + p.base() + ".shp");
}

TEST(StationWriter, ANumberThatCannotBeReadIsReportedAndTakenAsZero) {
  Project p;
  write_file(p.P + "list.txt", "LATITUDE,LONGITUDE,DAILYBOARD,WALK_PEN,STATION\r\n40.5,-75.25,lots,1e40,\"A, B\"\r\n");
  ASSERT_EQ(st::build_station_shapefile(p.m(), p.P + "list.txt"), st::BuildOutcome::Written);
  // The boxes come in the order of the columns. 1e40 is a well-formed number beyond the range of
  // single precision, and is reported like the word lots.
  EXPECT_EQ(p.t->boxes(), "Error: *** Error Reading Station Inputs File, Integer fieldlots                *** Replacing "
                          "with 0\n"
                          "Error: *** Error Reading Station Inputs File, Real field1e40                *** Replacing "
                          "with 0\n");
  const std::string dbf = read_file(p.base() + ".dbf");
  EXPECT_EQ(field(dbf, 1, "DAILYBOARD"), "       0");
  EXPECT_EQ(field(dbf, 1, "WALK_PEN"), "      0.00");
  // The line is used in spite of its two errors, and the comma inside the quotes does not split
  // the name.
  EXPECT_EQ(field(dbf, 1, "STATION"), common::pad("A, B", 35));
}

TEST(StationWriter, AListThatCannotBeUsedLeavesTheSetInPlace) {
  Project p;
  write_file(p.P + "old.txt", kHeader + "40.5,-75.25,1\r\n");
  ASSERT_EQ(st::build_station_shapefile(p.m(), p.P + "old.txt"), st::BuildOutcome::Written);
  const std::string old = read_file(p.base() + ".dbf");
  struct Case {
    std::string list;
    st::BuildOutcome outcome;
    std::string boxes;
  } cases[] = {
      {"LONGITUDE,STATION\r\n-75.2,A\r\n", st::BuildOutcome::NoColumns,
       "Error: ***Error: No latitude field in input station file. Station file will not be read\n"},
      {"LAT,LON\r\n40.5,-75.2\r\n", st::BuildOutcome::NoColumns,
       "Error: ***Error: No latitude field in input station file. Station file will not be read\n"
       "Error: ***Error: No longitude field in input file. Station file will not be read\n"},
      {"LATITUDE,LONGITUDE,STATION\r\n40.5,-75.2,A\r\n40.6,,Blank longitude\r\n", st::BuildOutcome::BadLine,
       "Error: Station list " + p.P + "list.txt line 3 has no latitude or longitude. The station shape file was "
       "not rebuilt. Hit OK to continue\n"},
      {"", st::BuildOutcome::NoList,
       "Error: Station list " + p.P + "list.txt is empty or cannot be read. The station shape file was not "
       "rebuilt. Hit OK to continue\n"},
  };
  for (const auto& c : cases) {
    // A fresh menu for each case, since boxes() collects over the life of a menu.
    p.open("");
    write_file(p.P + "list.txt", c.list);
    EXPECT_EQ(st::build_station_shapefile(p.m(), p.P + "list.txt"), c.outcome) << c.list;
    EXPECT_EQ(p.t->boxes(), c.boxes);
    EXPECT_EQ(read_file(p.base() + ".dbf"), old);
    EXPECT_FALSE(fs::exists(p.base() + "_backup.shp"));
  }
}

TEST(StationWriter, ARebuildKeepsTheSetBeforeItAsTheOneBackup) {
  Project p;
  write_file(p.P + "one.txt", kHeader + "40.5,-75.25,1\r\n");
  write_file(p.P + "two.txt", kHeader + "40.5,-75.25,2\r\n40.6,-75.3,3\r\n");
  ASSERT_EQ(st::build_station_shapefile(p.m(), p.P + "one.txt"), st::BuildOutcome::Written);
  // Files a GIS adds beside the set go with it.
  write_file(p.base() + ".prj", "GEOGCS[\"WGS 84\"]");
  write_file(p.base() + ".sbn", "index");
  const std::string first = read_file(p.base() + ".dbf");
  ASSERT_EQ(st::build_station_shapefile(p.m(), p.P + "two.txt"), st::BuildOutcome::Written);
  EXPECT_EQ(le32(read_file(p.base() + ".dbf"), 4), 2);
  // A .prj or index left behind would describe the old points beside the new ones.
  EXPECT_FALSE(fs::exists(p.base() + ".prj"));
  EXPECT_FALSE(fs::exists(p.base() + ".sbn"));
  EXPECT_EQ(read_file(p.base() + "_backup.dbf"), first);
  EXPECT_EQ(read_file(p.base() + "_backup.prj"), "GEOGCS[\"WGS 84\"]");
  EXPECT_TRUE(fs::exists(p.base() + "_backup.sbn"));
  // The next rebuild replaces the backup as a whole.
  ASSERT_EQ(st::build_station_shapefile(p.m(), p.P + "one.txt"), st::BuildOutcome::Written);
  // Two records show that this backup is the set of two.txt. It had no .prj or .sbn, so those of
  // the older backup must go and not mix with it.
  EXPECT_EQ(le32(read_file(p.base() + "_backup.dbf"), 4), 2);
  EXPECT_FALSE(fs::exists(p.base() + "_backup.prj"));
  EXPECT_FALSE(fs::exists(p.base() + "_backup.sbn"));
  // Counts names starting with a dot, so files under such a temporary name left in Inputs by the
  // rebuild would be noticed.
  std::size_t hidden = 0;
  for (const auto& e : fs::directory_iterator(p.P + "Inputs")) hidden += e.path().filename().string()[0] == '.';
  EXPECT_EQ(hidden, 0u);
}

}  // namespace

namespace {

// ---- the existing station shapefile ----------------------------------------------

// A table as a GIS may leave it: names in another case, an added field, a
// decimal number in an integer column, no GRP_NAME, no STOP_ID4.
Fixture edited_table() {
  Fixture f;
  // Station is 40 wide and FAREZONE 5, where the suite writes 35 and 10, so the reader has to take
  // positions from this header and not from its own table.
  f.fields = {{"stationseq", 'N', 6}, {"Station", 'C', 40}, {"STAT_GRP", 'N', 8},  {"NOTES", 'C', 12},
              {"STOP_ID1", 'C', 25},  {"STOP_ID2", 'C', 25}, {"STOP_ID3", 'C', 25}, {"LATITUDE", 'N', 13},
              {"LONGITUDE", 'N', 13}, {"TARVOTYPE", 'N', 6}, {"WALK_PEN", 'N', 10}, {"FAREZONE", 'N', 5}};
  // Moved in the GIS: the LATITUDE and LONGITUDE fields were not updated.
  f.rows.push_back({-77.02, 38.90, {"5", "Metro \"Center\", North", "12.7", "moved", "A01", "", "", "1.0", "2.0", "2", "0.5", "3"}});
  // Sequence -99 marks a station that the reader leaves out, while -98 in the next row is kept.
  // Both rows give fewer values than there are columns, and the remaining columns stay blank.
  f.rows.push_back({-77.03, 38.91, {"-99", "Dropped", "1", "", "D01"}});
  f.rows.push_back({-77.04, 38.92, {"-98", "Kept", "abc", "", "K01", "", "Z09"}});
  // Marked deleted in the table: left out, as every program of the suite reads the set.
  f.rows.push_back({-77.05, 38.93, {"9", "Deleted", "1", "", "X01"}, '*'});
  return f;
}

TEST(StationReader, StationsComeFromThePointsAndTheFieldsFoundByName) {
  Project p;
  edited_table().write(p.base());
  std::ostringstream hold;
  std::vector<std::string> ids;
  ASSERT_TRUE(st::read_existing_stations(p.m(), hold, ids));
  // The first station shows the rules: 38.9 and -77.02 come from the point and not from the fields
  // 1.0 and 2.0, 12.7 loses its decimals, and inner quotes are doubled. For the second, abc
  // becomes 0 without a box, and a blank TARVOTYPE gives 0, not the default 1 of a new record.
  EXPECT_EQ(hold.str(),
            "    38.900000,   -77.020000,     5,\"Metro \"\"Center\"\", North              \",\"         \",  12,"
            "\"      \",         0,\"A01                      \",\"                         \","
            "\"                         \",\"                         \", 2, 0,    0.5000,    0.0000,    0.0000,"
            "    0.0000,    0.0000,    3\r\n"
            "    38.920000,   -77.040000,   -98,\"Kept                               \",\"         \",   0,"
            "\"      \",         0,\"K01                      \",\"                         \","
            "\"Z09                      \",\"                         \", 0, 0,    0.0000,    0.0000,    0.0000,"
            "    0.0000,    0.0000,    0\r\n");
  // Only filled stop IDs of kept stations are collected, so D01 and X01 are absent. They keep the
  // full 25 characters, the form in which read_test_listing is given its known IDs.
  EXPECT_EQ(ids, (std::vector<std::string>{common::pad("A01", 25), common::pad("K01", 25), common::pad("Z09", 25)}));
  EXPECT_EQ(p.t->boxes(), "");
}

TEST(StationReader, AnEmptySetGivesNoLinesAndADamagedOneIsRefused) {
  Project p;
  Fixture empty = edited_table();
  empty.rows.clear();
  empty.write(p.base());
  std::ostringstream hold;
  std::vector<std::string> ids;
  EXPECT_TRUE(st::read_existing_stations(p.m(), hold, ids));
  EXPECT_EQ(hold.str(), "");
  EXPECT_TRUE(ids.empty());

  Fixture damaged = edited_table();
  damaged.dbf_records = 3;  // one dBASE record fewer than shapes
  damaged.write(p.base());
  EXPECT_FALSE(st::read_existing_stations(p.m(), hold, ids));
  Fixture no_point = edited_table();
  // This is the row with -99, so a missing location is refused even for a station that would be
  // left out.
  no_point.rows[1].type = 0;  // a record without a location
  no_point.write(p.base());
  EXPECT_FALSE(st::read_existing_stations(p.m(), hold, ids));
  // The files are removed one at a time; once both are gone the box names the .shp, which is
  // looked at first.
  fs::remove(p.base() + ".dbf");
  EXPECT_FALSE(st::read_existing_stations(p.m(), hold, ids));
  fs::remove(p.base() + ".shp");
  EXPECT_FALSE(st::read_existing_stations(p.m(), hold, ids));
  EXPECT_EQ(p.t->boxes(),
            "Error: Shape file damaged.  Shape records (      4) not equal to dbase records (      3) . Call KVO for "
            "assistance\n"
            "Error: Station 2 of " + p.base() + ".shp is not a point (shape type 0). Mend it in your GIS, Hit OK to "
            "return to main menu\n"
            "Error: Could not open existing station dbf file: " + p.base() + ".dbf\n"
            "Error: Could not open existing station shape file: " + p.base() + ".shp\n");
  // In the set with the missing location the first station was readable, yet no line is written:
  // the output stays empty unless the whole set can be read.
  EXPECT_EQ(hold.str(), "");
}

// Both writers of the station list read back through the shapefile writer
// to the values they wrote.
TEST(StationReader, ListLinesOfBothWritersReadBackToTheirValues) {
  Project p;
  st::StationValues v;
  // A seventh decimal, which the list's 6 decimals round away; the expected copy below holds
  // 38.889484 and -77.035278.
  v.LATITUDE = 38.8894843;
  v.LONGITUDE = -77.0352781;
  v.STATIONSEQ = 7;
  v.STATION = "Metro \"Center\", North";
  v.STAT_CODE = "MC";
  v.STAT_GRP = 123456;  // wider than the list's 4 columns, within the table's 8
  v.GRP_NAME = "RED";
  v.DAILYBOARD = 45000;
  v.STOP_ID = {"A01", "B01&A", "", "C01"};
  v.TARVOTYPE = 3;
  v.NEWSTATION = -1;
  v.WALK_PEN = 1.25f;
  v.KNR_PEN = -0.5f;
  v.PNR_PEN = 2.0f;
  v.SAMEGTFX = 0.75f;
  v.DIFFGTFX = 1.5f;
  v.FAREZONE = 12;
  // A listing record is 82 characters: stop ID 25, name 35, latitude 11 and longitude 11.
  const std::vector<std::string> imported = st::listing_lines({common::pad("S1", 25) + common::pad("Main St", 35) +
                                                               common::pad("  40.500000", 11) +
                                                               common::pad(" -75.250000", 11)});
  ASSERT_EQ(imported.size(), 1u);
  write_file(p.P + "list.txt", kHeader + st::hold_line(v) + "\r\n" + imported[0] + "\r\n");
  ASSERT_EQ(st::build_station_shapefile(p.m(), p.P + "list.txt"), st::BuildOutcome::Written);
  std::ostringstream hold;
  std::vector<std::string> ids;
  ASSERT_TRUE(st::read_existing_stations(p.m(), hold, ids));
  st::StationValues w = v;
  w.LATITUDE = 38.889484;
  w.LONGITUDE = -77.035278;
  st::StationValues s;
  s.LATITUDE = 40.5;
  s.LONGITUDE = -75.25;
  s.STATIONSEQ = -1;
  s.STATION = "Main St";
  s.STOP_ID[0] = "S1";
  EXPECT_EQ(hold.str(), st::hold_line(w) + "\r\n" + st::hold_line(s) + "\r\n");
  // Three filled IDs of the first station and one of the second; the empty ones are not collected.
  EXPECT_EQ(ids.size(), 4u);
  EXPECT_EQ(p.t->boxes(), "");
}

}  // namespace

namespace {

// ---- the GTFS test listings -----------------------------------------------------

TEST(StationListings, StopsAfterTheUnderlineAreTakenOnceInSortedOrder) {
  // Padded to 25 characters like the IDs from read_existing_stations; this is what makes the stop
  // Z09 count as covered.
  const std::vector<std::string> ids = {common::pad("Z09", 25)};  // STOP_ID3 of an existing station
  std::string a = "Skednet report\nPath Name:   1-Peak TR\n" + listing_line("X1", "Early", 1, 2) + "\n" + kUnderline + "\n" +
                  listing_line("M1", "Main St, North", 40.5, -75.25) + "\n" +
                  listing_line("Z09", "Covered", 40.6, -75.3) + "\n" +
                  listing_line("VOIDVOID", "Void", 40.7, -75.4) + "\n" +
                  listing_line("123456789>", "Connector", 40.8, -75.5) + "\n" +
                  std::string(15, 'x') + "\n" + std::string(16, 'y') + "\n" + kUnderline + "\n" +
                  listing_line("B2", "Second table", 40.9, -75.6) + "\n";
  std::string b = kUnderline + "\n" + listing_line("M1", "Main St Annex", 40.55, -75.2) + "\n" +
                  listing_line("M1", "Main St", 40.5, -75.25) + "\n";
  std::vector<std::string> records;
  std::istringstream in_a(a), in_b(b);
  // Both calls add to the same records, so repeats across the listings are still there and are
  // removed later by listing_lines: 8 records become 5 lines.
  ASSERT_TRUE(st::read_test_listing(in_a, ids, records));
  ASSERT_TRUE(st::read_test_listing(in_b, ids, records));
  EXPECT_EQ(records.size(), 8u);
  // Of the three records of M1, "Main St" sorts first; the comma of a name
  // becomes a blank; the '>' stop is left out; the line of 16 characters
  // and the second table's underline are taken as stops.
  const std::vector<std::string> expected = {
      ",,-1,\"\", ,0, ,0,\"\", , , ,1,0,0.00,0.00,0.00,0.00,0.00,",
      "===========,===========,-1,\"" + std::string(35, '=') + "\", ,0, ,0,\"" + std::string(25, '=') +
          "\", , , ,1,0,0.00,0.00,0.00,0.00,0.00,",
      "40.900000,-75.600000,-1,\"Second table\", ,0, ,0,\"B2\", , , ,1,0,0.00,0.00,0.00,0.00,0.00,",
      "40.500000,-75.250000,-1,\"Main St\", ,0, ,0,\"M1\", , , ,1,0,0.00,0.00,0.00,0.00,0.00,",
      "40.700000,-75.400000,-1,\"Void\", ,0, ,0,\"VOIDVOID\", , , ,1,0,0.00,0.00,0.00,0.00,0.00,",
  };
  EXPECT_EQ(st::listing_lines(records), expected);
  // VOIDVOID as the first stop in sorted order is taken for the start mark.
  EXPECT_TRUE(st::listing_lines({records[1]}).empty()) << records[1];
  // A name the 35 columns cut inside a character loses that character whole.
  std::vector<std::string> cut_name;
  std::istringstream utf8(kUnderline + "\n" + listing_line("U1", std::string(34, 'n') + "\xC3\xA9x", 1, 2) + "\n");
  ASSERT_TRUE(st::read_test_listing(utf8, {}, cut_name));
  // 34 letters and the first byte of a two-byte character fill the 35 columns; half a character
  // would be invalid text, so a blank stands there.
  EXPECT_EQ(cut_name.at(0).substr(25, 35), std::string(34, 'n') + " ");
  EXPECT_EQ(st::listing_lines({common::pad("A", 25) + common::pad("Quote \"Q\"", 35) + common::pad("1", 11) +
                               common::pad("2", 11)}),
            std::vector<std::string>{"1,2,-1,\"Quote \"\"Q\"\"\", ,0, ,0,\"A\", , , ,1,0,0.00,0.00,0.00,0.00,0.00,"});
}

TEST(StationListings, ThePassageOfTheMaximumIsRefused) {
  std::string listing = kUnderline + "\n";
  // One record below the maximum: the next stop reaches it and is accepted, the one after would
  // pass it and is refused.
  std::vector<std::string> records(st::kMaxListingRecords - 1, common::pad("A", 82));
  std::istringstream one(listing + listing_line("B", "b", 1, 1) + "\n");
  EXPECT_TRUE(st::read_test_listing(one, {}, records));
  std::istringstream two(listing + listing_line("C", "c", 1, 1) + "\n");
  EXPECT_FALSE(st::read_test_listing(two, {}, records));
}

}  // namespace

namespace {

// ---- the step's questions and sources ----------------------------------------------

const std::string kGtfsNote =
    " Note: This requires that GTFS has previously been checked in Step 5a. If you need to run GTFS checks, click "
    "cancel and come back later.";

TEST(StationStep, WithoutStationFilesTheQuestionsCanEndTheStepWithNothingBuilt) {
  for (const std::string& answers : {std::string("no,no"), std::string("cancel")}) {
    Project p(answers);
    // A status pass would write this label, so the text shows whether one ran.
    p.t->window->set_text(1043, "unchanged");
    p.step();
    const std::string gtfs = "Question: StationFile " + p.base() + ".shp not Found, OK to create from GTFS?" + kGtfsNote + "\n";
    EXPECT_EQ(p.t->boxes(), answers == "cancel" ? gtfs
                                                : gtfs + "Question:  Would you rather create the station file from the "
                                                         "nationwide Template?\n");
    // Even a step ended at its questions leaves the list file, holding the header alone.
    EXPECT_EQ(p.hold(), kHeader);
    EXPECT_FALSE(fs::exists(p.base() + ".shp"));
    EXPECT_EQ(p.t->text(1043), "unchanged");  // no status refresh
  }
}

TEST(StationStep, TheStationInputsFileIsUsedAfterTheFinalConfirmation) {
  Project p("yes,yes,ok");
  write_file(p.P + "Inputs/TARVOStationInputs.txt",
             "STATION,LATITUDE,LONGITUDE,STATIONSEQ\r\nUnion Sta,38.8973,-77.0063,1\r\n");
  p.step();
  const std::string inputs = p.P + "Inputs/TARVOStationInputs.txt";
  EXPECT_EQ(p.t->boxes(), "Question: StationFile " + p.base() + ".shp not Found, OK to create from " + inputs + "?\n"
                          "Question: Final Confirmation: About to clear station file " + p.base() + ".*, OK?\n"
                          "Manual User Step: Use Your GIS to edit " + p.base() + ".shp. Hit OK to continue\n");
  EXPECT_EQ(field(read_file(p.base() + ".dbf"), 1, "STATION"), common::pad("Union Sta", 35));
  EXPECT_EQ(p.t->text(1043), "FILES FOUND!   ");
}

TEST(StationStep, GtfsInsteadOfTheStationInputsAsksOtherwise) {
  Project p("no,yes,yes,yes,ok");
  write_file(p.P + "Inputs/TARVOStationInputs.txt", "LATITUDE,LONGITUDE\r\n1,2\r\n");
  // Only one listing is written; the absent ones are passed over without a box.
  write_file(p.listing(7), kUnderline + "\n" + listing_line("N1", "No-Build stop", 40.5, -75.25) + "\n");
  p.step();
  const std::string inputs = p.P + "Inputs/TARVOStationInputs.txt", hold = p.m().STATIONHOLDFILENAME;
  EXPECT_EQ(p.t->boxes(),
            "Question: StationFile " + p.base() + ".shp not Found, OK to create from " + inputs + "?\n"
            "Question:  Would you rather create the station file from GTFS?" + kGtfsNote + "\n"
            "Question: Final Confirmation: About to clear station file " + p.base() +
                ".* AND use GTFS to create a new Station Input File: " + inputs + ", OK?\n"
            "Notice: Finshed creating " + hold + ". You can open it in an editor if you would like to review or "
            "change this file. If it is OK to proceed then hit Yes to continue or No to abort this import.\n"
            "Manual User Step: Use Your GIS to edit " + p.base() + ".shp. Hit OK to continue\n");
  const std::string dbf = read_file(p.base() + ".dbf");
  // The single record is the listing's stop, so the line of the station inputs was not used.
  EXPECT_EQ(le32(dbf, 4), 1);
  EXPECT_EQ(field(dbf, 1, "STOP_ID1"), common::pad("N1", 25));
}

TEST(StationStep, AnExistingSetIsEditedAsItIsUnlessTheListingsAreAdded) {
  Project p;
  write_file(p.P + "list.txt", kHeader + "38.9,-77.02,5,\"Metro Center\", ,0, ,0,\"A01\", ,\"Z09\", ,1,0,0,0,0,0,0,\r\n" +
                                   "38.91,-77.03,-99,\"Closed\", ,0, ,0,\"D01\", , , ,1,0,0,0,0,0,0,\r\n");
  ASSERT_EQ(st::build_station_shapefile(p.m(), p.P + "list.txt"), st::BuildOutcome::Written);
  const std::string first = read_file(p.base() + ".dbf");
  write_file(p.listing(1), kUnderline + "\n" + listing_line("Z09", "Covered", 40.6, -75.3) + "\n" +
                               listing_line("D01", "Closed again", 40.7, -75.4) + "\n");
  write_file(p.listing(13), kUnderline + "\n" + listing_line("B13", "Build stop", 40.8, -75.5) + "\n");
  {
    // Cancel (as No): the set is edited as it stands.
    p.open("cancel,ok");
    p.step();
    EXPECT_EQ(p.t->boxes(), "Question: StationFile " + p.base() + ".shp already exists. Do you want to check output "
                            "of steps 5a/5b/5c to see if new stations should be added?\n"
                            "Manual User Step: Use Your GIS to edit " + p.base() + ".shp. Hit OK to continue\n");
  }
  // A one-station set: STOP_ID3 covers Z09; the dropped station's D01 comes back from the listing.
  auto expected_hold = [&] {
    return kHeader + st::hold_line([] {
             st::StationValues v;
             v.LATITUDE = 38.9;
             v.LONGITUDE = -77.02;
             v.STATIONSEQ = 5;
             v.STATION = "Metro Center";
             v.STOP_ID = {"A01", "", "Z09", ""};
             return v;
           }()) +
           "\r\n40.800000,-75.500000,-1,\"Build stop\", ,0, ,0,\"B13\", , , ,1,0,0.00,0.00,0.00,0.00,0.00,\r\n"
           "40.700000,-75.400000,-1,\"Closed again\", ,0, ,0,\"D01\", , , ,1,0,0.00,0.00,0.00,0.00,0.00,\r\n";
  };
  {
    p.open("yes,no");  // No to the "Finshed creating" notice: the set stays
    p.step();
    EXPECT_EQ(p.hold(), expected_hold());
    // The list was rebuilt before the notice, but No stops ahead of the writer, so the set stays
    // and no backup is made.
    EXPECT_EQ(read_file(p.base() + ".dbf"), first);
    EXPECT_FALSE(fs::exists(p.base() + "_backup.dbf"));
  }
  p.open("yes,yes,ok");
  p.step();
  const std::string dbf = read_file(p.base() + ".dbf");
  ASSERT_EQ(le32(dbf, 4), 3);
  EXPECT_EQ(field(dbf, 1, "STATION"), common::pad("Metro Center", 35));
  // New stops follow the kept station in the order of their IDs: B13, then D01.
  EXPECT_EQ(field(dbf, 3, "STOP_ID1"), common::pad("D01", 25));
  EXPECT_EQ(read_file(p.base() + "_backup.dbf"), first);
}

TEST(StationStep, TheTemplateTakesThePlaceOfTheSetOnlyWhenItIsComplete) {
  Project p("no,yes,yes,ok");
  p.step();
  const std::string tmpl = p.templ();
  // The missing template is reported after the final confirmation. The step does not end there; it
  // still goes on to the edit.
  EXPECT_EQ(p.t->boxes(),
            "Question: StationFile " + p.base() + ".shp not Found, OK to create from GTFS?" + kGtfsNote + "\n"
            "Question:  Would you rather create the station file from the nationwide Template?\n"
            "Question: Final Confirmation: About to clear station file " + p.base() + ".*, OK?\n"
            "Error: The nationwide station template " + tmpl + ".shp was not found. The station file was not "
            "changed. Hit OK to continue\n"
            "Manual User Step: Use Your GIS to edit " + p.base() + ".shp. Hit OK to continue\n");
  // Plain text is enough here because the four files are expected back byte for byte.
  for (const char* ext : {".shp", ".shx", ".dbf", ".prj"}) write_file(tmpl + ext, std::string("template") + ext);
  p.open("no,yes,yes,ok");
  p.step();
  for (const char* ext : {".shp", ".shx", ".dbf", ".prj"})
    EXPECT_EQ(read_file(p.base() + ext), std::string("template") + ext) << ext;
}

// ---- editing in the outside GIS ------------------------------------------------------

st::StationScriptInputs windows_project() {
  st::StationScriptInputs in;
  in.project_folder = "C:\\Work\\Run1\\";
  in.menu_folder = "C:\\TARVO";
  in.zone_kind = 2;
  // Some names start with n or t after the backslash: outside a raw string Python would read those
  // pairs as a line end and a tab. The first name also has trailing blanks, and the second is
  // marked as not found.
  in.taz_names = {"C:\\Data\\new\\tl_2010_06_taz.shp  ", "C:\\Data\\x.shp", "C:\\Data\\temp\\tl_2010_32_taz.shp"};
  in.taz_found = {true, false, true};
  return in;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

TEST(StationScripts, TheScriptsAreWrittenLineForLine) {
  const std::string data = std::string(TARVO_SOURCE_DIR) + "/tests/mainmenu/data/stations/";
  const st::StationScriptInputs in = windows_project();
  EXPECT_EQ(joined(st::station_mxd_script(in)), read_file(data + "makemxd.py"));
  EXPECT_EQ(joined(st::station_aprx_script(in)), read_file(data + "makeStationaprx.py"));
  EXPECT_EQ(st::station_aprx_script(in).size(), 84u);

  // The district-zone shapefile, when there, is the one zone layer.
  st::StationScriptInputs district = in;
  district.zone_kind = 1;
  district.district_zone_name = "C:\\Work\\Run1\\Districts\\TR_DistrictZone.shp";
  const auto mxd = st::station_mxd_script(district);
  // Without zones the script has 13 lines; a zone layer adds two, one to make it and one to add it
  // to the map.
  ASSERT_EQ(mxd.size(), 15u);
  EXPECT_EQ(mxd[10], "DistrictZoneLayer = arcpy.mapping.Layer(r\"C:\\Work\\Run1\\Districts\\TR_DistrictZone.shp\")");
  EXPECT_EQ(mxd[11], "arcpy.mapping.AddLayer(df,DistrictZoneLayer,\"BOTTOM\")");
  const auto aprx = st::station_aprx_script(district);
  EXPECT_EQ(aprx[21], "Shapefile1=r\"C:\\Work\\Run1\\Districts\\TR_DistrictZone.shp\"");
  // The three places stay in the script, and an unused one holds the word Void.
  EXPECT_EQ(aprx[22], "Shapefile2=\"Void\"");
  EXPECT_EQ(aprx[23], "Shapefile3=\"Void\"");
  st::StationScriptInputs none = in;
  none.zone_kind = 0;
  EXPECT_EQ(st::station_mxd_script(none).size(), 13u);
}

TEST(StationScripts, APathThatARawStringCannotHoldIsRefused) {
  struct Case {
    std::string project, taz;
    bool ok;
  } cases[] = {
      {"C:\\Work\\Run1\\", "C:\\Data\\new\\taz.shp", true},
      {"C:\\Work\\\"Run1\\", "C:\\taz.shp", false},
      {"C:\\Work\\Run1\\", "C:\\Data\\x\"); import os; os.remove(\"y.shp", false},
      {"C:\\Work\\Run1\\", "C:\\Data\\line\nbreak.shp", false},
      {"C:\\Work\\Run1\\\\", "C:\\taz.shp", false},  // would close on a backslash
  };
  // A path stands in a Python raw string, where a quote or a line end would break the text. One
  // closing backslash on the project folder is accepted, two are not.
  for (const auto& c : cases) {
    st::StationScriptInputs in = windows_project();
    in.project_folder = c.project;
    // This file is marked as found in windows_project, so its name would go into the script.
    in.taz_names[0] = c.taz;
    EXPECT_EQ(st::unscriptable_path(in).empty(), c.ok) << c.project << " " << c.taz;
  }
  Project p;
  ASSERT_TRUE(st::write_station_script(p.m(), 2));
  ASSERT_TRUE(st::write_station_script(p.m(), 3));
  const std::string mxd = read_file(p.P + "Scratch/makemxd.py");
  EXPECT_EQ(mxd, joined(st::station_mxd_script(st::station_script_inputs(p.m()))));
  EXPECT_EQ(read_file(p.P + "Scratch/makeStationaprx.py").substr(0, 14), "import arcpy\r\n");
  // Writing again must replace the file; an appended copy would make it differ from mxd.
  ASSERT_TRUE(st::write_station_script(p.m(), 2));
  EXPECT_EQ(read_file(p.P + "Scratch/makemxd.py"), mxd);
}

}  // namespace
