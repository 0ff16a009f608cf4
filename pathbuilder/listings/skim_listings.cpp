/*
 * Writes the route, trip and stop tables as comma-separated, fixed-width listings whose rows are
 * numbered by table position from 1, so the route_no of a trip row finds its row in the route
 * listing. Each listing is opened, filled and committed before the next one starts, and a failed
 * open or commit goes to gtfs::fail with the file name. For the trip listing, time spans and
 * mileage are first gathered from the stop-time records.
 */
#include "pathbuilder/listings/skim_listings.h"

#include <algorithm>

#include "pathbuilder/gtfs/fixed_format.h"
#include "pathbuilder/gtfs/stops.h"
#include "pathbuilder/listings/listing_file.h"
#include "pathbuilder/listings/orig_id.h"

namespace pathbuilder::listings {

using gtfs::fmt_a;
using gtfs::fmt_f;
using gtfs::fmt_i;

namespace {

void open_or_fail(gtfs::GtfsIo& io, ListingFile& f, const std::string& name) {
  if (f.open(name)) return;
  gtfs::fail(io, "Unable to open skim file:" + name);
}

void commit_or_fail(gtfs::GtfsIo& io, ListingFile& f, const std::string& name) {
  if (!f.commit()) gtfs::fail(io, "Unable to write skim file:" + name);
}

// Starts with a comma because the caller has just written the code column.
std::string route_fields(const gtfs::GtfsTables& t, const gtfs::RouteRecord& r, bool suffixed) {
  return "," + (suffixed ? route_id(t, r) : plain_id(t, r.code)) + "," + fmt_a(r.short_name, 40) + "," +
         fmt_a(r.long_name, 40) + "," + fmt_a(r.desc, 40) + "," + fmt_i(r.route_type, 2) + "," +
         fmt_i(r.use_flag, 2);
}

}  // namespace

void compute_trip_spans(gtfs::GtfsTables& t, std::vector<float>& begin, std::vector<float>& end,
                        std::vector<float>& miles) {
  const std::size_t nt = static_cast<std::size_t>(t.NTRIP());
  // Start values outside the expected times, so the first min and max replace them; a trip without
  // usable records keeps them.
  begin.assign(nt, 9999.99f);
  end.assign(nt, -9999.99f);
  miles.assign(nt, 0.0f);
  const std::int64_t ns = t.NS();
  for (const gtfs::StopTime& st : t.stoptm) {
    // Records whose trip number is outside the table, connectors among them, must be dropped
    // before the number serves as an index.
    if (st.trip_no < 1 || static_cast<std::size_t>(st.trip_no) > nt) continue;
    const auto k = static_cast<std::size_t>(st.trip_no - 1);
    const bool a_ok = st.a_stop >= 1 && st.a_stop <= ns;
    const bool b_ok = st.b_stop >= 1 && st.b_stop <= ns;
    // A departure counts only with a valid from stop, an arrival for every record of the trip.
    // Departures 480 and 490 with arrivals 489 and 500 give the span 480 to 500.
    if (a_ok) begin[k] = std::min(begin[k], st.dep_tim);
    end[k] = std::max(end[k], st.arr_tim);
    // A leg with an unknown stop at either end adds no distance.
    if (a_ok && b_ok) {
      const gtfs::StopRecord& a = t.STOP[static_cast<std::size_t>(st.a_stop - 1)];
      const gtfs::StopRecord& b = t.STOP[static_cast<std::size_t>(st.b_stop - 1)];
      miles[k] += gtfs::ll2d(a.stop_lat, a.stop_lon, b.stop_lat, b.stop_lon);
    }
  }
}

void write_skim_listings(gtfs::GtfsIo& io, const RUNSETTINGS& s, gtfs::GtfsTables& t, bool reversed) {
  {
    const std::string name = skim_set_name(s.OUTPUTPREFIX, "SKIMroutes.txt");
    ListingFile f;
    open_or_fail(io, f, name);
    f.line("route_no,route_id,orig_route_id,route_short_name,route_long_name,route_desc,route_type,route_used");
    // Routes show the plain id here even when they have a suffix; the trip listing shows the
    // suffixed one.
    for (std::size_t r = 0; r < t.ROUTE.size(); ++r)
      f.line(fmt_i(static_cast<std::int64_t>(r) + 1, 10) + "," + fmt_a(t.ROUTE[r].code, 10) +
             route_fields(t, t.ROUTE[r], false));
    commit_or_fail(io, f, name);
  }
  {
    std::vector<float> begin, end, miles;
    compute_trip_spans(t, begin, end, miles);
    // Reversal alone is not enough: with ARRIVALHR below 1 the times are written as they stand.
    const bool mirrored = reversed && s.ARRIVALHR >= 1;
    const std::string name = skim_set_name(s.OUTPUTPREFIX, "SKIMtrips.txt");
    ListingFile f;
    open_or_fail(io, f, name);
    f.line("trip_no,trip_id,orig_trip_id,route_no,route_id,orig_route_id,route_short_name,route_long_name,"
           "route_desc,route_type,route_used,begin_time,end_time,mileage");
    for (std::size_t k = 0; k < t.TRIP.size(); ++k) {
      const gtfs::TripRecord& tr = t.TRIP[k];
      const bool has_route = tr.route_no >= 1 && tr.route_no <= t.NROUTE();
      const gtfs::RouteRecord none{};
      // A trip without a valid route takes its route columns from the default record, so the row
      // stays complete.
      const gtfs::RouteRecord& r = has_route ? t.ROUTE[static_cast<std::size_t>(tr.route_no - 1)] : none;
      // Mirroring swaps the two ends: a mirrored span of 1800 to 1860 is written as 1020 to 1080.
      const float b = mirrored ? 2880.0f - end[k] : begin[k];
      const float e = mirrored ? 2880.0f - begin[k] : end[k];
      // orig_trip_id and route_no stand side by side: the readers skip them as one block.
      f.line(fmt_i(static_cast<std::int64_t>(k) + 1, 10) + "," + fmt_a(tr.trip_code, 10) + "," +
             plain_id(t, tr.trip_code) + fmt_i(tr.route_no, 10) + "," + fmt_a(r.code, 10) +
             route_fields(t, r, r.suffix != ' ') + "," + fmt_f(b, 10, 4) + "," + fmt_f(e, 10, 4) + "," +
             fmt_f(miles[k], 10, 4));
    }
    commit_or_fail(io, f, name);
  }
  {
    const std::string name = skim_set_name(s.OUTPUTPREFIX, "SKIMstops.txt");
    ListingFile f;
    open_or_fail(io, f, name);
    f.line("stop_no,stop_id,orig_stop_id,stop_name,stop_desc,stop_pnrtype,stop_used,stop_usedFG,stop_lat,stop_lon");
    for (std::size_t k = 0; k < t.STOP.size(); ++k) {
      const gtfs::StopRecord& st = t.STOP[k];
      const char tag = st.stop_id.size() >= 10 ? st.stop_id[9] : ' ';
      // Codes tagged with '>' or '^' in the tenth place keep the plain id even when the stop has a
      // suffix.
      const bool suffixed = st.stop_suffix != ' ' && tag != '>' && tag != '^';
      f.line(fmt_i(static_cast<std::int64_t>(k) + 1, 10) + "," + fmt_a(st.stop_id, 10) + "," +
             (suffixed ? suffixed_id(t, st.stop_id, st.stop_suffix) : plain_id(t, st.stop_id)) + "," +
             fmt_a(st.stop_name, 40) + "," + fmt_a(st.stop_desc, 40) + "," + fmt_i(st.stop_pnrtype, 2) + "," +
             fmt_i(st.stop_used, 2) + "," + fmt_i(st.stop_usedFG, 2) + "," + fmt_f(st.stop_lat, 12, 6) + "," +
             fmt_f(st.stop_lon, 12, 6));
    }
    commit_or_fail(io, f, name);
  }
  io.message(" Beginning Path Finding");
}

}  // namespace pathbuilder::listings
