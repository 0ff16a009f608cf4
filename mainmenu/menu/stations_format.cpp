// The station table's attribute records and the station list's lines: every
// field in the width and with the decimals of the field table.
#include <stdexcept>

#include "common/fortran_format.h"
#include "common/text.h"
#include "mainmenu/menu/stations.h"

namespace tarvomenu::stations {

namespace {

// Writes one StationValues in two text forms, the fixed-width dBASE record of the shapefile's
// table and the comma-separated line of the station list. The record and the table header both
// take their layout from station_fields, so they agree as long as that table is the one place
// where a width changes. hold_line keeps widths of its own and reads back by position, so its
// order has to stay that of kListHeader. The two forms also treat a number that is too wide
// differently: the record keeps its width, the list keeps the value.
constexpr int kFieldCapacity = 100;

void check_field_number(const std::vector<DbfField>& table, int k) {
  // The table size is tested as well as the capacity, so that k - 1 is a valid index: with 20
  // fields, 0 and 21 both throw.
  if (k < 1 || k > kFieldCapacity || k > static_cast<int>(table.size()))
    throw std::logic_error("internal error: field number " + std::to_string(k) +
                           " outside the station field table (1 to " +
                           std::to_string(std::min<int>(kFieldCapacity, static_cast<int>(table.size()))) + ")");
}

// An integer in at least w columns: one that does not fit is written whole
// rather than as asterisks, so that the list reads back to the same value.
std::string fit_i(std::int64_t v, int w) {
  // Asterisks from format_i mean the value needs more than w columns; 12345 in 4 columns then goes
  // out as 12345.
  const std::string s = common::format_i(v, w);
  return s.find('*') == std::string::npos ? s : std::to_string(v);
}

std::string fit_f(double v, int w, int d) {
  // The second attempt passes width 0 and the same d, so the number of decimals does not change.
  const std::string s = common::format_f(v, w, d);
  return s.find('*') == std::string::npos ? s : common::format_f(v, 0, d);
}

}  // namespace

// The order is the record layout. station_record picks its values by position in this table, so
// moving an entry means changing its switch too.
const std::vector<DbfField>& station_fields() {
  static const std::vector<DbfField> table = {
      {"LATITUDE", 'N', 13, 6},  {"LONGITUDE", 'N', 13, 6}, {"STATIONSEQ", 'N', 6, 0}, {"STATION", 'C', 35, 0},
      {"STAT_CODE", 'C', 9, 0},  {"STAT_GRP", 'N', 8, 0},   {"GRP_NAME", 'C', 6, 0},   {"DAILYBOARD", 'N', 8, 0},
      {"STOP_ID1", 'C', 25, 0},  {"STOP_ID2", 'C', 25, 0},  {"STOP_ID3", 'C', 25, 0},  {"STOP_ID4", 'C', 25, 0},
      {"TARVOTYPE", 'N', 6, 0},  {"NEWSTATION", 'N', 8, 0}, {"WALK_PEN", 'N', 10, 2},  {"KNR_PEN", 'N', 10, 2},
      {"PNR_PEN", 'N', 10, 2},   {"SAMEGTFX", 'N', 10, 2},  {"DIFFGTFX", 'N', 10, 2},  {"FAREZONE", 'N', 10, 0},
  };
  return table;
}

// k counts from 1; the check comes first because k - 1 would wrap to a huge index for 0.
int field_width(const std::vector<DbfField>& table, int k) {
  check_field_number(table, k);
  return table[static_cast<std::size_t>(k - 1)].width;
}

int field_decimals(const std::vector<DbfField>& table, int k) {
  check_field_number(table, k);
  return table[static_cast<std::size_t>(k - 1)].decimals;
}

std::string dbf_text_field(std::string_view text, int width) {
  // With width 9, a quoted Main St loses its first quote, gets a blank for the last one and is
  // padded to 9 characters.
  std::string t(text);
  if (!t.empty() && t.front() == '"') t.erase(0, 1);
  const std::size_t last = t.find_last_not_of(' ');
  if (last != std::string::npos && t[last] == '"') t[last] = ' ';
  // Cut on a whole UTF-8 character, so a GIS never sees half of one.
  return common::pad_utf8(t, static_cast<std::size_t>(width));
}

// Asterisks are kept here, because a longer number would shift the fields behind it in the record.
std::string dbf_integer_field(std::int64_t value, int width) { return common::format_i(value, width); }

std::string dbf_real_field(double value, int width, int decimals) {
  return common::format_f(value, width, decimals);
}

std::string station_record(const StationValues& v) {
  const auto& table = station_fields();
  std::string record = " ";
  // The widths add up to 272, which with the deletion flag makes the 273 bytes of a record.
  for (int k = 1; k <= kStationFields; ++k) {
    const int w = field_width(table, k), d = field_decimals(table, k);
    switch (k) {
      case 1: record += dbf_real_field(v.LATITUDE, w, d); break;
      case 2: record += dbf_real_field(v.LONGITUDE, w, d); break;
      case 3: record += dbf_integer_field(v.STATIONSEQ, w); break;
      case 4: record += dbf_text_field(v.STATION, w); break;
      case 5: record += dbf_text_field(v.STAT_CODE, w); break;
      case 6: record += dbf_integer_field(v.STAT_GRP, w); break;
      case 7: record += dbf_text_field(v.GRP_NAME, w); break;
      case 8: record += dbf_integer_field(v.DAILYBOARD, w); break;
      // Fields 9 to 12 fill from STOP_ID[0] to STOP_ID[3]; k = 11 takes STOP_ID[2].
      case 9: case 10: case 11: case 12: record += dbf_text_field(v.STOP_ID[static_cast<std::size_t>(k - 9)], w); break;
      case 13: record += dbf_integer_field(v.TARVOTYPE, w); break;
      case 14: record += dbf_integer_field(v.NEWSTATION, w); break;
      case 15: record += dbf_real_field(v.WALK_PEN, w, d); break;
      case 16: record += dbf_real_field(v.KNR_PEN, w, d); break;
      case 17: record += dbf_real_field(v.PNR_PEN, w, d); break;
      case 18: record += dbf_real_field(v.SAMEGTFX, w, d); break;
      case 19: record += dbf_real_field(v.DIFFGTFX, w, d); break;
      // Only k = 20 gets here.
      default: record += dbf_integer_field(v.FAREZONE, w); break;
    }
  }
  return record;
}

std::string station_dbf_header(std::int32_t records, const std::tm& date) {
  return common::shapefile::dbf_header(records, date, station_fields());
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

std::string hold_line(const StationValues& v) {
  // The padding is done before the quoting, so a quote doubled inside a name widens the column but
  // costs no text.
  auto text = [](const std::string& s, std::size_t w) { return quoted(common::pad_utf8(s, w)); };
  // Some widths differ from the field table: STAT_GRP has 4 columns here and 8 there, DAILYBOARD
  // 10 here and 8 there.
  std::string l = fit_f(v.LATITUDE, 13, 6) + "," + fit_f(v.LONGITUDE, 13, 6) + "," + fit_i(v.STATIONSEQ, 6) + "," +
                  text(v.STATION, 35) + "," + text(v.STAT_CODE, 9) + "," + fit_i(v.STAT_GRP, 4) + "," +
                  text(v.GRP_NAME, 6) + "," + fit_i(v.DAILYBOARD, 10) + ",";
  for (const auto& id : v.STOP_ID) l += text(id, 25) + ",";
  l += fit_i(v.TARVOTYPE, 2) + "," + fit_i(v.NEWSTATION, 2) + ",";
  // The penalties carry four decimals in the list, while the attribute record has two.
  for (float p : {v.WALK_PEN, v.KNR_PEN, v.PNR_PEN, v.SAMEGTFX, v.DIFFGTFX}) l += fit_f(p, 10, 4) + ",";
  return l + fit_i(v.FAREZONE, 5);
}

}  // namespace tarvomenu::stations
