/*
 * Turns the change in person-minutes of each zone into benefit classes and writes them as a
 * shapefile set: the district-zone shapes copied as they are, plus a dBASE table built here in
 * memory. Control runs from write_zone_map, which checks the shapes against the zones, derives one
 * set of breakpoints per trip end, builds the table and stages the files. The staging set is
 * shared with the rest of the run, so the new map takes its place only when the run commits. A
 * failure comes back as a message, and the class table is printed only after the files have been
 * staged.
 */
#include "model/benefits/zone_map.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>

#include "common/fortran_format.h"
#include "common/shapefile/dbf_header.h"
#include "common/shapefile/shapefile.h"
#include "common/text.h"
#include "model/inputs/startup_inputs.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace tarvo::model::benefits {

using common::format_f;
using common::format_i;
using common::format_text;

// ---- Classes ------------------------------------------------------------

BenefitClasses benefit_classes(const std::vector<double>& x) {
  // A benefit is a negative change, so the signs are turned here. The maximum starts at 0 and
  // stays there when no zone gains.
  BenefitClasses c;
  for (double v : x)
    if (-v > c.UBMAXBEN) c.UBMAXBEN = -v;
  // One bucket per whole percentage of the largest benefit, 0 to 100, each holding the sum of its
  // benefits and not a count. With a largest benefit of 100, a zone with x = -50 adds 50 to bucket
  // 50.
  std::array<double, 101> bucket{};
  for (double v : x)
    if (v < 0.0) {
      // A negative v means UBMAXBEN is at least -v, so the division never meets a zero. The cast
      // drops the fraction, which puts 50.9 % into bucket 50.
      const auto b = static_cast<std::size_t>(std::clamp(static_cast<int>(v / c.UBMAXBEN * -100.0), 0, 100));
      bucket[b] += -v;
      c.UBPOSBEN += -v;
    }
  // Without any positive benefit there is no share to form, and the three breakpoints stay 0.
  if (c.UBPOSBEN > 0.0) {
    // The shares are held to the single-precision thresholds, strictly.
    const double limits[3] = {static_cast<double>(0.9f), static_cast<double>(0.7f), static_cast<double>(0.4f)};
    double running = 0.0;
    // The walk goes from the largest benefits down, so running holds all benefit at or above b
    // percent. Bucket 0 is not visited: benefits under 1 % of the largest count in the total only.
    for (int b = 100; b >= 1; --b) {
      running += bucket[static_cast<std::size_t>(b)];
      const double share = running / c.UBPOSBEN;
      const double at = static_cast<double>(static_cast<float>(b) / 100.0f) * c.UBMAXBEN;
      // A breakpoint is set once, at the highest percentage whose share passes its limit; the test
      // for 0 keeps later buckets from moving it. One bucket may set several. For x = -100, -50,
      // -10 the total is 160: bucket 100 gives 0.625 and sets breakpoint 3 to 100, then bucket 50
      // gives 0.9375 and sets breakpoints 2 and 1 both to 50.
      for (int k = 2; k >= 0; --k)
        if (double& brk = c.UBBREAK[static_cast<std::size_t>(k)]; share > limits[k] && brk == 0.0) brk = at;
    }
  }
  return c;
}

// The tests run upward and the last one met wins, so equal breakpoints give the higher class. With
// breakpoints 50, 50 and 100, a change of -50 is class 2 and a change of +50 is class -2, because
// a positive x is a loss.
int BenefitClasses::class_of(double x) const {
  const double m = std::fabs(x);
  int cls = 0;
  if (m >= UBBREAK[0]) cls = 1;
  if (m >= UBBREAK[1]) cls = 2;
  if (m >= UBBREAK[2]) cls = 3;
  return x > 0.0 ? -cls : cls;
}

