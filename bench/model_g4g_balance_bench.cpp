// Group-for-group calibration at the key list's limit: 3,500,000 distinct
// keys of generated zone-pair paths (type 12: station groups 1..247 and
// route-count groups 1..999), collapsed, summed and balanced over the default
// 7 iterations (756 sub-steps). The plain method, which re-decodes and
// re-sums every key after every sub-step, is run for one iteration beside the
// library's balancing, and the two are compared bit for bit.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "model/summaries/g4g_balance.h"
#include "tests/model_summaries/g4g_plain.h"

namespace {

using namespace tarvo::model::summaries;

constexpr std::int64_t kKeys = G4GNREC;
constexpr int kGroups = kHighestBalancedGroup;

// Builds the calibration state shared by all the benchmarks here. The order matters: keys are
// collapsed before the trips are sized, and the sums are made before the targets derived from
// them.
struct Data {
  std::vector<G4GKEYRECORD> shuffled;  // the keys as the zone-pair scan appends them
  std::unique_ptr<G4GCALIBRATION> g4g = std::make_unique<G4GCALIBRATION>();
  StationGroupMatrix matrix;
  StationGroupRanges ranges;
  RouteCountGroupCounts counts;
  // Code type 12, which the generated codes must match, and 7 iterations.
  G4GCONTROL control{12, 7, 5.0f};

