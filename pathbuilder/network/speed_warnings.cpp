/*
 * Walks the stop-time order once, carrying the current trip's last stop and departure from record
 * to record. Each later record of a trip is checked for continuity against that state, then its
 * straight-line speed is compared with the limit for the route type. The order must keep a trip's
 * records together and in running sequence, or the continuity checks end the run.
 */
#include "pathbuilder/network/speed_warnings.h"

#include "pathbuilder/gtfs/date_time.h"
#include "pathbuilder/gtfs/fixed_format.h"
#include "pathbuilder/gtfs/stops.h"
#include "platform/ui.h"

namespace pathbuilder::network {

using gtfs::fmt_f;
using gtfs::fmt_i;

namespace {

// Removes trailing blanks only; an all-blank code becomes empty.
std::string trimmed(const std::string& s) {
  const std::size_t e = s.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

}  // namespace

std::int64_t check_implied_speeds(gtfs::GtfsIo& io, const RUNSETTINGS& s, const gtfs::GtfsTables& t,
                                  const std::string& report_name) {
  std::int64_t warnings = 0;
  std::int32_t trip = 0, at_stop = 0;
  float departure = 0.0f;
  const std::int64_t ns = t.NS();
  for (std::size_t p = 0; p < t.stoptm_order.size(); ++p) {
    const std::int64_t rec = t.stoptm_order[p];
    if (rec < 1 || static_cast<std::size_t>(rec) > t.stoptm.size()) continue;
    const gtfs::StopTime& r = t.stoptm[static_cast<std::size_t>(rec - 1)];
    // Records without a trip are passed over and leave the carried stop and departure untouched.
    if (r.trip_no < 1) continue;
    // A trip's first record has no movement to measure; it only supplies the stop and departure
    // for the next one.
    if (r.trip_no != trip) {
      trip = r.trip_no;
      at_stop = r.b_stop;
      departure = r.dep_nxt;
      continue;
    }
    if (r.a_stop != at_stop)
      gtfs::fail(io,
                 "Stoptm node error encountered during speed processing, contact KVO for assistance" +
                     fmt_i(trip, 10) + fmt_i(r.a_stop, 10) + fmt_i(r.b_stop, 10),
                 {true, true});
    // The added minute keeps a movement that leaves and arrives in the same minute from having
    // zero run time. Leaving at 600 and arriving at 602 counts as 3 minutes; a value under 1 means
    // the arrival precedes the departure.
    const float run = r.arr_tim - departure + 1.0f;
    if (run < 1.0f)
      gtfs::fail(io,
                 "Stoptm time sequence error encountered during speed processing, contact KVO for assistance" +
                     fmt_i(trip, 10) + fmt_i(static_cast<std::int64_t>(p) + 1, 10) + fmt_i(r.b_stop, 10),
                 {true, true});
    const gtfs::TripRecord& tr = t.TRIP[static_cast<std::size_t>(trip - 1)];
    const bool has_route = tr.route_no >= 1 && tr.route_no <= t.NROUTE();
    const int m = has_route ? t.ROUTE[static_cast<std::size_t>(tr.route_no - 1)].route_type : 0;
    // Limits are held by route type less 1. A trip without a valid route gets type 0 and, like
    // types above 9 or a limit of 0, is never measured, though its continuity is still checked.
    if (m >= 1 && m <= 9 && s.WARNSPEED[static_cast<std::size_t>(m - 1)] > 0 && at_stop >= 1 && at_stop <= ns &&
        r.b_stop >= 1 && r.b_stop <= ns) {
      const gtfs::StopRecord& a = t.STOP[static_cast<std::size_t>(at_stop - 1)];
      const gtfs::StopRecord& b = t.STOP[static_cast<std::size_t>(r.b_stop - 1)];
      const float d = gtfs::ll2d(a.stop_lat, a.stop_lon, b.stop_lat, b.stop_lon);
      // Minutes become hours here: a distance of 2 covered in 3 minutes gives 40.
      const float v = run > 0.001f ? d / (run / 60.0f) : 0.0f;
      const float limit = s.WARNSPEED[static_cast<std::size_t>(m - 1)];
      if (v > limit) {
        io.to_report("Speed warning for route " + trimmed(t.ROUTE[static_cast<std::size_t>(tr.route_no - 1)].code) +
                     " trip " + trimmed(tr.trip_code) + " betweeen stop " + trimmed(a.stop_id) + " at " +
                     gtfs::MIN2TIME(departure) + " and stop " + trimmed(b.stop_id) + " at " +
                     gtfs::MIN2TIME(r.arr_tim));
        io.to_report("   Implied speed " + fmt_f(v, 10, 2) + " compared to a maximum expected speed of " +
                     fmt_f(limit, 10, 2));
        ++warnings;
      }
    }
    // Runs for unmeasured movements too, since the next record is compared with this stop and
    // departure.
    at_stop = r.b_stop;
    departure = r.dep_nxt;
  }
  // The box appears only when io.shell is set, and its text is cut to 300 characters, so a long
  // report name may be shortened.
  if (warnings > 0 && io.shell)
    platform::ui::backend().message_box(
        "GTF Warning",
        (fmt_i(warnings, 8) + " links generated a speed warning. Search for \"Speed warning\" in report file:" +
         report_name).substr(0, 300),
        platform::ui::Icon::Warning, platform::ui::Buttons::Ok);
  return warnings;
}

}  // namespace pathbuilder::network