// Classes below 0 print the same breakpoints with the sign turned and their order swapped, so each
// range reads from low to high. The text is fitted to 40 characters, the width of the UBCLASS2
// fields; a class outside -3..3 gives blanks.
std::string BenefitClasses::definition(int cls) const {
  const auto f = [](double v) { return format_f(v, 11, 2); };
  const double B1 = UBBREAK[0], B2 = UBBREAK[1], B3 = UBBREAK[2];
  std::string t;
  switch (cls) {
    case -3: t = "-3: <" + f(-B3) + " minutes"; break;
    case -2: t = "-2: " + f(-B3) + " to " + f(-B2) + " minutes"; break;
    case -1: t = "-1: " + f(-B2) + " to " + f(-B1) + " minutes"; break;
    case 0: t = "0: " + f(-B1) + " to " + f(B1) + " minutes"; break;
    case 1: t = "1: " + f(B1) + " to " + f(B2) + " minutes"; break;
    case 2: t = "2: " + f(B2) + " to " + f(B3) + " minutes"; break;
    case 3: t = "3: >" + f(B3) + " minutes"; break;
    default: break;
  }
  return format_text(t, 40);
}

// ---- The dBASE table ------------------------------------------------------

namespace {

// The order and widths here must match the text that zone_map_dbf joins for each record, since a
// dBASE reader finds fields by position alone. The widths add up to 186, and the deletion flag
// makes 187.
const std::vector<common::shapefile::DbfFieldSpec>& zone_map_fields() {
  static const std::vector<common::shapefile::DbfFieldSpec> fields{
      {"ST-CO-TAZ", 'C', 12, 0},  {"DISTRICT", 'N', 3, 0},    {"DIST_NAME", 'C', 5, 0},
      {"NOB_TRAN_P", 'F', 10, 2}, {"BLD_TRAN_P", 'F', 10, 2}, {"DEL_TRAN_P", 'F', 10, 2},
      {"USERBEN_P", 'F', 10, 2},  {"UBCLASS_P", 'N', 3, 0},   {"UBCLASS2_P", 'C', 40, 0},
      {"NOB_TRAN_A", 'F', 10, 2}, {"BLD_TRAN_A", 'F', 10, 2}, {"DEL_TRAN_A", 'F', 10, 2},
      {"USERBEN_A", 'F', 10, 2},  {"UBCLASS_A", 'N', 3, 0},   {"UBCLASS2_A", 'C', 40, 0},
  };
  return fields;
}

// STARTDATE holds month, day and year.
std::string dbf_header(std::int64_t records, const int date[3]) {
  // The C time structure counts years from 1900 and months from 0, hence the two subtractions.
  std::tm t{};
  t.tm_year = date[2] - 1900;
  t.tm_mon = date[0] - 1;
  t.tm_mday = date[1];
  return common::shapefile::dbf_header(records, t, zone_map_fields());
}

// Zone k's values at one end; 0 for a zone number past the equivalence
// file's zones, which no trip record can name.
struct EndValues {
  double nob = 0, bld = 0, delta = 0, cost = 0;
};
// The last index of the trip tables picks the alternative, 1 for no-build and 2 for build. The
// cost is the change as summed, with a gain still negative; callers turn the sign where they need
// a benefit.
EndValues end_values(const BenefitSums& s, int k, bool production) {
  if (k < 1 || k > s.nzone()) return {};
  if (production)
    return {s.ZOPTRANTRIPS(4, 4, k, 1), s.ZOPTRANTRIPS(4, 4, k, 2), s.ZOPDELTATRANTRIPS(4, 4, k),
            s.ZOPDELTATRANCOST(4, 4, k)};
  return {s.ZOATRANTRIPS(4, 4, k, 1), s.ZOATRANTRIPS(4, 4, k, 2), s.ZOADELTATRANTRIPS(4, 4, k),
          s.ZOADELTATRANCOST(4, 4, k)};
}

// Element k-1 is zone k, and the values come from end_values, so the breakpoints rest on the same
// figures that zone_map_dbf later classifies.
std::vector<double> end_changes(const BenefitSums& s, int n, bool production) {
  std::vector<double> x(static_cast<std::size_t>(n));
  for (int k = 1; k <= n; ++k) x[static_cast<std::size_t>(k - 1)] = end_values(s, k, production).cost;
  return x;
}

}  // namespace

