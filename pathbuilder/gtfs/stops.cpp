/*
 * Fills one stop table from three sources in a fixed order: zone centroids, park-and-ride
 * facilities, then the stops of each feed. A stop's number is its position in that table plus one,
 * so the order of the reads decides the numbers, and records must not be moved afterwards. When
 * the table is complete, a sorted index from stop code to stop number is built beside it, and a
 * code that occurs twice ends the load. The finished table can then be used to recompute the eight
 * latitude bands, and a point can be tested against those bands.
 */
#include "pathbuilder/gtfs/stops.h"

#include <algorithm>
#include <numeric>

#include "common/distance.h"
#include "pathbuilder/gtfs/feed_file.h"
#include "pathbuilder/gtfs/fixed_format.h"
#include "pathbuilder/gtfs/pnr.h"

namespace pathbuilder::gtfs {

namespace {

constexpr std::string_view kLabel = "Stop File";

std::string stops_limit_message() {
  return "***Error: Number of stops exceeds program dimensions" + fmt_i(kMaxStops, 5);
}

// Runs before the other sources, so with a table that starts empty centroid i becomes stop number
// i + 1 and the first NCENT stops are the centroids.
void add_centroid_stops(GtfsIo& io, const GtfsLoadSettings& s, GtfsTables& t,
                        const std::vector<CentroidPoint>& centroids) {
  for (std::size_t i = 0; i < centroids.size(); ++i) {
    const CentroidPoint& c = centroids[i];
    if (t.STOP.size() >= static_cast<std::size_t>(kMaxStops)) fail(io, stops_limit_message());
    StopRecord st;
    if (!s.PERSON_TRIPS) {
      // The zone number is the position in the list counted from 1, not the zone key; the key goes
      // into the name alone. The first centroid is therefore zone 1 whatever its key is.
      st.stop_id = "Z" + fmt_i0(static_cast<std::int64_t>(i) + 1, 8) + ">";
      st.stop_name = "Zone - " + fmt_a(c.zone_key, 12);
    } else {
      std::string fips = fmt_a(c.fips, 8);
      // A fips value can occur with two kinds of centroid, and the closing mark keeps their ids
      // apart: ">" when cfn is 1, "<" otherwise. The name carries the same distinction as a final
      // 1 or 2.
      st.stop_id = "Z" + fips + (c.cfn == 1 ? ">" : "<");
      st.stop_name = "Zone - " + fips + (c.cfn == 1 ? "1" : "2");
    }
    st.stop_name = std::string(rtrim(st.stop_name));
    st.stop_desc = st.stop_name;
    st.stop_lat = c.lat;
    st.stop_lon = c.lon;
    // Longitudes up to 360 pass, so both the -180 to 180 and the 0 to 360 conventions are
    // accepted; 285 is as valid here as -75. A bad centroid clears INPUTOK and the loop goes on,
    // so one run reports all of them before build_stop_table ends the load.
    if (st.stop_lat < -90 || st.stop_lat > 90 || st.stop_lon < -180 || st.stop_lon > 360) {
      io.to_report("*** error bad latitude/longitude for stop: " + st.stop_id + " -- " +
                   fmt_f(st.stop_lat, 20, 6) + fmt_f(st.stop_lon, 20, 6));
      io.INPUTOK = 0;
    }
    t.STOP.push_back(std::move(st));
  }
  t.NCENT = static_cast<int>(centroids.size());
}

// The stop code rule: the kept id, long ids through the long-name list.
IdCode stop_code(GtfsIo& io, GtfsTables& t, const FeedSettings& fd, std::string_view id) {
  // An empty code means that the long-name list has no room for the id. Stop ids and parent
  // stations both pass through here, so equal ids in a feed get equal codes.
  IdCode c = code_id(t.longnames, kept_id(id, fd.STOPIDBEGCOL, fd.STOPIDENDCOL), fd.GTFROOTSUFFIXOF);
  if (c.empty()) fail(io, too_many_long_names_message());
  return c;
}

// The feed number k counts from 1 and is stored in each stop, which lets the duplicate message
// name the file the stop came from. A stops.txt that can't be opened ends the load, while an empty
// one adds no stops.
void read_feed_stops(GtfsIo& io, GtfsTables& t, const FeedSettings& fd, int k) {
  std::string path = feed_file_path(fd, "stops.txt");
  io.message("+Reading Stop File: " + path.substr(0, 70));
  auto file = open_text_file(io, path);
  if (!file) fail_lines(io, {"Unable to open stops file:" + path, cannot_open(path)});
  io.to_report("Processing stop file: " + path);
  t.record_files_of_feed(k).stops = file->path();
  if (file->line_count() == 0) return;
  auto names = header_names(file->line(0), 15);
  int c_id = find_column_prefix_last(names, "STOP_ID");
  int c_name = find_column_prefix_last(names, "STOP_NAME");
  int c_desc = find_column_prefix_last(names, "STOP_DESC");
  int c_lat = find_column_prefix_last(names, "STOP_LAT");
  int c_lon = find_column_prefix_last(names, "STOP_LON");
  int c_parent = find_column_prefix_last(names, "PARENT_STATION");
  require_columns(io, *file,
                  {{c_id, "***Error: No stop_id field in stop file"},
                   {c_name, "***Error: No stop_name field in stop file", false},
                   {c_lat, "***Error: No stop_lat field in stop file"},
                   {c_lon, "***Error: No stop_lon field in stop file"}});

  NotUtf8Names not_utf8;
  for (std::size_t li = 1; li < file->line_count(); ++li) {
    std::string_view line = file->line(li);
    if (is_blank(line)) continue;
    if (t.STOP.size() >= static_cast<std::size_t>(kMaxStops)) fail(io, stops_limit_message());
    StopRecord st;
    st.stop_suffix = fd.GTFROOTSUFFIXOF;
    st.gtfs_set = k;
    const csvfields::FieldText id = io.fieldc(line, c_id);
    st.stop_id = stop_code(io, t, fd, id.view());
    // Keeps where the record stood and its id before and after the column cut, for
    // build_stop_index to explain a duplicate.
    st.source = record_source(li, id.view(), kept_id(id.view(), fd.STOPIDBEGCOL, fd.STOPIDENDCOL));
    const csvfields::FieldText name = io.fieldc(line, c_name);
    const csvfields::FieldText desc = io.fieldc(line, c_desc);
    st.stop_name = name_field(name.view(), 40);
    // Column numbers start at 1 and 0 means the column is absent. Without a description column the
    // stop's name serves as its description.
    st.stop_desc = c_desc ? name_field(desc.view(), 40) : st.stop_name;
    not_utf8.check(io.fieldc(line, c_id).view(), {name.view(), desc.view()});
    st.stop_lat = io.fieldr(line, c_lat, kLabel);
    st.stop_lon = io.fieldr(line, c_lon, kLabel);
    if (c_parent) {
      std::string parent = io.fieldc(line, c_parent).str();
      // The parent is coded by the same rule as stop_id, so it can be compared with the codes of
      // other stops. Ten blanks stand for a stop that names no parent.
      st.parent_sta = parent.empty() ? IdCode(10, ' ') : stop_code(io, t, fd, parent);
    }
    // The stop code keeps its "~" so that stop_times.txt, transfers.txt and
    // the edit list, which code the same id, still find the stop.
    std::replace(st.stop_name.begin(), st.stop_name.end(), '~', ' ');
    std::replace(st.stop_desc.begin(), st.stop_desc.end(), '~', ' ');
    // A zero coordinate is taken as one that could not be read. The stop is reported but still
    // added, and INPUTOK is left alone. The test comes before push_back, so the size plus one is
    // the number this stop is about to get: with 41 stops in the table the message says 42.
    if (st.stop_lat == 0.0f || st.stop_lon == 0.0f)
      io.to_report("***Unread lat or lon for stop record " +
                   fmt_i(static_cast<std::int64_t>(t.STOP.size()) + 1, 5) + "-(" +
                   std::string(trim(line)) + ")");
    t.STOP.push_back(std::move(st));
  }
  not_utf8.tell(io, "stops have names", path);
}

// Sorts positions instead of the records, because a stop's number is its position and must stay as
// it is. Codes and numbers are parallel lists in code order: stops C, A, B give the codes A, B, C
// with the numbers 2, 3, 1.
void build_stop_index(GtfsIo& io, GtfsTables& t) {
  const std::size_t n = t.STOP.size();
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (t.STOP[a].stop_id != t.STOP[b].stop_id) return t.STOP[a].stop_id < t.STOP[b].stop_id;
    // Equal codes fall back to table order, so the result doesn't depend on how the sort treats
    // ties, and in a duplicate pair the earlier record comes first.
    return a < b;
  });
  t.STOPKEY.codes.clear();
  t.STOPKEY.numbers.clear();
  t.STOPKEY.codes.reserve(n);
  t.STOPKEY.numbers.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const StopRecord& st = t.STOP[order[i]];
    // Sorting has put equal codes side by side, so comparing with the previous entry finds any
    // duplicate. The first one found ends the load, since a code must lead to one stop number.
    if (i > 0 && st.stop_id == t.STOP[order[i - 1]].stop_id) {
      const StopRecord& a = t.STOP[order[i - 1]];
      std::vector<std::string> lines{"***Error: Duplicate Stop Key>" + st.stop_id + "<",
                                     "***  Original (long) stop_id>" + orig_name(t, st.stop_id).substr(0, 90) + "<",
                                     "***  stop_name              >" + st.stop_name + "<"};
      if (std::string cause = given_twice("stop_id", feed_id(t, st.stop_id), a.source,
                                          t.files_of_feed(a.gtfs_set).stops, st.source,
                                          t.files_of_feed(st.gtfs_set).stops);
          !cause.empty())
        lines.push_back(cause);
      fail_lines(io, lines);
    }
    t.STOPKEY.codes.push_back(st.stop_id);
    t.STOPKEY.numbers.push_back(static_cast<std::int64_t>(order[i]) + 1);
  }
}

}  // namespace

