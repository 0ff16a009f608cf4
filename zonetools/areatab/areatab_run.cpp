/*
 * Copies the attribute records of the edited district-zone shapefile into the fixed-column
 * District table and its dictionary. RUNIT echoes the parameters, turns two of them into base
 * names without extension, and collects the records through slot 1 of the shapefile reader. The
 * two output files are opened after that, and the number of named districts is judged last.
 * RUNSTATUS 0 marks success; too many names end the run with RUNSTATUS 9.
 */
#include "zonetools/areatab/areatab_run.h"

#include <vector>

#include "common/fortran_format.h"
#include "common/shapefile/shape_error.h"
#include "common/shapefile/shapefile.h"
#include "common/shapefile/zone_tool_helpers.h"
#include "common/text.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "zonetools/areatab/district_table.h"
#include "zonetools/shared/tool_messages.h"

namespace zonetools::areatab {

namespace sf = common::shapefile;

namespace {

constexpr std::size_t kPathWidth = 1000;

struct AreatabParams {
  std::string district_zone;  // TARVODistrictZone
  std::string district_file;  // TARVODistrictFile
};

// Reads and echoes the parameters; only the last two are used.
AreatabParams read_and_echo_params(common::SHELLGLOBALS& g) {
  // Label and variable are held apart because the echoed text is not always the variable's name:
  // "TARVOScatchDir=" shows the value of TARVOScratchDirectory.
  struct Echo {
    const char* label;
    const char* variable;
    std::size_t width;
  };
  const Echo echoes[] = {
      {"TARVOZoneFile=", "TARVOZoneFile", kPathWidth},
      {"TARVOStationFile=", "TARVOStationFile", kPathWidth},
      {"TARVOScatchDir=", "TARVOScratchDirectory", kPathWidth},
      {"TARVOInputDir=", "TARVOInputDataDirectory", kPathWidth},
      {"TARVOGeographyType=", "TARVOGeographyType", 2},
      {"TARVOZoneDataFile=", "TARVOZoneDataFile", kPathWidth},
      {"TARVOStationDataFile=", "TARVOStationDataFile", kPathWidth},
      {"TARVODistrictZone=", "TARVODistrictZone", kPathWidth},
      {"TARVODistrictFile=", "TARVODistrictFile", kPathWidth},
  };
  AreatabParams p;
  for (const Echo& e : echoes) {
    const std::string value = env_field(e.variable, e.width);
    // Only the echo is trimmed; the two values kept below stay as read, and RUNIT removes their
    // trailing blanks.
    common::WRITEMESSAGE(g, std::string(e.label) + common::trim(value));
    if (std::string(e.variable) == "TARVODistrictZone") p.district_zone = value;
    if (std::string(e.variable) == "TARVODistrictFile") p.district_file = value;
  }
  return p;
}

// Keeps the low 16 bits and reads them as a signed number, so a value out of range wraps instead
// of stopping the run: 65537 becomes 1 and 40000 becomes -25536.
std::int16_t low16(std::int64_t v) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(v) & 0xFFFFu));
}

// Every attribute record of slot 1, in record order.
std::vector<DISTRICTRECORD> read_district_zones(sf::SHAPEREADER& reader, int& cut_names) {
  std::vector<DISTRICTRECORD> rows;
  const sf::SHAPESLOT& slot = reader.slot(1);
  // A record is a zone by its key: a .dbf without the key field is not the
  // district-zone shapefile's. The other fields may be absent (0, blank).
  sf::require_dbf_field(reader, 1, {"ST-CO-TAZ", "ST_CO_TAZ"});
  const std::int32_t n = slot.SHAPENREC;
  rows.reserve(static_cast<std::size_t>(n));
  std::string rec;
  // Records are numbered from 1, so the loop includes n; a shapefile without records gives an
  // empty list and a table without lines.
  for (std::int32_t r = 1; r <= n; ++r) {
    sf::GETDBFRECORD(reader, rec, 1, r);
    DISTRICTRECORD row;
    // The hyphen spelling of the key field is tried first, and the underscore spelling is read
    // only when the first gives blanks. Both are padded to the key's 12 columns.
    std::string key = common::pad_utf8(sf::GETDBFFIELDC(reader, "ST-CO-TAZ", rec, 1), 12);
    if (common::rtrim(key).empty()) key = common::pad_utf8(sf::GETDBFFIELDC(reader, "ST_CO_TAZ", rec, 1), 12);
    row.key = key;
    // Coordinates are narrowed to float, which keeps about seven significant digits: 1234567.891
    // is held as 1234567.875, and the table's six decimals show that value.
    row.YCOORD2 = static_cast<float>(sf::GETDBFFIELDR(reader, "YCOORD2", rec, 1));
    row.XCOORD2 = static_cast<float>(sf::GETDBFFIELDR(reader, "XCOORD2", rec, 1));
    row.TAZMoParkCost = static_cast<float>(sf::GETDBFFIELDR(reader, "MOPARKCOST", rec, 1));
    row.District = low16(sf::GETDBFFIELDI(reader, "DISTRICT", rec, 1));
    row.CloneTAZ = common::pad_utf8(sf::GETDBFFIELDC(reader, "CLONE_TAZ", rec, 1), 12);
    // Trailing blanks are dropped before the length test, so a name merely padded out to its
    // field's width is not counted as cut.
    const std::string name = common::rtrim(sf::GETDBFFIELDC(reader, "DIST_NAME", rec, 1));
    row.Description = common::pad_utf8(name, 18);
    if (name.size() > 18) ++cut_names;
    rows.push_back(std::move(row));
  }
  sf::SHAPECLOSE(reader, 1);
  return rows;
}

