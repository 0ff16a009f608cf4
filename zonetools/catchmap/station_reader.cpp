// Reading the station shapefile into the station table.
#include <cmath>
#include <limits>

#include "common/distance.h"
#include "common/fields.h"
#include "common/fortran_format.h"
#include "common/shapefile/zone_tool_helpers.h"
#include "common/text.h"
#include "zonetools/catchmap/station_table.h"
#include "zonetools/shared/tool_messages.h"

namespace zonetools::catchmap {

namespace sf = common::shapefile;

namespace {

// Older station files carry these names (cut to 10 characters by dBASE).
constexpr std::array<std::array<const char*, 2>, 9> kRenames{{
    {"ID", "STATIONID"},
    {"STATION_CO", "STAT_CODE"},
    {"STATION_GR", "STAT_GRP"},
    {"GTFS_STOPI", "STOP_ID1"},
    {"GTFS_STOP1", "STOP_ID2"},
    {"GTFS_STOP2", "STOP_ID3"},
    {"GTFS_STOP3", "STOP_ID4"},
    {"STATION_SE", "STATIONSEQ"},
    {"GROUP_NAME", "GRP_NAME"},
}};

// Used for two cases: with the dBASE path appended when the field TARVOTYPE is absent, and by
// itself when the field exists but no record was kept.
const std::string kNoStations =
    "No Stations Found with TARVOTYPE>0. Make sure that TARVOTYPE is a field in the station database and that "
    "the total width of the database is less than 1000 characters. Then, code one or more stations with a "
    "TARVOTYPE>1 and try again.";

const std::string kOldFormat =
    std::string("***Warning: The station file may be configured using the old 10 character format. This old "
                "format had the GTFS suffix in character position 10.  The current format is 25 characters wide "
                "and has the suffix appended ") +
    "immedately after the non-blank part of the stop id with an ampersand. Please update your station file "
    "before proceeding.  " +
    "At a minimum, please update the field width to 25 characters and code any suffixes with &S where S is the "
    "suffix.";

// Keeps the low 16 bits without a range check: 5 stays 5, 40000 becomes -25536 and 65537 becomes
// 1. Masking as unsigned preserves small negatives, so -1 comes back as -1.
std::int16_t low16(std::int64_t v) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(v) & 0xFFFFu));
}

