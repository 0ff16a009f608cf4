/*
 * Selects the census zones that stations can reach and writes them out with key, codes, area and
 * coverage. run_zone_pass reads up to three zone files in turn through slot 2 of the reader and
 * narrows the records from cheap to costly: distance between boxes, then a list of nearby
 * stations, then a test of sample points. The codes of a surviving record come from read_codes and
 * become zone code and key in zone_and_key_codes. The findings travel in a ZonePassResult to
 * check_zone_pass, which has to run after the last file and before the outputs are finished,
 * because it can end the program.
 */
#include "zonetools/catchmap/zone_pass.h"

#include <algorithm>

#include "common/distance.h"
#include "common/fields.h"
#include "common/fortran_format.h"
#include "common/shapefile/point_in_polygon.h"
#include "common/shapefile/zone_tool_helpers.h"
#include "common/text.h"
#include "platform/byte_order.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "zonetools/shared/tool_messages.h"

namespace zonetools::catchmap {

namespace sf = common::shapefile;
using common::format_f;
using common::format_i;

namespace {

bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

std::string upper2(const std::string& s) { return common::UPPER(common::pad(s, 2)).substr(0, 2); }

// Codes are padded to fixed widths because the callers cut them by column (state 2, county 3) and
// join them into keys of fixed length.
ZoneCodes read_codes(const sf::SHAPEREADER& reader, const std::string& rec) {
  auto field = [&](const char* name, std::size_t width) {
    return common::pad(sf::GETDBFFIELDC(reader, name, rec, 2), width);
  };
  ZoneCodes c;
  c.STATE = field("STATE", 4);
  c.COUNTY = field("COUNTY", 5);
  c.TAZ = field("TAZ", 6);
  std::string trans = sf::GETDBFFIELDC(reader, "LSAD_TRANS", rec, 2);
  // An all-blank value makes the search return npos; the min turns that into the whole length, so
  // the value is erased to nothing and then padded to six blanks.
  trans.erase(0, std::min(trans.find_first_not_of(' '), trans.size()));
  c.LSAD_TRANS = common::pad(trans, 6);
  c.TRACT = field("TRACT", 6);
  c.BLKGROUP = field("BLKGROUP", 1);
  return c;
}

// The fields the zone and its key are made of: without one every zone of the
// file would get the same blank code.
void require_zone_code_fields(const sf::SHAPEREADER& reader, const std::string& geography) {
  sf::require_dbf_field(reader, 2, {"STATE"});
  sf::require_dbf_field(reader, 2, {"COUNTY"});
  if (geography == "TZ") {
    sf::require_dbf_field(reader, 2, {"TAZ"});
    return;
  }
  sf::require_dbf_field(reader, 2, {"TRACT"});
  // BLKGROUP is demanded just where zone_and_key_codes appends it to the zone code. The
  // geographies listed here build the code from TRACT alone.
  if (geography != "TR" && geography != "AC" && geography != "A2") sf::require_dbf_field(reader, 2, {"BLKGROUP"});
}

}  // namespace

// Leading blanks move behind the digits and stay blanks, while missing trailing places become
// zeros: "  1234" gives "1234  ", "1234  " gives "123400". An all-blank tract gives "000000".
std::string rebuild_tract(const std::string& tract) {
  const std::string t = common::rtrim(tract);
  const std::size_t lead = std::min(t.find_first_not_of(' '), t.size());
  return (t.substr(lead) + std::string(lead, ' ') + "000000").substr(0, 6);
}

// The zone code is built from the census codes; the key is the same unless LSAD_TRANS is filled,
// which lets two zones with one census code have different keys. Both are 7 characters. For a
// geography handled by the last branch, TRACT "1234  " and BLKGROUP "2" give "1234002" for both,
// and an LSAD_TRANS of "A12   " changes the key alone, to "A12   1".
void zone_and_key_codes(const std::string& geography, const ZoneCodes& c, std::string& zone_code,
                        std::string& key_code) {
  const bool has_alternate = !blank(c.LSAD_TRANS);
  if (geography == "TZ") {
    zone_code = c.TAZ + " ";
    key_code = has_alternate ? c.LSAD_TRANS + " " : zone_code;
  } else if (geography == "TR" || geography == "AC" || geography == "A2") {
    zone_code = rebuild_tract(c.TRACT) + " ";
    key_code = has_alternate ? c.LSAD_TRANS + " " : zone_code;
  } else {
    zone_code = rebuild_tract(c.TRACT) + c.BLKGROUP;
    key_code = has_alternate ? c.LSAD_TRANS + "1" : zone_code;
  }
}

// Counts a point as soon as one station is closer than kReachMiles, not looking for the nearest.
// Neighbouring points tend to share a station, so the last one found is tried first and the
// candidate list is searched only when it fails. The remembered station affects the work done, not
// the count.
std::int32_t covered_sample_points(const sf::SampleGrid& grid, const std::vector<Station>& stations,
                                   const std::vector<std::int32_t>& candidates) {
  std::int32_t covered = 0;
  // A position in stations, not in candidates; -1 until a first station has been measured.
  std::int32_t cached = -1;
  for (int i = 1; i <= grid.N; ++i) {
    for (int k = 1; k <= grid.N; ++k) {
      if (!grid.in(i, k)) continue;
      const double x = grid.x(i, k), y = grid.y(i, k);
      double best = 1.0e8;
      if (cached >= 0) {
        const Station& s = stations[static_cast<std::size_t>(cached)];
        best = sf::LL2D8(y, x, s.STATLAT, s.STATLONG);
      }
      if (best >= kReachMiles) {
        for (std::int32_t c : candidates) {
          const Station& s = stations[static_cast<std::size_t>(c)];
          const double d = sf::LL2D8(y, x, s.STATLAT, s.STATLONG);
          // The remembered station moves to a closer one even when that is still out of reach, so
          // the next point starts from a better guess.
          if (d < best) {
            best = d;
            cached = c;
          }
          if (best < kReachMiles) break;
        }
      }
      if (best < kReachMiles) ++covered;
    }
  }
  return covered;
}

ZonePassResult run_zone_pass(common::SHELLGLOBALS& g, sf::SHAPEREADER& reader, const CatchmapParams& p,
                             const STATIONDATA& data, const StateList& states, const PREEXISTINGDISTRICTS& districts,
                             ZoneOutputs& out, std::ostream& report) {
  ZonePassResult result;
  const int n = reader.limits.sample_grid;
  std::string rec;
  std::vector<std::int32_t> candidates;
  for (int state = 1; state <= 3; ++state) {
    const std::string& value = p.zone_files[static_cast<std::size_t>(state - 1)];
    // A blank entry is passed over and does not end the loop, so the first and third files can be
    // given without the second.
    if (blank(value)) continue;
    std::string base = common::rtrim(value);
    // The extension has to go first, because the .prj name below is made by adding to this base.
    sf::STRIPDOTSHP(base);
    reader.slot(2).SHAPEFILENAME = env_path(base);
    common::WRITEMESSAGE(g, "Processing State " + format_i(state, 1) + ", file=" + common::rtrim(value));
    common::WRITEMESSAGE(g, " Processing zone ");
    open_shapes(g, reader, 2);
    require_zone_code_fields(reader, p.geography_type);
    const std::string prj = platform::find_input(reader.slot(2).SHAPEFILENAME + ".prj");
    if (platform::file_exists(prj)) out.note_projection(prj);
    report << "Zone Data\n";
    const std::int32_t nrec = reader.slot(2).SHAPENREC;

    for (std::int32_t r = 1; r <= nrec; ++r) {
      sf::GETSHAPEREC(reader, 2, r);
      sf::GETDBFRECORD(reader, rec, 2, r);
      const sf::ShapeRecord& shape = reader.current;

      const std::string lsad = upper2(sf::GETDBFFIELDC(reader, "LSAD", rec, 2));
      // Compared in capitals, so "xx" is left out as well. Such a record is skipped before its
      // codes are examined and does not set the dropped flag.
      if (lsad == "XX") continue;
      const std::string zone_type = lsad == "YY" ? "YY" : "  ";
      const float pop = static_cast<float>(sf::GETDBFFIELDR(reader, "POP2000", rec, 2));
      const float emp = static_cast<float>(sf::GETDBFFIELDR(reader, "EMP2000", rec, 2));

      const auto& box = shape.SHAPERECBOX;  // Xmin, Ymin, Xmax, Ymax
      const float cx = static_cast<float>((box[0] + box[2]) * 0.5);
      const float cy = static_cast<float>((box[1] + box[3]) * 0.5);
      // The distance functions take latitude before longitude, hence y before x from the box.
      const float diagonal = static_cast<float>(sf::LL2D8(box[1], box[0], box[3], box[2]));
      const float station_distance = static_cast<float>(
          sf::LL2D(cy, cx, static_cast<float>(data.mid_lat), static_cast<float>(data.mid_lon)));
      // Generous on purpose: whole diagonals, so no zone within reach is lost.
      const float reach = kReachMiles + diagonal + static_cast<float>(data.box_miles);
      // With a diagonal of 10 miles and a box_miles of 40, zones more than 75 miles from the
      // stations' midpoint are skipped. The negated test also skips a distance that is not a
      // number.
      if (!(station_distance <= reach)) continue;

      const ZoneCodes codes = read_codes(reader, rec);
      common::WRITEMESSAGE(g, "+Processing zone record: " + format_i(r, 7) + " of " + format_i(nrec, 7) +
                                  " statewide zone records");
      if (shape.SHAPERECNPARTS > kManyParts) {
        common::WRITEMESSAGE(g, " Note: record has large number of parts (" + format_i(shape.SHAPERECNPARTS, 8) +
                                    ")... processing may take a long time.");
        common::WRITEMESSAGE(g, "       Number of points for this record = " + format_i(shape.SHAPERECNPOINTS, 8));
        common::WRITEMESSAGE(g, " ");
      }
      // Checked before sampling: the outcome is the same and the work is saved.
      if (blank(codes.STATE.substr(0, 2)) || blank(codes.COUNTY.substr(0, 3))) {
        report << "Warning. County with missing state or county FIPS codes. State=>" << codes.STATE.substr(0, 2)
               << "<, County=>" << codes.COUNTY.substr(0, 3) << "<\n";
        report << "   Zone record dropped from analysis\n";
        // The distance test came earlier, so a zone without codes raises this flag only when it
        // lies near the stations; distant ones pass silently.
        result.dropped = true;
        continue;
      }

      sf::GENERATESAMPLEPOINTS(reader);
      const std::int32_t samples = reader.grid.SAMPNIN;
      std::array<std::int32_t, 4> counts{};
      candidates.clear();
      // No point of the zone is farther from the box centre than about half the diagonal, so a
      // station beyond that plus the reach cannot cover any of it. The 0.55 leaves a margin: a
      // 10-mile diagonal gives 30.5 miles.
      const float candidate_radius = 0.55f * diagonal + kReachMiles;
      for (std::size_t s = 0; s < data.stations.size(); ++s) {
        const Station& st = data.stations[s];
        // A station without a location would measure 0 miles from everything
        // and cover every zone; it reaches nothing instead.
        if (!common::has_location(st.STATLAT, st.STATLONG)) continue;
        if (sf::LL2D(cy, cx, st.STATLAT, st.STATLONG) < candidate_radius)
          candidates.push_back(static_cast<std::int32_t>(s));
      }
      if (samples > 0 && !candidates.empty()) counts[3] = covered_sample_points(reader.grid, data.stations, candidates);
      // A zone with no covered point is not written. This also protects the division below, since
      // the count can be nonzero only when samples is above 0.
      if (counts[3] == 0) continue;

      std::array<double, 4> shares{};
      for (std::size_t k = 0; k < 4; ++k)
        shares[k] = static_cast<double>(static_cast<float>(counts[k]) / static_cast<float>(samples));
      const double width = sf::LL2D8(box[1], box[0], box[1], box[2]);
      const double height = sf::LL2D8(box[1], box[0], box[3], box[0]);
      // Box area times the share of the n by n grid that fell inside the zone: a box of 2 by 3
      // miles with 40 of 100 points inside gives 2.4 square miles. Width is measured along the
      // southern edge.
      const double area = width * height * samples / n / n;

      report << codes.STATE << ' ' << codes.COUNTY << ' ' << codes.TAZ << ' ';
      for (double v : box) report << format_f(v, 13, 6);
      report << format_f(cx, 13, 6) << format_f(cy, 13, 6) << format_f(diagonal, 9, 2)
             << format_f(station_distance, 9, 2);
      for (double s : shares) report << format_f(s, 9, 6);
      report << format_i(samples, 7);
      for (std::int32_t c : counts) report << format_i(c, 7);
      report << format_f(area, 10, 4) << "\n";

      std::string zone_code, key_code;
      zone_and_key_codes(p.geography_type, codes, zone_code, key_code);
      ZoneValues z;
      z.FIPS.assign(1, ' ');
      // Always 8 characters: one blank, state, county, two blanks. State "41" and county "051"
      // give " 41051  ".
      z.FIPS.append(codes.STATE, 0, 2).append(codes.COUNTY, 0, 3).append(2, ' ');
      z.TAZ2 = zone_code;
      z.CFN = state_file_number(states, codes.STATE.substr(0, 2));
      z.AREA2 = sf::RFMT8(area);
      z.PCT1All2 = sf::RFMT8(shares[0]);
      z.PCT2All2 = sf::RFMT8(shares[1]);
      z.PCT6PNR2 = sf::RFMT8(shares[2]);
      z.YCOORD2 = cy;
      z.XCOORD2 = cx;
      // State 2, county 3 and key code 7 make 12 characters. The district lookup and the duplicate
      // check both work on this key.
      z.key = codes.STATE.substr(0, 2) + codes.COUNTY.substr(0, 3) + key_code;
      z.ZoneType = zone_type;
      z.ZonePop = pop;
      z.ZoneEmp = emp;
      out.write(z, shape, lookup_district(districts, z.key));

      ++result.kept;
      // Counting goes on past the limit while the names stop, so the list stays bounded and the
      // error message can still give the full number of zones.
      if (result.kept <= kMaxZones) result.ZONENAME.push_back(z.key);
    }
    sf::SHAPECLOSE(reader, 2);
  }
  report.flush();
  return result;
}

void check_zone_pass(common::SHELLGLOBALS& g, ZonePassResult& result, const std::string& report_folder,
                     std::ostream& report) {
  // tool_error throws, so this comes first: past this point the name list is known to be complete
  // and the duplicate search covers each kept zone.
  if (result.kept > kMaxZones)
    tool_error(g, "# of zones, " + format_i(result.kept, 6) + ", exceeds TARVO limit of " + format_i(kMaxZones, 6));

  // Sorting a copy brings equal keys together and leaves the result in file order. A key that
  // occurs three times is reported twice.
  std::vector<std::string> keys = result.ZONENAME;
  std::sort(keys.begin(), keys.end(), platform::BytesLess{});
  bool duplicate = false;
  // Blank to begin with, which no kept key can equal because zones with a blank state were
  // dropped.
  std::string previous(12, ' ');
  for (const auto& k : keys) {
    if (k == previous) {
      report << "Duplicate Zone Name: " << k << "\n";
      duplicate = true;
    }
    previous = k;
  }
  // The boxes below send the user to the report, so its text must be out before they appear and
  // before an error ends the run.
  report.flush();

  const std::string report_name = report_folder + "Catchmap.prn";
  // Dropped zones alone do not stop the run. They are announced before the fatal checks so that
  // the user learns of them even if one of those ends the program.
  if (result.dropped) {
    tool_box(g, "Warning",
             "Warning: Zone with no State or County FIPS code found. Zone is dropped from the analysis.", false);
    tool_box(g, "Error", "See list of dropped zones names in " + report_name, false);
  }
  if (duplicate) {
    tool_box(g, "Error",
             "Error: Duplicate zone names found. Split Zones (or duplicate zones from the original census files) "
             "must have alternate name specified in LSAD_TRANS field of CTPP Zone File.",
             true);
    tool_error(g, "See list of duplicate names in " + report_name);
  }
  if (result.kept == 0)
    tool_error(g, "No zones found within 25 miles of a station with TARVOTYPE>0. Code one or more stations with 25 "
                  "miles of a zone and try again.");
}

}  // namespace zonetools::catchmap
