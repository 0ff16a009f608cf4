/*
 * Turns the two test names from the settings into stop-table numbers by linear search, where the
 * first match wins and a blank name leaves 0. The centroid is sought only among the leading
 * centroid entries, the stop in the whole table.
 */
#include "pathbuilder/network/selected_nodes.h"

#include <algorithm>
#include <string>

#include "common/text.h"

namespace pathbuilder::network {

SelectedNodes selected_nodes(const RUNSETTINGS& s, const gtfs::GtfsTables& t) {
  SelectedNodes n;
  const std::string oi = common::trim(s.TESTICENT), oj = common::trim(s.TESTJCENT);
  // The smaller count keeps the index inside the stop table.
  const auto nc = static_cast<std::int32_t>(std::min<std::int64_t>(t.NCENT, t.NS()));
  if (!oi.empty())
    for (std::int32_t c = 1; c <= nc; ++c)
      if (common::trim(t.STOP[static_cast<std::size_t>(c - 1)].stop_name) == "Zone - " + oi) {
        n.centroid = c;
        break;
      }
  if (!oj.empty())
    for (std::int32_t st = 1; st <= static_cast<std::int32_t>(t.NS()); ++st) {
      const gtfs::StopRecord& r = t.STOP[static_cast<std::size_t>(st - 1)];
      // Only the first 9 characters of the stop code are compared, so a longer name can match only
      // through the "Zone - " form.
      if (common::trim(r.stop_id.substr(0, 9)) == oj || common::trim(r.stop_name) == "Zone - " + oj) {
        n.stop = st;
        break;
      }
    }
  return n;
}

}  // namespace pathbuilder::network
