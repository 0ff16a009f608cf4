// Mode choice of a metropolitan table: generated zone pairs (1,000 zones,
// every pair distinct), each run through the whole mode choice of the
// model for the three purposes, the three ownership classes and both
// periods: auto and walk utilities, nine transit alternatives with their
// density constants, circuity and utilities, the splits and the nest. The
// records are made in memory from the pair's number, so the figures are
// the mode choice alone (no file reading). Reported per pair (both
// periods) and for a whole pass of 1,000,000 pairs (the worked period of
// each purpose). The threaded pass runs as the zone-pair pass does: blocks
// of pairs captured in order, their segments computed on 1, 2, 4 or 8
// workers and applied in order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "common/thread_pool.h"

#include "model/choice/segment_choice.h"
#include "model/control/control_file.h"
#include "model/model_common.h"
#include "model/pair/pair_steps.h"

namespace {

using namespace tarvo::model;
namespace zp = common::zonepair;

constexpr int kZones = 1000;

struct Setup {
  std::unique_ptr<MODELCOMMON> mc = std::make_unique<MODELCOMMON>();
  Setup() {
    ControlSettings& c = mc->control;
    preset_control(c);
    derive_defaults(c);
    c.NCITY = 1;
    c.NCALDISTCONST = 1;
    c.CITYNAME(Scenario::Existing) = "Existing";
    c.KFGDISCOUNTOTHER.fill(1.0);
    c.KFGDISCOUNTTYPE0.fill(0.5);
    mc->calib.ITER = 2;  // the application pass: density measures read back
    mc->calib.NITER = 1;
    mc->calib.STEP = 1;
    mc->totals.TRANSITTRIPFACTOR.fill(1.0f);
    std::mt19937 rng(20261217);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    ScenarioZones& z = mc->inputs.zones.city[0];
    for (int i = 1; i <= kZones; ++i) {
      ZoneRecord r;
      char key[16];
      std::snprintf(key, sizeof key, "06001%07d", i);
      r.key = key;
      r.TAZDISTRICT = static_cast<std::int16_t>(1 + (i - 1) % 98);
      r.TAZLAT = 37.8f + 0.6f * (u(rng) - 0.5f);
      r.TAZLON = -122.3f + 0.6f * (u(rng) - 0.5f);
      r.TAZHALFMILEEMPDEN = 60000.0f * u(rng);
      z.zones.push_back(r);
    }
    mc->inputs.zones.TAZEMPLOYMENT.assign(kZones, {100.0f, 100.0f, 100.0f, 100.0f});
    mc->stations.reset_group_factors();
    start_choice_step(mc->choice, mc->control, mc->calib, mc->inputs.zones, 1, 1, 1);
  }
};

// The choice of a segment of scenario 1 of mc's current pair, as the
// one-thread pass makes it.
bool choose(MODELCOMMON& mc, int PURP, int OWN, int period) {
  return choose_segment(choice_steps(mc), pair_inputs(mc), mc.market, mc.stations, 1, PURP, OWN, period, false);
}

// The record of pair n: flows, auto skim and the skims of the three path
// types, every one usable in some pairs and missing in others.
void make_pair(MODELCOMMON& mc, std::uint32_t n) {
  std::minstd_rand rng(n + 1);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  PairMarket& m = mc.market;
  zp::ZONE2ZONERECORD& r = m.record;
  const auto p_record = static_cast<std::int32_t>(1 + n % kZones);
  const auto a_record = static_cast<std::int32_t>(1 + (n / kZones) % kZones);
  place_pair(m, p_record, mc.inputs.zones.city[0].record(p_record), a_record, mc.inputs.zones.city[0].record(a_record));
  m.AUTODIST = 0.5f + 20.0f * u(rng);
  m.AUTOTIME = 3.0f + 2.0f * m.AUTODIST;
  m.AUTOTIMECURRENT = m.AUTOTIME;
  m.PT = 5.0f * u(rng);
  for (int o = 0; o < 3; ++o) {
    r.INFLOAT1[static_cast<std::size_t>(24 + o)] = u(rng);
    r.INFLOAT1[static_cast<std::size_t>(28 + o)] = 5.0f + 10.0f * u(rng);
  }
  r.INFLOAT1[8] = 80.0f + 80.0f * u(rng);
  r.INFLOAT1[9] = 80.0f + 80.0f * u(rng);
  const float mix = u(rng);
  for (int t = 0; t < 3; ++t)
    for (int per = 0; per < 2; ++per)
      for (int a = 0; a < 3; ++a) {
        const bool has = (t == 2) || (t == 1 ? mix < 0.4f : mix < 0.7f);
        const auto put = [&](int k, float v) { r.INFLOAT1[static_cast<std::size_t>(zp::fi::skim(t, per, a, k))] = has ? v : 0.0f; };
        put(1, 2.0f + 20.0f * u(rng));
        put(2, 3.0f * u(rng));
        put(3, 2.0f + 8.0f * u(rng));
        put(4, 1.0f + 15.0f * u(rng));
        put(5, 10.0f * u(rng));
        put(6, t == 2 ? 0.0f : 5.0f + 30.0f * u(rng));
        put(7, t == 1 ? 0.0f : 5.0f + 40.0f * u(rng));
        put(8, 1.0f + 2.0f * u(rng));
        put(9, 2.0f * u(rng));
      }
  for (int path = 1; path <= 3; ++path)
    for (int acc = 1; acc <= 3; ++acc)
      for (int leg = 1; leg <= 4; ++leg)
        mc.stations.IJMODE(path, acc, leg) = static_cast<std::int8_t>(leg == 1 ? (path == 3 ? 3 : 1) : leg == 2 ? 0 : -1);
}

void BM_ModeChoicePerPair(benchmark::State& state) {
  static Setup s;
  MODELCOMMON& mc = *s.mc;
  const auto pairs = static_cast<std::uint32_t>(state.range(0));
  double shares = 0.0;
  for (auto _ : state) {
    for (std::uint32_t n = 0; n < pairs; ++n) {
      make_pair(mc, n * 7919u % 1000000u);
      for (int PURP = 1; PURP <= 3; ++PURP)
        for (int OWN = 1; OWN <= 3; ++OWN)
          for (int period = 1; period <= 2; ++period)
            if (choose(mc, PURP, OWN, period)) shares += static_cast<double>(mc.choice.PCTTRANSIT);
    }
  }
  benchmark::DoNotOptimize(shares);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * pairs);
  // Seconds per pair (the inverse of the pair rate).
  state.counters["s_per_pair"] = benchmark::Counter(static_cast<double>(pairs) * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ModeChoicePerPair)->Arg(2000)->Unit(benchmark::kMillisecond);

// One pass of a metropolitan table: 1,000,000 pairs, each purpose in the
// period it is worked (work trips in the peak, the others off-peak), every
// ownership class.
void BM_ModeChoicePass(benchmark::State& state) {
  static Setup s;
  MODELCOMMON& mc = *s.mc;
  const auto pairs = static_cast<std::uint32_t>(state.range(0));
  double shares = 0.0;
  for (auto _ : state) {
    for (std::uint32_t n = 0; n < pairs; ++n) {
      make_pair(mc, n);
      for (int PURP = 1; PURP <= 3; ++PURP)
        for (int OWN = 1; OWN <= 3; ++OWN)
          if (choose(mc, PURP, OWN, PURP == 1 ? 1 : 2)) shares += static_cast<double>(mc.choice.PCTTRANSIT);
    }
  }
  benchmark::DoNotOptimize(shares);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * pairs);
}
BENCHMARK(BM_ModeChoicePass)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);