std::string zone_map_dbf(const ZoneMapInputs& in, const BenefitSums& s, const BenefitClasses& prod,
                         const BenefitClasses& attr) {
  const ScenarioZones& z = *in.zones;
  const auto n = static_cast<int>(z.NTAZ());
  std::string out = dbf_header(n, in.STARTDATE);
  out.reserve(out.size() + static_cast<std::size_t>(n) * static_cast<std::size_t>(common::shapefile::dbf_record_length(zone_map_fields())));
  // Records follow the zone input order, because a shapefile pairs the n-th record with the n-th
  // shape. Sorting them would put the values on other zones.
  for (int k = 1; k <= n; ++k) {
    // The zone's sorted entry gives its key and district; a name not found
    // takes the first sorted zone's.
    const std::string key = zone_search_key(2, z.zones[static_cast<std::size_t>(k - 1)].key);
    std::string name = key;
    int d = z.zones[static_cast<std::size_t>(k - 1)].TAZDISTRICT;
    if (!z.TAZNAME.empty()) {
      // The binary search needs TAZNAME in ascending order. Its position j is a sorted one, and
      // TAZINDEX turns it back into the input record that holds the district.
      const auto at = std::lower_bound(z.TAZNAME.begin(), z.TAZNAME.end(), key);
      const std::size_t j =
          at != z.TAZNAME.end() && *at == key ? static_cast<std::size_t>(at - z.TAZNAME.begin()) : 0;
      name = z.TAZNAME[j];
      d = z.record(z.TAZINDEX[j]).TAZDISTRICT;
    }
    // A district number outside 1..kDistrictOther gets a blank name instead of an index past the
    // table.
    const std::string dist_name =
        d >= 1 && d <= kDistrictOther ? z.DISTRICTNAME[0][static_cast<std::size_t>(d)] : std::string();
    // The leading blank is the dBASE deletion flag of a live record. The first three characters of
    // the name are left out, and a name of three or fewer gives a blank field.
    std::string r = " " + format_text(name.size() > 3 ? name.substr(3, 12) : std::string(), 12) + format_i(d, 3) +
                    format_text(dist_name, 5);
    for (int e = 0; e < 2; ++e) {
      const EndValues v = end_values(s, k, e == 0);
      const BenefitClasses& c = e == 0 ? prod : attr;
      const int cls = c.class_of(v.cost);
      // The class is taken from the change itself, while the printed benefit is its negative, so a
      // gain shows as a positive number with a positive class.
      r += format_f(v.nob, 10, 2) + format_f(v.bld, 10, 2) + format_f(v.delta, 10, 2) + format_f(-v.cost, 10, 2) +
           format_i(cls, 3) + c.definition(cls);
    }
    out += r;
  }
  return out;
}

// ---- The map and its report blocks ----------------------------------------

