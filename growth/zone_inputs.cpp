#include "growth/zone_inputs.h"
#include "growth/table_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unordered_map>
#include <unordered_set>

#include "common/key_twice.h"
#include "common/line_check.h"
#include "common/listings/listing_layouts.h"
#include "common/shapefile/menu_shapefiles.h"
#include "common/zonepair/fixed_field.h"
#include "growth/text_lines.h"
#include "platform/paths.h"

namespace growth {
namespace fx = common::zonepair::fixed;

std::string key12(std::string_view s) {
  std::string k(s.substr(0, std::min<std::size_t>(s.size(), 12)));
  k.resize(12, ' ');
  return k;
}

void ZoneTable::resize(int count) {
  ZoneCount = count;
  std::size_t n = static_cast<std::size_t>(count) + 1;
  ZoneID.resize(n);
  ZoneProd.assign(n, {0, 0});
  ZoneAttr.assign(n, {0, 0});
  ZoneProdCurrent.assign(n, {0, 0});
  ZoneAttrCurrent.assign(n, {0, 0});
  ZoneDistrict.assign(n, {0, 0});
  ZoneFactorDistrict.assign(n, {0, 0});
  ZoneCloneGroup.assign(n, {0, 0});
  ZoneLat.assign(n, {0, 0});
  ZoneLon.assign(n, {0, 0});
}

int ZoneTable::find(std::string_view key) const {
  std::string k = key12(key);
  auto it = std::lower_bound(keys.begin(), keys.end(), k,
                             [](const std::pair<std::string, int>& e, const std::string& v) { return e.first < v; });
  if (it != keys.end() && it->first == k) return it->second;
  return 0;
}

namespace {

std::FILE* open_or_fail(const std::string& name, const std::string& message) {
  std::FILE* f = std::fopen(find_case_insensitive(rtrimmed(name)).c_str(), "rb");
  if (!f) throw Fatal{message + rtrimmed(name), {}};
  return f;
}

// Closes the file however the reading ends.
struct Closer {
  std::FILE* f;
  ~Closer() { std::fclose(f); }
};

// A fixed-width line too short for the fields read from it ends the run.
void need_columns(const std::string& line, std::size_t width, const std::string& file, long line_no) {
  if (fx::trim(line).empty()) return;  // a blank line names no zone
  if (const std::string fault = common::short_line_fault(line, width); !fault.empty())
    throw Fatal{" " + common::line_message(rtrimmed(file), line_no, fault), {}};
}

double real_field(std::string_view line, std::size_t first, std::size_t width, const std::string& file,
                  long line_no) {
  auto v = fx::read_real(fx::columns(line, first, width));
  if (!v) {
    throw Fatal{" error reading a number in columns " + std::to_string(first) + "-" +
                    std::to_string(first + width - 1) + " of line " + std::to_string(line_no) + " of " +
                    rtrimmed(file),
                {}};
  }
  return *v;
}

// Population and employment are counts: a negative one is damage, not a forecast.
double count_field(std::string_view line, std::size_t first, std::size_t width, const std::string& file,
                   long line_no) {
  const double v = real_field(line, first, width, file, line_no);
  if (v < 0.0) {
    throw Fatal{" " + common::line_message(rtrimmed(file), line_no,
                                           "a negative population or employment in columns " + std::to_string(first) +
                                               "-" + std::to_string(first + width - 1) + ": " +
                                               trimmed(fx::columns(line, first, width))),
                {}};
  }
  return v;
}

// The first few keys of a list, for a message.
std::string first_keys(const std::vector<std::string>& keys) {
  std::string s;
  for (std::size_t i = 0; i < keys.size() && i < 3; ++i) s += (i > 0 ? ", " : "") + trimmed(keys[i]);
  if (keys.size() > 3) s += ", ...";
  return s;
}

// The zone-match tool writes the growth-factor table and the auto
// equivalence file (TARVOEquivFile, set by the menu) from one list: a line
// per zone with agency data, in key order, in each. A factor table whose
// zones are the equivalence file's first ones, but fewer, lost its last
// lines. Only the table the menu names is held to it.
void check_factor_file_cut(const std::string& name, const std::vector<std::string>& ids) {
  if (!common::shapefile::names_menu_table(rtrimmed(name), "TARVOOutFactorFilename")) return;
  const char* value = std::getenv("TARVOEquivFile");
  if (value == nullptr || trimmed(value).empty()) return;
  const std::string equiv = platform::find_input(platform::native_path(trimmed(value)));
  std::ifstream in(equiv, std::ios::binary);
  if (!in) return;
  std::vector<std::string> keys;
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && line.back() == '\r') line.pop_back();
    std::string key = line.substr(0, line.find(','));
    std::erase(key, '"');
    if (!trimmed(key).empty()) keys.push_back(rtrimmed(key));
  }
  if (keys.size() <= ids.size()) return;
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (rtrimmed(ids[i]) != keys[i]) return;
  const std::vector<std::string> lost(keys.begin() + static_cast<std::ptrdiff_t>(ids.size()), keys.end());
  throw Fatal{" input factor file is cut short :" + rtrimmed(name) + ": its " + std::to_string(ids.size()) +
                  " zones are the first of the " + std::to_string(keys.size()) + " of the auto equivalence file " +
                  equiv + " written with it; " + std::to_string(lost.size()) + " zones from " + first_keys(lost) +
                  " on have no line. Run the zone-match tool again",
              {}};
}

}  // namespace

