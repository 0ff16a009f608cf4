// Usage: build with -DTARVO_BENCH=ON, then run
//   <build>/bench/pathbuilder_connectors_bench
//
// SKEDNET's stop-to-stop links ("Building stop-to-stop links..."): walk,
// kiss-and-ride, transfer and park-and-ride connectors of a generated region
// spread like a real one (a dense core, eight radial corridors with their
// bus routes, scattered suburban stops, 30 % of the stops on no trip), as
// dense at every size (30 miles out at 10,000 stops, 60 at 40,000), a zone
// centroid for every ten stops, the
// default limits (walk 1, kiss-and-ride 3, transfer 0.5 miles). Argument:
// the GTFS stops. "index" is the program's search through the stop index,
// "band_scan" the scan of every stop in each stop's latitude band that it
// replaced, kept as the reference: both give the same links (the counter
// `links`; the test ConnectorIndex.FindsTheLinksOfTheBandScanInTheirOrder
// holds them to the same records).
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>

#include "pathbuilder/network/connectors.h"
#include "pathbuilder/network/stop_pairs.h"
#include "tests/pathbuilder_network/region_network.h"

namespace {

using namespace pathbuilder;

// One region per size, with its stop pairs built; the trips' stop times
// are kept to put back after each run.
struct Prepared {
  region_network::Region r;
  std::vector<gtfs::StopTime> trips;
};

Prepared& prepared(int stops) {
  static std::map<int, std::unique_ptr<Prepared>> cache;
  auto& p = cache[stops];
  if (!p) {
    p = std::make_unique<Prepared>();
    region_network::RegionShape shape;
    shape.stops = stops;
    // As dense as a real region at every size: 30 miles out at 10,000 stops.
    shape.radius_miles = 30.0 * std::sqrt(stops / 10000.0);
    region_network::generate_region(p->r, shape);
    network::build_stop_pair_table(p->r.io, p->r.s, p->r.t, p->r.net.s2s);
    p->trips = p->r.t.stoptm;
  }
  return *p;
}

void run_links(benchmark::State& state, bool all_pairs) {
  Prepared& p = prepared(static_cast<int>(state.range(0)));
  network::ConnectorLimits lim;
  lim.all_pairs = all_pairs;
  std::int64_t links = 0;
  for (auto _ : state) {
    p.r.t.stoptm = p.trips;
    network::build_connectors(p.r.io, p.r.s, p.r.t, p.r.cent, p.r.net, lim);
    links = static_cast<std::int64_t>(p.r.t.stoptm.size() - p.trips.size());
  }
  state.counters["stops"] = static_cast<double>(p.r.t.STOP.size());
  state.counters["links"] = static_cast<double>(links);
}

void BM_Index(benchmark::State& state) { run_links(state, false); }
void BM_BandScan(benchmark::State& state) { run_links(state, true); }

BENCHMARK(BM_Index)->Name("index")->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BandScan)
    ->Name("band_scan")
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
