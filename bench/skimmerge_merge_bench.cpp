// A whole skim-merge run on a binary zone-to-zone table of one million zone
// pairs (1000 x 1000 zones) with a native peak walk skim for every pair, a
// kiss-and-ride skim for every tenth pair and an in-memory auto skim.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/binary_record.h"
#include "common/fortran_format.h"
#include "common/shell.h"
#include "common/zonepair/zone2zone_record.h"
#include "platform/env.h"
#include "skimmerge/run/runit.h"
#include "skimmerge/skims/skim_record.h"

namespace {

constexpr int kZones = 1000;

// Gives a 12-character key, five fixed digits and seven counted ones: zone(42) is 480010000042.
// With the closing null that takes 13 of the 16 bytes.
std::string zone(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "48001%07d", i);
  return b;
}

// The parent folders are made first because an ofstream does not create them. Binary mode keeps
// the "\r\n" in the texts as written, and the unnamed stream is closed at the end of its
// statement.
void write(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Builds the whole input tree under a folder named after the process id, so two benchmark
// processes do not share one. The path returned ends in a slash, as callers append names to it
// directly, and the caller removes the folder.
std::string make_project() {
  const std::string P = (std::filesystem::temp_directory_path() / ("skimmerge-bench-" + std::to_string(::getpid()))).string() + "/";
  const std::string out = P + "OutputData/", skims = P + "Skims/TZ_LBL_TARVO_Path_";
  write(out + "TZ_LBL_Zone2ZoneEXST.asc", "See binary zone2zone file\r\n");
  {
    // The enclosing block closes the table before the merge runs, so no record is left in the
    // stream's buffer.
    std::ofstream t(out + "TZ_LBL_Zone2ZoneEXST.bin", std::ios::binary);
    // One record and one buffer serve the million pairs: the zone texts change from pair to pair,
    // the two floats are set to the same value again.
    common::zonepair::ZONE2ZONERECORD r;
    std::array<unsigned char, common::zonepair::kBinaryRecordLength> b{};
    for (int p = 1; p <= kZones; ++p)
      for (int a = 1; a <= kZones; ++a) {
        common::zonepair::set_text(r.P_ZONE, zone(p));
        common::zonepair::set_text(r.A_ZONE, zone(a));
        r.INFLOAT1[4] = r.INFLOAT1[5] = 1.5f;
        common::zonepair::pack_binary(r, b);
        t.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
      }
  }
  std::string blocks, equiv, autoskim;
  for (int i = 1; i <= kZones; ++i) {
    // Counts run from 0 to 49, so zones 50, 100 and so on get a zero count.
    blocks += zone(i) + common::format_i(i % 50, 10) + "\r\n";
    // Ten zones share one number: zones 1 to 10 give 1 and zones 991 to 1000 give 100. That range
    // must agree with the 100 x 100 pairs of the auto skim below.
    equiv += "\"" + zone(i) + "\"," + std::to_string((i - 1) / 10 + 1) + "\r\n";
  }
  for (int o = 1; o <= 100; ++o)
    for (int d = 1; d <= 100; ++d) autoskim += std::to_string(o) + "," + std::to_string(d) + ",5.5,12\r\n";
  write(out + "TZ_CensusBlocksinTAZ.asc", blocks);
  write(out + "TZ_TARVO_PATH_AUTO_EQUIV.csv", equiv);
  write(P + "inputs/TARVO_PATH_AUTO_SKIM.CSV", autoskim);
  write(skims + "PK_TR_EXSTskim.csv", " Skims contained in binary files organized by access mode\r\n");
  const char* acc[3] = {"WLK", "KNR", "PNR"};
  // The position in acc also sets the access code, a + 1: WLK is 1, KNR 2 and PNR 3. The PNR file
  // is created but gets no record.
  for (int a = 0; a < 3; ++a) {
    write(skims + "PK_TR_EXST" + acc[a] + "skim.dcb", "  \r\n116\r\n");
    std::ofstream f(skims + "PK_TR_EXST" + acc[a] + "skim.bin", std::ios::binary);
    skimmerge::SkimRecord r;
    r.access = static_cast<std::int16_t>(a + 1);
    r.mode_in = {2, 3, 0, 0};
    r.istop_no = {1, 2, 0, 0};
    r.jstop_no = {2, 3, 0, 0};
    std::vector<std::uint8_t> b(skimmerge::kNativeLength);
    int n = 0;
    // n numbers the pairs from 0 and also advances past skipped ones, since it is stepped in the
    // loop header. For a = 1 it keeps q = 1, 11, ..., 991, which is 100 pairs an origin and
    // 100,000 records.
    for (int p = 1; p <= kZones; ++p)
      for (int q = 1; q <= kZones; ++q, ++n) {
        if (a == 2 || (a == 1 && n % 10 != 0)) continue;
        r.itaz = zone(p);
        r.jtaz = zone(q);
        // The remainder varies the first time between 0 and 96 from pair to pair.
        r.times[0] = static_cast<float>(n % 97);
        skimmerge::pack_native(r, b.data(), false);
        f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
      }
  }
  write(skims + "PK_TR_EXSTSKIMstops.txt", "header\r\n         1,STOP1     \r\n");
  write(skims + "PK_TR_EXSTSKIMtrips.txt", "header\r\n");
  write(skims + "PK_FG_EXSTskim.csv", "");
  write(skims + "PK_BS_EXSTskim.csv", "");
  return P;
}

// Writing the project stays outside the timed loop, so the time is that of the merge runs alone.
void BM_MergeOneMillionPairs(benchmark::State& state) {
  const std::string P = make_project();
  const std::string logs = P + "Logfiles/";
  std::filesystem::create_directories(logs);
  platform::set_env("TARVOLogfileDirectory", logs);
  platform::set_env("TARVO_UI", "console");
  std::vector<std::string> args = {"LOSMERGE", P, "Skims\\", P, "OutputData\\", "OutputData\\", "EXST", "TZ", "LBL"};
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must therefore not be changed or resized
  // while argv is in use.
  for (auto& a : args) argv.push_back(a.data());
  // The closing null follows the convention of main's argv and is not counted in the argument
  // count passed on.
  argv.push_back(nullptr);
  // The console prints every message; keep the figures readable.
  std::fflush(stdout);
  // A copy of descriptor 1 is kept so that the benchmark's own report can reach the console again
  // after the loop.
  const int saved = ::dup(1);
  std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
  (void)quiet;
  for (auto _ : state) {
    const int code = common::WinMain(common::program_settings("LOSMERGE"), static_cast<int>(args.size()),
                                     argv.data(), skimmerge::RUNIT);
    if (code != 0) state.SkipWithError("LOSMERGE failed");
  }
  // Flushed before the descriptor is put back, or text still buffered from the merge would come
  // out on the console.
  std::fflush(stdout);
  ::dup2(saved, 1);
  ::close(saved);
  rusage ru{};
  // The peak is that of the whole process, so building the project counts in it too. Linux gives
  // it in kilobytes, hence the division by 1024.
  getrusage(RUSAGE_SELF, &ru);
  state.counters["peak_rss_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
  state.counters["pairs"] = static_cast<double>(kZones) * kZones;
  std::filesystem::remove_all(P);
}
// The count is fixed at two because one run is long; both work on the same project folder, the
// second over what the first left there.
BENCHMARK(BM_MergeOneMillionPairs)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
