// The existing station shapefile read back into station list lines, through
// the suite's shapefile reader, with the stop_ids its stations already cover.
#include <algorithm>
#include <cmath>
#include <limits>

#include "common/fields.h"
#include "common/fortran_format.h"
#include "common/shapefile/shapefile.h"
#include "common/text.h"
#include "mainmenu/menu/stations.h"
#include "platform/byte_order.h"

namespace tarvomenu::stations {

namespace shp = common::shapefile;

namespace {

// A number of a dBASE field: blanks ignored, a decimal point and an
// exponent optional; blank or unreadable text gives 0.
double field_number(std::string_view text) {
  // Padding and then cutting hands read_f exactly 20 columns, whatever the field's width. The 0
  // means that no decimals are implied: 125 is read as 125, and 12.5 keeps its own point.
  const auto v = common::read_f(common::pad(text, 20).substr(0, 20), 0);
  return v && std::isfinite(*v) ? *v : 0.0;
}

std::int32_t field_integer(std::string_view text) {
  // Decimals are cut off towards zero, so 12.9 gives 12 and -3.7 gives -3.
  const double v = std::trunc(field_number(text));
  // Limited before the cast, because converting a double outside the integer's range is undefined
  // in C++. 9999999999 becomes 2147483647.
  if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

bool is_point_type(std::int32_t t) {
  // The Z and M kinds are accepted too; their extra values are not used, as a station needs only
  // its longitude and latitude.
  return t == shp::kPoint || t == shp::kPointZ || t == shp::kPointM || t == shp::kMultiPoint ||
         t == shp::kMultiPointZ || t == shp::kMultiPointM;
}

// Sets the station value that a field of this name fills (upper-cased,
// compared on 10 characters); other fields are ignored.
void set_value(StationValues& v, const std::string& field, std::string_view text) {
  // Both sides are padded to 10 characters, the longest name a dBASE field has, so the match is on
  // the whole name: STATION does not match STATIONSEQ.
  const std::string name = common::pad(common::UPPER(common::rtrim(field)), 10).substr(0, 10);
  auto is = [&](const char* n) { return name == common::pad(n, 10); };
  if (is("STATIONSEQ")) v.STATIONSEQ = field_integer(text);
  else if (is("STAT_GRP")) v.STAT_GRP = field_integer(text);
  else if (is("DAILYBOARD")) v.DAILYBOARD = field_integer(text);
  else if (is("TARVOTYPE")) v.TARVOTYPE = field_integer(text);
  else if (is("NEWSTATION")) v.NEWSTATION = field_integer(text);
  else if (is("FAREZONE")) v.FAREZONE = field_integer(text);
  else if (is("WALK_PEN")) v.WALK_PEN = static_cast<float>(field_number(text));
  else if (is("KNR_PEN")) v.KNR_PEN = static_cast<float>(field_number(text));
  else if (is("PNR_PEN")) v.PNR_PEN = static_cast<float>(field_number(text));
  else if (is("SAMEGTFX")) v.SAMEGTFX = static_cast<float>(field_number(text));
  else if (is("DIFFGTFX")) v.DIFFGTFX = static_cast<float>(field_number(text));
  else if (is("STATION")) v.STATION = common::pad_utf8(text, 35);
  else if (is("STAT_CODE")) v.STAT_CODE = common::pad_utf8(text, 9);
  else if (is("GRP_NAME")) v.GRP_NAME = common::pad_utf8(text, 6);
  else
    for (int i = 0; i < 4; ++i)
      if (is(("STOP_ID" + std::to_string(i + 1)).c_str())) v.STOP_ID[static_cast<std::size_t>(i)] = common::pad_utf8(text, 25);
}

}  // namespace

// Reads the whole set before anything goes to hold, so after a false the list is as it was.
// stop_ids is filled during the loop and is not cleared first: after a false it may hold some new
// ids, unsorted, and should not be used.
bool read_existing_stations(TARVOMENUGLOBALS& m, std::ostream& hold, std::vector<std::string>& stop_ids) {
  const std::string base = common::trim(m.STATIONFILENAME3);
  if (!file_present(base + ".shp")) {
    error_box("Error", cut("Could not open existing station shape file: " + base + ".shp", kBoxTextLength));
    return false;
  }
  if (!file_present(base + ".dbf")) {
    error_box("Error", cut("Could not open existing station dbf file: " + base + ".dbf", kBoxTextLength));
    return false;
  }
  shp::SHAPEREADER reader(shp::shape_limits("TARVOMENU"));
  shp::SHAPESLOT& slot = reader.slot(1);
  slot.SHAPEFILENAME = base;
  try {
    shp::SHAPEOPEN(reader, 1);
    const auto shapes = static_cast<std::int64_t>(slot.SHAPEINDEX.size());
    // Shape n and table record n belong together by position alone, so unequal counts would give
    // stations the attributes of others.
    if (shapes != slot.SHAPEDBFNREC) {
      error_box("Error", "Shape file damaged.  Shape records (" + common::format_i(shapes, 7) +
                             ") not equal to dbase records (" + common::format_i(slot.SHAPEDBFNREC, 7) +
                             ") . Call KVO for assistance");
      // From here on each way out closes slot 1 itself, the catch block included; a new early
      // return has to do the same.
      shp::SHAPECLOSE(reader, 1);
      return false;
    }
    std::string record, lines;
    // Records count from 1, and r is also the station number shown in the box below.
    for (std::int64_t r = 1; r <= slot.SHAPENREC; ++r) {
      shp::GETSHAPEREC(reader, 1, r);
      const shp::ShapeRecord& shape = reader.current;
      // One shape that is not a point refuses the whole set, as a list with a station left out
      // would go unnoticed.
      if (!is_point_type(shape.SHAPERECTYPE)) {
        error_box("Error", cut("Station " + std::to_string(r) + " of " + base + ".shp is not a point (shape type " +
                                   std::to_string(shape.SHAPERECTYPE) +
                                   "). Mend it in your GIS, Hit OK to return to main menu",
                               kBoxTextLength));
        shp::SHAPECLOSE(reader, 1);
        return false;
      }
      shp::GETDBFRECORD(reader, record, 1, r);
      // A field the table lacks keeps the list's default for every station.
      StationValues v;
      // The place comes from the geometry, with x, the longitude, first. set_value ignores the
      // LATITUDE and LONGITUDE columns, so a point moved in the GIS counts even if its columns
      // still hold the old place.
      v.LATITUDE = shape.SHAPERECBOX[1];
      v.LONGITUDE = shape.SHAPERECBOX[0];
      for (std::size_t f = 0; f < slot.SHAPEDBFFIELDNAME.size(); ++f) {
        // The column limits count from 1 and include both ends: 5 to 10 gives first = 4 and width
        // = 6.
        const auto first = static_cast<std::size_t>(slot.SHAPEDBFFIELDCOLBEG[f] - 1);
        const auto width = static_cast<std::size_t>(slot.SHAPEDBFFIELDCOLEND[f] - slot.SHAPEDBFFIELDCOLBEG[f] + 1);
        // A record too short to reach the field gives an empty text, which reads as 0 or as
        // blanks.
        const std::string_view text =
            first < record.size() ? std::string_view(record).substr(first, width) : std::string_view();
        set_value(v, slot.SHAPEDBFFIELDNAME[f], text);
      }
      // A sequence number of -99 or less is how the planner drops a station.
      if (v.STATIONSEQ <= -99) continue;
      // A dropped station has been skipped by now, so its stop_ids are not collected either and do
      // not count as covered.
      lines += hold_line(v) + "\r\n";
      for (const auto& id : v.STOP_ID)
        if (!common::trim(id).empty() && stop_ids.size() < kMaxStopIds) stop_ids.push_back(common::pad(id, 25));
    }
    shp::SHAPECLOSE(reader, 1);
    // Written only once every station was read: a refused set adds nothing.
    hold << lines;
  } catch (const shp::ShapeError& e) {
    shp::SHAPECLOSE(reader, 1);
    error_box("Error", cut(e.what(), kBoxTextLength));
    return false;
  }
  // A binary search in this list must compare with BytesLess as well. Ids shared by several
  // stations stay in it more than once.
  std::sort(stop_ids.begin(), stop_ids.end(), platform::BytesLess{});
  return true;
}

}  // namespace tarvomenu::stations
