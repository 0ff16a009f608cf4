/*
 * Reads the agency's zones into memory and then finds, for each census zone, the agency zone its
 * centre lies in. read_mpo_zones has to run first, because match_census_centres goes through the
 * agency layer again in slot 1 without opening it. The reader holds one current shape at a time,
 * so both functions take what they need from it before fetching the next. Both add to the same
 * report as they go.
 */
#include "zonetools/zonematch/mpo_zones.h"

#include <cmath>

#include "common/fortran_format.h"
#include "common/shapefile/point_in_polygon.h"
#include "common/shapefile/zone_tool_helpers.h"
#include "common/text.h"
#include "zonetools/shared/tool_messages.h"
#include "zonetools/zonematch/box_index.h"

namespace zonetools::zonematch {

namespace sf = common::shapefile;
using common::format_f;
using common::format_i;

namespace {

// Fields are stored from 0 but numbered from 1 in the report.
void write_dbf_directory(std::ostream& report, const sf::SHAPESLOT& slot) {
  report << "DBF Directory\n";
  report << " field    name    type  length decimal beg-col end-col\n";
  report << "====== ========== ==== ======= ======= ======= =======\n";
  for (int f = 0; f < slot.SHAPEDBFNFIELD; ++f) {
    report << format_i(f + 1, 6) << ' ' << common::pad(slot.SHAPEDBFFIELDNAME[f], 10) << "  "
           << slot.SHAPEDBFFIELDTYPE[f] << "   " << format_i(slot.SHAPEDBFFIELDLENGTH[f], 8)
           << format_i(slot.SHAPEDBFFIELDDECIMAL[f], 8) << format_i(slot.SHAPEDBFFIELDCOLBEG[f], 8)
           << format_i(slot.SHAPEDBFFIELDCOLEND[f], 8) << '\n';
  }
}

void write_zone_data_heading(std::ostream& report, const ZonematchParams& p) {
  report << "MPO Zone Data\n";
  report << "     TAZ        CTPP Popul.   Curr.Popul.  OpenYr Popul.  10yr Popul.   20yr Popul.   CTPP "
            "Employ.  Curr.Employ. OpenYr Employ 10yr Employ   20yr Employ   --------------- mpo bounding "
            "box --------------\n";
  // Each name gets 2 + 10 + 2 = 14 characters, the width write_zone_row gives to the zone number
  // and the values.
  std::string names = "  " + common::pad(p.taz_field, 10) + "  ";
  for (const std::string& v : p.value_fields) names += "  " + common::pad(v, 10) + "  ";
  report << names << "  " << "  longitude1   latitude1  longitude2   latitude2\n";
  std::string rule = " ";
  // Fifteen columns: the zone number and ten values with 13 signs each, then the four box corners
  // with 11.
  for (int i = 0; i < 15; ++i) {
    if (i > 0) rule += ' ';
    rule += std::string(i < 11 ? 13 : 11, '=');
  }
  report << rule << '\n';
}

void write_zone_row(std::ostream& report, const MpoZone& z) {
  report << format_i(z.MPOTAZ, 14);
  for (float v : z.MPODATA) report << format_f(v, 14, 2);
  for (float b : z.MPOBOX) report << format_f(b, 11, 6);
  report << '\n';
}

// The agency zone's inside cells, from the reader's grid of the current record.
void keep_inside_cells(const sf::SampleGrid& grid, MpoZone& z) {
  // A negative count would turn into a huge size when cast, so it reserves nothing. Each point
  // takes two floats.
  z.inside.reserve(2 * static_cast<std::size_t>(grid.SAMPNIN > 0 ? grid.SAMPNIN : 0));
  for (int i = 1; i <= grid.N; ++i)
    for (int j = 1; j <= grid.N; ++j)
      if (grid.in(i, j)) {
        z.inside.push_back(static_cast<float>(grid.x(i, j)));
        z.inside.push_back(static_cast<float>(grid.y(i, j)));
      }
}

// Points on the edge are inside. The corners must come minimum first, or nothing passes.
bool in_box(const std::array<double, 4>& box, double x, double y) {
  return x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3];
}

}  // namespace