// Neighbouring bands share an edge latitude and may have different longitude limits, so a point on
// the edge is accepted if either box holds it.
bool in_bands(const Bands& bands, float lat, float lon) {
  for (const LatBand& b : bands)
    if (lat >= b.lat_min && lat <= b.lat_max && lon >= b.lon_min && lon <= b.lon_max) return true;
  return false;
}

float ll2d(float lat1, float lon1, float lat2, float lon2) {
  return static_cast<float>(common::LL2D(lat1, lon1, lat2, lon2));
}

void build_stop_table(GtfsIo& io, const GtfsLoadSettings& s, GtfsTables& t,
                      const std::vector<CentroidPoint>& centroids) {
  io.checkpoint();
  add_centroid_stops(io, s, t, centroids);
  read_pnr_facilities(io, s, t);
  for (int k = 1; k <= feed_count(s); ++k) read_feed_stops(io, t, feed(s, k), k);

  // Tested after all sources are read, so that errors which only clear INPUTOK are reported
  // together in one run.
  if (io.INPUTOK != 1) fail(io, "***Errors during input data entry, no paths processed ");
  if (t.STOP.empty()) fail(io, "***Warning: Number of stop equals zero-no paths to process");
  io.to_report(" Number of stops: " + fmt_i(t.NS(), 6));
  // The listing is written before the index is built, so it is already in the report when a
  // duplicate code ends the load.
  if (s.DEBUG >= 1) {
    io.to_report(
        " istop  stop_id             stop_name                      stop_desc               "
        "stop_lat    stop_lon    PNR-Type PNR-Cost");
    io.to_report(
        " ====== ========== ============================== ============================== "
        "============ ============ ======== ========");
    for (std::size_t i = 0; i < t.STOP.size(); ++i) {
      const StopRecord& st = t.STOP[i];
      io.to_report(" " + fmt_i(static_cast<std::int64_t>(i) + 1, 6) + " " + st.stop_id + " " +
                   fmt_a(st.stop_name, 30) + " " + fmt_a(st.stop_desc, 30) + " " +
                   fmt_f(st.stop_lat, 12, 6) + " " + fmt_f(st.stop_lon, 12, 6) + " " +
                   fmt_i(st.stop_pnrtype, 5) + "   " + " " + fmt_f(st.stop_pnrcost, 8, 2));
    }
  }
  build_stop_index(io, t);
}

