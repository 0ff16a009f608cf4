/*
 * Searches the street network outward from each zone centroid and stores the cheapest walks to
 * stops within the walk limit. For each centroid, build_walk_results runs search, picks the stop
 * nodes out of the labels it left, and appends a packed key and a cost to net.walk. One Labels
 * object serves all centroids in turn, so each search starts by resetting it. Nodes share one
 * numbering: 1 to NC are centroids and NC+s is stop s. A bad link, too many results or lack of
 * memory ends the run.
 */
#include "pathbuilder/network/walk_results.h"

#include <algorithm>
#include <deque>
#include <new>
#include <string>
#include <vector>

#include "pathbuilder/gtfs/fixed_format.h"

namespace pathbuilder::network {

using gtfs::fmt_a;
using gtfs::fmt_f;
using gtfs::fmt_i;

namespace {

// Start value of a label and also a ceiling: a cost must be below it to be recorded, so no walk of
// 9999 or more is kept even under a higher walk_limit.
constexpr double kUnreached = 9999.0;

// Per-node labels of one centroid's search; only the nodes touched are reset.
struct Labels {
  // Indexed directly by node number, which starts at 1; the vectors hold nodes + 1 entries and
  // slot 0 stays unused.
  std::vector<double> WPcumultime;
  // Node and link by which the best walk so far arrived; 0 until one arrives.
  std::vector<std::int32_t> WPbacknode, WPbacklink;
  // 1 while the node waits in the queue, so that it is never in there twice.
  std::vector<std::uint8_t> queued;
  std::vector<std::int32_t> touched;