void read_clone_records(GrowthRun& run) {
  std::FILE* f = open_or_fail(run.c.WORKDISTRICTFILENAME, " work input district file not found :");
  Closer closer{f};
  std::string line;
  long line_no = 0;
  run.clones.clear();
  while (read_line(f, line, run.c.WORKDISTRICTFILENAME, line_no)) {
    std::string text = cols(line, 84, 12);
    if (fx::trim(text).empty()) continue;
    if (static_cast<int>(run.clones.size()) >= kMaxCloneRecords) {
      throw Fatal{"too many clone records " + fx::format_i(kMaxCloneRecords, 8), {}};
    }
    run.clones.push_back({text, cols(line, 19, 12)});
  }
}

void read_growth_factors(GrowthRun& run) {
  const std::string& name = run.c.FACTORFILENAME;
  std::FILE* f = open_or_fail(name, " input factor file not found :");
  Closer closer{f};
  const int r = run.c.RUNYEAROPTION;
  struct Entry {
    std::string id;
    std::array<double, 8> v{};  // base P, run P, base A, run A, current P, run P, current A, run A
    long line = 0;               // the first line of the zone
  };
  std::vector<Entry> entries;
  std::unordered_map<std::string, std::size_t> where;
  std::string line;
  long line_no = 0;
  // Lines of a zone given again are summed, but never without a word: a
  // zone listed twice by mistake grows its records by twice its land use.
  long repeats = 0;
  std::string first_repeat;
  while (read_line(f, line, name, line_no)) {
    // Every line holds the base, current and four forecast columns of both sides.
    need_columns(line, 12 + 10 * 14, name, line_no);
    std::string id = cols(line, 1, 12);
    // Every value is a count, the columns of other run years too.
    for (std::size_t first = 13; first < 153; first += 14) count_field(line, first, 14, name, line_no);
    double pb = real_field(line, 13, 14, name, line_no);
    double pr = real_field(line, 14 * static_cast<std::size_t>(r) + 13, 14, name, line_no);
    double pc = real_field(line, 27, 14, name, line_no);
    double ab = real_field(line, 83, 14, name, line_no);
    double ar = real_field(line, 14 * static_cast<std::size_t>(r) + 83, 14, name, line_no);
    double ac = real_field(line, 97, 14, name, line_no);
    std::array<double, 8> v = {pb, pr, ab, ar, pc, pr, ac, ar};
    auto it = where.find(id);
    if (it != where.end()) {
      for (std::size_t i = 0; i < 8; ++i) entries[it->second].v[i] += v[i];
      if (!trimmed(id).empty() && repeats++ == 0)
        first_repeat = trimmed(id) + " on lines " + std::to_string(entries[it->second].line) + " and " +
                       std::to_string(line_no);
      continue;
    }
    if (static_cast<int>(entries.size()) + 1 >= kMaxZoneEntries) {
      throw Fatal{" maximum number of factor zone records exceeded " + fx::format_i(kMaxZoneEntries, 10), {}};
    }
    where.emplace(id, entries.size());
    entries.push_back({id, v, line_no});
  }
  if (repeats > 0)
    run.message(" WARNING: " + std::to_string(repeats) + " lines of the factor file " + rtrimmed(name) +
                " give a zone again (first: " + first_repeat + "): each zone's lines are summed");
  // Without zone lines every record would be grown by the catch-all zone.
  if (std::none_of(entries.begin(), entries.end(), [](const Entry& e) { return !trimmed(e.id).empty(); }))
    throw Fatal{" input factor file has no zone lines :" + rtrimmed(name), {}};
  std::vector<std::string> ids;
  for (const Entry& e : entries) ids.push_back(e.id);
  check_factor_file_cut(name, ids);
  entries.push_back({std::string(kEndZone), {}, 0});
  ZoneTable& z = run.z;
  z.resize(static_cast<int>(entries.size()));
  z.keys.clear();
  for (int i = 1; i <= z.ZoneCount; ++i) {
    const Entry& e = entries[static_cast<std::size_t>(i - 1)];
    z.ZoneID[i] = e.id;
    z.ZoneProd[i] = {e.v[0], e.v[1]};
    z.ZoneAttr[i] = {e.v[2], e.v[3]};
    z.ZoneProdCurrent[i] = {e.v[4], e.v[5]};
    z.ZoneAttrCurrent[i] = {e.v[6], e.v[7]};
    z.keys.emplace_back(e.id, i);
  }
  std::sort(z.keys.begin(), z.keys.end());
}

