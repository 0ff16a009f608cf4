/*
 * Turns a street shapefile into a walking network and joins zone centroids and stops to it. Street
 * lines become directed links first; their end points, the centroids and the stops become
 * fixed-width text keys, and sorting those keys removes duplicates and fixes the node numbers.
 * Links are then resolved to nodes by binary search, centroids and stops are joined to nearby
 * street nodes by walking outward through the sorted keys, and an index of outgoing links is
 * built. The order of the steps matters, since later ones read the arrays of the shared network
 * object that earlier ones filled.
 */
#include "pathbuilder/network/street_walk.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "common/shapefile/shapefile.h"
#include "common/fields.h"
#include "common/text.h"
#include "pathbuilder/gtfs/fixed_format.h"
#include "pathbuilder/gtfs/stops.h"
#include "pathbuilder/network/selected_nodes.h"
#include "platform/timing.h"

namespace pathbuilder::network {

using gtfs::fmt_a;
using gtfs::fmt_f;
using gtfs::fmt_i;
namespace shp = common::shapefile;

void street_error(gtfs::GtfsIo& io, const std::string& text) { gtfs::fail(io, text, {true, true, "Error"}); }

// The widths 1 + 5 + 9 + 9 + 1 fill the 25 bytes exactly. Numbers have to fit five columns and
// coordinates nine, because consolidate reads the coordinates back from fixed positions.
NodeKey node_key(char type, std::int32_t number, std::int32_t x, std::int32_t y, char closing) {
  const std::string text = std::string(1, type) + fmt_i(number, 5) + fmt_i(x, 9) + fmt_i(y, 9) + closing;
  NodeKey k{};
  std::memcpy(k.data(), text.data(), k.size());
  return k;
}

std::int32_t coord_units(double degrees) {
  // Kept within the key's nine columns; a coordinate that is no number is 0,
  // as an unread one is.
  if (!std::isfinite(degrees)) return 0;
  // Truncation goes toward zero: 37.123456 becomes 3712345 and -122.419999 becomes -12241999. The
  // lower limit has one digit fewer because the minus sign takes a column.
  return static_cast<std::int32_t>(std::clamp(std::trunc(degrees * 100000.0), -99999999.0, 999999999.0));
}

namespace {

constexpr float kConnectRadius = 0.1f;  // miles: the four quadrant connectors
constexpr float kNearestRadius = 0.5f;  // miles: the single nearest connector and the east-west reach
// Roughly 69.17 miles; connect uses it for a cheap lower bound on a node's distance.
constexpr float kMilesPerDegree = 3963.0f * 3.14159265f / 180.0f;  // along a meridian

bool operator_less(const NodeKey& a, const NodeKey& b) { return std::memcmp(a.data(), b.data(), a.size()) < 0; }

std::string clock_text() {
  const std::tm now = platform::local_time_now();
  return fmt_i(now.tm_hour, 2) + ":" + gtfs::fmt_i0(now.tm_min, 2) + ":" + gtfs::fmt_i0(now.tm_sec, 2);
}

float degrees(std::int32_t units) { return static_cast<float>(units / 100000.0); }

// Carries one build from start to end. The network is moved out of w_ when build returns, so an
// instance serves a single call.
class Builder {
 public:
  Builder(gtfs::GtfsIo& io, const RUNSETTINGS& s, const gtfs::GtfsTables& t, const StreetWalkLimits& lim)
      : io_(io), s_(s), t_(t), lim_(lim) {}

  StreetWalkNetwork build(const std::string& shapefile, const std::string& report_name);

 private:
  void read_streets(const std::string& name);
  void add_link(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int8_t dir, float cost,
                const char* source);
  void make_node_keys();
  void consolidate();
  std::int32_t find_node(const NodeKey& key) const;
  void link_nodes();
  bool connect(std::int32_t node, float lat, float lon, const NodeKey& own, const char* prefix);
  void connect_all();
  void build_link_index();
  void review();
  void totals(const std::string& report_name);

