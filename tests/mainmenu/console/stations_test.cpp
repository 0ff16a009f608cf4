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
  return static_cast<std::int32_t>(static_cast<unsigned char>(b[at]) << 24 | static_cast<unsigned char>(b[at + 1]) << 16 |
                                   static_cast<unsigned char>(b[at + 2]) << 8 | static_cast<unsigned char>(b[at + 3]));
}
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
    std::vector<std::string> values;
    char flag = ' ';
    std::int32_t type = 1;
  };
  std::vector<Row> rows;
  std::int32_t dbf_records = -1;  // as stored; -1: the row count

  void write(const std::string& base) const {
    std::string shp, shx, dbf;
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
    header(shp, 50 + 14 * n);
    header(shx, 50 + 4 * n);
    for (std::int32_t i = 0; i < n; ++i) {
      const Row& r = rows[static_cast<std::size_t>(i)];
      put_be32(shp, i + 1);
      put_be32(shp, 10);
      put_le(shp, &r.type, 4);
      put_le(shp, &r.x, 8);
      put_le(shp, &r.y, 8);
      put_be32(shx, 50 + 14 * i);
      put_be32(shx, 10);
    }
    int recl = 1;
    for (const auto& f : fields) recl += f.width;
    const std::int32_t stored = dbf_records < 0 ? n : dbf_records;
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

// A menu on a project folder with an empty parameter file; the preamble has
// run once, so the project's file names are set.
struct Project {
  std::unique_ptr<Menu> t;
  std::string P;
  explicit Project(const std::string& answers = "") : t(std::make_unique<Menu>("", answers)) {
    P = t->dir.path + "/proj/";
    write_file(P + "run.ctl", "");
    t->window->set_text(1006, P + "run.ctl");
    tarvomenu::REFRESH(t->m);
  }
  tarvomenu::TARVOMENUGLOBALS& m() { return t->m; }
  std::string base() const { return t->m.STATIONFILENAME3; }
  std::string hold() const { return read_file(t->m.STATIONHOLDFILENAME); }
  void step() { tarvomenu::run_step_button(t->m, tarvomenu::Step::SpecStatLoc); }
  std::string listing(int part) const { return t->m.SKEDNETOUTPUTFILENAME[static_cast<std::size_t>(part - 1)] + "_TESTinfo.prn"; }
};

const std::string kHeader = std::string(st::kListHeader) + "\r\n";

// A line of the path builder's stop ID listing: name in columns 23-62,
// latitude and longitude in 63-75 and 76-88 (13 wide, 6 decimals), the
// original stop_id in 90-114.
std::string listing_line(const std::string& id, const std::string& name, double lat, double lon) {
  char coords[40];
  std::snprintf(coords, sizeof coords, "%13.6f%13.6f", lat, lon);
  return "  FG" + std::string(7, ' ') + common::pad(id, 10) + " " + common::pad(name, 40) + coords + " " +
         common::pad(id, 25);
}
const std::string kUnderline =
    "========== ========== ======================================== ============ ============ =========================";

std::string dbf_record(const std::string& dbf, int i) { return dbf.substr(673 + 273 * static_cast<std::size_t>(i - 1), 273); }

// The fields of station i of a written table, by name.
std::string field(const std::string& dbf, int i, const std::string& name) {
  const std::string rec = dbf_record(dbf, i);
  std::size_t at = 1;
  for (const auto& f : st::station_fields()) {
    if (f.name == name) return rec.substr(at, static_cast<std::size_t>(f.width));
    at += static_cast<std::size_t>(f.width);
  }
  return "?";
}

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
  const auto lines = static_cast<int>(std::count(list.begin(), list.end(), '\n')) - 1;
  EXPECT_EQ(list.find("\"BL01&A"), list.rfind("\"BL01&A"));
  EXPECT_NE(list.find("38.449566,-121.749550,-1,\"Crosstown 101 stop 1\", ,0, ,0,\"S10101&A\", , , ,1,0,"),
            std::string::npos);
  const std::string dbf = read_file(base + ".dbf");
  EXPECT_EQ(le32(dbf, 4), lines);
  EXPECT_EQ(dbf.size(), 673u + 273u * static_cast<std::size_t>(lines) + 1u);
  EXPECT_EQ(read_file(base + "_backup.dbf"), before);

  // The sample's own stations keep their values through the reader, the
  // list and the writer.
  common::shapefile::SHAPEREADER reader(common::shapefile::shape_limits("TARVOMENU"));
  reader.slot(1).SHAPEFILENAME = base + "_backup";
  common::shapefile::SHAPEOPEN(reader, 1);
  std::string old;
  common::shapefile::GETDBFRECORD(reader, old, 1, 1);
  EXPECT_EQ(common::rtrim(common::shapefile::GETDBFFIELDC(reader, "STATION", old, 1)),
            common::rtrim(field(dbf, 1, "STATION")));
  EXPECT_EQ(common::shapefile::GETDBFFIELDI(reader, "DAILYBOARD", old, 1), std::stoi(field(dbf, 1, "DAILYBOARD")));
  EXPECT_EQ(common::shapefile::GETDBFFIELDI(reader, "FAREZONE", old, 1), std::stoi(field(dbf, 1, "FAREZONE")));

  if (!have_ogrinfo()) GTEST_SKIP() << "ogrinfo not on PATH: the GDAL check is left out";
  const std::string summary = run("ogrinfo -ro -so -al '" + base + ".shp'");
  EXPECT_NE(summary.find("Geometry: Point"), std::string::npos) << summary;
  EXPECT_NE(summary.find("Feature Count: " + std::to_string(lines)), std::string::npos) << summary;
  for (const auto& f : st::station_fields()) {
    const std::string kind = f.type == 'C' ? "String" : f.decimals > 0 ? "Real" : "Integer";
    const std::string line = f.name + ": " + kind;
    EXPECT_NE(summary.find(line), std::string::npos) << line << "\n" << summary;
  }
  const std::string stop = run("ogrinfo -ro -al -q -where \"STOP_ID1='S10101&A'\" '" + base + ".shp'");
  for (const char* value : {"STATION (String) = Crosstown 101 stop 1", "STATIONSEQ (Integer) = -1",
                            "TARVOTYPE (Integer) = 1", "NEWSTATION (Integer) = 0", "WALK_PEN (Real) = 0.00",
                            "POINT (-121.74955 38.449566)"})
    EXPECT_NE(stop.find(value), std::string::npos) << value << "\n" << stop;
}

}  // namespace
