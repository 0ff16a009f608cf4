/*
 * Lists in the run report the connector records that touch the selected centroid and stop. The
 * selection is resolved to node numbers, each selected node is printed, and the whole stop time
 * table is scanned for records with that node at either end. Node and record numbers count from 1,
 * while the vectors start at 0.
 */
#include "pathbuilder/search/connector_dump.h"

#include <cstdint>
#include <string>

#include "common/text.h"
#include "pathbuilder/gtfs/fixed_format.h"
#include "pathbuilder/network/selected_nodes.h"

namespace pathbuilder {

namespace {

using gtfs::fmt_f;
using gtfs::fmt_i;

// The labels are all four characters wide, blanks for other codes included, so the report columns
// line up.
const char* connector_kind(std::int32_t trip_no) {
  switch (trip_no) {
    case -1: return "walk";
    case -2: return "knr ";
    case -3: return "pnr ";
    default: return "    ";
  }
}

// Does no range check: the node must lie between 1 and the size of the STOP table.
std::string node_text(const gtfs::GtfsTables& t, std::int32_t node) {
  const gtfs::StopRecord& s = t.STOP[static_cast<std::size_t>(node - 1)];
  return fmt_i(node, 8) + " " + common::pad(s.stop_id, 10) + " " +
         common::pad(common::rtrim(s.stop_name), 30).substr(0, 30);
}

// Every connector record (trip number below 0) from or to the node.
void list_connectors(RunState& r, std::int32_t node, const std::string& label) {
  const auto& t = r.tables;
  for (std::size_t k = 0; k < t.stoptm.size(); ++k) {
    const gtfs::StopTime& st = t.stoptm[k];
    if (st.trip_no >= 0 || (st.a_stop != node && st.b_stop != node)) continue;
    // node_text indexes STOP with both ends, so a record with an end outside 1..NS is passed over
    // first.
    if (st.a_stop < 1 || st.b_stop < 1 || st.a_stop > t.NS() || st.b_stop > t.NS()) continue;
    r.io.to_report(label + fmt_i(static_cast<std::int64_t>(k) + 1, 9) + " " + connector_kind(st.trip_no) +
                   fmt_f(st.dep_nxt, 8, 2) + " min  " + node_text(t, st.a_stop) + " -> " + node_text(t, st.b_stop));
  }
}

}  // namespace

void dump_selected_connectors(RunState& r) {
  if (r.settings.DEBUG < 1) return;
  const network::SelectedNodes n = network::selected_nodes(r.settings, r.tables);
  // Node number 0 means nothing was selected.
  if (n.centroid == 0 && n.stop == 0) return;
  r.io.to_report("dumping link records for selected centroids and stops");
  if (n.centroid > 0) {
    r.io.to_report("Selected centroid node: " + node_text(r.tables, n.centroid));
    list_connectors(r, n.centroid, "Centroid connector: ");
  }
  // A connector that joins the selected centroid to the selected stop appears in both lists.
  if (n.stop > 0) {
    r.io.to_report("Selected stop node: " + node_text(r.tables, n.stop));
    list_connectors(r, n.stop, "Stop connector:     ");
  }
}

}  // namespace pathbuilder