// Clamps before the cast, because converting a double outside the 32-bit range to an integer is
// undefined in C++. NaN and infinities give 0, -12.9 gives -12 and 3e9 gives 2147483647.
std::int32_t truncate_to_int32(double v) {
  if (!std::isfinite(v)) return 0;
  const double t = std::trunc(v);
  if (t >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  if (t <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(t);
}

// The 10-wide stop-id fields, by stop-id number (0..3).
std::array<bool, 4> rename_fields(sf::SHAPESLOT& slot) {
  std::array<bool, 4> ten_wide{};
  for (std::size_t f = 0; f < slot.SHAPEDBFFIELDNAME.size(); ++f) {
    std::string& name = slot.SHAPEDBFFIELDNAME[f];
    // Compares the name exactly, case included, with both sides padded to 11 characters. The new
    // name is stored in the slot itself, so the lookups by field name further on need to know the
    // current names alone.
    for (const auto& r : kRenames)
      if (name == common::pad(r[0], 11)) {
        name = common::pad(r[1], 11);
        break;
      }
    // Must follow the rename: an older GTFS_STOPI field of width 10 is already STOP_ID1 here and
    // sets entry 0. Unlike the rename, this test ignores case.
    const std::string upper = common::rtrim(common::UPPER(name));
    for (int k = 0; k < 4; ++k)
      if (upper == "STOP_ID" + std::to_string(k + 1) && slot.SHAPEDBFFIELDLENGTH[f] == 10)
        ten_wide[static_cast<std::size_t>(k)] = true;
  }
  return ten_wide;
}

}  // namespace

// One pass over the records collects the kept stations and notes old-style stop ids; the checks on
// the whole file come after the loop, and the box is built last from the collected stations.
// Stations are appended and the box is only widened, so data should arrive freshly constructed.
void read_station_shapefile(common::SHELLGLOBALS& g, sf::SHAPEREADER& reader, const std::string& shape_base,
                            STATIONDATA& data) {
  sf::SHAPESLOT& slot = reader.slot(1);
  slot.SHAPEFILENAME = shape_base;
  common::WRITEMESSAGE(g, "Reading station shape file: " + shape_base);
  open_shapes(g, reader, 1);
  // Has to come after the open, which supplies the field list, and before the first lookup by
  // field name.
  const std::array<bool, 4> ten_wide = rename_fields(slot);
  // Without it no record is a station: the table is not a station layer's,
  // and the message says which table it is.
  if (sf::dbf_field_number(slot, "TARVOTYPE") == 0)
    tool_error(g, kNoStations + " The dBASE file " + slot.SHAPEUNIT[2].path() + " has no field TARVOTYPE.");

  bool old_format = false;
  std::string rec;
  for (std::int64_t r = 1; r <= slot.SHAPENREC; ++r) {
    sf::GETSHAPEREC(reader, 1, r);
    sf::GETDBFRECORD(reader, rec, 1, r);
    const std::int16_t type = low16(sf::GETDBFFIELDI(reader, "TARVOTYPE", rec, 1));
    // Types 1 to 8 are kept. Records with 0, a negative type or 9 and above are passed over and do
    // not count toward the station limit.
    if (type < 1 || type > 8) continue;
    // Tests the count that this station would bring, so 40000 stations pass and the next one ends
    // the run.
    if (static_cast<int>(data.stations.size()) + 1 > kMaxStations)
      tool_error(g, "Too many stations with TARVOTYPE>0 in database.  Limit=" + common::format_i(kMaxStations, 8));

    Station s;
    s.STATTYPE = type;
    // A point's box is the point; any other shape gives its lower-left corner.
    s.STATLONG = static_cast<float>(reader.current.SHAPERECBOX[0]);
    s.STATLAT = static_cast<float>(reader.current.SHAPERECBOX[1]);
    // A missing coordinate (NaN) is written as the table's "no location", 0,
    // which the census extraction reads back as such.
    if (!std::isfinite(s.STATLONG) || !std::isfinite(s.STATLAT)) s.STATLONG = s.STATLAT = 0.0f;
    // Fixed widths matter beyond layout: the suffix test below indexes characters 8 and 9 of a
    // stop id, which must exist even when the field is blank.
    auto text = [&](const char* field, std::size_t width) {
      return common::pad_utf8(sf::GETDBFFIELDC(reader, field, rec, 1), width);
    };
    auto real = [&](const char* field) { return static_cast<float>(sf::GETDBFFIELDR(reader, field, rec, 1)); };
    s.STATID = sf::GETDBFFIELDI(reader, "STATIONID", rec, 1);
    s.STATSEQN = sf::GETDBFFIELDI(reader, "STATIONSEQ", rec, 1);
    s.STATNAME = text("STATION", 35);
    s.STATCODE = text("STAT_CODE", 9);
    s.STATGRPI = low16(sf::GETDBFFIELDI(reader, "STAT_GRP", rec, 1));
    s.STATGRPC = text("GRP_NAME", 6);
    // Read as a real and cut toward zero, so 1234.7 is stored as 1234.
    s.STATBRDS = truncate_to_int32(sf::GETDBFFIELDR(reader, "DAILYBOARD", rec, 1));
    for (int k = 0; k < 4; ++k)
      s.STATGTF[static_cast<std::size_t>(k)] = text(("STOP_ID" + std::to_string(k + 1)).c_str(), 25);
    s.STATNEWS = low16(sf::GETDBFFIELDI(reader, "NEWSTATION", rec, 1));
    // These five fill the start of the 25 times. The other 20 keep the zero from the Station
    // initializer and are still written to the table.
    s.STATTM[0] = real("WALK_PEN");
    s.STATTM[1] = real("KNR_PEN");
    s.STATTM[2] = real("PNR_PEN");
    s.STATTM[3] = real("SAMEGTFX");
    s.STATTM[4] = real("DIFFGTFX");
    s.STATFZ = sf::GETDBFFIELDI(reader, "FAREZONE", rec, 1);

    // The old layout put a suffix in character 10 of a 10-wide id.
    for (int k = 0; k < 4; ++k) {
      if (!ten_wide[static_cast<std::size_t>(k)]) continue;
      const std::string& id = s.STATGTF[static_cast<std::size_t>(k)];
      // Index 9 is the tenth character. "1234567  N" sets the flag; "12345678&N" does not, because
      // its suffix already follows an ampersand. A shorter id has a blank there and passes.
      if (id[9] != ' ' && id[9] != '\0' && id[8] != '&') old_format = true;
    }
    data.stations.push_back(std::move(s));
  }
  sf::SHAPECLOSE(reader, 1);

  if (old_format) tool_error(g, kOldFormat);
  if (data.stations.empty()) tool_error(g, kNoStations);

  for (const Station& s : data.stations) {
    // A station without a location reaches no zone, so it must not stretch
    // the station box either.
    if (!common::has_location(s.STATLAT, s.STATLONG)) {
      ++data.unlocated;
      continue;
    }
    // The start values, -999999 for the maxima and 999999 for the minima, let the first located
    // station set all four sides.
    data.max_lon = std::max(data.max_lon, static_cast<double>(s.STATLONG));
    data.max_lat = std::max(data.max_lat, static_cast<double>(s.STATLAT));
    data.min_lon = std::min(data.min_lon, static_cast<double>(s.STATLONG));
    data.min_lat = std::min(data.min_lat, static_cast<double>(s.STATLAT));
  }
  if (data.unlocated > 0)
    common::WRITEMESSAGE(g, "Warning: " + std::to_string(data.unlocated) +
                                " station(s) without a location (coordinate 0 or none) reach no zone");
  data.mid_lon = (data.max_lon + data.min_lon) * 0.5;
  data.mid_lat = (data.max_lat + data.min_lat) * 0.5;
  data.box_miles = sf::LL2D(static_cast<float>(data.max_lat), static_cast<float>(data.max_lon),
                            static_cast<float>(data.min_lat), static_cast<float>(data.min_lon));
}

}  // namespace zonetools::catchmap