  gtfs::GtfsIo& io_;
  const RUNSETTINGS& s_;
  const gtfs::GtfsTables& t_;
  StreetWalkLimits lim_;
  StreetWalkNetwork w_;
  float radius_ = 0;
};

// Appends one directed link to all the WPlink arrays together, so that one index means the same
// link in each. source must hold at least four characters, since four bytes are copied without
// looking for a terminator.
void Builder::add_link(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int8_t dir,
                       float cost, const char* source) {
  if (w_.links() >= lim_.links)
    street_error(io_, "Max number of links: " + fmt_i(lim_.links, 10) + " exceeded. Reduce size of streetfile");
  w_.WPlinkcoords.push_back({x1, x2, y1, y2});
  // Node 0 means unresolved: link_nodes fills in the street links later, while connect sets its
  // own at once.
  w_.WPlinknodes.push_back({0, 0});
  w_.WPlinkdir.push_back(dir);
  w_.WPlinktime.push_back(cost);
  std::array<char, 4> src{};
  std::memcpy(src.data(), source, 4);
  w_.WPlinksource.push_back(src);
}

// Each shape part gives links between its first and last point only. The points between are not
// used, and the cost is the record's LENGTH rather than a measured distance.
void Builder::read_streets(const std::string& path) {
  std::string name = path;
  if (name.size() >= 4 && common::UPPER(name.substr(name.size() - 4)) == ".SHP") name.resize(name.size() - 4);
  io_.to_report("time at begin of street file: " + clock_text());
  io_.message("Reading street shape file: " + name);
  shp::SHAPEREADER reader(shp::shape_limits("SKEDNET"));
  try {
    reader.slot(1).SHAPEFILENAME = name;
    shp::SHAPEOPEN(reader, 1);
    const shp::SHAPESLOT& slot = reader.slot(1);
    bool has_dir = false, has_length = false;
    for (std::int32_t f = 1; f <= slot.SHAPEDBFNFIELD; ++f) {
      std::string field = common::UPPER(slot.SHAPEDBFFIELDNAME[static_cast<std::size_t>(f - 1)]);
      // Cuts the name at the first blank or NUL. The explicit length 2 is needed, because a plain
      // literal would end at the NUL and only blanks would be looked for.
      field = field.substr(0, field.find_first_of(std::string(" \0", 2)));
      const bool dir = field == "DIR", length = field == "LENGTH";
      if (!dir && !length) continue;
      has_dir = has_dir || dir;
      has_length = has_length || length;
      const auto i = static_cast<std::size_t>(f - 1);
      io_.to_report("Length field in shape file at>" + fmt_a(field, 10) + "< " + fmt_i(f, 5) +
                    fmt_i(slot.SHAPEDBFFIELDCOLBEG[i], 5) + fmt_i(slot.SHAPEDBFFIELDCOLEND[i], 5) +
                    fmt_i(slot.SHAPEDBFFIELDLENGTH[i], 5) + fmt_i(slot.SHAPEDBFFIELDDECIMAL[i], 5));
    }
    if (!has_length)
      street_error(io_, "Length Field not found in street shape file. Correct street shape file and try again.");
    std::string record;
    for (std::int64_t n = 1; n <= slot.SHAPENREC; ++n) {
      shp::GETSHAPEREC(reader, 1, n);
      shp::GETDBFRECORD(reader, record, 1, n);
      // Without a DIR field every record counts as two-way.
      const std::int32_t d = has_dir ? shp::GETDBFFIELDI(reader, "DIR", record, 1) : 0;
      const double length = shp::GETDBFFIELDR(reader, "LENGTH", record, 1);
      // A negative cost would let the walk search lower costs for ever.
      if (!std::isfinite(length) || length < 0.0)
        street_error(io_, "Invalid LENGTH in street shape file record " + std::to_string(n) + ": " +
                              common::trim(shp::GETDBFFIELDC(reader, "LENGTH", record, 1)));
      const shp::ShapeRecord& rec = reader.current;
      for (std::int32_t p = 0; p < rec.SHAPERECNPARTS; ++p) {
        const std::int32_t first = rec.SHAPERECPARTINDEX[static_cast<std::size_t>(p)];
        // Part starts are numbered from 1, so with 9 points and starts 1 and 5 the parts run from
        // 1 to 4 and from 5 to 9.
        const std::int32_t last =
            p + 1 < rec.SHAPERECNPARTS ? rec.SHAPERECPARTINDEX[static_cast<std::size_t>(p + 1)] - 1 : rec.SHAPERECNPOINTS;
        if (first < 1 || last < first || last > rec.SHAPERECNPOINTS) continue;
        const shp::ShapePoint& a = rec.SHAPERECPOINTS[static_cast<std::size_t>(first - 1)];
        const shp::ShapePoint& b = rec.SHAPERECPOINTS[static_cast<std::size_t>(last - 1)];
        for (double v : {a.x, a.y, b.x, b.y})
          if (!std::isfinite(v) || std::fabs(v) > 1000.0)
            street_error(io_, "Invalid coordinates in street shape file record " + std::to_string(n));
        const std::int32_t ax = coord_units(a.x), ay = coord_units(a.y), bx = coord_units(b.x),
                           by = coord_units(b.y);
        const auto dir = static_cast<std::int8_t>(std::clamp(d, -128, 127));
        // DIR 0 gives a link each way, 1 and 2 only along the drawn direction, and -1 only against
        // it; other values give no link.
        if (d == 0 || d == 1 || d == 2) add_link(ax, ay, bx, by, dir, static_cast<float>(length), "SHP ");
        if (d == 0 || d == -1) add_link(bx, by, ax, ay, dir, static_cast<float>(length), "SHP ");
      }
    }
    shp::SHAPECLOSE(reader, 1);
  } catch (const shp::ShapeError& e) {
    street_error(io_, e.what());
  }
}

// The type letters set the node numbering: C sorts before S and S before X, so centroids come
// first, then stops, then the rest. Each centroid and stop also adds an X key ending in C or S,
// which marks its place among the street keys so that connect can start its search there.
void Builder::make_node_keys() {
  auto add = [&](const NodeKey& k) {
    if (static_cast<std::int64_t>(w_.WPnodestring.size()) >= lim_.nodes)
      street_error(io_, "Max number of nodes: " + fmt_i(lim_.nodes, 10) + " exceeded. Reduce size of streetfile");
    w_.WPnodestring.push_back(k);
  };
  io_.to_report("time at begin of create list of nodes-centroids: " + clock_text());
  for (std::int32_t c = 1; c <= w_.NC; ++c) {
    const gtfs::StopRecord& st = t_.STOP[static_cast<std::size_t>(c - 1)];
    const std::int32_t x = coord_units(st.stop_lon), y = coord_units(st.stop_lat);
    add(node_key('C', c, x, x, 'C'));
    add(node_key('X', 0, x, y, 'C'));
  }
  io_.to_report("time at begin of create list of nodes-stops: " + clock_text());
  for (std::int32_t s = 1; s <= w_.NS; ++s) {
    const gtfs::StopRecord& st = t_.STOP[static_cast<std::size_t>(s - 1)];
    const std::int32_t x = coord_units(st.stop_lon), y = coord_units(st.stop_lat);
    add(node_key('S', s, x, y, 'S'));
    add(node_key('X', 0, x, y, 'S'));
  }
  io_.to_report("time at begin of create list of nodes-links: " + clock_text());
  for (const auto& c : w_.WPlinkcoords) {
    // A link that starts and ends on one point adds no node of its own; unless another link ends
    // there, link_nodes leaves it at node 0.
    if (c[0] == c[1] && c[2] == c[3]) continue;
    add(node_key('X', 0, c[0], c[2], 'X'));
    add(node_key('X', 0, c[1], c[3], 'X'));
  }
}

// Removes repeated X keys and so fixes the node numbers. Afterwards the keys must not be reordered
// or removed, because a node's number is its position in the list plus one, and its coordinates
// share that position.
void Builder::consolidate() {
  auto& keys = w_.WPnodestring;
  io_.to_report("Walk path analysis: " + fmt_i(static_cast<std::int64_t>(keys.size()), 8) +
                " nodes defined (before consolidation) compared to a program maximum of " + fmt_i(lim_.nodes, 8));
  io_.to_report("before first node sort: " + clock_text());
  std::sort(keys.begin(), keys.end(), operator_less);
  io_.to_report("before z marking nodes: " + clock_text());
  // Every repeat in a run is renamed Z, and accepting a preceding Z carries the run on: X X X
  // becomes X Z Z. The 24 bytes compared include the closing letter, so a marker key and a street
  // key at one point both survive.
  for (std::size_t i = 1; i < keys.size(); ++i)
    if (keys[i][0] == 'X' && (keys[i - 1][0] == 'X' || keys[i - 1][0] == 'Z') &&
        std::memcmp(keys[i].data() + 1, keys[i - 1].data() + 1, 24) == 0)
      keys[i][0] = 'Z';
  io_.to_report("before second node sort: " + clock_text());
  // Renaming broke the order that find_node needs. Sorting again also gathers the Z keys at the
  // end, since Z follows C, S and X, where they can be cut off in one piece.
  std::sort(keys.begin(), keys.end(), operator_less);
  const auto end = std::find_if(keys.begin(), keys.end(), [](const NodeKey& k) { return k[0] == 'Z'; });
  keys.erase(end, keys.end());
  keys.shrink_to_fit();
  w_.WPnodecoords.resize(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string text(keys[i].data() + 6, 18);
    w_.WPnodecoords[i] = {std::stoi(text.substr(0, 9)), std::stoi(text.substr(9, 9))};
  }
}

std::int32_t Builder::find_node(const NodeKey& key) const {
  const auto& keys = w_.WPnodestring;
  const auto it = std::lower_bound(keys.begin(), keys.end(), key, operator_less);
  if (it == keys.end() || *it != key) return 0;
  return static_cast<std::int32_t>(it - keys.begin()) + 1;
}

// Has to run after consolidate, which fixes the numbers, and before connect_all, because it
// overwrites the nodes of every link present and the connectors already know theirs.
void Builder::link_nodes() {
  io_.to_report("before link node save: " + clock_text());
  for (std::size_t l = 0; l < w_.WPlinkcoords.size(); ++l) {
    const auto& c = w_.WPlinkcoords[l];
    w_.WPlinknodes[l] = {find_node(node_key('X', 0, c[0], c[2], 'X')), find_node(node_key('X', 0, c[1], c[3], 'X'))};
  }
}

// Joins one centroid or stop to the street nodes around it, walking the
// sorted keys both ways from its own "X" key. False when none is near.
bool Builder::connect(std::int32_t node, float lat, float lon, const NodeKey& own, const char* prefix) {
  const auto& keys = w_.WPnodestring;
  const std::int32_t at = find_node(own);
  if (at == 0) return false;
  struct Near {
    std::int32_t node = 0;
    float dist = 0;
  };
  Near best[2][2];  // [forward, backward][north, south]
  Near all{0, radius_ + 0.0001f};
  for (int way = 0; way < 2; ++way) {
    float north = radius_ + 0.0001f, south = radius_ + 0.0001f;
    best[way][0] = best[way][1] = Near{0, north};
    const std::int64_t step = way == 0 ? 1 : -1;
    std::int32_t ew_x = 0;
    float ew = 0;
    bool ew_known = false;
    for (std::int64_t i = at - 1 + step; i >= 0 && i < static_cast<std::int64_t>(keys.size()); i += step) {
      const NodeKey& k = keys[static_cast<std::size_t>(i)];
      // The X keys form one block at the end of the list, so another type letter means that the
      // backward scan has run into the stops or centroids.
      if (k[0] != 'X') break;
      if (k[24] != 'X') continue;
      const auto& xy = w_.WPnodecoords[static_cast<std::size_t>(i)];
      const float nlon = degrees(xy[0]), nlat = degrees(xy[1]);
      // Keys of one longitude run together: their east-west distance is one.
      if (!ew_known || xy[0] != ew_x) ew = gtfs::ll2d(lat, lon, lat, nlon), ew_x = xy[0], ew_known = true;
      // Longitude moves steadily away from the start, and a node is taken to be no nearer than its
      // east-west part. Once that part exceeds the fixed reach or the best distances on both
      // sides, no later key can improve a result.
      if (ew > kNearestRadius || (ew > north && ew > south)) break;
      const int side = nlat >= lat ? 0 : 1;
      float& near_side = side == 0 ? north : south;
      // No walk is shorter than its north-south part: a node that far away
      // cannot be nearer than what was found (the margin covers rounding).
      if (kMilesPerDegree * 0.99f * std::fabs(nlat - lat) >= std::max(near_side, all.dist)) continue;
      const float d = gtfs::ll2d(lat, lon, nlat, nlon);
      if (d < near_side) {
        near_side = d;
        best[way][side] = Near{static_cast<std::int32_t>(i) + 1, d};
      }
      if (d < all.dist) all = Near{static_cast<std::int32_t>(i) + 1, d};
    }
  }
  // Among negative longitudes a later key lies further west, as -12241235 sorts after -12241234,
  // so the forward scan carries the west labels.
  static const char* kQuadrant[2][2] = {{"NW", "SW"}, {"NE", "SE"}};
  bool joined = false;
  const std::array<std::int32_t, 2> a{coord_units(lon), coord_units(lat)};
  auto join = [&](const Near& n, const char* quadrant) {
    const std::string source = std::string(prefix) + quadrant;
    const float cost = w_.walk_factor * n.dist;
    const auto& b = w_.WPnodecoords[static_cast<std::size_t>(n.node - 1)];
    // Walked both ways: into the streets and back out to the stop.
    add_link(a[0], a[1], b[0], b[1], 0, cost, source.c_str());
    // add_link leaves both nodes at 0, so they have to be set here, while the new link is still
    // the last one.
    w_.WPlinknodes.back() = {node, n.node};
    add_link(b[0], b[1], a[0], a[1], 0, cost, source.c_str());
    w_.WPlinknodes.back() = {n.node, node};
    joined = true;
  };
  for (int way = 0; way < 2; ++way)
    for (int side = 0; side < 2; ++side)
      if (best[way][side].node != 0 && best[way][side].dist <= kConnectRadius) join(best[way][side], kQuadrant[way][side]);
  // The nearest node is a fallback for when no quadrant has one within 0.1 mile. With nodes at
  // 0.08 and 0.3 miles in different quadrants only the first is joined; with the one at 0.3 alone,
  // and a search radius that reaches it, that one is joined as AL.
  if (!joined && all.node != 0 && all.dist > 0.0f && all.dist < kNearestRadius) join(all, "AL");
  return joined;
}

// Misses are only counted and reported here. totals compares the counts with the limits after
// everything has been tried, so the report names each miss before the run can fail on them.
void Builder::connect_all() {
  io_.to_report("before centroid find connections: " + clock_text());
  for (std::int32_t c = 1; c <= w_.NC; ++c) {
    const gtfs::StopRecord& st = t_.STOP[static_cast<std::size_t>(c - 1)];
    // Has to be built exactly as in make_node_keys; one differing byte makes find_node return 0,
    // and the centroid then counts as uncovered.
    const NodeKey own = node_key('X', 0, coord_units(st.stop_lon), coord_units(st.stop_lat), 'C');
    if (!connect(c, st.stop_lat, st.stop_lon, own, "Zn")) {
      io_.to_report("Warning: Centroid " + st.stop_name + " was not within walking distance of a street intersection");
      ++w_.uncovered_zones;
    }
  }
  io_.to_report("before stop find connections: " + clock_text());
  // The loop covers the whole stop table, including the rows already handled as centroids, so row
  // c of those has two nodes, c and NC + c.
  for (std::int32_t s = 1; s <= w_.NS; ++s) {
    const gtfs::StopRecord& st = t_.STOP[static_cast<std::size_t>(s - 1)];
    const NodeKey own = node_key('X', 0, coord_units(st.stop_lon), coord_units(st.stop_lat), 'S');
    if (!connect(w_.NC + s, st.stop_lat, st.stop_lon, own, "Sn")) {
      io_.to_report("Warning: Stop " + st.stop_id + " was not within walking distance of a street intersection");
      ++w_.uncovered_stops;
    }
  }
}

// Counting sort of the links by from node: counts per node are summed into start offsets, then
// each link number goes to its node's next open position. With two nodes, links leaving nodes 1, 2
// and 1 give link_first 0, 2, 3 and link_order 1, 3, 2.
void Builder::build_link_index() {
  const auto n = static_cast<std::size_t>(w_.nodes());
  w_.link_first.assign(n + 1, 0);
  for (const auto& ln : w_.WPlinknodes)
    if (ln[0] >= 1) ++w_.link_first[static_cast<std::size_t>(ln[0])];
  for (std::size_t i = 1; i <= n; ++i) w_.link_first[i] += w_.link_first[i - 1];
  w_.link_order.assign(static_cast<std::size_t>(w_.link_first[n]), 0);
  std::vector<std::int64_t> next(w_.link_first.begin(), w_.link_first.end() - 1);
  for (std::size_t l = 0; l < w_.WPlinknodes.size(); ++l) {
    const std::int32_t from = w_.WPlinknodes[l][0];
    // Links with an unresolved start were left out of the counts, so placing them here would have
    // no room reserved.
    if (from < 1) continue;
    w_.link_order[static_cast<std::size_t>(next[static_cast<std::size_t>(from - 1)]++)] = static_cast<std::int32_t>(l) + 1;
  }
}

void Builder::review() {
  if (w_.test_centroid == 0 && w_.test_stop == 0) return;
  io_.to_report("WP review: node records for selected zone and stop:" + fmt_i(w_.test_centroid, 10) +
                fmt_i(w_.test_stop, 10));
  auto list = [&](std::int32_t node) {
    io_.to_report("   node " + fmt_i(node, 9) + " key >" +
                  std::string(w_.WPnodestring[static_cast<std::size_t>(node - 1)].data(), 25) + "<");
    for (std::size_t l = 0; l < w_.WPlinknodes.size(); ++l)
      if (w_.WPlinknodes[l][0] == node || w_.WPlinknodes[l][1] == node)
        io_.to_report("   link " + fmt_i(static_cast<std::int64_t>(l) + 1, 9) + fmt_i(w_.WPlinknodes[l][0], 10) +
                      fmt_i(w_.WPlinknodes[l][1], 10) + fmt_f(w_.WPlinktime[l], 10, 4) + " " +
                      std::string(w_.WPlinksource[l].data(), 4));
  };
  if (w_.test_centroid > 0) {
    io_.to_report("WP review: centroid record for:" + t_.STOP[static_cast<std::size_t>(w_.test_centroid - 1)].stop_name);
    list(w_.test_centroid);
  }
  if (w_.test_stop > 0) {
    io_.to_report("WP review: stop record for:" + t_.STOP[static_cast<std::size_t>(w_.test_stop - 1)].stop_name);
    list(w_.NC + w_.test_stop);
  }
}

void Builder::totals(const std::string& report_name) {
  io_.to_report("Walk path analysis: " + fmt_i(w_.nodes(), 8) +
                " nodes defined (after consolidation) compared to a program maximum of " + fmt_i(lim_.nodes, 8));
  io_.to_report("Walk path analysis: " + fmt_i(w_.links(), 8) + " links defined compared to a program maximum of " +
                fmt_i(lim_.links, 8));
  // Only a count above its limit stops the run; a count equal to it still gives just the warning
  // below.
  if (w_.uncovered_zones > lim_.uncovered_zones || w_.uncovered_stops > lim_.uncovered_stops)
    street_error(io_, "Streetnetwork did not cover " + fmt_i(w_.uncovered_zones, 5) + " zones and " +
                          fmt_i(w_.uncovered_stops, 8) + " stops. See skim print file (" + report_name +
                          ") for details");
  if (w_.uncovered_zones > 0 || w_.uncovered_stops > 0)
    io_.to_report("Warning: walk path streetnetwork did not cover " + fmt_i(w_.uncovered_zones, 10) + " zones and " +
                  fmt_i(w_.uncovered_stops, 10) + " stops.");
}

// The walk-path review pair: the centroid named "Zone - " + TestIcent and
// the stop whose code or centroid name TestJcent gives.
void find_review_pair(const RUNSETTINGS& s, const gtfs::GtfsTables& t, StreetWalkNetwork& w) {
  const SelectedNodes n = selected_nodes(s, t);
  w.test_centroid = n.centroid <= w.NC ? n.centroid : 0;
  w.test_stop = n.stop <= w.NS ? n.stop : 0;
}

StreetWalkNetwork Builder::build(const std::string& shapefile, const std::string& report_name) {
  w_.NC = t_.NCENT;
  w_.NS = static_cast<std::int32_t>(t_.NS());
  // Node keys carry the number in five columns; the stop table stays far below.
  if (w_.NS > 99999) street_error(io_, "Max number of stops for the street walk network: 99999 exceeded");
  w_.walk_factor = 1.0f;
  // A WALKLIMIT of 0.5 gives a search radius of 1.0 mile.
  radius_ = 2.0f * s_.WALKLIMIT;
  w_.walk_limit = radius_ * w_.walk_factor;
  find_review_pair(s_, t_, w_);
  read_streets(shapefile);
  make_node_keys();
  consolidate();
  link_nodes();
  connect_all();
  build_link_index();
  review();
  totals(report_name);
  // w_ is a member, so without std::move the whole network would be copied.
  return std::move(w_);
}

}  // namespace

StreetWalkNetwork build_street_walk_network(gtfs::GtfsIo& io, const RUNSETTINGS& s, const gtfs::GtfsTables& t,
                                            const std::string& shapefile, const std::string& report_name,
                                            const StreetWalkLimits& limits) {
  try {
    return Builder(io, s, t, limits).build(shapefile, report_name);
  } catch (const std::bad_alloc&) {
    street_error(io, "Unable to allocate memory for the street walk network, Contact KVO for assistance");
  }
}

}  // namespace pathbuilder::network