namespace {

// READFIELDC on a clone text: field 1 from its first character, field 2 from
// the first non-blank after the first comma; each cut or padded to 12.
std::string clone_field(const std::string& text, int n) {
  std::string_view t = fx::rtrim(text);
  std::size_t comma = t.find(',');
  std::string f;
  if (n == 1) {
    f = std::string(t.substr(0, comma));
  } else if (comma != std::string_view::npos) {
    std::string_view rest = t.substr(comma + 1);
    std::size_t s = rest.find_first_not_of(' ');
    if (s != std::string_view::npos) {
      rest = rest.substr(s);
      f = std::string(rest.substr(0, rest.find(',')));
    }
  }
  return key12(f);
}

int group_number(GrowthRun& run, const std::string& name) {
  for (int g = 1; g <= run.NCloneGroups(); ++g)
    if (run.CloneGroupName[static_cast<std::size_t>(g)] == name) return g;
  if (run.NCloneGroups() >= kMaxCloneGroups) {
    throw Fatal{"Too many clone groups, limit= " + fx::format_i(kMaxCloneGroups, 7), {}};
  }
  run.CloneGroupName.push_back(name);
  return run.NCloneGroups();
}

std::string group_label(const GrowthRun& run, int g) {
  return fx::format_i(g, 5) + "-" + (g > 0 ? run.CloneGroupName[static_cast<std::size_t>(g)] : std::string(12, ' '));
}

}  // namespace

void form_clone_groups(GrowthRun& run) {
  ZoneTable& z = run.z;
  for (const CloneRecord& rec : run.clones) {
    const std::string& T = rec.CloneText;
    std::string contributed, contributor, used;
    if (fx::rtrim(T).find(',') == std::string_view::npos) {
      contributed = T;
      contributor = T;
      used = T;
    } else {
      contributed = clone_field(T, 1);
      contributor = rec.CloneZone;
      used = clone_field(T, 2);
    }
    if (!fx::trim(contributed).empty()) {
      int g = group_number(run, contributed);
      if (int zz = z.find(contributor)) z.ZoneCloneGroup[zz][0] = static_cast<std::int16_t>(g);
    }
    if (!fx::trim(used).empty()) {
      int g = group_number(run, used);
      if (int zz = z.find(rec.CloneZone)) z.ZoneCloneGroup[zz][1] = static_cast<std::int16_t>(g);
    }
  }
  Report& rp = run.report;
  rp.line(" ");
  rp.line(" Clone Groups ");
  rp.line(" no.    name");
  rp.line("===== ============");
  for (int g = 1; g <= run.NCloneGroups(); ++g)
    rp.line(fx::format_i(g, 5) + " " + run.CloneGroupName[static_cast<std::size_t>(g)]);
  rp.line(" ");
  rp.line("End of Clone Group listing");
  rp.line(" ");
  rp.line(" ");
  rp.line(" Assignment of TAZs to Clone Groups ");
  rp.line("TAZ#    TAZID      Contributes to Group   Uses Group");
  rp.line("===== ============ ==================== ====================");
  for (int i = 1; i <= z.ZoneCount; ++i) {
    auto g = z.ZoneCloneGroup[i];
    if (g[0] == 0 && g[1] == 0) continue;
    rp.line(fx::format_i(i, 5) + " " + z.ZoneID[i] + " " + group_label(run, g[0]) + "    " + group_label(run, g[1]));
  }
  rp.line(" ");
  rp.line("End of assignment of TAZs to Clone Groups report");
  rp.line(" ");
}