  Data() {
    std::mt19937_64 rng(20261217);
    // Returns 0 to n - 1. Every draw comes from one generator, so adding or moving a draw changes
    // all the data after it.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); };
    shuffled.reserve(static_cast<std::size_t>(kKeys));
    for (std::int64_t k = 0; k < kKeys; ++k) {
      G4GKEYRECORD key = blank_g4g_key();
      for (int p = 1; p <= 3; ++p)
        for (int a = 1; a <= 3; ++a) {
          const int u = pick(100);
          // Of the path and access cells, 40 % have no legs, 30 % one, 20 % two and 10 % three: u
          // = 75 gives two. The fourth leg is always empty.
          const int legs = u < 40 ? 0 : u < 70 ? 1 : u < 90 ? 2 : 3;
          for (int l = 1; l <= 4; ++l) {
            std::int32_t code = 0;
            if (l <= legs) {
              const int g1 = 1 + pick(kGroups);
              // Keeps the second group within 20 of the first and inside the valid range: g1 = 5
              // with a draw of 3 gives -12, raised to 1.
              const int g2 = std::clamp(g1 - 20 + pick(41), 1, kGroups);
              code = make_g4g_code(12, g1, g2, 1 + pick(kRouteCountGroups));
            }
            set_g4g_code(key, p, a, l, code);
          }
        }
      shuffled.push_back(key);
    }
    // A copy, so that the uncollapsed list remains for BM_CollapseKeys to start from.
    g4g->keys.G4GKEY = shuffled;
    g4g->keys.NG4GKEY = kKeys;
    COLLAPSEG4G(g4g->keys);
    // Sized by the count left after collapsing, not by kKeys. Key numbers run from 1, hence the k
    // - 1 into the vector below.
    g4g->G4GTRIPS.resize(g4g->keys.NG4GKEY);
    for (std::int64_t k = 1; k <= g4g->keys.NG4GKEY; ++k)
      for (int p = 1; p <= 3; ++p)
        for (int a = 1; a <= 3; ++a)
          if (g4g_code(g4g->keys.G4GKEY[static_cast<std::size_t>(k - 1)], p, a, 1) != 0)
            g4g->G4GTRIPS(1, p, a, k) = static_cast<float>(1 + pick(5000)) / 100.0f;
    // All three sets of ranges span every group, so no group is left out of the balancing.
    for (int s = 1; s <= 3; ++s) {
      ranges.LOIGRP(s) = ranges.LOJGRP(s) = 1;
      ranges.HIIGRP(s) = ranges.HIJGRP(s) = kGroups;
    }
    // Targets: the modelled group sums moved by up to a factor 1.6 either way.
    GROUPSUMG4G(*g4g, control, matrix, ranges, counts, kRouteCountGroups, 1, 1, 1.0f);
    // The factor runs from 0.625, which is 1 / 1.6, to 1.624: a sum of 200 with a draw of 375
    // keeps 200 as its target.
    for (int i = 1; i <= kGroups; ++i)
      g4g->G4GTRIPTARGET(i, 2) = g4g->G4GTRIPGSUM(1, i) * (0.625f + static_cast<float>(pick(1000)) / 1000.0f);
    for (int r = 1; r <= kRouteCountGroups; ++r)
      g4g->G4GTRIPRCTARGET(r, 2) = g4g->G4GTRIPRCGSUM(1, r) * (0.625f + static_cast<float>(pick(1000)) / 1000.0f);
  }
};

// Built on the first call. Callers fetch it before their timing loop, which keeps the generation
// out of the figures, and all of them work on the same object.
Data& data() {
  static Data d;
  return d;
}

// The key count is the one after collapsing. The memory figure is the peak of the process so far,
// so it includes building the data and any benchmark run earlier.
void report(benchmark::State& state) {
  rusage ru{};
  ::getrusage(RUSAGE_SELF, &ru);
  state.counters["keys"] = static_cast<double>(data().g4g->keys.NG4GKEY);
  state.counters["peak_rss_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}

void BM_CollapseKeys(benchmark::State& state) {
  Data& d = data();
  for (auto _ : state) {
    state.PauseTiming();
    // Collapsing changes the list in place, so each iteration needs a fresh copy; the timer is
    // paused because copying millions of keys is not part of the measured work.
    G4GKEYLIST keys{d.shuffled, kKeys};
    state.ResumeTiming();
    COLLAPSEG4G(keys);
    benchmark::DoNotOptimize(keys.NG4GKEY);
  }
  report(state);
}
BENCHMARK(BM_CollapseKeys)->Unit(benchmark::kSecond)->Iterations(1);

void BM_GroupSums(benchmark::State& state) {
  Data& d = data();
  // Repeats the very call that made the sums in the constructor, so the targets still fit the sums
  // it leaves.
  for (auto _ : state)
    GROUPSUMG4G(*d.g4g, d.control, d.matrix, d.ranges, d.counts, kRouteCountGroups, 1, 1, 1.0f);
  report(state);
}
BENCHMARK(BM_GroupSums)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Balance7Iterations(benchmark::State& state) {
  Data& d = data();
  for (auto _ : state) BALANCEG4G(*d.g4g, d.control, d.ranges, kRouteCountGroups, 1);
  report(state);
}
BENCHMARK(BM_Balance7Iterations)->Unit(benchmark::kSecond)->Iterations(1);

// One iteration (108 sub-steps) each way; "identical" is 1 when the balanced
// trips and both sum rows agree bit for bit.
void BM_PlainAgainstLibraryOneIteration(benchmark::State& state) {
  Data& d = data();
  // Works on a copy of the control, which leaves the shared setting of 7 iterations alone.
  G4GCONTROL one = d.control;
  one.NG4GITER = 1;
  double library_s = 0, plain_s = 0;
  bool identical = false;
  for (auto _ : state) {
    // The benchmark's own time covers both methods and the copying, so each method is clocked
    // separately.
    auto t0 = std::chrono::steady_clock::now();
    BALANCEG4G(*d.g4g, one, d.ranges, kRouteCountGroups, 1);
    auto t1 = std::chrono::steady_clock::now();
    // The plain method runs on the same object next, so the library's trips and sums are set aside
    // first; otherwise the comparison would set the object against itself. The copying falls
    // between t1 and t2 and counts for neither method.
    auto library = std::make_unique<G4GCALIBRATION>();
    library->keys.NG4GKEY = d.g4g->keys.NG4GKEY;
    library->G4GTRIPS = d.g4g->G4GTRIPS;
    library->G4GTRIPGSUM = d.g4g->G4GTRIPGSUM;
    library->G4GTRIPRCGSUM = d.g4g->G4GTRIPRCGSUM;
    auto t2 = std::chrono::steady_clock::now();
    plain_g4g::balance(*d.g4g, one, d.ranges, kRouteCountGroups, 1);
    auto t3 = std::chrono::steady_clock::now();
    identical = plain_g4g::same_bits(*library, *d.g4g);
    library_s = std::chrono::duration<double>(t1 - t0).count();
    plain_s = std::chrono::duration<double>(t3 - t2).count();
  }
  state.counters["library_s"] = library_s;
  state.counters["plain_s"] = plain_s;
  // A difference shows only as 0 in this counter; the benchmark still completes.
  state.counters["identical"] = identical ? 1 : 0;
  report(state);
}
BENCHMARK(BM_PlainAgainstLibraryOneIteration)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
