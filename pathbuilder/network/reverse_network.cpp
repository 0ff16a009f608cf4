#include "pathbuilder/network/reverse_network.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace pathbuilder::network {

namespace {

// Connector records group under this code in both orders, as the trip-group
// builder does: no trip or block code ends in a control character, so
// connectors never merge with a real trip or block.
const std::string kConnectorCode(10, '\x01');

// Records ordered by a 10-character code, then by the arrival time as it is
// written with two decimals, then by record number.
std::vector<std::int64_t> sorted_records(const gtfs::GtfsTables& t, const std::vector<const std::string*>& code) {
  const std::size_t n = t.stoptm.size();
  std::vector<std::int64_t> arr(n);
  for (std::size_t r = 0; r < n; ++r) arr[r] = std::llround(static_cast<double>(t.stoptm[r].arr_tim) * 100.0);
  std::vector<std::int64_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](std::int64_t x, std::int64_t y) {
    const auto a = static_cast<std::size_t>(x), b = static_cast<std::size_t>(y);
    const int c = code[a]->compare(*code[b]);
    if (c != 0) return c < 0;
    if (arr[a] != arr[b]) return arr[a] < arr[b];
    return x < y;
  });
  return order;
}

bool is_trip(const gtfs::GtfsTables& t, std::int32_t trip) { return trip >= 1 && trip <= t.NTRIP(); }

void mirror_window(gtfs::GtfsTables& t) {
  const int lo = t.period_first, hi = t.period_last;
  t.period_first = 2880 - hi;
  t.period_last = 2880 - lo;
}

void mirror_records(gtfs::GtfsTables& t) {
  for (gtfs::StopTime& st : t.stoptm) {
    if (st.a_stop >= 1) {
      std::swap(st.a_stop, st.b_stop);
      const float dep = st.dep_tim;
      st.dep_tim = kMirrorAxis - st.arr_tim;
      st.arr_tim = kMirrorAxis - dep;
      std::swap(st.pu_a, st.do_b);
    } else {
      // A trip's first record has no movement; it must sort first in its trip.
      st.arr_tim = 0.0f;
    }
  }
}

void rebuild_block_order(const gtfs::GtfsTables& t, NetworkTables& net) {
  const std::size_t n = t.stoptm.size();
  std::vector<const std::string*> code(n);
  for (std::size_t r = 0; r < n; ++r) {
    const std::int32_t trip = t.stoptm[r].trip_no;
    code[r] = is_trip(t, trip) ? &t.TRIP[static_cast<std::size_t>(trip - 1)].block_code : &kConnectorCode;
  }
  const std::vector<std::int64_t> order = sorted_records(t, code);
  net.block_record.assign(n, 0);
  net.block_position.assign(n, 0);
  for (std::size_t k = 0; k < n; ++k) {
    const auto r = static_cast<std::size_t>(order[k]);
    net.block_record[k] = static_cast<std::int64_t>(r) + 1;
    net.block_position[r] = static_cast<std::int64_t>(k) + 1;
  }
}

void rebuild_stop_time_order(gtfs::GtfsTables& t) {
  const std::size_t n = t.stoptm.size();
  std::vector<const std::string*> code(n);
  for (std::size_t r = 0; r < n; ++r) {
    const std::int32_t trip = t.stoptm[r].trip_no;
    code[r] = is_trip(t, trip) ? &t.TRIP[static_cast<std::size_t>(trip - 1)].trip_code : &kConnectorCode;
  }
  const std::vector<std::int64_t> order = sorted_records(t, code);
  t.stoptm_order.assign(n, 0);
  t.stoptm_position.assign(n, 0);
  // A trip without records keeps its former positions.
  for (std::size_t p = 0; p < n; ++p) {
    const auto r = static_cast<std::size_t>(order[p]);
    t.stoptm_order[p] = static_cast<std::int64_t>(r) + 1;
    t.stoptm_position[r] = static_cast<std::int64_t>(p) + 1;
    const std::int32_t trip = t.stoptm[r].trip_no;
    if (!is_trip(t, trip)) continue;
    gtfs::TripRecord& tr = t.TRIP[static_cast<std::size_t>(trip - 1)];
    const bool first = p == 0 || *code[static_cast<std::size_t>(order[p - 1])] != *code[r];
    if (first) tr.first_pos = static_cast<std::int64_t>(p) + 1;
    // Kept in step so that readers of a trip's span see the new order.
    tr.last_pos = static_cast<std::int64_t>(p) + 1;
  }
}

}  // namespace

std::vector<std::string> position_labels(const gtfs::GtfsTables& t, const NetworkTables& net) {
  // The forward order groups connectors under a blank code, the reversed
  // order under the connector code.
  static const std::string kBlankCode(10, ' ');
  const std::string& connector = net.reversed ? kConnectorCode : kBlankCode;
  std::vector<std::string> labels;
  labels.reserve(t.stoptm_order.size());
  std::string previous = kBlankCode;
  std::int64_t rank = 0;
  for (std::size_t p = 0; p < t.stoptm_order.size(); ++p) {
    const std::int64_t r = t.stoptm_order[p];
    std::string code = connector;
    if (r >= 1 && r <= static_cast<std::int64_t>(t.stoptm.size())) {
      const std::int32_t trip = t.stoptm[static_cast<std::size_t>(r - 1)].trip_no;
      if (is_trip(t, trip)) code = t.TRIP[static_cast<std::size_t>(trip - 1)].trip_code;
    }
    code.resize(10, ' ');
    rank = p > 0 && code == previous ? rank + 1 : 1;
    std::string rank_text = std::to_string(rank);
    if (rank_text.size() > 8) rank_text = std::string(8, '*');
    labels.push_back(code + std::string(8 - rank_text.size(), ' ') + rank_text);
    previous = code;
  }
  return labels;
}

void reverse_network(const RUNSETTINGS& s, gtfs::GtfsTables& t, NetworkTables& net) {
  // Mirroring twice would silently turn the network back.
  if (s.ARRIVALTIME <= 0 || net.reversed) return;
  mirror_window(t);
  mirror_records(t);
  if (!net.block_record.empty()) rebuild_block_order(t, net);
  rebuild_stop_time_order(t);
  net.reversed = true;
}

}  // namespace pathbuilder::network