namespace {

// Columns of a district line as the district converter writes it, clone text included.
constexpr std::size_t kDistrictRecordLength = common::listings::district_table::kRecordLength;

// What the run takes from a district line, as one text: the district (as
// the run maps it), the place and the clone text.
std::string district_values(long long district, double y, double x, const std::string& clone) {
  char place[64];
  std::snprintf(place, sizeof place, "|%.17g|%.17g|", y, x);
  return std::to_string(district) + place + clone;
}

// A zone on two lines that disagree (two districts, say) would take the later
// one's values without a word, where the zone tools and the model refuse the
// file; the same line again changes nothing.
void refuse_zone_twice(const std::vector<common::KeyedRecord>& records, const std::string& name) {
  const auto twice = common::differing_repeat(records);
  if (!twice) return;
  const common::KeyedRecord& a = records[twice->first];
  const common::KeyedRecord& b = records[twice->second];
  const std::string da = a.values.substr(0, a.values.find('|')), db = b.values.substr(0, b.values.find('|'));
  const std::string what = "zone " + trimmed(a.key) +
                           (da != db ? " in districts " + da + " and " + db : " with different places or clone zones");
  throw Fatal{" " + common::key_twice_message(rtrimmed(name), a.line, b.line, what), {}};
}

// Reads one district file into the given end; returns the zone keys of its lines.
std::vector<std::string> read_district_file(GrowthRun& run, const std::string& name, const std::string& missing,
                                            int end) {
  ZoneTable& z = run.z;
  std::FILE* f = open_or_fail(name, missing);
  Closer closer{f};
  std::string line;
  long line_no = 0;
  std::vector<std::string> listed;
  std::vector<common::KeyedRecord> records;
  std::size_t last_length = 0;
  while (read_line(f, line, name, line_no)) {
    last_length = line.size();
    need_columns(line, 73, name, line_no);
    if (fx::trim(line).empty()) continue;
    auto dv = fx::read_int(fx::columns(line, 31, 3));
    if (!dv) {
      throw Fatal{" error reading the district in columns 31-33 of line " + std::to_string(line_no) + " of " +
                      rtrimmed(name),
                  {}};
    }
    long long d = *dv;
    if (d <= 0 || d >= 100) d = 99;
    double y = real_field(line, 34, 20, name, line_no);
    double x = real_field(line, 54, 20, name, line_no);
    // Degrees of latitude and longitude; 0 stands for a zone without a place.
    if (std::fabs(y) > 90.0 || std::fabs(x) > 180.0) {
      throw Fatal{" " + common::line_message(rtrimmed(name), line_no,
                                             "coordinates outside latitude -90..90 and longitude -180..180: " +
                                                 trimmed(cols(line, 34, 20)) + ", " + trimmed(cols(line, 54, 20))),
                  {}};
    }
    records.push_back({cols(line, 19, 12), line_no, district_values(d, y, x, cols(line, 84, 12))});
    if (d > z.ZoneCount) d = z.ZoneCount;
    listed.push_back(cols(line, 19, 12));
    int zz = z.find(cols(line, 19, 12));
    if (!zz) continue;
    if (run.c.FACTORLEVEL == 2) z.ZoneFactorDistrict[zz][end] = static_cast<std::int16_t>(d);
    z.ZoneDistrict[zz][end] = static_cast<std::int16_t>(d);
    z.ZoneLat[zz][end] = static_cast<float>(y);
    z.ZoneLon[zz][end] = static_cast<float>(x);
    if (d > z.NDistricts && d < 99) z.NDistricts = static_cast<int>(d);
  }
  // A last line without its line end that stops short of the clone column's
  // end was cut, and a cut clone text would read as another group.
  if (!ends_its_last_line(f) && last_length < kDistrictRecordLength)
    throw Fatal{" " + common::line_message(rtrimmed(name), line_no,
                                           "the last line has no line end and stops at column " +
                                               std::to_string(last_length) + " of " +
                                               std::to_string(kDistrictRecordLength) + ": the file is cut short"),
                {}};
  if (listed.empty()) throw Fatal{" district file holds no district lines :" + rtrimmed(name), {}};
  refuse_zone_twice(records, name);
  // The district converter writes a line per zone of the district-zone
  // shapefile (TARVODistrictZone, set by the menu). The table the menu names,
  // written after the shapefile last changed, with fewer lines was cut short;
  // an older one is only out of step, and its zones are counted below.
  if (common::shapefile::names_menu_table(rtrimmed(name), "TARVODistrictFile")) {
    const auto shapes = common::shapefile::count_menu_shapefile("TARVODistrictZone");
    if (shapes && static_cast<long>(listed.size()) < shapes->records &&
        common::shapefile::written_after(rtrimmed(name), *shapes))
      throw Fatal{" district file is cut short :" + rtrimmed(name) + ": " + std::to_string(listed.size()) +
                      " district lines where the district-zone shapefile " + shapes->path + ", converted to it, has " +
                      std::to_string(shapes->records) + " zones",
                  {}};
  }
  return listed;
}

// Zones of the factor file that a district file does not list keep district 0
// and no place: they are left out of the district sums and the smoothing. A
// file that lists none of them is another project's.
void tell_zones_without_district(GrowthRun& run, const std::string& name, int end) {
  const ZoneTable& z = run.z;
  std::vector<std::string> without;
  int zones = 0;
  for (int i = 1; i <= z.ZoneCount; ++i) {
    if (z.ZoneID[i] == kEndZone || trimmed(z.ZoneID[i]).empty()) continue;
    ++zones;
    if (z.ZoneDistrict[i][end] == 0) without.push_back(z.ZoneID[i]);
  }
  if (without.empty()) return;
  if (static_cast<int>(without.size()) == zones)
    throw Fatal{" none of the " + std::to_string(zones) + " zones of the factor file " + rtrimmed(run.c.FACTORFILENAME) +
                    " is in the district file :" + rtrimmed(name),
                {}};
  run.message(" WARNING: " + std::to_string(without.size()) + " zones of the factor file are not in the district file " +
              rtrimmed(name) + " (first: " + first_keys(without) + "): they are left out of the district summaries");
}

// Zones of the district file, the project's zones, without a line in the
// factor file: their records are grown by the catch-all zone.
void tell_zones_without_factors(GrowthRun& run, const std::vector<std::string>& listed, const std::string& name) {
  std::vector<std::string> without;
  std::unordered_set<std::string> seen;
  for (const std::string& key : listed)
    if (!trimmed(key).empty() && seen.insert(key).second && run.z.find(key) == 0) without.push_back(key);
  if (without.empty()) return;
  run.message(" WARNING: " + std::to_string(without.size()) + " of the " + std::to_string(seen.size()) +
              " zones of the district file " + rtrimmed(name) + " are not in the factor file " +
              rtrimmed(run.c.FACTORFILENAME) + " (first: " + first_keys(without) + "): their records are grown by zone " +
              std::string(kEndZone));
}

}  // namespace