void read_mpo_zones(common::SHELLGLOBALS& g, sf::SHAPEREADER& reader, const ZonematchParams& p,
                    std::ostream& report, MpoZoneTable& table) {
  sf::SHAPESLOT& slot = reader.slot(1);
  slot.SHAPEFILENAME = common::rtrim(p.mpo_zone_file);
  sf::STRIPDOTSHP(slot.SHAPEFILENAME);
  slot.SHAPEFILENAME = env_path(slot.SHAPEFILENAME);
  common::WRITEMESSAGE(g, "Opening MPO zone shape file: " + common::trim(slot.SHAPEFILENAME));
  open_shapes(g, reader, 1);
  write_dbf_directory(report, slot);
  // Without the zone number field no zone could be matched. A year's value
  // field the layer lacks reads as 0, and the report's data table shows it.
  if (!common::trim(p.taz_field).empty()) sf::require_dbf_field(reader, 1, {common::rtrim(p.taz_field)});

  std::string record;
  table.zones.clear();
  // The limit caps the reservation, so a large record count in the file does not claim memory for
  // zones that would be refused anyway.
  table.zones.reserve(static_cast<std::size_t>(std::min(slot.SHAPENREC, kMaxMpoZones)));
  for (std::int32_t r = 1; r <= slot.SHAPENREC; ++r) {
    sf::GETSHAPEREC(reader, 1, r);
    // Shape and attributes are separate reads and must be given the same record number, or a zone
    // would get another's values.
    sf::GETDBFRECORD(reader, record, 1, r);
    if (static_cast<int>(table.zones.size()) + 1 > kMaxMpoZones) {
      // Flushed before the run ends so that the report keeps what was written up to here.
      report.flush();
      tool_error(g, "Too many MPOZones in database.  Limit= " + format_i(kMaxMpoZones, 7));
    }
    MpoZone z;
    for (int b = 0; b < 4; ++b) z.MPOBOX[b] = static_cast<float>(reader.current.SHAPERECBOX[b]);
    z.MPOTAZ = sf::GETDBFFIELDI(reader, common::rtrim(p.taz_field), record, 1);
    for (int k = 0; k < 10; ++k) {
      z.MPODATA[k] = static_cast<float>(sf::GETDBFFIELDR(reader, common::rtrim(p.value_fields[k]), record, 1));
      // Population and employment are counts: a negative one (or one beyond
      // a 4-byte real) would be handed out to the census zones as growth.
      if (!(z.MPODATA[k] >= 0.0f && std::isfinite(z.MPODATA[k]))) {
        report.flush();
        tool_error(g, " MPO zone record " + std::to_string(r) + " of " + common::trim(slot.SHAPEFILENAME) +
                          ".dbf: field " + common::trim(p.value_fields[k]) + " holds " +
                          common::trim(sf::GETDBFFIELDC(reader, common::rtrim(p.value_fields[k]), record, 1)) +
                          ", not a population or employment of 0 or more");
      }
    }
    // Lays the grid for the current shape; the inside cells must be copied before the next record
    // replaces it.
    sf::GENERATESAMPLEPOINTS(reader);
    keep_inside_cells(reader.grid, z);
    table.zones.push_back(std::move(z));
  }

  write_zone_data_heading(report, p);
  // Written before the values of unnamed years are set to 1.0, so the rows show what was read from
  // the layer.
  for (const MpoZone& z : table.zones) write_zone_row(report, z);

  // A year the definitions leave out grows by nothing: 1.0 everywhere.
  for (int k = 0; k < 10; ++k)
    if (common::trim(p.value_fields[k]).empty())
      for (MpoZone& z : table.zones) z.MPODATA[k] = 1.0f;
}

// Works in two passes: the first takes the census centres from slot 2, the second tests them
// against each agency polygon from slot 1. This way each polygon is fetched once, however many
// centres it holds.
void match_census_centres(common::SHELLGLOBALS& g, sf::SHAPEREADER& reader, const ZonematchParams& p,
                          std::ostream& report, CensusCentres& centres) {
  sf::SHAPESLOT& slot = reader.slot(2);
  slot.SHAPEFILENAME = common::rtrim(p.district_zone);
  sf::STRIPDOTSHP(slot.SHAPEFILENAME);
  slot.SHAPEFILENAME = env_path(slot.SHAPEFILENAME);
  const std::string shown = common::trim(slot.SHAPEFILENAME);
  common::WRITEMESSAGE(g, "Opening CTPP zone shape file for initial processing: " + shown);
  common::WRITEMESSAGE(g, " Processing CTPP zone record: ");
  open_shapes(g, reader, 2);
  const std::int32_t n = slot.SHAPENREC;
  report << std::string(112, '=') << '\n';
  report << "CTPP Zone Shapefile: " << shown << '\n';
  report << "Number of zones: " << format_i(n, 7) << '\n';

  centres.ZONECOORD.assign(static_cast<std::size_t>(n), {0.0f, 0.0f});
  // A centre that no polygon contains keeps its 0.
  centres.ZONEMPOTAZ.assign(static_cast<std::size_t>(n), 0);
  for (std::int32_t r = 1; r <= n; ++r) {
    sf::GETSHAPEREC(reader, 2, r);
    if (r % 100 == 0 || r == n)
      common::WRITEMESSAGE(g, "+Processing CTPP zone record: " + format_i(r, 7) + " of " + format_i(n, 7));
    const auto& box = reader.current.SHAPERECBOX;
    // The middle of the zone's box, not of its area: x from 10 to 14 gives 12. For a bent zone
    // this point can lie outside the zone itself.
    centres.ZONECOORD[r - 1] = {static_cast<float>((box[0] + box[2]) * 0.5),
                                static_cast<float>((box[1] + box[3]) * 0.5)};
  }

  std::string record;
  const sf::SHAPESLOT& mpo = reader.slot(1);
  std::vector<std::array<double, 4>> points;
  points.reserve(centres.ZONECOORD.size());
  // A centre goes in as a rectangle of no size, which lets the rectangle index serve for points.
  // The order must stay that of ZONECOORD, as the ids that come back are positions in this list.
  for (const auto& c : centres.ZONECOORD) points.push_back({c[0], c[1], c[0], c[1]});
  const BoxIndex index(points);
  std::vector<std::uint32_t> candidates;
  for (std::int32_t m = 1; m <= mpo.SHAPENREC; ++m) {
    sf::GETSHAPEREC(reader, 1, m);
    sf::GETDBFRECORD(reader, record, 1, m);
    // Read once per polygon and given to all the centres found in it.
    const std::int32_t t = sf::GETDBFFIELDI(reader, common::rtrim(p.taz_field), record, 1);
    const auto& box = reader.current.SHAPERECBOX;
    // The centres in the polygon's box, in record order.
    index.query(box[0], box[1], box[2], box[3], candidates);
    // The ids count from 0 and index both arrays directly, unlike the record numbers above. Where
    // polygons overlap, the later record's number replaces the earlier one.
    for (const std::uint32_t r : candidates) {
      const double x = centres.ZONECOORD[r][0];
      const double y = centres.ZONECOORD[r][1];
      // A centre outside the polygon's box cannot be inside it.
      if (in_box(box, x, y) && sf::POINTINPOLY(reader, x, y)) centres.ZONEMPOTAZ[r] = t;
    }
  }
}

}  // namespace zonetools::zonematch