namespace {

// These lines are numbered by hand and follow the field order of zone_map_fields; a field added or
// moved there needs the same change here.
constexpr const char* kDescription[] = {
    "   1.  ST-CO-TAZ   - Full zone name composed of the FIPS state and county code plus the TAZ identifier",
    "   2.  DISTRICT    - District number assigned to this zone",
    "   3.  DIST_NAME   - District name assigned to this zone",
    "   4.  NOB_TRAN_P  - No-Build Transit Trip Ends (Productions)",
    "   5.  BLD_TRAN_P  - Build Transit Trip Ends (Productions)",
    "   6.  DEL_TRAN_P  - Delta (Build - No-Build) Transit Trip Ends (Productions)",
    "   7.  USERBEN_P   - User Benefits in Person-Minutes (Production Trip Ends)",
    "   8.  UBCLASS_P   - User Benefit numeric classification (-3 to +3) (Production Trip Ends)",
    "   9.  UBCLASS2_P  - User Benefit classification (descriptive name) (Production Trip Ends)",
    "  10.  NOB_TRAN_A  - No-Build Transit Trip Ends (Attractions)",
    "  11.  BLD_TRAN_A  - Build Transit Trip Ends (Attractions)",
    "  12.  DEL_TRAN_A  - Delta (Build - No-Build) Transit Trip Ends (Attractions)",
    "  13.  USERBEN_A   - User Benefits in Person-Minutes (Attraction Trip Ends)",
    "  14.  UBCLASS_A   - User Benefit numeric classification (-3 to +3) (Attraction Trip Ends)",
    "  15.  UBCLASS2_A  - User Benefit classification (descriptive name) (Attraction Trip Ends)",
};

}  // namespace

void write_class_table(TextFile& out, const BenefitClasses& p, const BenefitClasses& a) {
  out.line(" ");
  out.line("Definition of User Benefit Classes Included in Zone Map Shape File ");
  out.line(" UBClass Production-End Definition                Attraction-End Definition");
  out.line(" ======= ======================================== ========================================");
  // Classes below 0 get one blank less, because their definition starts with a minus sign; the
  // digits of all seven rows then line up.
  for (int c = -3; c <= 3; ++c)
    out.line(format_i(c, 5) + std::string(c < 0 ? 4 : 5, ' ') + p.definition(c) + " " + a.definition(c));
  out.line("   Note: Breakpoints defined so that class 3 includes 40% of positive benefits, class 2 includes the "
           "next 30% of benefits and class 1 include next 20% of benefits");
  out.line("         Breakpoints for negative benefits mirror those of the positive benefits");
}

namespace {

// The number of shapes in the district-zone set, read through the shapefile
// reader so that a broken set is refused here rather than copied.
std::string shape_count(const std::string& shapes, std::int64_t& count) {
  namespace sf = common::shapefile;
  // The map is a copy of these files: one cut short (its header tells its
  // length) would be copied cut.
  for (const char* ext : {".shp", ".shx"}) {
    // Both files are checked, as both are copied later. A file that cannot be opened fails at the
    // read below and gets the same message as one that is too short.
    const std::string path = platform::find_input(shapes + ext);
    std::ifstream in(path, std::ios::binary);
    unsigned char head[28] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return path + " is not a shapefile";
    // Bytes 24 to 27 of a shapefile header hold the file length, high byte first, counted in
    // 16-bit words. A length of 50 words therefore means 100 bytes.
    const std::uint64_t words = (std::uint64_t{head[24]} << 24) | (std::uint64_t{head[25]} << 16) |
                                (std::uint64_t{head[26]} << 8) | head[27];
    in.seekg(0, std::ios::end);
    if (static_cast<std::uint64_t>(in.tellg()) != 2 * words)
      return path + " holds " + std::to_string(static_cast<long long>(in.tellg())) + " bytes, its header " +
             std::to_string(2 * words);
  }
  sf::ShapeLimits limits;
  limits.program = "TARVO";
  limits.slots = 1;
  limits.max_records = 10000000;
  // The reader reports a bad set by throwing; the exception is turned into a returned text here so
  // that the caller can carry on with the report.
  try {
    sf::SHAPEREADER reader(limits);
    reader.slot(1).SHAPEFILENAME = shapes;
    sf::SHAPEOPEN(reader, 1);
    count = static_cast<std::int64_t>(reader.slot(1).SHAPEINDEX.size());
    sf::SHAPECLOSE(reader, 1);
  } catch (const sf::ShapeError& e) {
    return e.what();
  }
  return "";
}

// Stages the new set with the run's other outputs, to be put in place when
// the run completes; on any failure nothing of the new set is left.
std::string replace_map(const ZoneMapInputs& in, const std::string& dbf) {
  const std::string src = platform::native_path(in.shapes);
  const std::string dst = platform::native_path(in.prefix + "ZONEMAP");
  const std::string prj = platform::find_input(src + ".prj");
  const bool has_prj = platform::file_exists(prj);

  // The set does not own the staged files: out points at what the staging set handed over and
  // stays null until that file is opened.
  struct MapFile {
    std::string ext, from;
    platform::StagedFile* out;
  };
  std::vector<MapFile> files;
  files.push_back({".shp", platform::find_input(src + ".shp"), nullptr});
  files.push_back({".shx", platform::find_input(src + ".shx"), nullptr});
  // The source table is not copied. This entry has no source path, since its content comes from
  // the dbf text.
  files.push_back({".dbf", "", nullptr});
  if (has_prj) files.push_back({".prj", prj, nullptr});
  // A set written in part is given up whole: a mixed map is worse than the earlier one.
  const auto give_up = [&](std::string message) {
    for (MapFile& p : files)
      if (p.out) p.out->discard();
    return message;
  };
  for (MapFile& p : files) {
    p.out = in.staging->open(dst + p.ext);
    if (!p.out)
      return give_up((p.ext == ".dbf" ? "Could not create dbf portion of output shape file: " : "Could not create ") +
                     dst + p.ext);
    if (p.ext == ".dbf") {
      if (!dbf.empty() && std::fwrite(dbf.data(), 1, dbf.size(), p.out->get()) != dbf.size())
        return give_up("Could not write " + dst + p.ext);
    } else if (!platform::copy_into(p.from, *p.out)) {
      return give_up("Could not copy " + p.from + " to " + dst + p.ext);
    }
    // Buffered data may reach the disk only at the close, so a full disk can show up here after
    // every write has succeeded.
    if (!p.out->close()) return give_up("Could not write " + dst + p.ext);
  }
  // A stale projection would misplace the new map: it goes when the map is put in place.
  if (!has_prj) in.staging->remove_on_commit(dst + ".prj");
  return "";
}

}  // namespace