// Writes the table pair under temporary names and puts both in place.
void write_district_table(common::SHELLGLOBALS& g, const std::string& base, const std::vector<DISTRICTRECORD>& rows) {
  // Both files are opened and tested before anything is written, and each gets its final name only
  // at its commit, after both texts are complete.
  platform::AtomicOutput dct(base + ".DCT", true);
  platform::AtomicOutput asc(base + ".ASC", true);
  if (!dct.is_open()) tool_error(g, " Cannot create district dictionary file :" + base + ".DCT");
  if (!asc.is_open()) tool_error(g, " Cannot create district table file :" + base + ".ASC");
  dct.stream() << district_dictionary_text();
  // The line end is added here because district_record returns the bare record.
  for (const auto& r : rows) asc.stream() << district_record(r) << "\r\n";
  if (!dct.commit()) tool_error(g, " Cannot create district dictionary file :" + base + ".DCT");
  if (!asc.commit()) tool_error(g, " Cannot create district table file :" + base + ".ASC");
}

}  // namespace

void RUNIT(common::SHELLGLOBALS& g) {
  common::WRITEMESSAGE(g, "starting areatab");
  sf::SHAPEREADER reader(sf::shape_limits("AREATAB"));
  // A number field of text that is no number is damage, not a blank.
  reader.limits.strict_numbers = true;
  reader.ISHAPEUNIT1 = 21;
  AreatabParams p = read_and_echo_params(g);

  // Trailing blanks go first, so that the extension stands at the end of the value when it is
  // stripped. The base name must come without it, because ".DCT" and ".ASC" are appended later.
  std::string table_base = common::rtrim(p.district_file);
  sf::STRIPDOTASC(table_base);
  table_base = env_path(table_base);
  std::string shape_base = common::rtrim(p.district_zone);
  sf::STRIPDOTSHP(shape_base);
  shape_base = env_path(shape_base);

  // The input is read whole before the table is touched, so a failed run
  // leaves the last District table as it was.
  std::vector<DISTRICTRECORD> rows;
  // A ShapeError from opening or reading the shapefile is reported in one place below, before
  // write_district_table is reached.
  try {
    if (!platform::file_exists(platform::find_input(shape_base + ".shp"))) {
      g.show_usage = true;
      tool_error(g, " Cannot open input shapefile :" + shape_base + ".shp");
    }
    reader.slot(1).SHAPEFILENAME = shape_base;
    open_shapes(g, reader, 1);
    int cut_names = 0;
    rows = read_district_zones(reader, cut_names);
    // The table's name field has 18 columns: a longer name is cut, never
    // let into the next field.
    if (cut_names > 0)
      common::WRITEMESSAGE(g, "WARNING: " + std::to_string(cut_names) + " district names of " + shape_base +
                                  ".dbf are longer than the District table's 18 columns and were cut");
  } catch (const sf::ShapeError& e) {
    sf::SHAPEERROR(g, e);
  }

  // Counts zones with a name, not different names: one district name repeated on three zones
  // counts three times. That is why the message asks for one name per district.
  int named = 0;
  for (const auto& r : rows)
    if (!common::rtrim(r.Description).empty()) ++named;
  // The table is put in place before the count is judged, so a run ended by the limit still leaves
  // the new table behind.
  write_district_table(g, table_base, rows);

  // Exactly 100 named zones pass; the 101st ends the run with status 9, and the success message is
  // not written.
  if (named > kMaxNamedZones) {
    tool_box(g, "Warning",
             "Number of districts with non-blank district names=" + common::format_i(named, 5) + " (Limit=" +
                 common::format_i(kMaxNamedZones, 3) +
                 "). Program will fail during path-building unless district names are limited to one per district. "
                 "Please see user manual for more details.",
             false);
    g.RUNSTATUS = 9;
    throw common::ProgramEnd{common::kExitFatal};
  }
  common::WRITEMESSAGE(g, "Areatab Successful");
  g.RUNSTATUS = 0;
}

}  // namespace zonetools::areatab
