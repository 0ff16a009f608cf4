/*
 * Builds the table of centroids that paths run between, from fixed-column zone lines or from
 * person trips that give two centroids each. read_zone_centroids() drives it: the table is filled,
 * census blocks then set walk factors by zone key, print numbers are given out, and the latitude
 * bands are computed and listed. The steps share out.CENTROID and build on what earlier ones left
 * there, so their order matters. Damaged input ends the run through fatal(), while the
 * census-block file may be absent. In person-trip mode the period in the settings can widen as
 * trips are read.
 */
#include "pathbuilder/control/zone_centroids.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "common/block_coverage.h"
#include "common/fortran_format.h"
#include "common/line_check.h"
#include "common/shapefile/menu_shapefiles.h"
#include "common/text.h"
#include "common/csv/read_field.h"
#include "pathbuilder/gtfs/feed_file.h"
#include "pathbuilder/run/run_error.h"

namespace pathbuilder {

namespace {

// Columns are 1-based and inclusive: 16 to 18 is substr(15, 3). A line that ends inside the range
// gives the part it has, and one that ends before it gives an empty view, so substr never starts
// past the end.
std::string_view cols(std::string_view line, std::size_t from, std::size_t to) {
  if (line.size() < from) return {};
  return line.substr(from - 1, to - from + 1);
}

bool real_cols(std::string_view line, std::size_t from, std::size_t to, float& v) {
  auto r = common::read_f(cols(line, from, to));
  if (!r) return false;
  v = static_cast<float>(*r);
  return true;
}

// Millionths of a degree are accepted for coordinates.
float degrees(float v) { return (v > 1000.0f || v < -1000.0f) ? v / 1000000.0f : v; }

// Callers rely on this not returning: read_zone_centroids(), for one, uses the opened file right
// after the test that calls it.
[[noreturn]] void fatal(gtfs::GtfsIo& io, const std::string& msg, bool box = false) {
  gtfs::fail(io, msg, {.report = true, .box = box});
}

// The test comes before the push, so exactly kMaxCentroids (100000) entries fit and the next one
// ends the run. A person trip uses two, which leaves room for 50000 kept trips.
void add_centroid(gtfs::GtfsIo& io, CentroidPhase& out, CENTROIDRECORD c) {
  if (out.CENTROID.size() >= kMaxCentroids)
    fatal(io, "***Error: Number of centroids exceeds program dimensions" +
                  common::format_i(static_cast<std::int64_t>(kMaxCentroids), 5));
  out.CENTROID.push_back(std::move(c));
}

// The zone tables the zone tools write hold no NUL, no overlong line and no
// line short of its last field: each is a damaged file, not a blank to read
// past. `width` is the columns a whole line fills at least.
void require_whole_lines(gtfs::GtfsIo& io, const gtfs::TextFile& file, std::size_t width) {
  if (file.first_nul_line() > 0)
    fatal(io, "***Error: " + common::line_message(file.path(), static_cast<long>(file.first_nul_line()), "NUL byte"));
  if (file.overlong_line() > 0)
    fatal(io, "***Error: " + common::line_message(file.path(), static_cast<long>(file.overlong_line()),
                                                  "line longer than " + std::to_string(common::kMaxLineLength) +
                                                      " characters"));
  for (std::size_t i = 0; i < file.line_count(); ++i) {
    const std::string_view line = file.line(i);
    // A blank line (a last line end, say) holds nothing to lose.
    if (!common::rtrim_view(line).empty() && line.size() < width)
      fatal(io, "***Error: " + common::line_message(file.path(), static_cast<long>(i + 1),
                                                    common::short_line_fault(std::string(line), width)));
  }
}

// The zone data file has no count of its own; the district-zone shapefile
// that CATCHMAP writes with it (TARVODistrictZone, set by the menu) holds one
// polygon per zone line, and the planner edits only its attributes. Fewer
// lines than polygons is a file cut short. Only the file the menu names
// (TARVOZoneDataFile) is held to it: a test run's zone file, say, is not.
void check_zone_count(gtfs::GtfsIo& io, const gtfs::TextFile& file, std::size_t zones) {
  namespace sf = common::shapefile;
  if (!sf::names_menu_table(file.path(), "TARVOZoneDataFile")) return;
  const auto shapes = sf::count_menu_shapefile("TARVODistrictZone");
  // Without a shapefile there is nothing to compare. More lines than polygons pass; 950 lines
  // against 1000 polygons do not.
  if (!shapes || static_cast<long>(zones) >= shapes->records) return;
  fatal(io, "***Error: zone data file " + file.path() + ": " + std::to_string(zones) +
                " zone lines where the district-zone shapefile " + shapes->path + " written with it has " +
                std::to_string(shapes->records) + " zones: the file is cut short");
}

void read_zone_data(gtfs::GtfsIo& io, const RUNSETTINGS& s, const gtfs::TextFile& file, CentroidPhase& out) {
  io.to_report("Processing centroid file: " + file.path());
  // The zone key starts in column 93, after the coordinates: a line that
  // ends before it was cut.
  require_whole_lines(io, file, 93);
  for (std::size_t i = 0; i < file.line_count(); ++i) {
    const std::string_view line = file.line(i);
    if (common::rtrim_view(line).empty()) continue;
    CENTROIDRECORD c;
    if (!parse_zone_data_line(line, c))
      fatal(io, "***Error: Unreadable number in zone data file, line " + std::to_string(i + 1) + ": " +
                    std::string(line.substr(0, 60)));
    c.time = static_cast<float>(s.PERIODSTART);
    add_centroid(io, out, std::move(c));
  }
  // Counts centroids, not lines, so blank lines do not hide a missing zone. It relies on the table
  // having been empty when this function began.
  check_zone_count(io, file, out.CENTROID.size());
}

// Minutes after midnight from fixed places in the text: "07:30:30" gives 7 * 60 + 30 + 0.5 =
// 450.5. Hours are not capped at 24, so "25:10:00" gives 1510. On failure `minutes` is left alone.
bool read_clock(std::string_view text, float& minutes) {
  if (text.size() < 8) return false;
  auto h = common::read_f(text.substr(0, 2));
  auto m = common::read_f(text.substr(3, 2));
  auto sec = common::read_f(text.substr(6, 2));
  if (!h || !m || !sec) return false;
  minutes = static_cast<float>(*h * 60.0 + *m + *sec / 60.0);
  return true;
}

// Turns each kept trip into two neighbouring centroids, end 1 and then end 2, which share the zone
// key from field 1. A trip outside the record range is dropped before its time is read, so only a
// bad time inside the range ends the run.
void read_person_trips(gtfs::GtfsIo& io, RUNSETTINGS& s, const gtfs::TextFile& file, CentroidPhase& out) {
  io.to_report("Processing centroid file: " + file.path());
  csvfields::FieldSink sink{*io.shell, io.report};
  const char* label = "Centroid File";
  using csvfields::skednet::READFIELDC;
  using csvfields::skednet::READFIELDR;
  bool first_kept = true;
  for (std::size_t i = 1; i < file.line_count(); ++i) {
    const std::int64_t rec = static_cast<std::int64_t>(i);
    const std::string_view line = file.line(i);
    if (s.PERSON_TRIPSTART > 0 && rec < s.PERSON_TRIPSTART) continue;
    if (s.PERSON_TRIPEND > 0 && rec > s.PERSON_TRIPEND) continue;
    const std::string time_text = READFIELDC(sink, 2, line, label, io.INPUTOK).str();
    float t = 0;
    if (!read_clock(time_text, t)) {
      io.message("***Error: times in person_trips.txt must be formated as 99:99:99 with 2 digits for hours, "
                 "minutes, and seconds");
      fatal(io, "           Time in person_trips.txt was formatted as: " + time_text);
    }
    // With a PERIODSTART of 420 this keeps trips from 405 to 465, ends included. The window cannot
    // drift as the loop runs: when WAITCALCTYPE is not 0, ctime equals PERIODSTART and the update
    // below leaves the start alone.
    if (s.WAITCALCTYPE != 0 && !(s.PERIODSTART - 15 <= t && t <= s.PERIODSTART + 45)) continue;
    const std::string fips = common::pad(READFIELDC(sink, 1, line, label, io.INPUTOK).view(), 8);
    const float ctime = s.WAITCALCTYPE == 0 ? t : static_cast<float>(s.PERIODSTART);
    for (int k = 1; k <= 2; ++k) {
      CENTROIDRECORD c;
      c.FIPS = fips;
      c.TAZ = common::pad(READFIELDC(sink, 3 * k, line, label, io.INPUTOK).view(), 7);
      c.CFN = k;
      c.lat = READFIELDR(sink, 3 * k + 1, line, label, io.INPUTOK);
      c.lon = READFIELDR(sink, 3 * k + 2, line, label, io.INPUTOK);
      c.zonekey = common::rtrim(fips);
      c.time = ctime;
      c.walkbound = 999999.0f;
      add_centroid(io, out, std::move(c));
    }
    // The start moves only when WAITCALCTYPE is 0 and trips keep their own times: a trip at 400.5
    // pulls a start of 420 down to 400. The end can move in either mode: with ctime 420 and
    // MAXTRIPMIN 120 it becomes at least 540.
    if (ctime < s.PERIODSTART) s.PERIODSTART = static_cast<int>(ctime);
    if (ctime + s.MAXTRIPMIN > s.PERIODEND) s.PERIODEND = static_cast<int>(ctime + s.MAXTRIPMIN);
    // Uses the trip's own time t, not ctime, so the real spread is kept even when the centroids
    // are all set to PERIODSTART. first_kept lets the first trip set both ends whatever they held.
    if (first_kept || t < out.person.first) out.person.first = t;
    if (first_kept || t > out.person.last) out.person.last = t;
    first_kept = false;
  }
}

void read_census_blocks(gtfs::GtfsIo& io, const RUNSETTINGS& s, CentroidPhase& out) {
  const std::string path = common::rtrim(s.TAZPREFIX) + "CensusBlocksinTAZ.asc";
  io.message("+Reading Zone Census Blocks Data File: " + path);
  auto file = gtfs::TextFile::open(path);
  if (!file) return;  // optional
  io.to_report("Processing zone census block file: " + file->path());
  // A key and its count fill 22 columns. Every zone system has zones with
  // blocks, so a table without a line is one lost, not one to read past.
  require_whole_lines(io, *file, 22);
  if (std::all_of(file->lines().begin(), file->lines().end(),
                  [](std::string_view l) { return common::rtrim_view(l).empty(); }))
    fatal(io, "***Error: census-block file " + file->path() + " holds no zone lines");
  // Centroids by zone key, in table order: a line goes to the first one with an area.
  std::unordered_map<std::string, std::vector<std::size_t>> by_key;
  std::vector<std::string> zones, counted;
  for (std::size_t i = 0; i < out.CENTROID.size(); ++i) {
    by_key[common::rtrim(out.CENTROID[i].zonekey)].push_back(i);
    zones.push_back(out.CENTROID[i].zonekey);
  }
  for (const std::string_view line : file->lines()) {
    auto it = by_key.find(common::rtrim(cols(line, 1, 12)));
    if (it == by_key.end()) continue;
    float blocks = 0;
    if (!real_cols(line, 13, 22, blocks)) continue;
    // Recorded before the area test: a zone whose line was read counts as covered even if no
    // centroid of it has an area.
    counted.push_back(it->first);
    for (std::size_t i : it->second) {
      auto& c = out.CENTROID[i];
      // Keeps the division below off a zero area. Centroids made from person trips are given no
      // area, so they stay unchanged here.
      if (c.area <= 0.0f) continue;
      c.blocks = blocks;
      c.PEF = blocks / c.area;
      c.walkfactor = walk_factor(s, c.PEF);
      break;
    }
  }
  // Zones without blocks are normal, but so is their walk factor of 1.0 for
  // a file cut short: the planner is told how many there are.
  const std::string warning =
      common::block_coverage_warning(common::block_coverage(std::move(zones), std::move(counted)),
                                     "the zone data file", file->path(), "Their walk factor stays 1.0.");
  if (!warning.empty()) {
    io.message("***" + warning);
    io.to_report("***" + warning);
  }
  using common::format_f;
  io.to_report("");
  io.to_report(" PEF Calculation");
  for (int k = 1; k <= s.NPEF; ++k)
    io.to_report(" PEF Break " + common::format_i(k, 1) + "=" + format_f(s.PEFBREAK[k - 1], 10, 2) + " Factor=" +
                 format_f(s.PEFFACTOR[k - 1], 10, 2));
  io.to_report("");
  io.to_report("  TAZ           Area        Blocks      PEF       WalkFactor");
  io.to_report("============ =========== =========== =========== ===========");
  for (const auto& c : out.CENTROID)
    io.to_report(common::pad(c.zonekey, 12) + format_f(c.area, 12, 4) + format_f(c.blocks, 12, 4) +
                 format_f(c.PEF, 12, 4) + format_f(c.walkfactor, 12, 4));
}

// Gives print numbers in the order of the centroid table, not of the lists. Centroids that share a
// key each take a number of their own, and the default of zero stays on those not selected.
void mark_print_zones(gtfs::GtfsIo& io, const RUNSETTINGS& s, CentroidPhase& out) {
  io.to_report(" origin centroids for printing paths");
  for (std::size_t i = 0; i < s.PRINTICENTROID.size(); ++i)
    io.to_report(common::format_i(static_cast<std::int64_t>(i + 1), 5) + ":" + s.PRINTICENTROID[i]);
  io.to_report(" destination centroids for printing paths");
  for (std::size_t i = 0; i < s.PRINTJCENTROID.size(); ++i)
    io.to_report(common::format_i(static_cast<std::int64_t>(i + 1), 5) + ":" + s.PRINTJCENTROID[i]);

  auto key_set = [](const std::vector<std::string>& list, bool& star) {
    std::unordered_set<std::string> keys;
    for (const auto& k : list) {
      const std::string t = common::rtrim(k);
      if (t == "*") star = true;
      keys.insert(t);
    }
    return keys;
  };
  bool ostar = false, dstar = false;
  const auto okeys = key_set(s.PRINTICENTROID, ostar);
  const auto dkeys = key_set(s.PRINTJCENTROID, dstar);
  int norig = 0, ndest = 0;
  for (auto& c : out.CENTROID) {
    const std::string key = common::rtrim(c.zonekey);
    if (ostar || okeys.count(key)) {
      // Selected trip centroids all get number 1 and the count stays 1, so the limits below cannot
      // stop a run with many trips.
      if (s.PERSON_TRIPS) {
        norig = 1;
        c.printorigin = 1;
      } else if (++norig <= kStoredPrintOrigins) {
        // The count goes on past the last number stored, which lets the check below see how many
        // were selected. The highest number stored, 5000, fits the 16-bit field.
        c.printorigin = static_cast<std::int16_t>(norig);
      }
    }
    if (dstar || dkeys.count(key)) {
      if (s.PERSON_TRIPS) {
        ndest = 1;
        c.printdest = 1;
      } else if (++ndest <= kMaxPrintDestinations) {
        c.printdest = static_cast<std::int16_t>(ndest);
      }
    }
  }
  if (norig > kMaxPrintOrigins || ndest > kMaxPrintDestinations)
    fatal(io,
          "***Error: Too many zones in the district file with a non-blank district name.  TARVO requires you to "
          "have just one zone with a non-blank district name in each district . This coding identifies zones for "
          "generating path traces.  Please update your district file and try again.",
          true);
}

void list_centroids_and_bands(gtfs::GtfsIo& io, const CentroidPhase& out) {
  using common::format_f;
  using common::format_i;
  io.to_report(" Number of centroids: " + format_i(static_cast<std::int64_t>(out.CENTROID.size()), 6));
  io.to_report(" icent  FIPS/Rec Seq   TAZ     Latitude    Longitude   FullTAZName  Prn Path");
  io.to_report(" ====== ======== === ======= ============ ============ ============ ========");
  for (std::size_t i = 0; i < out.CENTROID.size(); ++i) {
    const auto& c = out.CENTROID[i];
    io.to_report(" " + format_i(static_cast<std::int64_t>(i + 1), 6) + " " + common::pad(c.FIPS, 8) + " " +
                 format_i(c.CFN, 3) + " " + common::pad(c.TAZ, 7) + " " + format_f(c.lat, 12, 6) + " " +
                 format_f(c.lon, 12, 6) + " " + common::pad(c.zonekey, 12) + "    " + format_i(c.printorigin, 4) +
                 format_i(c.printdest, 4));
  }
  io.to_report(" Band definitions");
  io.to_report("         ----- Latitude -----     -----Longitude -----");
  io.to_report(" band    minimum      maximum     minimum      maximum");
  io.to_report(" ==== ============ ============ ============ ============");
  for (int k = 0; k < 8; ++k) {
    const auto& b = out.BAND[k];
    io.to_report(" " + format_i(k + 1, 3) + " " + " " + format_f(b.lat_min, 12, 6) + " " + format_f(b.lat_max, 12, 6) +
                 " " + format_f(b.lon_min, 12, 6) + " " + format_f(b.lon_max, 12, 6));
  }
}

}  // namespace

// Stops at the first number it cannot read and returns false with c partly filled, so the caller
// must not use c then.
bool parse_zone_data_line(std::string_view line, CENTROIDRECORD& c) {
  c.FIPS = common::pad(cols(line, 1, 8), 8);
  c.TAZ = common::pad(cols(line, 9, 15), 7);
  auto cfn = common::read_i(cols(line, 16, 18));
  if (!cfn) return false;
  c.CFN = static_cast<int>(*cfn);
  if (!real_cols(line, 19, 26, c.area) || !real_cols(line, 27, 36, c.coverage1) ||
      !real_cols(line, 37, 44, c.coverage2) || !real_cols(line, 45, 52, c.pnrcoverage) ||
      !real_cols(line, 53, 72, c.lat) || !real_cols(line, 73, 92, c.lon))
    return false;
  // A value beyond 1000 either way is taken as millionths: -77036500 becomes about -77.0365, while
  // -77.0365 stays as it is.
  c.lat = degrees(c.lat);
  c.lon = degrees(c.lon);
  // Freed of trailing blanks so that it compares equal with the census keys and the print lists,
  // which are trimmed the same way.
  c.zonekey = common::rtrim(cols(line, 93, 104));
  return true;
}

float walk_factor(const RUNSETTINGS& s, float pef) {
  // An NPEF below 1 is taken as 1, which keeps the index n - 1 from going negative; a single break
  // then gives F[0] for any pef.
  const int n = std::max<int>(1, s.NPEF);
  const auto& B = s.PEFBREAK;
  const auto& F = s.PEFFACTOR;
  if (pef <= B[0]) return F[0];
  if (pef >= B[n - 1]) return F[n - 1];
  // Picks the first break at or above pef. The break before it lies below pef, so the divisor is
  // above zero even where two breaks are equal.
  for (int k = 1; k < n; ++k)
    if (B[k] >= pef) return F[k - 1] + (F[k] - F[k - 1]) * (pef - B[k - 1]) / (B[k] - B[k - 1]);
  // With ordinary numbers the loop has returned by now, since pef is below B[n - 1]; a NaN fails
  // each comparison and ends here.
  return F[n - 1];
}

void read_zone_centroids(gtfs::GtfsIo& io, RUNSETTINGS& s, CentroidPhase& out) {
  out.CENTROID.clear();
  const std::string path =
      common::rtrim(s.TAZPREFIX) + (s.PERSON_TRIPS ? "person_trips.txt" : "ZoneData.asc");
  io.message((s.PERSON_TRIPS ? "+Reading Person Trip File: " : "+Reading Zone Data File: ") + path);
  auto file = gtfs::TextFile::open(path);
  if (!file) fatal(io, "Unable to open centroid file:" + path);
  if (s.PERSON_TRIPS)
    read_person_trips(io, s, *file, out);
  else
    read_zone_data(io, s, *file, out);
  // Needs the zone keys and areas just read, so it cannot go before them. It runs in both modes.
  read_census_blocks(io, s, out);
  if (out.CENTROID.empty()) fatal(io, "***Error: Number of centroids equals zero--no paths to process");
  mark_print_zones(io, s, out);
  out.BAND = latitude_bands(out.CENTROID, s.BANDBUFFERDISTANCE);
  list_centroids_and_bands(io, out);
}

// Same order and length as the centroid table, so an index means the same in both. Zone keys go
// back to their 12 columns after the trim done on reading.
std::vector<gtfs::CentroidPoint> centroid_points(const std::vector<CENTROIDRECORD>& c) {
  std::vector<gtfs::CentroidPoint> p;
  p.reserve(c.size());
  for (const auto& x : c) p.push_back({common::pad(x.zonekey, 12), common::pad(x.FIPS, 8), x.CFN, x.lat, x.lon});
  return p;
}

}  // namespace pathbuilder
