/*
 * Gives the trips made from frequency records their stop times, by shifting those of the template
 * trip by whole headways. Each record first gets a range of headway indices around its reference
 * minute. The ranges go to the report, and then each loaded stop time of a template is copied once
 * per index, within the period unless the full day is processed. The trips must already be
 * expanded and indexed: none is added here, and a code that is not found ends the run.
 */
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "pathbuilder/gtfs/date_time.h"
#include "pathbuilder/gtfs/fixed_format.h"
#include "pathbuilder/gtfs/stop_times.h"

namespace pathbuilder::gtfs {

namespace {

// Departures this close outside the span still count (rounding of the times).
constexpr double kTimeTolerance = 1e-6;
// Headway indices reach 36 hours to either side of the reference minute.
constexpr double kIndexSpanMinutes = 2160.0;

// An index kept within what a 64-bit integer holds, whatever the headway.
std::int64_t to_index(double x) { return static_cast<std::int64_t>(std::clamp(x, -1e15, 1e15)); }

// The headway indices i with start <= reference + i x headway <= end (before
// the end when the next span of the trip starts there).
void set_index_range(FreqRecord& f) {
  if (!(f.headway_d > 0.0)) return;
  const double h = f.headway_d, ref = f.reference;
  const auto lo0 = to_index(std::trunc(-kIndexSpanMinutes / h));
  const auto hi0 = to_index(std::trunc(kIndexSpanMinutes / h));
  // Start 360, end 390, reference 365 and headway 10 give the indices 0 to 2, that is 365, 375 and
  // 385. The tolerance here is a fraction of a headway, not minutes.
  const auto lo = std::max(lo0, to_index(std::ceil((f.start_d - ref) / h - kTimeTolerance)));
  // For a shared end, ceil less 1 is the last index strictly before it: an end 3 headways after
  // the reference gives 2, while an unshared one gives 3.
  const auto hi = std::min(hi0, f.end_shared ? to_index(std::ceil((f.end_d - ref) / h - kTimeTolerance)) - 1
                                             : to_index(std::floor((f.end_d - ref) / h + kTimeTolerance)));
  if (lo <= hi) {
    f.lo_index = std::min<std::int64_t>(f.lo_index, lo);
    f.hi_index = std::max<std::int64_t>(f.hi_index, hi);
  }
}

}  // namespace

void generate_frequency_stop_times(GtfsIo& io, const GtfsLoadSettings& s, GtfsTables& t) {
  t.stoptm_before_frequencies = static_cast<std::int64_t>(t.stoptm.size());
  io.to_report(
      "Number of In-Region/In-Time-Period Stop_tm records (prior to frequency processing): " +
      fmt_i(t.stoptm_before_frequencies, 10));
  if (t.FREQ.empty()) return;

  for (FreqRecord& f : t.FREQ) {
    set_index_range(f);
    // Moves the first departure towards the span's start, by whole minutes with any fraction cut
    // off: start 360, reference 365 and lo_index 0 give -5.
    if (s.STRICTFREQTIMES == 1 && f.lo_index <= f.hi_index)
      f.offset = static_cast<int>(
          std::trunc(f.start_d - f.reference - static_cast<double>(f.lo_index) * f.headway_d));
  }

  io.to_report(" frequencies file");
  io.to_report(" strictfreqtimes=" + fmt_i(s.STRICTFREQTIMES, 2) +
               " (0=original/non-strict, 1=strict adherence to gtfs standard)");
  io.to_report(
      "  freq#  trip_id    StartMin    EndMin   HeadwayMin TripRecord 1st Stoptm 1st HW Inc Lst HW "
      "Inc Time Offset  1stTrip Lasttrip");
  io.to_report(
      " ====== ========== ========== ========== ========== ========== ========== ========== "
      "========== =========== ======== ========");
  for (std::size_t j = 0; j < t.FREQ.size(); ++j) {
    const FreqRecord& f = t.FREQ[j];
    const double first = f.offset + static_cast<double>(f.lo_index) * f.headway_d + f.reference;
    const double last = f.offset + static_cast<double>(f.hi_index) * f.headway_d + f.reference;
    io.to_report(" " + fmt_i(static_cast<std::int64_t>(j) + 1, 6) + " " + f.trip_code + " " +
                 fmt_f(f.start, 10, 4) + " " + fmt_f(f.end, 10, 4) + " " + fmt_f(f.headway, 10, 4) +
                 " " + fmt_i(f.base_trip, 7) + "   " + " " + fmt_f(f.reference, 10, 4) + " " +
                 fmt_i(f.lo_index, 7) + "   " + " " + fmt_i(f.hi_index, 7) + fmt_i(f.offset, 12) +
                 "    " + fmt_a(MIN2TIME(static_cast<float>(first)), 9) +
                 fmt_a(MIN2TIME(static_cast<float>(last)), 9));
  }

  // Groups the records that have departures by template trip, so that a stop time meets only those
  // of its own trip.
  std::unordered_map<std::int64_t, std::vector<std::size_t>> by_base;
  for (std::size_t j = 0; j < t.FREQ.size(); ++j)
    if (t.FREQ[j].base_trip > 0 && t.FREQ[j].headway_d > 0.0 &&
        t.FREQ[j].lo_index <= t.FREQ[j].hi_index)
      by_base[t.FREQ[j].base_trip].push_back(j);

  // Taken before the loop, which appends to the same table, so that the copies are not walked as
  // well.
  const std::size_t n = t.stoptm.size();
  for (std::size_t r = 0; r < n; ++r) {
    const std::int64_t base = t.stoptm[r].trip_no;
    if (base <= 0 || t.TRIP[static_cast<std::size_t>(base - 1)].freq_mark != 1) continue;
    auto it = by_base.find(base);
    if (it == by_base.end()) continue;
    const TripRecord& tmpl = t.TRIP[static_cast<std::size_t>(base - 1)];
    for (std::size_t j : it->second) {
      const FreqRecord& f = t.FREQ[j];
      for (std::int64_t i = f.lo_index; i <= f.hi_index; ++i) {
        const double shift = static_cast<double>(i) * f.headway_d;
        // Tests the whole template trip, not this stop time, so a departure gets all its stop
        // times or none. For the period 420 to 480, a template from 365 to 400 and headway 10,
        // index 2 (385 to 420) stays and index 1 (375 to 410) is skipped.
        if (!s.PROCFULLDAY && !(t.period_first <= shift + tmpl.last_min &&
                                t.period_last >= shift + tmpl.first_min))
          continue;
        if (static_cast<std::int64_t>(t.stoptm.size()) >= kMaxStopTimes)
          fail(io, "***Error: Number of stop times exceeds program dimensions during frequency "
                   "generation" + fmt_i(kMaxStopTimes, 8));
        // Counts from lo_index even when earlier indices were skipped, so that each stop time of a
        // departure gets the same code: lo_index -2 and first_copy 4 make index 0 copy 6.
        const IdCode code = frequency_code(static_cast<std::int64_t>(j) + 1,
                                           i - f.lo_index + f.first_copy);
        const std::int64_t trip = t.TRIPKEY.find(code);
        if (trip == 0)
          fail_lines(io, {"***Error: no matching  error during frequency stop time creation" + code,
                          "***Error: frequency data:" + fmt_i(static_cast<std::int64_t>(j) + 1, 10) +
                              fmt_i(i, 10) + fmt_i(f.lo_index, 10) + fmt_i(f.hi_index, 10)});
        TripRecord& gen = t.TRIP[static_cast<std::size_t>(trip - 1)];
        if (gen.trip_code != code)
          fail(io, "***Error: trip match error during frequency stop time creation " +
                       fmt_i(trip, 5) + " " + gen.trip_code + code);
        StopTime copy = t.stoptm[r];
        copy.trip_no = static_cast<std::int32_t>(trip);
        copy.arr_tim = static_cast<float>(f.offset + copy.arr_tim + shift);
        copy.dep_nxt = static_cast<float>(f.offset + copy.dep_nxt + shift);
        gen.first_min = std::min(gen.first_min, copy.arr_tim);
        gen.last_min = std::max(gen.last_min, copy.dep_nxt);
        // The table is now ordered by template stop time, then record and index; the stop times of
        // one generated trip need not be neighbours.
        t.stoptm.push_back(copy);
      }
    }
  }
}

}  // namespace pathbuilder::gtfs
