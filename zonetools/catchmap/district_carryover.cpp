#include "zonetools/catchmap/district_carryover.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "common/fortran_format.h"
#include "common/key_twice.h"
#include "common/shapefile/shape_error.h"
#include "common/shapefile/shapefile.h"
#include "common/shapefile/zone_tool_helpers.h"
#include "common/line_check.h"
#include "common/listings/listing_layouts.h"
#include "common/text.h"
#include "platform/byte_order.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "zonetools/shared/tool_messages.h"

namespace zonetools::catchmap {

namespace sf = common::shapefile;

namespace {

std::string columns(const std::string& line, std::size_t first, std::size_t width) {
  return common::pad(first - 1 < line.size() ? line.substr(first - 1, width) : std::string(), width);
}

// The District table's record, as the district converter writes it.
constexpr std::size_t kDistrictRecordLength = common::listings::district_table::kRecordLength;

std::int16_t low16(std::int64_t v) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(v) & 0xFFFFu));
}

void add_row(common::SHELLGLOBALS& g, PREEXISTINGDISTRICTS& d, const std::string& key, DistrictRow row) {
  if (static_cast<int>(d.rows.size()) + 1 > kMaxPreexistingDistricts)
    tool_error(g, "Too many districts in preexisting database.  Limit= " +
                      common::format_i(kMaxPreexistingDistricts, 7));
  d.rows.push_back(std::move(row));
  d.DISTRECID.push_back(common::pad(key, 12) + common::format_i(static_cast<std::int64_t>(d.rows.size()), 8));
}

// The District table's lines; false when it cannot be opened.
bool read_district_table(common::SHELLGLOBALS& g, const std::string& path, std::ostream& report,
                         PREEXISTINGDISTRICTS& d) {
  std::ifstream in(platform::find_input(path), std::ios::binary);
  if (!in) return false;
  std::string line, fault;
  long line_no = 0;
  while (common::read_line(in, line, line_no, fault)) {
    if (!fault.empty()) tool_error(g, " " + common::line_message(path, line_no, fault));
    // A line that ends before its district number lost it; a last line
    // without its line end that stops short of the record was cut, its clone
    // text with it.
    if (!common::trim(line).empty() && line.size() < 33)
      tool_error(g, " " + common::line_message(path, line_no, common::short_line_fault(line, 33)));
    if (in.eof() && line.size() < kDistrictRecordLength)
      tool_error(g, " " + common::line_message(path, line_no,
                                               "the last line has no line end and stops at column " +
                                                   std::to_string(line.size()) + " of " +
                                                   std::to_string(kDistrictRecordLength) + ": the table is cut short"));
    // Each field has its columns: a line longer than the record (a name
    // longer than its 18 columns, say) would shift the zone key and the
    // district number, and every zone would lose its district.
    if (line.size() > kDistrictRecordLength)
      tool_error(g, " " + common::line_message(path, line_no,
                                               std::to_string(line.size()) + " characters where a district record has " +
                                                   std::to_string(kDistrictRecordLength) +
                                                   ": a field is longer than its columns and shifts the ones after it"));
    DistrictRow row;
    row.DISTRECNAME = columns(line, 1, 18);
    const std::string number = columns(line, 31, 3);
    const auto district = common::read_i(number);
    if (!district) {
      report << " Warning. District number >" << number << "< on line " << d.rows.size() + 1
             << " is not an integer; read as 0\n";
      common::WRITEMESSAGE(g, "Warning. District number >" + number + "< on line " + std::to_string(line_no) +
                                  " of " + path + " is not an integer; read as 0");
    }
    row.DISTRECDIST = low16(district.value_or(0));
    row.DISTRECCLONE = columns(line, 84, 12);
    add_row(g, d, columns(line, 19, 12), std::move(row));
  }
  return true;
}

void read_earlier_shapefile(common::SHELLGLOBALS& g, sf::SHAPEREADER& reader, PREEXISTINGDISTRICTS& d) {
  open_shapes(g, reader, 1);
  sf::require_dbf_field(reader, 1, {"ST-CO-TAZ"});
  std::string rec;
  const std::int32_t n = reader.slot(1).SHAPENREC;
  for (std::int32_t r = 1; r <= n; ++r) {
    sf::GETDBFRECORD(reader, rec, 1, r);
    DistrictRow row;
    row.DISTRECDIST = low16(sf::GETDBFFIELDI(reader, "DISTRICT", rec, 1));
    row.DISTRECCLONE = common::pad_utf8(sf::GETDBFFIELDC(reader, "CLONE_TAZ", rec, 1), 12);
    row.DISTRECNAME = common::pad_utf8(sf::GETDBFFIELDC(reader, "DIST_NAME", rec, 1), 18);
    add_row(g, d, sf::GETDBFFIELDC(reader, "ST-CO-TAZ", rec, 1), std::move(row));
  }
  sf::SHAPECLOSE(reader, 1);
}

