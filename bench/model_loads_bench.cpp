// The tables and loadings of one segment at full table size (99 districts,
// the station-group tables by district): nine transit cells of two legs
// each, with routes, stations, station groups and, in the final pass, the
// trip-group stops. Pairs cycle over the district pairs so the tables are
// touched as a real pass touches them.
#include <benchmark/benchmark.h>

#include "tests/model_loads/loads_fixture.h"

namespace {

using namespace model_loads_test;

void setup(LoadRun& r, bool final_pass) {
  LoadTableSizes z = r.mc.loads.sizes;
  z.districts = kDistrictOther;
  z.group_districts = true;
  size_load_tables(r.mc, z);
  r.mc.calib.LASTFLAG = final_pass ? 1 : 0;
  for (int p = 1; p <= 3; ++p)
    for (int a = 1; a <= 3; ++a) {
      r.leg(p, a, 1, 1, 1, 3, 10, 11);
      r.leg(p, a, 2, 2, 3, 4, 11, 12);
      r.mc.choice.RBOARDS(Path(p), Access(a)) = 2;
    }
}

void run(benchmark::State& state, bool final_pass) {
  LoadRun r;
  setup(r, final_pass);
  int n = 0;
  for (auto _ : state) {
    // District pair changes with every segment; zone records stay in range.
    r.mc.market.PDIST = static_cast<std::int16_t>(1 + n % 98);
    r.mc.market.ADIST = static_cast<std::int16_t>(1 + (n / 98) % 98);
    load_segment(load_steps(r.mc), load_pass(r.mc.control, r.mc.calib, r.mc.choice, r.mc.loads.sizes), r.mc.choice, 1,
                 1 + n % 3, 1 + (n / 3) % 3, 1);
    ++n;
  }
  benchmark::DoNotOptimize(r.mc.loads.MODELTRIPDATA.data());
  state.SetItemsProcessed(state.iterations());
}

void BM_SegmentLoads(benchmark::State& state) { run(state, false); }
void BM_SegmentLoadsFinalPass(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_SegmentLoads);
BENCHMARK(BM_SegmentLoadsFinalPass);

}  // namespace

BENCHMARK_MAIN();
