// Grows a zone-to-zone table of one million zone pairs (1000 zones, every
// pair present, binary form) at zone level: closest zones, smoothing,
// cloning fit, balancing sweeps and both passes.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/zonepair/fixed_field.h"
#include "common/zonepair/zone2zone_record.h"
#include "growth/run.h"

namespace {

namespace zp = common::zonepair;
namespace fx = common::zonepair::fixed;

constexpr int kZones = 1000;

// Five fixed digits and seven counted ones make exactly 12 characters, the width of the zone
// fields written below.
std::string key(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "17031%07d", i);
  return b;
}

// Owns a temporary folder holding every input of the run; the streams opened in the constructor
// are flushed and closed by the time it returns, before any benchmark reads them.
struct Project {
  std::filesystem::path dir;
  Project() {
    char tmpl[] = "/tmp/growth_bench_XXXXXX";
    // mkdtemp replaces the X characters in place, so the template has to be a writable array and
    // not a literal.
    dir = ::mkdtemp(tmpl);
    std::ofstream factors(dir / "factors.asc", std::ios::binary), districts(dir / "districts.asc", std::ios::binary);
    for (int i = 1; i <= kZones; ++i) {
      // Zone 1 gets 500 + 37 = 537 and 300 + 53 = 353; the ranges are 500 to 899 and 300 to 999,
      // so no base value is zero.
      double pop = 500 + (i * 37) % 400, emp = 300 + (i * 53) % 700;
      factors << fx::format_a(key(i), 12) << fx::format_f(pop, 14, 5) << fx::format_f(pop * 1.05, 14, 5);
      // Later years grow in even steps from the base value: factors 1.2, 1.3 and 1.4 here, and
      // 1.16, 1.24 and 1.32 for employment.
      for (int k = 2; k <= 4; ++k) factors << fx::format_f(pop * (1.0 + 0.1 * k), 14, 5);
      factors << fx::format_f(emp, 14, 5) << fx::format_f(emp * 1.04, 14, 5);
      for (int k = 2; k <= 4; ++k) factors << fx::format_f(emp * (1.0 + 0.08 * k), 14, 5);
      factors << "\r\n";
      // Since 37 and 41 share no factor, no two of the 1000 zones get the same coordinates. Every
      // hundredth zone names the one before it in the last field, as zone 100 names zone 99; the
      // others leave it blank.
      districts << fx::format_a("", 18) << fx::format_a(key(i), 12) << fx::format_i(1 + i % 40, 3)
                << fx::format_f(41.5 + (i % 37) * 0.01, 20, 6) << fx::format_f(-87.9 + (i % 41) * 0.01, 20, 6)
                << fx::format_f(0, 10, 2) << fx::format_a(i % 100 == 0 ? key(i - 1) : "", 12) << "\r\n";
    }
    // The .asc table is only a pointer: a notice line, then the path of the binary file that holds
    // the pairs.
    std::ofstream(dir / "z2z.asc", std::ios::binary) << "See binary zone2zone file\r\n" << (dir / "z2z.bin").string() << "\r\n";
    std::ofstream dict(dir / "z2z.dcb", std::ios::binary);
    for (const auto& l : zp::dictionary_lines(zp::TableForm::Binary)) dict << l << "\r\n";
    std::ofstream(dir / "z2zSTOPList.txt") << "1,A\r\n";
    std::ofstream(dir / "z2zTRIPList.txt") << "1,B\r\n";
    std::FILE* f = std::fopen((dir / "z2z.bin").c_str(), "wb");
    // One record is reused for all pairs, so whatever the inner loop does not set carries over
    // unchanged.
    zp::ZONE2ZONERECORD r;
    zp::set_text(r.CITY_CODE, "EXST");
    for (int i = 0; i < 8; ++i) r.YEAR[static_cast<std::size_t>(i)] = 10.0f + static_cast<float>(i);
    for (int p = 1; p <= kZones; ++p)
      for (int a = 1; a <= kZones; ++a) {
        zp::set_text(r.P_ZONE, key(p));
        zp::set_text(r.A_ZONE, key(a));
        // Gives a whole number from 0 to 10 that varies with both zones: pair 1, 1 has 20 % 11 =
        // 9.
        float base = static_cast<float>((p * 7 + a * 13) % 11);
        for (int c = 0; c < 3; ++c) {
          r.INFLOAT1[static_cast<std::size_t>(zp::fi::JTW_All_0 + c)] = base + static_cast<float>(c);
          r.INFLOAT1[static_cast<std::size_t>(zp::fi::JTW_NM_0 + 4 + c)] = base + static_cast<float>(c);
        }
        // Must equal the sum of the three values set above: base 9 gives 9 + 10 + 11 = 30 = 3 * 9
        // + 3.
        r.INFLOAT1[zp::fi::JTW_All_ALL] = 3 * base + 3;
        zp::write_binary(f, r);
      }
    // Closing flushes the last buffered records, which the run would otherwise not find in the
    // file.
    std::fclose(f);
    std::ofstream ctl(dir / "grow.ctl", std::ios::binary);
    // One district file serves both the home and the work side.
    ctl << "FactorFilename=" << (dir / "factors.asc").string() << "\r\nInputZone2ZoneFilename="
        << (dir / "z2z.asc").string() << "\r\nOutputZone2ZoneFilename=" << (dir / "grown.asc").string()
        << "\r\nHomeDistrictFilename=" << (dir / "districts.asc").string() << "\r\nWorkDistrictFilename="
        << (dir / "districts.asc").string() << "\r\nPrintfile=" << (dir / "grow.prn").string()
        << "\r\nRunYearOption=4\r\n";
  }
  ~Project() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_GrowMillionPairs(benchmark::State& state) {
  // Static, so the million pairs are written once, outside the timed loop, even if the function is
  // called again; the folder goes at program exit.
  static Project project;
  for (auto _ : state) {
    growth::GrowthRun run;
    run.PARMFILENAME = (project.dir / "grow.ctl").string();
    growth::grow(run);
    benchmark::DoNotOptimize(run.FactoredGrandTotal);
  }
  // Linux gives ru_maxrss in kilobytes. It is the peak of the whole process, including the
  // generation of the project.
  rusage ru{};
  ::getrusage(RUSAGE_SELF, &ru);
  state.counters["pairs"] = static_cast<double>(kZones) * kZones;
  state.counters["peak_rss_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_GrowMillionPairs)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
