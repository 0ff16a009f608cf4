/*
 * Fills three parts of NetworkTables: the skim zone of each centroid, the nearest centroid of each
 * stop, and the opened auto skim with its highest zone. Centroids are the first NCENT entries of
 * the stop table, so a centroid number also serves as a stop number. The nearest-centroid pass
 * reads skim_zone for its report lines, so the lookup has to be read first for those lines to show
 * real skim zones.
 */
#include "pathbuilder/network/nearest_centroid.h"

#include <algorithm>
#include <fstream>
#include <utility>

#include "pathbuilder/gtfs/fixed_format.h"
#include "pathbuilder/gtfs/stops.h"

namespace pathbuilder::network {

using gtfs::fmt_i;

void read_zone_to_skim_lookup(gtfs::GtfsIo& io, const std::string& lookup_path,
                              const std::vector<CENTROIDRECORD>& centroids, NetworkTables& net) {
  const std::size_t nc = centroids.size();
  // A centroid whose key never appears in the lookup file keeps this 0, which stands for no skim
  // zone.
  net.skim_zone.assign(nc, 0);
  if (lookup_path.find_first_not_of(' ') == std::string::npos) {
    for (std::size_t c = 0; c < nc; ++c) net.skim_zone[c] = static_cast<std::int32_t>(c + 1);
    return;
  }
  // Binary mode leaves carriage returns in the text, which is why the loop strips one from the end
  // of each line.
  std::ifstream in(lookup_path, std::ios::binary);
  if (!in) gtfs::fail(io, "Unable to open zone to skim lookup file:" + lookup_path);
  // The first centroid of each zone key, so that each line is one lookup
  // instead of a pass over every centroid.
  std::vector<std::pair<std::string, std::size_t>> first_of_key;
  first_of_key.reserve(nc);
  for (std::size_t c = 0; c < nc; ++c) {
    // Keys from both sides are cut or blank-padded to 12 characters, so "101" and "101" with
    // trailing blanks compare equal.
    std::string zk = centroids[c].zonekey.substr(0, 12);
    zk.resize(12, ' ');
    first_of_key.emplace_back(std::move(zk), c);
  }
  // Stability keeps centroids with equal keys in ascending number, so lower_bound lands on the
  // lowest. If centroids 4 and 9 share a key, only 4 receives the zone.
  std::stable_sort(first_of_key.begin(), first_of_key.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string key = io.fieldc(line, 1).str().substr(0, 12);
    key.resize(12, ' ');
    const auto it = std::lower_bound(first_of_key.begin(), first_of_key.end(), key,
                                     [](const auto& e, const std::string& k) { return e.first < k; });
    if (it != first_of_key.end() && it->first == key)
      net.skim_zone[it->second] = io.fieldi(line, 2, "ZonetoSkimLookup");
  }
}

void find_nearest_centroids(gtfs::GtfsIo& io, const gtfs::GtfsTables& t, NetworkTables& net) {
  const std::int64_t ns = t.NS();
  const int nc = t.NCENT;
  net.nearest_centroid.resize(static_cast<std::size_t>(ns), 0);
  io.to_report(" Finding nearest centroid for each stop for " + fmt_i(ns, 6) + " stops");
  io.message(" Finding nearest centroid for each stop " + fmt_i(0, 6) + " out of " + fmt_i(ns, 6));
  for (std::int64_t i = 1; i <= ns; ++i) {
    if (i % 1000 == 0 || i == ns)
      io.message("+Finding nearest centroid for each stop " + fmt_i(i, 6) + " out of " + fmt_i(ns, 6));
    const gtfs::StopRecord& s = t.STOP[static_cast<std::size_t>(i - 1)];
    // A centroid must be closer than 9999 to be taken at all; with none, best_c stays 0 and the
    // stop gets no report line.
    float best = 9999.0f;
    int best_c = 0;
    for (int c = 1; c <= nc; ++c) {
      const gtfs::StopRecord& cs = t.STOP[static_cast<std::size_t>(c - 1)];
      const float d = gtfs::ll2d(s.stop_lat, s.stop_lon, cs.stop_lat, cs.stop_lon);
      if (d < best) {
        best = d;
        best_c = c;
      }
    }
    if (best_c == 0) continue;
    net.nearest_centroid[static_cast<std::size_t>(i - 1)] = best_c;
    // The skim zone is only reported here, not stored. The size test covers a skim_zone that is
    // empty or shorter than the centroid number, in which case 0 is printed.
    const std::int32_t zone = static_cast<std::size_t>(best_c) <= net.skim_zone.size()
                                  ? net.skim_zone[static_cast<std::size_t>(best_c - 1)]
                                  : 0;
    io.to_report(" Nearest zone to stop " + fmt_i(i, 6) + "-" + s.stop_id + " is zone " + fmt_i(best_c, 6) +
                 "-" + t.STOP[static_cast<std::size_t>(best_c - 1)].stop_id + " (gtf zone), " +
                 fmt_i(zone, 6) + "(skim zone)");
  }
}

void open_auto_skim(gtfs::GtfsIo& io, const std::string& path, NetworkTables& net) {
  if (!net.autoskim.open(path)) {
    const std::string msg = "Unable to open auto skim file:" + path;
    io.message(msg);
    io.to_report(msg);
    gtfs::abort_run(io, msg);
  }
  // The scan also stores its result in autoskim.N.
  const std::int32_t n = net.autoskim.scan_zone_count();
  io.to_report("Highest zone in auto skim file= " + fmt_i(n, 6));
}

}  // namespace pathbuilder::network
