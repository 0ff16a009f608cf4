#include "censusflow/stations/stations.h"

#include "censusflow/files/fileop.h"
#include "censusflow/run/cenflow_run.h"
#include "censusflow/util/fixed_columns.h"
#include "common/distance.h"
#include "common/fortran_format.h"
#include "common/shapefile/menu_shapefiles.h"
#include "common/text.h"

namespace censusflow {

namespace {

namespace sf = common::shapefile;

// The station table has no count of its own; the station shapefile it is
// written from (TARVOStationFile, set by the menu) implies one. A table
// written after the shapefile's last change holds exactly its stations, so
// fewer is a table cut short; a shapefile changed since is only out of step.
void check_station_count(CenflowRun& run, const std::string& file) {
  // A prefixed run's tables are not the zone tools' and are not held to them.
  if (!run.s.files.SCEN.empty()) return;
  // The station-buffer tool keeps the records of TARVOTYPE 1 to 8, read in their low 16 bits.
  const auto shapes = sf::count_menu_shapefile("TARVOStationFile", [](const sf::SHAPEREADER& reader, const std::string& rec) {
    const auto type = static_cast<std::int16_t>(
        static_cast<std::uint16_t>(sf::GETDBFFIELDI(reader, "TARVOTYPE", rec, 1) & 0xFFFF));
    return type >= 1 && type <= 8;
  });
  const long held = run.s.NSTATION();
  if (!shapes || shapes->records == held) return;
  const long expected = shapes->records;
  const std::string counts = " holds " + std::to_string(held) + " stations where the station shapefile " + shapes->path +
                             " has " + std::to_string(expected) + " with TARVOTYPE 1 to 8";
  if (held < expected && sf::written_after(file, *shapes)) {
    const std::string msg = "Error reading station file " + file + ": it" + counts +
                            " and is newer than the shapefile, so it was cut short. Abnormal Stop!";
    fatal_box(run, msg);
  }
  const std::string msg = "WARNING: the station file " + file + counts +
                          ": run the station-buffer tool again to bring the station file up to date";
  run.warn(msg);
}

}  // namespace

void STATIONZONE(SETUP& s) {
  auto qualifies = [](const STATIONRECORD& st, int slot) {
    const bool pnr = st.USEFLG == 2 || st.USEFLG == 4;
    const bool in_use = slot == 1 || slot == 3 ? st.USEFLG > 0 : pnr;
    return in_use && (slot <= 2 || st.NEWSTA != 1);
  };
  for (int slot = 1; slot <= 4; ++slot) {
    for (ZONERECORD& z : s.ZONE) {
      float best = 1000000.0f;
      int best_station = 0;
      for (int i = 1; i <= s.NSTATION(); ++i) {
        const STATIONRECORD& st = s.STATION[i - 1];
        if (!qualifies(st, slot)) continue;
        // At 0 miles from every zone it would be everyone's nearest station.
        if (!common::has_location(st.YCOORD, st.XCOORD)) continue;
        const float d = static_cast<float>(common::LL2D(z.YCOORD, z.XCOORD, st.YCOORD, st.XCOORD));
        if (d < best) {  // a NaN never replaces the best
          best = d;
          best_station = i;
        }
      }
      z.NEARSTATION[slot - 1] = best_station;
      z.NEARESTDISTANCE[slot - 1] = best;
    }
  }
}

void read_stations_and_nearest(CenflowRun& run) {
  SETUP& s = run.s;
  run.log("");
  run.log("Determining nearest station for each tract, block group or zone...");
  FILEOP(run, s.files.station, kInput, kOpenRead, {kStderr, kLog});
  const std::string file = run.IOFILENAME;
  run.log("");
  run.log("Station Coordinate File");
  std::string header = common::format_a("Station", 26) + common::format_a("X-Coord", 20) +
                       common::format_a("Y-Coord", 20) + " New";
  for (int g = 1; g <= 10; ++g) header += " LINE" + common::format_i(g, 2, 2);
  run.log(header);
  s.STATION.clear();
  std::string line;
  long line_number = 0;
  while (run.units.read_line(kInput, line)) {
    ++line_number;
    if (s.NSTATION() == kMaxStations) {
      const std::string msg = "Error! Too many stations in " + file + " (Limit=" +
                              std::to_string(kMaxStations) + "). Program abnormal stop.";
      fatal_box(run, msg);
    }
    const LinePlace at{file, line_number};
    STATIONRECORD st;
    st.SIDNO = column_int(run, at, line, 1, 10);
    // The flags in columns 71-76 end the fields read: a shorter line was cut.
    require_line_length(run, at, line, 76);
    st.XCOORD = column_real(run, at, line, 11, 30);
    st.YCOORD = column_real(run, at, line, 31, 50);
    st.STATNAME = column_text(line, 51, 70);
    st.USEFLG = column_int(run, at, line, 71, 73);
    st.NEWSTA = column_int(run, at, line, 74, 76);
    st.TIME.fill(-1.0f);
    s.STATION.push_back(st);
    std::string listing = fmt_i(s.NSTATION(), 5) + " " + st.STATNAME + fmt_f(st.XCOORD, 20, 2) +
                          fmt_f(st.YCOORD, 20, 2) + " " + fmt_i(st.NEWSTA, 3);
    for (int t = 0; t < 10; ++t) listing += fmt_f(st.TIME[t], 7, 1);
    run.log(listing);
  }
  require_ended_last_line(run, file, line_number);
  require_records(run, file, s.NSTATION(), "station");
  FILEOP(run, s.files.station, kInput, kClose, {kStderr, kLog});
  check_station_count(run, file);
  int unlocated = 0;
  for (const STATIONRECORD& st : s.STATION)
    if (st.USEFLG > 0 && !common::has_location(st.YCOORD, st.XCOORD)) ++unlocated;
  if (unlocated > 0)
    run.log("Warning: " + std::to_string(unlocated) +
            " station(s) in use without a location (a coordinate of 0) skipped in the nearest-station search");
  STATIONZONE(s);
}

}  // namespace censusflow
