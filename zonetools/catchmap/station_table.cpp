// The station table pair and the report's station listing.
#include "zonetools/catchmap/station_table.h"

#include <algorithm>

#include "common/fortran_format.h"
#include "common/table_dictionary.h"
#include "common/text.h"
#include "platform/byte_order.h"
#include "platform/files.h"
#include "zonetools/shared/tool_messages.h"

namespace zonetools::catchmap {

using common::format_f;
using common::format_i;
using common::format_text;

// Both numbers are right-aligned with blanks, and a blank sorts below a digit, so for sequence
// numbers of zero or more byte order equals numeric order: 9 comes before 10. The reading number
// makes each key unique, which gives stations of equal sequence a fixed order although std::sort
// is not stable.
std::vector<int> station_write_order(const std::vector<Station>& stations) {
  std::vector<std::string> keys;
  keys.reserve(stations.size());
  for (std::size_t i = 0; i < stations.size(); ++i)
    keys.push_back(format_i(stations[i].STATSEQN, 12) + format_i(static_cast<std::int64_t>(i + 1), 8));
  std::sort(keys.begin(), keys.end(), platform::BytesLess{});
  std::vector<int> order;
  order.reserve(keys.size());
  // Characters 12 to 19 hold the reading number; stoi skips its leading blanks. The result counts
  // from 1, so callers subtract 1 to index the stations.
  for (const auto& k : keys) order.push_back(std::stoi(k.substr(12, 8)));
  return order;
}

// The widths add up to kStationRecordLength: 76 up to the new-station flag, 175 for the times,
// then 143 for the rest. The order and widths must match station_dictionary_text, because the
// record has no separators and is read by position.
std::string station_record(const Station& s) {
  std::string r;
  r.reserve(kStationRecordLength);
  r += format_i(s.STATID, 10);
  r += format_f(s.STATLONG, 20, 6);
  r += format_f(s.STATLAT, 19, 6);
  r += ' ';
  // The name is held at 35 characters but has 20 columns in the table.
  r += common::pad_utf8(s.STATNAME, 20);
  r += format_i(s.STATTYPE, 3);
  r += format_i(s.STATNEWS, 3);
  for (float t : s.STATTM) r += format_f(t, 7, 2);
  r += format_i(s.STATSEQN, 6);
  r += common::pad_utf8(s.STATCODE, 9);
  r += format_i(s.STATGRPI, 8);
  r += common::pad_utf8(s.STATGRPC, 6);
  r += format_i(s.STATBRDS, 8);
  for (const auto& id : s.STATGTF) r += common::pad_utf8(id, 25);
  r += format_i(s.STATFZ, 6);
  return r;
}

// Built for the eye, with its own widths and blanks between texts; they line up with the heading
// lines in write_station_table, so change both together. The number shown is the reading number,
// which need not ascend because the lines come in writing order.
std::string station_listing_line(int reading_number, const Station& s) {
  std::string r;
  r += format_i(reading_number, 3);
  r += format_f(s.STATLONG, 12, 6);
  r += format_f(s.STATLAT, 12, 6);
  r += format_i(s.STATSEQN, 6);
  r += ' ' + common::pad_utf8(s.STATNAME, 20);
  r += ' ' + common::pad_utf8(s.STATCODE, 9);
  r += format_i(s.STATGRPI, 6);
  r += ' ' + common::pad_utf8(s.STATGRPC, 6);
  r += format_i(s.STATBRDS, 7);
  for (const auto& id : s.STATGTF) r += ' ' + common::pad_utf8(id, 25);
  r += format_i(s.STATTYPE, 5);
  r += format_i(s.STATNEWS, 7);
  for (int k = 0; k < 5; ++k) r += format_f(s.STATTM[static_cast<std::size_t>(k)], 8, 1);
  r += format_i(s.STATFZ, 8);
  return r;
}

// Describes station_record field by field. A changed width has to be made here, in station_record
// and in kStationRecordLength alike. XCOORD2 is the longitude and YCOORD2 the latitude, in that
// order, whereas the zone table puts YCOORD2 first.
std::string station_dictionary_text() {
  common::TableDictionary d;
  d.title = " ";
  d.record_length = kStationRecordLength;
  d.add("SIDNO", 'I', 10, 10);
  d.add("XCOORD2", 'R', 20, 20, 6);
  d.add("YCOORD2", 'R', 19, 19, 6);
  d.add("BLANK1", 'C', 1, 1);
  d.add("STATNAME", 'C', 20, 20);
  d.add("USEFLG", 'I', 3, 3);
  d.add("NEWSTA", 'I', 3, 3);
  for (int k = 1; k <= 25; ++k) d.add(std::string("T") + (k < 10 ? "0" : "") + std::to_string(k), 'R', 7, 7, 2);
  d.add("STATION_SEQ", 'S', 6, 6);
  d.add("STATION_CODE", 'C', 9, 9);
  d.add("STATION_GROUP", 'I', 8, 8);
  d.add("GROUP_NAME", 'C', 6, 6);
  d.add("DailyBoardings", 'I', 8, 8);
  for (int k = 1; k <= 4; ++k) d.add("GTFS_STOPID" + std::to_string(k), 'C', 25, 25);
  d.add("FAREZONE", 'I', 6, 6);
  std::string text = common::format_table_dictionary(d);
  // The sequence line alone names its field a second time in its tail.
  const std::string plain = "\"STATION_SEQ\",S,252,6,0,6,0,,\"\",\"\",,\"Blank\",";
  // The 252 in the searched text is the field's start column, after 251 columns of earlier fields.
  // If an earlier width changes, this text must change too, since a line that does not match is
  // left as formatted.
  const auto at = text.find(plain);
  if (at != std::string::npos)
    text.replace(at, plain.size(), "\"STATION_SEQ\",S,252,6,0,6,0,,\"\",\"STATION_Seq\",,\"Blank\",");
  return text;
}

void write_station_table(common::SHELLGLOBALS& g, const STATIONDATA& data, const std::string& table_base,
                         std::ostream& report) {
  const std::string dct_path = table_base + ".DCT";
  const std::string asc_path = table_base + ".ASC";
  platform::AtomicOutput dct(dct_path, true);
  if (!dct.is_open()) tool_error(g, " Cannot create station dictionary file :" + dct_path);
  platform::AtomicOutput asc(asc_path, true);
  if (!asc.is_open()) tool_error(g, " Cannot create station table file :" + asc_path);
  dct.stream() << station_dictionary_text();

  report << "Station box   " << format_f(data.max_lon, 13, 6) << format_f(data.max_lat, 13, 6)
         << format_f(data.min_lon, 13, 6) << format_f(data.min_lat, 13, 6) << "\n";
  report << "StationMid/dis" << format_f(data.mid_lon, 13, 6) << format_f(data.mid_lat, 13, 6)
         << format_f(data.box_miles, 10, 2) << "\n";
  report << "Station Listing\n";
  report << " #   Longitude   Latitude    Seq    Name                 Code    Group GrpNm  Boards stopid1        "
            "           stopid2                   stopid3                   stopid4                   Type 1ifNew "
            "Time 01 Time 02 Time 03 Time 04 Time 05 Fare Zn\n";
  report << "=== =========== =========== ===== ==================== ========= ===== ====== ====== "
            "========================= ========================= ========================= "
            "========================= ==== ====== ======= ======= ======= ======= ======= =======\n";

  // The loop gathers the figures for the limit checks while it writes, so those checks can only
  // follow it.
  int new_stations = 0;
  int highest_group = -9999;
  for (int n : station_write_order(data.stations)) {
    const Station& s = data.stations[static_cast<std::size_t>(n - 1)];
    report << station_listing_line(n, s) << "\n";
    asc.stream() << station_record(s) << "\r\n";
    if (s.STATNEWS > 0) ++new_stations;
    highest_group = std::max(highest_group, static_cast<int>(s.STATGRPI));
  }
  // Flushed before the checks, so the listing is in the report even when a limit ends the run.
  report.flush();

  // Groups 249 and 250 bring up this box but still get past the hard limit below; 251 shows the
  // box and then ends the run.
  if (highest_group > kGroupWarnLimit)
    tool_box(g, "Error",
             "Highest station group, " + format_i(highest_group, 6) + ", exceeds limit of " +
                 format_i(kGroupWarnLimit, 6) + ". Please correct station file and try again.",
             true);
  // Here the box and the end of the run share one limit: 260 new stations pass, 261 do both.
  if (new_stations > kMaxNewStations)
    tool_box(g, "Error",
             "# of separate station sequences, " + format_i(new_stations, 6) + ", exceeds limit of " +
                 format_i(kMaxNewStations, 6) + ". Please correct station file and try again.",
             true);
  // A table the later steps cannot use is not put in place of the last good one.
  if (highest_group > kGroupHardLimit || new_stations > kMaxNewStations) {
    // Thrown before either commit, so neither table file replaces its predecessor.
    g.RUNSTATUS = 9;
    throw common::ProgramEnd{common::kExitFatal};
  }
  if (!dct.commit()) tool_error(g, " Cannot create station dictionary file :" + dct_path);
  if (!asc.commit()) tool_error(g, " Cannot create station table file :" + asc_path);
}

}  // namespace zonetools::catchmap
