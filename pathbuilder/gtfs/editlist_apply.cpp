/*
 * Applies a feed's edit records to its stop times over several passes. The removal test decides
 * whether a stop time stays; pass 2 then notes where begin, end and re-route stops fall on each
 * trip. Once the whole feed has been through pass 2, those notes are paired into one re-route per
 * trip and the trip's first and last minutes are reset. Pass 3 relies on that result to insert the
 * replacement stations, drop what they replace and shift what follows. Trip, stop, route and edit
 * record numbers count from 1, which leaves 0 for none.
 */
#include "pathbuilder/gtfs/editlist_apply.h"

#include <algorithm>

#include "pathbuilder/gtfs/date_time.h"
#include "pathbuilder/gtfs/editlist.h"
#include "pathbuilder/gtfs/fixed_format.h"
#include "pathbuilder/gtfs/stops.h"

namespace pathbuilder::gtfs {

namespace {

// The two limits stand for an open side of a time window, so they must not enter arithmetic as if
// they were minutes.
bool is_set(float v) { return v > kUnsetLow && v < kUnsetHigh; }

bool wild_or_equal(const IdCode& pattern, const IdCode& code) {
  return is_wildcard(pattern) || pattern == code;
}

TripRecord& trip_of(GtfsTables& t, std::int64_t trip) {
  return t.TRIP[static_cast<std::size_t>(trip - 1)];
}

const IdCode& route_code_of(const GtfsTables& t, const TripRecord& tr) {
  return t.ROUTE[static_cast<std::size_t>(tr.route_no - 1)].code;
}

// The replacement time of edit record r: the cumulative time of its last station.
float replacement_time(const GtfsTables& t, std::int32_t r) {
  // A missing record, or one without stations, takes no time.
  if (r <= 0) return 0.0f;
  const EditRecord& e = t.EDITLIST[static_cast<std::size_t>(r - 1)];
  if (e.last_station < 1) return 0.0f;
  return t.REROUTE[static_cast<std::size_t>(e.last_station - 1)].cum_time;
}

EditSlots& slots_of(GtfsTables& t, std::int64_t trip) {
  // The table grows only when a mark is about to be stored, so it may be shorter than TRIP;
  // edit_after_pass2 checks for that.
  if (t.edit_slots.size() < t.TRIP.size()) t.edit_slots.resize(t.TRIP.size());
  return t.edit_slots[static_cast<std::size_t>(trip - 1)];
}

}  // namespace

bool FeedEdits::any() const {
  for (const auto& v : by_kind)
    if (!v.empty()) return true;
  return false;
}

FeedEdits feed_edits(const GtfsTables& t, int feed) {
  FeedEdits fe;
  fe.feed = feed;
  for (std::size_t i = 0; i < t.EDITLIST.size(); ++i) {
    const EditRecord& e = t.EDITLIST[i];
    if (e.feed != feed) continue;
    int kind = kEditKind[static_cast<std::size_t>(e.command)];
    // Storing index + 1 in rising order keeps file order within a kind, on which the last-match
    // rule of edit_removal_test depends.
    fe.by_kind[kind].push_back(static_cast<int>(i) + 1);
  }
  return fe;
}

void lower_frequency_reference(GtfsTables& t, std::int64_t trip, float departure) {
  for (FreqRecord& f : t.FREQ)
    if (f.base_trip == trip) f.reference = std::min(f.reference, departure);
}

EditKeep edit_removal_test(GtfsIo& io, GtfsTables& t, const FeedEdits& fe, std::int64_t trip,
                           std::int64_t stop, float arrival) {
  const TripRecord& tr = trip_of(t, trip);
  const IdCode& stop_code = t.STOP[static_cast<std::size_t>(stop - 1)].stop_id;
  const IdCode& route_code = route_code_of(t, tr);
  int keep = 1;
  // Within a kind the last matching record wins, so an INCLUDEROUTE after an EXCLUDEROUTE brings
  // the route back. A later kind overrides an earlier one unless that one ended in a removal:
  // INCLUDETRIP cannot bring back a trip of an excluded route, because the search stops after kind
  // 1.
  for (int kind = 1; kind <= 9; ++kind) {
    for (int r : fe.by_kind[kind]) {
      const EditRecord& e = t.EDITLIST[static_cast<std::size_t>(r - 1)];
      if (wild_or_equal(e.stop1, stop_code) && wild_or_equal(e.route, route_code) &&
          wild_or_equal(e.trip, tr.trip_code))
        keep = kEditClass[static_cast<std::size_t>(e.command)];
    }
    if (keep == 0) break;
  }
  if (keep == 2) return EditKeep::SkipStop;
  if (keep != 0) return EditKeep::Keep;
  // A trip's end stops may not be removed here, since first_min and last_min would then name a
  // time that no stop has; moving a trip's ends is left to the begin and end commands.
  if (arrival == tr.first_min || arrival == tr.last_min)
    fail_lines(io, {"***Error: Stop deleted at beginning or ending of trip",
                    "          Stop:" + orig_name_padded(t, stop_code, 25),
                    "          Trip:" + orig_name_padded(t, tr.trip_code, 25)});
  return EditKeep::Drop;
}

void edit_pass2_marks(GtfsTables& t, const FeedEdits& fe, std::int64_t trip, std::int64_t stop,
                      float arrival) {
  if (fe.by_kind[11].empty()) return;
  TripRecord& tr = trip_of(t, trip);
  const IdCode& stop_code = t.STOP[static_cast<std::size_t>(stop - 1)].stop_id;
  const IdCode route_code = route_code_of(t, tr);
  for (int r : fe.by_kind[11]) {
    const EditRecord& e = t.EDITLIST[static_cast<std::size_t>(r - 1)];
    if (!wild_or_equal(e.route, route_code) || !wild_or_equal(e.trip, tr.trip_code)) continue;
    // Stops are compared exactly here, with no wildcard, unlike the route and trip above.
    if (e.stop1 == stop_code) {
      // Begin and end commands cut the trip at this stop (its bounds).
      if (e.command == 11 || e.command == 12) tr.begin_bound = std::max(tr.begin_bound, arrival);
      // With several commands the tightest bound holds: end stops reached at 500 and 520 leave
      // end_bound at 500.
      if (e.command == 13 || e.command == 14) tr.end_bound = std::min(tr.end_bound, arrival);
      EditSlots& slots = slots_of(t, trip);
      // Marks fill the slots from the front, and edit_after_pass2 stops at the first unmarked one.
      // When all slots are taken, a further mark is not stored.
      for (EditSlot& sl : slots) {
        if (sl.first_mark != 0) continue;
        sl.first_mark = 1;
        // A replaced start has no lower limit, so the window stays open on that side; the real
        // arrival is kept apart in first_arrival for the pairing.
        sl.start_value = e.rerouting_type == 1 ? kUnsetLow : arrival;
        sl.first_arrival = arrival;
        // Without a record number the pairing passes this slot over, which is how a type 4
        // re-route stays without effect.
        if (e.rerouting_type != 4) sl.first_record = r;
        break;
      }
    }
    if (e.stop2 == stop_code) {
      EditSlots& slots = slots_of(t, trip);
      for (EditSlot& sl : slots) {
        if (sl.second_mark != 0) continue;
        sl.second_mark = 1;
        // A replaced end drops everything from the first stop on, so the window has no upper
        // limit.
        sl.end_value = e.rerouting_type == 3 ? kUnsetHigh : arrival;
        sl.second_arrival = arrival;
        sl.second_record = r;
        break;
      }
    }
  }
}

void edit_after_pass2(GtfsIo& io, GtfsTables& t, int feed) {
  for (std::size_t i = 0; i < t.TRIP.size(); ++i) {
    TripRecord& tr = t.TRIP[i];
    if (tr.feed != feed) continue;
    // The trip's span is narrowed to its bounds before any re-route moves it.
    tr.first_min = std::max(tr.begin_bound, tr.first_min);
    const float L = std::min(tr.end_bound, tr.last_min);
    tr.last_min = L;
    if (i >= t.edit_slots.size()) continue;  // no slots: nothing to pair
    // Pairing: the smallest re-route record whose first stop comes no later than its second.
    const EditSlots& slots = t.edit_slots[i];
    for (int a = 0; a < kEditSlots && slots[static_cast<std::size_t>(a)].first_mark == 1; ++a) {
      const EditSlot& si = slots[static_cast<std::size_t>(a)];
      if (si.first_record == 0) continue;
      if (tr.reroute1 != 0 && si.first_record >= tr.reroute1) continue;
      // There is no break, so the last fitting second stop wins. A first stop met again later for
      // the same record is skipped by the test above, so the earliest first mark that finds a
      // partner is kept.
      for (int b = 0; b < kEditSlots && slots[static_cast<std::size_t>(b)].second_mark == 1; ++b) {
        const EditSlot& sj = slots[static_cast<std::size_t>(b)];
        if (sj.second_record == si.first_record && si.first_arrival <= sj.second_arrival) {
          tr.EditTime1 = si.start_value;
          tr.EditTime2 = sj.end_value;
          tr.reroute1 = si.first_record;
          tr.reroute2 = sj.second_record;
        }
      }
    }
    if (tr.reroute1 == 0) continue;
    // The time reset, once, right after the pairing.
    const std::int32_t R = tr.reroute1;
    const float D = replacement_time(t, R);
    // A copy, because the record may serve many trips and the case below changes the type for this
    // trip alone.
    int type = t.EDITLIST[static_cast<std::size_t>(R - 1)].rerouting_type;
    // The trip now begins after the re-route's first stop. If the window also ends within the end
    // bound, only its second stop is left to anchor the replacement, so it is handled as a
    // replaced start.
    if (tr.begin_bound > tr.EditTime1) {
      if (tr.EditTime2 > tr.end_bound) {
        tr.first_min = tr.EditTime1;
        tr.last_min = L + (tr.begin_bound - tr.EditTime1);
      } else {
        type = 1;
        tr.EditTime1 = kUnsetLow;
      }
    }
    const auto trip_no = static_cast<std::int64_t>(i) + 1;
    auto need_time1 = [&] {
      if (!is_set(tr.EditTime1))
        fail(io, "***Error: Illogical EditTime1 for time reset" + fmt_i(trip_no, 8) +
                     fmt_f(tr.EditTime1, 10, 2));
    };
    auto need_time2 = [&] {
      if (!is_set(tr.EditTime2))
        fail(io, "***Error: Illogical EditTime2 for time reset" + fmt_i(trip_no, 8) +
                     fmt_f(tr.EditTime2, 10, 2));
    };
    switch (type) {
      case 1:
        need_time2();
        // The replacement is timed backwards to end at the second stop: EditTime2 500 and D 12
        // start the trip at 488.
        tr.first_min = tr.EditTime2 - D;
        break;
      case 2:
        need_time1();
        need_time2();
        // With EditTime1 480, EditTime2 500 and D 15 the detour is 5 minutes shorter, so the trip
        // ends 5 minutes earlier. Pass 3 shifts the later stop times by the same amount.
        tr.last_min = L + (D - tr.EditTime2 + tr.EditTime1);
        break;
      case 3:
        need_time1();
        tr.last_min = tr.EditTime1 + D;
        break;
      default:
        break;
    }
  }
}

bool edit_pass3_reroute(GtfsIo& io, const GtfsLoadSettings& s, GtfsTables& t, const Bands& bands,
                        int feed, std::int64_t trip, float& arrival, float& departure,
                        std::uint8_t pickup, std::uint8_t dropoff) {
  TripRecord& tr = trip_of(t, trip);
  const float a = arrival, d = departure;
  if (tr.reroute1 > 0) {
    const std::int32_t R = tr.reroute1;
    float start = kUnsetLow;
    if (is_set(tr.EditTime1)) {
      // Exact equality works as a trigger because EditTime1 is itself an arrival noted in pass 2;
      // the arrivals of both passes must therefore be computed alike.
      if (a == tr.EditTime1) start = a;
    } else if (is_set(tr.EditTime2) && a == tr.EditTime2) {
      // With no first stop to start from, the stations are laid out backwards so that the last one
      // falls on EditTime2.
      start = a - replacement_time(t, R);
    }
    if (start > kUnsetLow) {
      if (tr.reroute1 != tr.reroute2)
        fail(io, "***Error: Mis-matched rerouteids:" + fmt_i(tr.reroute1, 8) + fmt_i(tr.reroute2, 8));
      const EditRecord& e = t.EDITLIST[static_cast<std::size_t>(R - 1)];
      float sv = start;
      for (int q = e.first_station; q >= 1 && q <= e.last_station; ++q) {
        const RerouteStation& st = t.REROUTE[static_cast<std::size_t>(q - 1)];
        const std::int64_t stop = t.STOPKEY.find(st.code);
        if (stop == 0)
          fail(io, "*** stop tm error: stop not found: " + st.code + " for trip " + tr.trip_code +
                       " out of " + fmt_i(t.NS(), 10) + " records");
        const StopRecord& sr = t.STOP[static_cast<std::size_t>(stop - 1)];
        // A station outside the bands is not stored, but its run time still counts below, so the
        // later stations keep their times.
        if (s.BANDBUFFERDISTANCE <= 0.0f || in_bands(bands, sr.stop_lat, sr.stop_lon)) {
          if (static_cast<std::int64_t>(t.stoptm.size()) >= kMaxStopTimes)
            fail(io, "***Error: Number of stop times exceeds program dimensions" +
                         fmt_i(kMaxStopTimes, 8));
          StopTime rec;
          rec.trip_no = static_cast<std::int32_t>(trip);
          rec.b_stop = static_cast<std::int32_t>(stop);
          rec.arr_tim = sv;
          // Each new station takes over the dwell, pickup and dropoff of the stop time that
          // triggered the insertion.
          rec.dep_nxt = sv + (d - a);
          rec.do_b = dropoff;
          rec.pu_b = pickup;
          rec.feed = static_cast<std::uint8_t>(feed);
          rec.recno = 0;
          t.stoptm.push_back(rec);
          io.to_report(" synthesizing reroute stoptm " + tr.trip_code + "type: " +
                       fmt_i(e.command, 2) + "-" + fmt_i(static_cast<std::int64_t>(t.stoptm.size()), 8) +
                       fmt_i(q, 8) + "-" + st.code + sr.stop_id + MIN2TIME(sv));
        }
        if (tr.freq_mark == 1) lower_frequency_reference(t, trip, sv + (d - a));
        // A start of 480 with run times 4, 6 and 0 gives arrivals 480, 484 and 490.
        sv += st.run_time;
      }
      // Clearing this keeps the stations from being inserted a second time. reroute2 stays,
      // because the shift of the later stop times still needs it.
      tr.reroute1 = 0;
    }
  }
  // Both ends belong to the window: the stops at EditTime1 and EditTime2 go too, since the
  // inserted stations already include the ones they match.
  if (tr.EditTime1 <= a && a <= tr.EditTime2) {
    io.to_report(" skipping stoptm: " + tr.trip_code + MIN2TIME(a) + MIN2TIME(tr.EditTime1) +
                 MIN2TIME(tr.EditTime2));
    return false;
  }
  // The bounds were taken from arrivals as read, so they are compared with a and not with the
  // shifted time.
  if (a < tr.begin_bound || a > tr.end_bound) return false;
  // Only a replaced middle has both times set. Continuing the example of 480, 500 and 15, the
  // shift is -5 and an arrival of 510 becomes 505.
  if (is_set(tr.EditTime1) && is_set(tr.EditTime2) && a > tr.EditTime2) {
    const float shift = tr.EditTime1 - tr.EditTime2 + replacement_time(t, tr.reroute2);
    arrival += shift;
    departure += shift;
  }
  return true;
}

}  // namespace pathbuilder::gtfs