std::string write_zone_map(TextFile& out, ReportHead& head, const ZoneMapInputs& in, const BenefitSums& s) {
  // With no shapefile named, not even the description block is printed, and the empty result
  // counts as success.
  if (common::trim(in.shapes).empty()) return "";
  TABLEHEADER(out, head, 1, 0, 1);
  out.line("Definition of Output User Benefit ESRI Shapefile");
  out.line(" ");
  out.line("Zonal Total production-end and attractions-end User Benefits are mapped in the ESRI shape file named:");
  out.line(" " + in.prefix + "ZONEMAP.shp");
  out.line(" ");
  out.line("Variables in this file include:");
  for (const char* line : kDescription) out.line(line);

  // The table's rows are paired with the shapes in order: the counts must agree.
  const std::int64_t n = in.zones->NTAZ();
  std::int64_t shapes = 0;
  if (const std::string e = shape_count(platform::native_path(in.shapes), shapes); !e.empty())
    return "Zone map not written: the district-zone shapefile cannot be used: " + e;
  if (shapes != n)
    return "Zone map not written: the district-zone shapefile " + in.shapes + ".shp holds " + std::to_string(shapes) +
           " shapes and the no-build district file " + std::to_string(n) + " zones";

  // Each trip end has its own breakpoints, so the same benefit can fall into different classes at
  // the two ends.
  const BenefitClasses prod = benefit_classes(end_changes(s, static_cast<int>(n), true));
  const BenefitClasses attr = benefit_classes(end_changes(s, static_cast<int>(n), false));
  const std::string dbf = zone_map_dbf(in, s, prod, attr);
  if (const std::string e = replace_map(in, dbf); !e.empty()) return "Zone map not written: " + e;
  write_class_table(out, prod, attr);
  return "";
}

}  // namespace tarvo::model::benefits