// Works in three steps: the latitude range of all stops, widened by the buffer, is cut into eight
// equal bands; each band gets the longitude range of its own stops, also widened; bands without
// stops borrow the longitudes of a neighbour. The bands passed in must have at least eight
// entries, and their old values are overwritten.
void revise_bands_from_stops(GtfsIo& io, const GtfsLoadSettings& s, const GtfsTables& t,
                             Bands& bands) {
  float latmax = -99999.0f, latmin = 99999.0f, lonmax = -99999.0f, lonmin = 99999.0f;
  for (const StopRecord& st : t.STOP) {
    latmax = std::max(latmax, st.stop_lat);
    latmin = std::min(latmin, st.stop_lat);
    lonmax = std::max(lonmax, st.stop_lon);
    lonmin = std::min(lonmin, st.stop_lon);
  }
  const float lonmid = (lonmax + lonmin) / 2.0f;
  // Measures the north-south extent in miles to turn the buffer distance into degrees. With a
  // buffer of 2 miles and stops spread over 1 degree, about 69 miles, g is 2 / 69 * 1, or about
  // 0.029 degree.
  const float e = ll2d(latmax, lonmid, latmin, lonmid);
  // All stops on one latitude: no spread to scale the buffer by.
  const float g = e > 0.0f ? s.BANDBUFFERDISTANCE / e * (latmax - latmin)
                           : s.BANDBUFFERDISTANCE * 0.02f;
  const float top = latmax + g, bottom = latmin - g;
  // One eighth of the widened range. From 40.0 to 40.8 each band is 0.1 degree high, and the band
  // with k = 2 runs from 40.2 to 40.3.
  const float w = (top - bottom) * 0.125f;
  for (int k = 0; k < 8; ++k) {
    LatBand& b = bands[static_cast<std::size_t>(k)];
    b.lat_min = bottom + static_cast<float>(k) * w;
    // The same expression gives the lower edge of the next band, so the two edges are equal to the
    // last bit and no gap opens between bands.
    b.lat_max = bottom + static_cast<float>(k + 1) * w;
    b.lon_max = -99999.0f;
    b.lon_min = 99999.0f;
    for (const StopRecord& st : t.STOP)
      if (st.stop_lat >= b.lat_min && st.stop_lat < b.lat_max) {
        b.lon_max = std::max(b.lon_max, st.stop_lon);
        b.lon_min = std::min(b.lon_min, st.stop_lon);
      }
    if (b.lon_min > 9999.0f) continue;  // empty band, filled below
    // A degree of longitude shrinks away from the equator, so the band's width in miles is
    // measured at its own middle latitude.
    const float m = (b.lat_min + b.lat_max) / 2.0f;
    const float v = ll2d(m, b.lon_max, m, b.lon_min);
    if (v > 0.0f) {
      const float a = s.BANDBUFFERDISTANCE / v;
      b.lon_max = b.lon_max + a * (b.lon_max - b.lon_min);
      b.lon_min = b.lon_min - a * (b.lon_max - b.lon_min);
    } else {
      // With one longitude in the band there is no width to scale by, so a flat 0.02 degree per
      // unit of buffer distance is used.
      b.lon_max += s.BANDBUFFERDISTANCE * 0.02f;
      b.lon_min -= s.BANDBUFFERDISTANCE * 0.02f;
    }
  }
  // Going north, an empty band takes the longitudes of the band below, which may itself have just
  // been filled, so a run of empty bands is covered in one pass. The limits 9999 and -9999
  // recognise the starting values, which no real longitude reaches.
  for (int k = 1; k < 8; ++k) {
    LatBand& b = bands[static_cast<std::size_t>(k)];
    const LatBand& p = bands[static_cast<std::size_t>(k - 1)];
    if (b.lon_min > 9999.0f) b.lon_min = p.lon_min;
    if (b.lon_max < -9999.0f) b.lon_max = p.lon_max;
  }
  // Empty bands at the southern end had nothing below to copy, so they are filled from the north.
  // If only bands 3 and 6 hold stops, the first pass fills 4, 5, 7 and 8, and this one fills 2 and
  // then 1.
  for (int k = 6; k >= 0; --k) {
    LatBand& b = bands[static_cast<std::size_t>(k)];
    const LatBand& n = bands[static_cast<std::size_t>(k + 1)];
    if (b.lon_min > 9999.0f) b.lon_min = n.lon_min;
    if (b.lon_max < -9999.0f) b.lon_max = n.lon_max;
  }
  io.to_report(" Revised Band Definitions (Based on All Stops)");
  io.to_report("         ----- Latitude -----     -----Longitude -----");
  io.to_report(" band    minimum      maximum     minimum      maximum");
  io.to_report(" ==== ============ ============ ============ ============");
  for (int k = 0; k < 8; ++k) {
    const LatBand& b = bands[static_cast<std::size_t>(k)];
    io.to_report(" " + fmt_i(k + 1, 3) + " " + " " + fmt_f(b.lat_min, 12, 6) + " " +
                 fmt_f(b.lat_max, 12, 6) + " " + fmt_f(b.lon_min, 12, 6) + " " +
                 fmt_f(b.lon_max, 12, 6));
  }
}

}  // namespace pathbuilder::gtfs