  explicit Labels(std::size_t nodes)
      : WPcumultime(nodes + 1, kUnreached), WPbacknode(nodes + 1, 0), WPbacklink(nodes + 1, 0), queued(nodes + 1, 0) {}
  // Costs only as much as the previous search visited, not the size of the whole network.
  void reset() {
    for (std::int32_t n : touched) {
      const auto i = static_cast<std::size_t>(n);
      WPcumultime[i] = kUnreached;
      WPbacknode[i] = WPbacklink[i] = 0;
      queued[i] = 0;
    }
    touched.clear();
  }
  // Must run before the label is written. It recognises a first visit by the start values; called
  // later, it would miss the node, which would then keep a stale label in the next search and not
  // be considered as a stop.
  void touch(std::int32_t n) {
    if (WPcumultime[static_cast<std::size_t>(n)] == kUnreached && WPbacknode[static_cast<std::size_t>(n)] == 0)
      touched.push_back(n);
  }
};

[[noreturn]] void bad_link(gtfs::GtfsIo& io, const StreetWalkNetwork& w, std::int32_t n, std::int64_t k,
                           std::int32_t link) {
  const auto l = static_cast<std::size_t>(link - 1);
  io.to_report(" bad link data>>>" + fmt_i(n, 9) + fmt_i(k, 9) + "<>" + fmt_i(link, 10) +
               fmt_i(w.WPlinknodes[l][0], 10) + fmt_i(w.WPlinknodes[l][1], 10) + fmt_f(w.WPlinktime[l], 10, 2) + ">" +
               std::string(w.WPlinksource[l].data(), 4) + "<");
  gtfs::fail(io, "Error in linkdata base. Please contact KVO", {false, true, "Error"});
}

// First-in first-out label correcting from centroid c.
void search(gtfs::GtfsIo& io, const RUNSETTINGS& s, const StreetWalkNetwork& w, std::int32_t c, Labels& lb) {
  lb.reset();
  lb.touch(c);
  lb.WPcumultime[static_cast<std::size_t>(c)] = 0.0;
  std::deque<std::int32_t> queue{c};
  lb.queued[static_cast<std::size_t>(c)] = 1;
  while (!queue.empty()) {
    const std::int32_t n = queue.front();
    queue.pop_front();
    // Cleared before the links are read, so that a later improvement can queue this node again.
    lb.queued[static_cast<std::size_t>(n)] = 0;
    // No walk passes through another zone centroid in a person-trip run:
    // neither its centroid node nor its centroid stop at the same place.
    if (s.PERSON_TRIPS && ((n <= w.NC && n != c) || (n > w.NC && n <= 2 * w.NC && n != w.NC + c))) continue;
    // With NC = 100 and c = 5 in a person-trip run, nodes 7 and 107 keep their labels but do not
    // get this far, while 105 does. The links leaving n are the entries of link_order from
    // link_first[n-1] up to, but not including, link_first[n]; they are link numbers counted from
    // 1.
    const std::int64_t first = w.link_first[static_cast<std::size_t>(n - 1)];
    const std::int64_t last = w.link_first[static_cast<std::size_t>(n)];
    for (std::int64_t k = first; k < last; ++k) {
      const std::int32_t link = w.link_order[static_cast<std::size_t>(k)];
      const auto l = static_cast<std::size_t>(link - 1);
      const std::int32_t b = w.WPlinknodes[l][1];
      if (b < 1 || b > w.nodes()) bad_link(io, w, n, k - first + 1, link);
      const double cost = lb.WPcumultime[static_cast<std::size_t>(n)] + static_cast<double>(w.WPlinktime[l]);
      const auto bi = static_cast<std::size_t>(b);
      // Both tests are strict: a walk exactly at the limit is refused, and of two equal walks the
      // first found stays, which also keeps links of zero time from requeueing nodes forever.
      if (cost < static_cast<double>(w.walk_limit) && cost < lb.WPcumultime[bi]) {
        lb.touch(b);
        lb.WPcumultime[bi] = cost;
        lb.WPbacknode[bi] = n;
        lb.WPbacklink[bi] = link;
        if (!lb.queued[bi]) {
          lb.queued[bi] = 1;
          queue.push_back(b);
        }
      }
    }
  }
}

// Follows the back nodes from the stop towards the centroid, so the walk is listed in reverse.
void review_trace(gtfs::GtfsIo& io, const gtfs::GtfsTables& t, const StreetWalkNetwork& w, std::int32_t c,
                  std::int32_t s, const Labels& lb) {
  const auto v = static_cast<std::size_t>(w.NC + s);
  io.to_report(t.STOP[static_cast<std::size_t>(c - 1)].stop_name + t.STOP[static_cast<std::size_t>(s - 1)].stop_id +
               fmt_f(lb.WPcumultime[v], 10, 2) + fmt_i(lb.WPbacknode[v], 9) + fmt_i(lb.WPbacklink[v], 9));
  std::int32_t n = lb.WPbacknode[v];
  // The step count is bounded by the number of nodes, so a loop in the back nodes cannot hang the
  // trace.
  for (std::int64_t guard = 0; n >= 1 && n != c && guard < w.nodes(); ++guard) {
    // Coordinates are held multiplied by 100000: 4075000 prints as 40.750000.
    const auto& xy = w.WPnodecoords[static_cast<std::size_t>(n - 1)];
    io.to_report(" back.. " + fmt_i(n, 9) + ",  coords: " + fmt_f(xy[0] / 100000.0, 12, 6) +
                 fmt_f(xy[1] / 100000.0, 12, 6) + "   time=" + fmt_f(lb.WPcumultime[static_cast<std::size_t>(n)], 12, 4));
    n = lb.WPbacknode[static_cast<std::size_t>(n)];
  }
}

// A number outside 1 to NS has no row in STOP and gives blanks instead.
std::string stop_line(const gtfs::GtfsTables& t, std::int32_t s) {
  if (s < 1 || s > t.NS()) return std::string(10 + 1 + 40 + 28, ' ');
  const gtfs::StopRecord& st = t.STOP[static_cast<std::size_t>(s - 1)];
  return "-- " + fmt_a(st.stop_id, 10) + " " + fmt_a(st.stop_name, 40) + fmt_f(st.stop_lat, 14, 6) +
         fmt_f(st.stop_lon, 14, 6);
}

// More results than the tables hold: what was found, for the planner to see
// which centroids and stops produce them; then the run ends.
[[noreturn]] void overflow(gtfs::GtfsIo& io, const gtfs::GtfsTables& t, const StreetWalkNetwork& w,
                           const NetworkTables& net, std::int64_t R) {
  const std::string msg = "Max number of centroid walk connectors generated from shape file:" + fmt_i(R, 10) +
                          " exceeded. Contact KVO for guidance.";
  io.to_report(msg);
  io.to_report("Walk minutes per mile:" + fmt_f(w.walk_factor, 10, 4));
  io.to_report("First 5000 and last 5000 records");
  io.to_report(" iWPresult cent  stop iWPres      time  ");
  io.to_report("-- stop/zone id               stop/zone name          latitude     longitude");
  io.to_report(" ========= ===== ====== ====== ========= ");
  // Equals R here, since the caller tests for room before it adds a result.
  const auto count = static_cast<std::int64_t>(net.walk.keys.size());
  auto line = [&](std::int64_t i) {
    // Undoes the packing of build_walk_results: centroid in the upper 32 bits, stop in the lower
    // 32.
    const std::uint64_t key = net.walk.keys[static_cast<std::size_t>(i - 1)];
    const auto c = static_cast<std::int32_t>(key >> 32), s = static_cast<std::int32_t>(key & 0xFFFFFFFFu);
    io.to_report(fmt_i(i, 10) + fmt_i(c, 6) + fmt_i(s, 7) + fmt_i(i, 7) +
                 fmt_f(net.walk.cost[static_cast<std::size_t>(i - 1)], 10, 4));
    io.to_report(stop_line(t, c));
    io.to_report(stop_line(t, s));
  };
  io.to_report("First 5000 Records");
  for (std::int64_t i = 1; i <= std::min<std::int64_t>(count, 5000); ++i) line(i);
  io.to_report("Last 5000 Records");
  for (std::int64_t i = std::max<std::int64_t>(1, count - 4999); i <= count - 1; ++i) line(i);
  gtfs::fail(io, msg, {false, true, "Error"});
}

}  // namespace

void build_walk_results(gtfs::GtfsIo& io, const RUNSETTINGS& s, const gtfs::GtfsTables& t,
                        const StreetWalkNetwork& w, NetworkTables& net, const WalkResultLimits& limits) {
  const std::int64_t R = limits.results;
  // The tables grow with the results found; R only caps them.
  io.message("Memory allows for " + fmt_i(R, 8) + " walk results");
  io.message(" ");
  net.walk.keys.clear();
  net.walk.cost.clear();
  try {
    Labels lb(static_cast<std::size_t>(w.nodes()));
    // In a person-trip run stops 1 to NC stand at the centroids themselves and are left out. With
    // NC = 100 the results then start at stop 101, node 201; otherwise at stop 1, node 101.
    const std::int32_t first_stop = s.PERSON_TRIPS ? w.NC + 1 : 1;
    std::vector<std::int32_t> reached;
    for (std::int32_t c = 1; c <= w.NC; ++c) {
      const std::string& name = t.STOP[static_cast<std::size_t>(c - 1)].stop_name;
      if (c == 1)
        io.message(" Centroid " + fmt_i(c, 9) + " - " + name);
      else if (c % 100 == 0)
        io.message("+Centroid " + fmt_i(c, 9) + " - " + name);
      search(io, s, w, c, lb);
      // Only the nodes this search touched can be reached: their stops, in
      // stop order, instead of a pass over every stop for every centroid.
      reached.clear();
      for (std::int32_t v : lb.touched)
        if (v >= w.NC + first_stop && v <= w.NC + w.NS) reached.push_back(v - w.NC);
      // Nodes were touched in search order; sorting makes the keys ascend within the centroid.
      std::sort(reached.begin(), reached.end());
      for (std::int32_t st : reached) {
        const auto v = static_cast<std::size_t>(w.NC + st);
        if (lb.WPbacknode[v] < 1 || !(lb.WPcumultime[v] < kUnreached)) continue;
        // Tested before adding, so exactly R results still fit and only one more ends the run.
        if (static_cast<std::int64_t>(net.walk.keys.size()) >= R) overflow(io, t, w, net, R);
        // Centroid 3 and stop 250 give 3 * 4294967296 + 250 = 12884902138, so comparing keys as
        // plain numbers orders by centroid first, then by stop.
        net.walk.keys.push_back(static_cast<std::uint64_t>(static_cast<std::uint32_t>(c)) << 32 |
                                static_cast<std::uint32_t>(st));
        net.walk.cost.push_back(static_cast<float>(lb.WPcumultime[v]));
        if (c == w.test_centroid && st == w.test_stop) review_trace(io, t, w, c, st, lb);
      }
    }
  } catch (const std::bad_alloc&) {
    // Drops the partial results, which also frees their entries for lookup before the failure is
    // reported.
    net.walk.keys.clear();
    net.walk.cost.clear();
    gtfs::fail(io, "Unable to allocate memory for walk network results, Contact KVO for assistance",
               gtfs::FailTo{true, true});
  }
  const auto count = static_cast<std::int64_t>(net.walk.keys.size());
  io.message("Finished building walk links and generating results-- # of records= " + fmt_i(count, 9));
  io.to_report("Walk to transit links generated from walk links: " + fmt_i(count, 10));
  // Centroids and stops are visited in ascending order, so the results are
  // already in key order; the check keeps lookups sound if that ever changes.
  if (!std::is_sorted(net.walk.keys.begin(), net.walk.keys.end())) {
    // Sorts positions rather than keys, so that each cost can be moved along with its key.
    std::vector<std::size_t> order(net.walk.keys.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return net.walk.keys[a] < net.walk.keys[b]; });
    WalkResults sorted;
    for (std::size_t i : order) sorted.keys.push_back(net.walk.keys[i]), sorted.cost.push_back(net.walk.cost[i]);
    net.walk = std::move(sorted);
  }
  io.message("Finished sorting walk results-- # of records= " + fmt_i(count, 9));
  io.message("Finished building walk index-- # of records= " + fmt_i(count, 9));
  net.walk_results_built = true;
}

}  // namespace pathbuilder::network