// The pass on worker threads: blocks of 512 pairs captured on this thread,
// the segments' choice computed on the pool (each worker keeping its own
// segment state from pair to pair), every segment applied here in order.
// Wall time per pair and the pass of 1,000,000 pairs it makes.
void BM_ModeChoicePassThreads(benchmark::State& state) {
  static Setup s;
  MODELCOMMON& mc = *s.mc;
  const int threads = static_cast<int>(state.range(0));
  const auto pairs = static_cast<std::uint32_t>(state.range(1));
  constexpr std::uint32_t kBlock = 512;
  struct Work {
    SegmentJob job;
    SegmentChoice s;
    SegmentDetail d;
  };
  std::vector<Work> segs(kBlock * 9);
  std::vector<std::size_t> first(kBlock + 1);
  std::vector<SegmentChoice> worker(static_cast<std::size_t>(threads));
  const ChoiceSettings set = choice_settings(mc.control, mc.choice);
  const PairInputs in = pair_inputs(mc);
  common::OrderedPool pool(threads);
  double shares = 0.0;
  for (auto _ : state) {
    for (std::uint32_t n0 = 0; n0 < pairs; n0 += kBlock) {
      const std::uint32_t nb = std::min(kBlock, pairs - n0);
      std::size_t ns = 0;
      for (std::uint32_t i = 0; i < nb; ++i) {
        first[i] = ns;
        make_pair(mc, n0 + i);
        for (int PURP = 1; PURP <= 3; ++PURP)
          for (int OWN = 1; OWN <= 3; ++OWN)
            if (capture_segment(in, mc.market, mc.stations, mc.choice, 1, PURP, OWN, PURP == 1 ? 1 : 2, false,
                                segs[ns].job))
              ++ns;
      }
      first[nb] = ns;
      pool.run(
          nb,
          [&](std::size_t i, int w) {
            SegmentChoice& sc = worker[static_cast<std::size_t>(w)];
            for (std::size_t j = first[i]; j < first[i + 1]; ++j) {
              compute_segment(set, segs[j].job, sc, segs[j].d);
              segs[j].s = sc;
            }
          },
          [&](std::size_t i) {
            for (std::size_t j = first[i]; j < first[i + 1]; ++j) {
              apply_segment(choice_steps(mc), segs[j].job, segs[j].s, segs[j].d);
              shares += static_cast<double>(segs[j].s.PCTTRANSIT);
            }
          });
    }
  }
  benchmark::DoNotOptimize(shares);
  const double n = static_cast<double>(pairs) * static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<std::int64_t>(n));
  state.counters["s_per_pair"] = benchmark::Counter(n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["pass_1M_s"] =
      benchmark::Counter(n / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ModeChoicePassThreads)
    ->ArgsProduct({{1, 2, 4, 8}, {50000}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