void read_district_files(GrowthRun& run) {
  ZoneTable& z = run.z;
  const int n = z.ZoneCount;
  for (int i = 1; i <= n; ++i) {
    z.ZoneFactorDistrict[i] = {static_cast<std::int16_t>(i), static_cast<std::int16_t>(i)};
    if (run.c.FACTORLEVEL == 2) z.ZoneFactorDistrict[i][0] = static_cast<std::int16_t>(n);
  }
  z.NDistricts = 0;
  const std::string& home = run.c.HOMEDISTRICTFILENAME;
  const std::string& work = run.c.WORKDISTRICTFILENAME;
  run.district_zones = read_district_file(run, home, " home input district file not found :", 0);
  if (run.c.FACTORLEVEL == 2)
    for (int i = 1; i <= n; ++i) z.ZoneFactorDistrict[i][1] = static_cast<std::int16_t>(n);
  const std::vector<std::string> listed = read_district_file(run, work, " work input district file not found :", 1);
  run.district_zones.insert(run.district_zones.end(), listed.begin(), listed.end());
  std::sort(run.district_zones.begin(), run.district_zones.end());
  run.district_zones.erase(std::unique(run.district_zones.begin(), run.district_zones.end()), run.district_zones.end());
  // The menu names one table for both ends: it is told once.
  tell_zones_without_district(run, home, 0);
  if (trimmed(work) != trimmed(home)) tell_zones_without_district(run, work, 1);
  tell_zones_without_factors(run, listed, work);
}

bool GrowthRun::project_zone(std::string_view key) const {
  if (z.find(key) != 0) return true;
  return std::binary_search(district_zones.begin(), district_zones.end(), key12(key));
}

void renumber_districts(GrowthRun& run) {
  ZoneTable& z = run.z;
  for (int i = 1; i <= z.ZoneCount; ++i)
    for (auto& d : z.ZoneDistrict[i])
      if (d > z.NDistricts) d = static_cast<std::int16_t>(z.NDistricts + 1);
}

}  // namespace growth