// The District table holds one line per record of the district-zone
// shapefile it was converted from, and carries no count of its own. A table
// written after the shapefile's last change with fewer lines than the
// shapefile has zones was cut short, and the zones cut off would silently
// lose the planner's districts. A shapefile changed since the table (a
// rebuild, an edit in the GIS) says nothing about the table.
void check_table_against_shapefile(common::SHELLGLOBALS& g, const std::string& table, const std::string& base,
                                   std::size_t rows) {
  const std::string dbf = platform::find_input(base + ".dbf");
  std::error_code e1, e2;
  const auto table_time = std::filesystem::last_write_time(platform::find_input(table), e1);
  const auto shape_time = std::filesystem::last_write_time(dbf, e2);
  if (e1 || e2 || table_time < shape_time) return;
  std::int32_t zones = 0;
  try {
    sf::SHAPEREADER reader(sf::shape_limits("CATCHMAP"));
    reader.ISHAPEUNIT1 = 21;
    reader.slot(1).SHAPEFILENAME = base;
    sf::SHAPEOPEN(reader, 1);
    zones = reader.slot(1).SHAPENREC;
    sf::SHAPECLOSE(reader, 1);
  } catch (const sf::ShapeError&) {
    return;  // an earlier shapefile that cannot be read is about to be replaced
  }
  if (static_cast<std::int64_t>(rows) >= zones) return;
  tool_error(g, " District table " + table + " holds " + std::to_string(rows) +
                    " lines where the district-zone shapefile " + base + ".shp it was converted from has " +
                    std::to_string(zones) +
                    " zones: the table is cut short. Run the district converter again, or remove the table to "
                    "carry the districts over from the shapefile");
}

}  // namespace

void load_preexisting_districts(common::SHELLGLOBALS& g, sf::SHAPEREADER& reader, const std::string& district_file,
                                const std::string& district_zone_base, std::ostream& report,
                                PREEXISTINGDISTRICTS& d) {
  const std::string table = platform::native_path(common::rtrim(district_file));
  report << " Attempting to read: " << common::rtrim(district_file) << "\n";
  d.table_opened = read_district_table(g, table, report, d);
  if (d.table_opened && d.rows.empty()) {
    // An empty table carries nothing; the planner's districts are then in the shapefile.
    d.table_opened = false;
    report << " District table holds no rows; the district-zone shapefile is read instead\n";
    common::WRITEMESSAGE(g, "District table " + common::rtrim(district_file) +
                                " holds no rows; districts are read from the district-zone shapefile");
  }

  std::string base = district_zone_base;
  sf::STRIPDOTSHP(base);
  reader.slot(1).SHAPEFILENAME = base;
  report << " Attempting to read: " << base << ".shp\n";
  const bool earlier_shapes = platform::file_exists(platform::find_input(base + ".shp"));
  if (d.table_opened && earlier_shapes) check_table_against_shapefile(g, table, base, d.rows.size());
  if (!d.table_opened && earlier_shapes) read_earlier_shapefile(g, reader, d);

  const std::size_t n = d.rows.size();
  if (n == 0) {
    report << "\nNo Pre-existing District Information Found\n";
    return;
  }
  std::sort(d.DISTRECID.begin(), d.DISTRECID.end(), platform::BytesLess{});
  d.DISTRECLOC.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    d.DISTRECLOC[i] = static_cast<std::int32_t>(std::stol(d.DISTRECID[i].substr(12, 8)));
    d.DISTRECID[i].replace(12, 8, 8, ' ');
  }
  // A zone given twice with different districts, clone zones or names has no
  // one district to carry over (a blank key names no zone). The same values
  // twice carry over as they are.
  std::vector<common::KeyedRecord> records;
  records.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const DistrictRow& row = d.rows[static_cast<std::size_t>(d.DISTRECLOC[i] - 1)];
    records.push_back({d.DISTRECID[i], d.DISTRECLOC[i],
                       std::to_string(row.DISTRECDIST) + "|" + row.DISTRECCLONE + "|" + row.DISTRECNAME});
  }
  if (const auto twice = common::differing_repeat(records)) {
    const long a = records[twice->first].line, b = records[twice->second].line;
    const std::string what =
        "zone " + common::trim(records[twice->first].key) + " with different districts, clone zones or names";
    tool_error(g, " " + (d.table_opened ? common::key_twice_message(table, a, b, what)
                                        : "File " + base + ".dbf records " + std::to_string(a) + " and " +
                                              std::to_string(b) + " both give " + what));
  }
  report << "\nSummary of Pre-Existing District Data\n";
  report << "  ST-CO-TAZ   Rec#  CLONE TAZ   District District Name\n";
  report << " ============  ==== ============ ======== ==================\n";
  for (std::size_t i = 0; i < n; ++i) {
    const DistrictRow& row = d.rows[static_cast<std::size_t>(d.DISTRECLOC[i] - 1)];
    report << ">" << d.DISTRECID[i].substr(0, 12) << "<" << common::format_i(d.DISTRECLOC[i], 5) << " "
           << row.DISTRECCLONE << common::format_i(row.DISTRECDIST, 8) << " " << row.DISTRECNAME << "\n";
  }
  report << " \n";
}

const DistrictRow* lookup_district(const PREEXISTINGDISTRICTS& d, const std::string& key) {
  if (d.DISTRECLOC.empty()) return nullptr;
  const std::string wanted = common::pad(key, 12) + std::string(8, ' ');
  auto it = std::lower_bound(d.DISTRECID.begin(), d.DISTRECID.end(), wanted, platform::BytesLess{});
  if (it == d.DISTRECID.end() || *it != wanted) return nullptr;
  const auto i = static_cast<std::size_t>(it - d.DISTRECID.begin());
  return &d.rows[static_cast<std::size_t>(d.DISTRECLOC[i] - 1)];
}

}  // namespace zonetools::catchmap
