// Loading a large generated feed: trips, stops and stop_times.txt through
// the repair, the interpolation and the three passes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pathbuilder/gtfs/gtfs.h"

namespace {

using namespace pathbuilder::gtfs;

// trips x 40 stops; every fourth stop time has blank times to interpolate.
std::string make_feed(int trips) {
  // mkdtemp writes the unique suffix over the X characters in place, so the template has to be a
  // writable array.
  char tmpl[] = "/tmp/skednet_bench_XXXXXX";
  std::string dir = std::string(::mkdtemp(tmpl)) + "/";
  std::ofstream(dir + "routes.txt") << "route_id,route_short_name,route_long_name,route_type\nR1,1,One,3\n";
  std::ofstream(dir + "calendar.txt")
      << "service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,end_date\n"
         "WK,1,1,1,1,1,0,0,20190101,20191231\n";
  std::ofstream st(dir + "stops.txt");
  st << "stop_id,stop_name,stop_lat,stop_lon\n";
  for (int s = 0; s < 2000; ++s) st << "STOP" << s << ",Stop " << s << "," << 40 + s * 0.001 << ",-75\n";
  std::ofstream tr(dir + "trips.txt");
  tr << "route_id,service_id,trip_id\n";
  std::ofstream tm(dir + "stop_times.txt");
  tm << "trip_id,arrival_time,departure_time,stop_id,stop_sequence\r\n";
  // The streams close when the function returns, so the files are complete on disk before the
  // loader opens them.
  for (int t = 0; t < trips; ++t) {
    tr << "R1,WK,TRIP-NUMBER-" << t << "\n";
    for (int k = 0; k < 40; ++k) {
      // Start times spread over 1,000 minutes from 05:00, with two minutes between stops. The
      // latest value is 300 + 999 + 78 = 1377, or 22:57, so no trip runs past midnight.
      int m = 300 + t % 1000 + 2 * k;
      char time[16];
      std::snprintf(time, sizeof time, "%d:%02d:00", m / 60, m % 60);
      // Blanks fall on k = 2, 6, ..., 38. The first stop (k = 0) and the last (k = 39) keep their
      // times, so each blank lies between two timed stops.
      const bool blank = k % 4 == 2;
      tm << "TRIP-NUMBER-" << t << "," << (blank ? "" : time) << "," << (blank ? "" : time)
         << ",STOP" << (t * 7 + k) % 2000 << "," << k + 1 << "\r\n";
    }
  }
  return dir;
}

void BM_LoadStopTimes(benchmark::State& state) {
  const std::string dir = make_feed(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Fresh settings and tables for each iteration keep one load from adding to the rows of
    // another.
    GtfsIo io;
    pathbuilder::RUNSETTINGS s;
    s.NFEEDS = 1;
    s.FEED[0].FEEDROOT = dir;
    // 5 March 2019 is a Tuesday inside the WK service's date range, so the generated trips operate
    // on that day.
    s.FEED[0].CALENDARDAY = PACKTIMEQQ8(2019, 3, 5, 0, 0, 0);
    s.PROCFULLDAY = 1;
    GtfsTables t;
    read_service_days(io, s, t);
    read_routes(io, s, t);
    sort_not_operated(io, t);
    read_trips(io, s, t);
    build_trip_index(io, t);
    build_stop_table(io, s, t, {});
    Bands bands{};
    load_stop_times(io, s, t, bands);
    benchmark::DoNotOptimize(t.stoptm.data());
    state.counters["stop_times"] = static_cast<double>(t.stoptm.size());
  }
  std::filesystem::remove_all(dir);
}
// At 40 stops a trip, these are 100,000 and 2,000,000 lines of stop_times.txt.
BENCHMARK(BM_LoadStopTimes)->Arg(2500)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
