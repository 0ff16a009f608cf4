/*
 * Copies the values of penalty rows onto the stops in t.STOP that they match, then writes the
 * listing. Rows are taken in order and overwrite, never add, so a general "*" row belongs before
 * the rows for single stops. A row reaches a stop only when its feed number and longitude/latitude
 * box fit too. A fare zone below 0 or from 100 up clears io.INPUTOK, and the pass goes on with the
 * next row.
 */
#include "pathbuilder/control/stop_penalties.h"

#include "common/fortran_format.h"
#include "common/text.h"
#include "pathbuilder/gtfs/idcode.h"

namespace pathbuilder {

namespace {

// Feed number 0 fits every feed, and the edges of the box count as inside.
bool applies(const PENALTYROW& r, const gtfs::StopRecord& s) {
  return (r.GTFFileNumber == 0 || r.GTFFileNumber == s.gtfs_set) && r.MinLongitude <= s.stop_lon &&
         r.MinLatitude <= s.stop_lat && s.stop_lon <= r.MaxLongitude && s.stop_lat <= r.MaxLatitude;
}

void apply(const PENALTYROW& r, gtfs::StopRecord& s, int& max_zone) {
  s.walk_pen = r.WalkXtraTime;
  s.knr_pen = r.KNRXtraTime;
  s.pnr_pen = r.PNRXtraTime;
  s.same_xfer = r.InternalXferXtraTime;
  s.diff_xfer = r.ExternalXferXtraTime;
  s.new_sta = static_cast<int>(r.Project_Flag);
  s.fare_zone = static_cast<int>(r.FareZone);
  // The highest zone applied, not the highest left: if a row gives a stop zone 5 and a later one
  // gives it 2, this stays 5.
  if (s.fare_zone > max_zone) max_zone = s.fare_zone;
}

// The fare tables hold zones 1 to 99 only; a zone outside would price rides
// from memory that is not a fare, so it counts as an input error.
void check_fare_zone(gtfs::GtfsIo& io, const PENALTYROW& r) {
  if (r.FareZone >= 0.0f && r.FareZone < 100.0f) return;
  io.message("***Error: Fare zone must be 0 to 99 in Project_Penalty file, stop " + common::trim(r.Stop_ID) +
             ": " + common::trim(common::format_f(r.FareZone, 12, 2)));
  io.INPUTOK = 0;
}

}  // namespace

int apply_stop_penalties(gtfs::GtfsIo& io, const std::vector<PENALTYROW>& rows, gtfs::GtfsTables& t) {
  int max_zone = 0;
  // STOP holds the NCENT centroids and then pnr_count entries ahead of the feed stops; with 100
  // and 20, a "*" row starts at index 120.
  const std::size_t first_gtfs = static_cast<std::size_t>(t.NCENT + t.pnr_count);
  for (const auto& r : rows) {
    check_fare_zone(io, r);
    if (r.FareZone < 0.0f || r.FareZone >= 100.0f) continue;
    const std::string id = common::trim(r.Stop_ID);
    if (id == "*") {
      for (std::size_t i = first_gtfs; i < t.STOP.size(); ++i)
        if (applies(r, t.STOP[i])) apply(r, t.STOP[i], max_zone);
      continue;
    }
    std::string kept = common::rtrim(r.Stop_ID);
    char suffix = ' ';
    const std::size_t L = kept.size();
    // "ABC&X" becomes "ABC" with suffix 'X'. At least one character must stand before the '&', so
    // "&X" is kept whole.
    if (L >= 3 && kept[L - 2] == '&') {
      suffix = kept[L - 1];
      kept.resize(L - 2);
    }
    kept = common::rtrim(kept);
    // An id the long-name list does not hold is no stop's code.
    const gtfs::IdCode code = kept.size() >= 10 ? gtfs::lookup_code(t.longnames, kept, suffix)
                                                : gtfs::short_code(kept.substr(0, 9), suffix);
    if (code.empty()) continue;
    // The result is a 1-based stop number; zero or less means no stop has the code, and the row is
    // passed over.
    const std::int64_t n = t.STOPKEY.find(code);
    if (n <= 0) continue;
    auto& stop = t.STOP[static_cast<std::size_t>(n - 1)];
    if (applies(r, stop)) apply(r, stop, max_zone);
  }

  io.to_report(" ");
  io.to_report("Stop ids with non-zero penalties, new-station flags, or fare zones");
  io.to_report("gtfs set  stop_id    longitude   latitude   new-sta walk-pen  knr-pen    pnr-pen  same-xfer "
               "diff-xfer fare zone parent_sta");
  io.to_report("======== ========== =========== =========== ======= ========= ========= ========= ========= "
               "========= ========= ==========");
  using common::format_f;
  using common::format_i;
  for (const auto& s : t.STOP) {
    // A new_sta other than 1 does not bring a stop into the listing by itself.
    if (s.walk_pen == 0 && s.knr_pen == 0 && s.pnr_pen == 0 && s.same_xfer == 0 && s.diff_xfer == 0 &&
        s.fare_zone == 0 && s.new_sta != 1)
      continue;
    std::string line = format_i(s.gtfs_set, 5) + "    " + s.stop_id + " " + format_f(s.stop_lon, 11, 6) + " " +
                       format_f(s.stop_lat, 11, 6) + " " + format_i(s.new_sta, 4) + "   ";
    for (float v : {s.walk_pen, s.knr_pen, s.pnr_pen, s.same_xfer, s.diff_xfer}) line += format_f(v, 10, 2);
    line += " " + format_i(s.fare_zone, 9) + " " + s.parent_sta;
    io.to_report(line);
  }
  io.to_report("Maximum Fare Zone=" + format_i(max_zone, 5));
  io.to_report(" ");
  return max_zone;
}

}  // namespace pathbuilder
