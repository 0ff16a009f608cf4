/*
 * Turns the values of each kept zone into a fixed-width table line and a shapefile attribute
 * record, and holds the output files until the run commits them. The free functions build the
 * text, while ZoneOutputs owns the writers and feeds them. Both open calls must come before the
 * first write, since they create the writers that write and commit use unchecked. Each write adds
 * one record to both outputs, which keeps record n of the table and shape n on the same zone. The
 * state list supplies the file number a zone carries, with 0 meaning that no state matched.
 */
#include "zonetools/catchmap/zone_outputs.h"

#include <fstream>

#include "common/fortran_format.h"
#include "common/table_dictionary.h"
#include "common/text.h"
#include "zonetools/shared/tool_messages.h"

namespace zonetools::catchmap {

using common::format_f;
using common::format_i;
using common::format_text;

// For the three geography types tested here, a state's number is its slot position from 1, counted
// before empty slots are dropped: "09", "0 ", "36" gives 1 and 3. For other types each state gets
// 1. The two vectors stay parallel.
StateList build_state_list(const CatchmapParams& p) {
  StateList s;
  const std::string g = p.geography_type;
  const bool by_state = g == "TR" || g == "AC" || g == "A2";
  for (std::size_t k = 0; k < p.state_ids.size(); ++k) {
    if (p.state_ids[k] == "0 ") continue;
    s.CTPP3FILESTATE.push_back(p.state_ids[k]);
    s.CTPP3FILENO.push_back(static_cast<std::int16_t>(by_state ? k + 1 : 1));
  }
  return s;
}

// The search runs on after a match, so with "36" listed under numbers 1 and 3 the result is 3. The
// code is padded to 2 characters to compare equal with the stored ones.
std::int16_t state_file_number(const StateList& states, const std::string& state) {
  std::int16_t cfn = 0;
  for (std::size_t k = 0; k < states.CTPP3FILESTATE.size(); ++k)
    if (states.CTPP3FILESTATE[k] == common::pad(state, 2)) cfn = states.CTPP3FILENO[k];
  return cfn;
}

// Columns must follow zone_data_record exactly; the widths sum to kZoneRecordLength, 130.
std::string zone_dictionary_text() {
  common::TableDictionary d;
  d.record_length = kZoneRecordLength;
  d.add("FIPS", 'C', 8, 8);
  d.add("TAZ2", 'C', 7, 7);
  d.add("CFN", 'I', 3, 3);
  d.add("AREA2", 'R', 8, 8, 4);
  d.add("PCT1All2", 'R', 10, 10, 4);
  d.add("PCT2All2", 'R', 8, 8, 4);
  d.add("PCT6PNR2", 'R', 8, 8, 4);
  d.add("YCOORD2", 'R', 20, 20, 6);
  d.add("XCOORD2", 'R', 20, 20, 6);
  d.add("ST-CO-TAZ", 'C', 12, 12);
  d.add("ZoneType", 'C', 2, 2);
  d.add("ZonePop", 'R', 12, 12);
  d.add("ZoneEmp", 'R', 12, 12);
  return common::format_table_dictionary(d);
}

std::string zone_data_record(const ZoneValues& z) {
  std::string r;
  r.reserve(kZoneRecordLength);
  r += format_text(z.FIPS, 8);
  r += format_text(z.TAZ2, 7);
  r += format_i(z.CFN, 3);
  r += format_text(z.AREA2, 8);
  // These two blanks and the 8 characters after them make up the 10 columns of PCT1All2.
  r += "  ";
  r += format_text(z.PCT1All2, 8);
  r += format_text(z.PCT2All2, 8);
  r += format_text(z.PCT6PNR2, 8);
  r += format_f(z.YCOORD2, 20, 6);
  r += format_f(z.XCOORD2, 20, 6);
  r += format_text(z.key, 12);
  r += format_text(z.ZoneType, 2);
  r += format_f(z.ZonePop, 12, 2);
  r += format_f(z.ZoneEmp, 12, 2);
  return r;
}

// The widths sum to 118; the deletion flag that starts each record makes it 119.
// district_zone_dbf_record must write the same fields in this order.
std::vector<DbfFieldSpec> district_zone_fields() {
  return {{"ST-CO-TAZ", 'C', 12, 0}, {"YCOORD2", 'F', 20, 6},  {"XCOORD2", 'F', 20, 6},   {"CLONE_TAZ", 'C', 12, 0},
          {"DISTRICT", 'N', 3, 0},   {"DIST_NAME", 'C', 18, 0}, {"MOPARKCOST", 'F', 10, 2}, {"TRIPS", 'F', 10, 2},
          {"TIME", 'F', 10, 2},      {"DEST_ZONE", 'N', 3, 0}};
}

std::string district_zone_dbf_record(const ZoneValues& z, const DistrictRow* earlier) {
  std::string r = " ";
  r += format_text(z.key, 12);
  r += format_f(z.YCOORD2, 20, 6);
  r += format_f(z.XCOORD2, 20, 6);
  r += common::pad_utf8(earlier ? earlier->DISTRECCLONE : "", 12);
  r += format_i(earlier ? earlier->DISTRECDIST : 99, 3);
  r += common::pad_utf8(earlier ? earlier->DISTRECNAME : "", 18);
  // The earlier row holds just name, district and clone, so parking cost, trips, time and
  // destination zone start at zero even for a carried-over zone.
  r += format_f(0.0, 10, 2);
  r += format_f(0.0, 10, 2);
  r += format_f(0.0, 10, 2);
  r += format_i(0, 3);
  return r;
}

ZoneOutputs::ZoneOutputs(std::string zone_table_base, std::string district_zone_base, const std::tm& date)
    : table_base_(std::move(zone_table_base)), shape_base_(std::move(district_zone_base)), date_(date) {}

void ZoneOutputs::open_tables(common::SHELLGLOBALS& g) {
  dct_ = std::make_unique<platform::AtomicOutput>(table_base_ + ".DCT", true);
  if (!dct_->is_open()) tool_error(g, " Cannot create zone dictionary file :" + table_base_ + ".DCT");
  dct_->stream() << zone_dictionary_text();
  asc_ = std::make_unique<platform::AtomicOutput>(table_base_ + ".ASC", true);
  if (!asc_->is_open()) tool_error(g, " Cannot create zone table file :" + table_base_ + ".ASC");
}

void ZoneOutputs::open_shapefile(common::SHELLGLOBALS& g) {
  shapes_ = std::make_unique<PolygonShapefileWriter>(shape_base_, district_zone_fields(), date_);
  // The error cases need no break because tool_error ends the program.
  switch (shapes_->open_failure()) {
    case PolygonShapefileWriter::Part::None: break;
    case PolygonShapefileWriter::Part::Shp: tool_error(g, " Cannot create output shapefile :" + shape_base_ + ".shp");
    case PolygonShapefileWriter::Part::Shx:
      tool_error(g, " Cannot create output shape index file :" + shape_base_ + ".shx");
    case PolygonShapefileWriter::Part::Dbf:
      tool_error(g, " Cannot create output shape dbf file :" + shape_base_ + ".dbf");
  }
}

void ZoneOutputs::write(const ZoneValues& z, const common::shapefile::ShapeRecord& shape, const DistrictRow* earlier) {
  // A zone without a matching state is counted but still written, with file number 0.
  if (z.CFN == 0) ++zones_without_state_;
  asc_->stream() << zone_data_record(z) << "\r\n";
  shapes_->write(shape, district_zone_dbf_record(z, earlier));
  ++records_;
}

void ZoneOutputs::commit(common::SHELLGLOBALS& g) {
  // The shapefile set goes first and the table pair last, so a failure up to that point ends the
  // run with the earlier table pair still in place.
  switch (shapes_->commit()) {
    case PolygonShapefileWriter::Part::None: break;
    case PolygonShapefileWriter::Part::Shp: tool_error(g, " Cannot create output shapefile :" + shape_base_ + ".shp");
    case PolygonShapefileWriter::Part::Shx:
      tool_error(g, " Cannot create output shape index file :" + shape_base_ + ".shx");
    case PolygonShapefileWriter::Part::Dbf:
      tool_error(g, " Cannot create output shape dbf file :" + shape_base_ + ".dbf");
  }
  // Without a noted projection this step is skipped. Otherwise the file is copied in binary mode,
  // byte for byte.
  if (!prj_source_.empty()) {
    std::ifstream in(prj_source_, std::ios::binary);
    platform::AtomicOutput prj(shape_base_ + ".prj", true);
    if (!in || !prj.is_open()) tool_error(g, " Cannot create output projection file :" + shape_base_ + ".prj");
    prj.stream() << in.rdbuf();
    if (!prj.commit()) tool_error(g, " Cannot create output projection file :" + shape_base_ + ".prj");
  }
  // A spatial index of the earlier set would describe the wrong shapes.
  for (const char* ext : {".sbn", ".sbx", ".dat", ".key"}) platform::delete_file(shape_base_ + ext);
  if (!dct_->commit()) tool_error(g, " Cannot create zone dictionary file :" + table_base_ + ".DCT");
  if (!asc_->commit()) tool_error(g, " Cannot create zone table file :" + table_base_ + ".ASC");
}

}  // namespace zonetools::catchmap
