/*
 * Turns stop-time records, each holding an arrival and the next departure, into movements by
 * copying the departure side from the preceding record of the same trip. Records are sorted
 * through an index, so stoptm keeps its order and record numbers stay valid. One pass then fills
 * both order lists, the trips' first and last positions, and the movement fields. Trip codes must
 * be set beforehand, since they define the groups.
 */
#include <algorithm>
#include <cmath>
#include <numeric>

#include "pathbuilder/gtfs/stop_times.h"

namespace pathbuilder::gtfs {

void complete_movements(GtfsTables& t) {
  const std::size_t n = t.stoptm.size();
  static const IdCode kBlank(10, ' ');
  // Connectors have negative trip numbers and share the blank code, so they sort as one group.
  auto code_of = [&](std::int32_t trip) -> const IdCode& {
    return trip > 0 ? t.TRIP[static_cast<std::size_t>(trip - 1)].trip_code : kBlank;
  };
  // Arrivals compare as written with two decimals.
  auto arr_key = [&](std::size_t i) { return std::llround(static_cast<double>(t.stoptm[i].arr_tim) * 100.0); };
  std::vector<std::int64_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](std::int64_t x, std::int64_t y) {
    const auto a = static_cast<std::size_t>(x), b = static_cast<std::size_t>(y);
    const IdCode& ca = code_of(t.stoptm[a].trip_no);
    const IdCode& cb = code_of(t.stoptm[b].trip_no);
    if (ca != cb) return ca < cb;
    if (arr_key(a) != arr_key(b)) return arr_key(a) < arr_key(b);
    // The record number settles ties, which makes the order repeatable although std::sort is not
    // stable.
    return x < y;
  });
  t.stoptm_order.assign(n, 0);
  t.stoptm_position.assign(n, 0);
  float prev_arr = 0.0f, prev_dep = 0.0f;  // the preceding record's times before spreading
  int arr_run = 0, dep_run = 0;
  for (std::size_t p = 0; p < n; ++p) {
    const auto rec = static_cast<std::size_t>(order[p]);
    StopTime& st = t.stoptm[rec];
    t.stoptm_order[p] = static_cast<std::int64_t>(rec) + 1;
    t.stoptm_position[rec] = static_cast<std::int64_t>(p) + 1;
    const bool first = p == 0 || code_of(t.stoptm[static_cast<std::size_t>(order[p - 1])].trip_no) !=
                                     code_of(st.trip_no);
    TripRecord* tr = st.trip_no > 0 ? &t.TRIP[static_cast<std::size_t>(st.trip_no - 1)] : nullptr;
    // A group's first record has no stop before it, so its departure side is cleared. A trip with
    // a single record never gets last_pos set here.
    if (first) {
      st.a_stop = 0;
      st.dep_tim = 0.0f;
      st.pu_a = 0;
      if (tr) tr->first_pos = static_cast<std::int64_t>(p) + 1;
      arr_run = dep_run = 0;
      prev_arr = st.arr_tim;
      prev_dep = st.dep_tim;
      continue;
    }
    const StopTime& prev = t.stoptm[static_cast<std::size_t>(order[p - 1])];
    const float arr = st.arr_tim;
    // Equal arrivals are spread by hundredths of a minute: three at 600 become 600, 600.01 and
    // 600.02. prev_arr keeps the unspread time, so the third still compares equal.
    if (arr == prev_arr) {
      ++arr_run;
      st.arr_tim = prev_arr + 0.01f * static_cast<float>(arr_run);
    } else {
      arr_run = 0;
    }
    prev_arr = arr;
    const float dep = prev.dep_nxt;
    if (dep == prev_dep) {
      ++dep_run;
      st.dep_tim = dep + 0.01f * static_cast<float>(dep_run);
    } else {
      dep_run = 0;
      st.dep_tim = dep;
    }
    prev_dep = dep;
    st.a_stop = prev.b_stop;
    st.pu_a = prev.pu_b;
    // Each later record overwrites this, leaving the position of the trip's last one.
    if (tr) tr->last_pos = static_cast<std::int64_t>(p) + 1;
  }
}

}  // namespace pathbuilder::gtfs
