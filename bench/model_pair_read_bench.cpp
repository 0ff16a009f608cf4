// Reading a metropolitan zone-to-zone table: 1,000,000 generated pairs
// (1,000 x 1,000 zones, attraction-major as the census extraction writes
// them) in the 1,756-byte binary form, read streamed. Three loops: the bare
// record decoding, the zone keys alone (the start-up check of the table's
// zones), and the zone-pair pass of one purpose (zone look-up,
// distances, classes, path substitution, path stations, census summaries
// and person trips). Peak memory is the process's high-water mark.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <random>

#include "model/inputs/zone_table_lists.h"
#include "model/pair/zone_table_reader.h"
#include "tests/model_pair/pair_fixture.h"

namespace {

using namespace model_pair_test;

constexpr int kZones = 1000;

std::string zone_key(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "06001%07d", i);
  return buf;
}

struct Data {
  std::unique_ptr<PairRun> run;
  std::string table;
  Data() {
    std::vector<model_pair_test::Zone> zones;
    std::mt19937 rng(20261217);
    std::uniform_real_distribution<float> d(-0.3f, 0.3f);
    for (int i = 1; i <= kZones; ++i) zones.push_back({zone_key(i), 1 + (i - 1) % 98, 37.8f + d(rng), -122.3f + d(rng)});
    run = std::make_unique<PairRun>(zones);
    run->mc.control.SUMMARYTYPE = 2;
    run->mc.inputs.list(1).Z2ZOLDORNEW = 2;
    table = binary_table_name(run->table);
    std::FILE* f = std::fopen(table.c_str(), "wb");
    std::uniform_real_distribution<float> flow(0.0f, 20.0f);
    for (int a = 1; a <= kZones; ++a)
      for (int p = 1; p <= kZones; ++p) {
        zp::ZONE2ZONERECORD r = pair_record(zone_key(p), zone_key(a));
        for (int o = 1; o <= 3; ++o) set_flows(r, o, flow(rng) * 0.1f, flow(rng));
        r.INFLOAT1[32] = 5.0f + flow(rng);
        r.INFLOAT1[33] = 10.0f + flow(rng);
        for (int t = 0; t < 3; ++t)
          for (int ac = 0; ac < 3; ++ac) {
            r.INFLOAT1[static_cast<std::size_t>(zp::fi::skim(t, 0, ac, 6))] = t == 2 ? 0.0f : flow(rng);
            r.INFLOAT1[static_cast<std::size_t>(zp::fi::skim(t, 0, ac, 7))] = flow(rng);
            // A timed path has boardings: one, or two with a transfer.
            r.INFLOAT1[static_cast<std::size_t>(zp::fi::skim(t, 0, ac, 8))] = flow(rng) < 10.0f ? 1.0f : 2.0f;
          }
        zp::write_binary(f, r);
      }
    std::fclose(f);
  }
};

Data& data() {
  static Data d;
  return d;
}

void set_peak(benchmark::State& state) {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  state.counters["peak_MB"] = static_cast<double>(u.ru_maxrss) / 1024.0;
}

void BM_DecodeRecords(benchmark::State& state) {
  Data& d = data();
  for (auto _ : state) {
    tarvo::model::ZoneTableReader in;
    in.open(d.table, false);
    zp::ZONE2ZONERECORD r;
    double sum = 0;
    while (in.next(r) == tarvo::model::ZoneTableReader::Status::Record) sum += r.INFLOAT1[31];
    benchmark::DoNotOptimize(sum);
    state.counters["records"] = static_cast<double>(in.record_number());
  }
  set_peak(state);
}
BENCHMARK(BM_DecodeRecords)->Unit(benchmark::kSecond)->Iterations(2);

// The start-up check of the zones a table names: its zone keys only, each
// record's two keys taken from blocks of records.
void BM_TableZoneKeys(benchmark::State& state) {
  Data& d = data();
  for (auto _ : state) {
    const std::vector<std::string> keys = tarvo::model::binary_table_zones(d.table);
    state.counters["zones"] = static_cast<double>(keys.size());
  }
  set_peak(state);
}
BENCHMARK(BM_TableZoneKeys)->Unit(benchmark::kSecond)->Iterations(2);

void BM_PairPassOnePurpose(benchmark::State& state) {
  Data& d = data();
  for (auto _ : state) {
    const std::string err = d.run->read(tarvo::model::Purpose::HBW);
    if (!err.empty()) state.SkipWithError(err.c_str());
    state.counters["records"] = static_cast<double>(d.run->mc.market.records);
  }
  set_peak(state);
}
BENCHMARK(BM_PairPassOnePurpose)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
