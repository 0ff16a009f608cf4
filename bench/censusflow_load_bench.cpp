// Clipping and loading a synthetic census Part 3 table: N flow lines in the
// census layout between 3000 tracts of two counties (every tenth tract split
// in two zones), 5% of them leaving the study area. Timed: the run's phases
// from the control file to the loaded flow matrix (dominated by the Part 3
// clipping and loading). The project is generated once under the system's
// temporary folder and kept for later runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "censusflow/control/project_files.h"
#include "censusflow/run/cenflow_run.h"
#include "censusflow/run/runit.h"

namespace {

namespace fs = std::filesystem;

// Columns are 1-based, as in the census layout, hence col - 1. As many characters go in as come
// out, so the line keeps its length and the later columns stay put; the line must already reach
// the field and text must hold at least n characters.
void put(std::string& line, int col, const char* text, std::size_t n) {
  line.replace(static_cast<std::size_t>(col - 1), n, text, n);
}
// Right-justifies v in its field: width 6 and 6037 give two spaces and then 6037. Only the first
// width characters are copied, so a value too wide for its field would lose its last digits, and
// width must stay below the buffer's 32.
void put_int(std::string& line, int col, int width, long long v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*lld", width, v);
  put(line, col, buf, static_cast<std::size_t>(width));
}

// Adding 100000 keeps the code at six digits, the width every caller copies; index 7 gives 100007.
std::string tract(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06d", 100000 + i);
  return buf;
}
// Indexes 0 to 1999 fall in the first county and 2000 to 2999 in the second. Zones and flow lines
// both use this rule, so their county and tract pairs match.
int county_of(int i) { return i < 2000 ? 6037 : 6059; }

fs::path make_project(long lines) {
  const fs::path dir = fs::temp_directory_path() / ("cenflow_bench_" + std::to_string(lines));
  // The line count is part of the folder's name, so each benchmark size keeps its own project. A
  // table found here is reused as it is: after a change to the generator, delete the folder to get
  // new data.
  if (fs::exists(dir / "Inputs/ctpp3.txt")) return dir;
  for (const char* sub : {"Inputs", "OutputData", "Scratch", "Reports", "Logfiles"})
    fs::create_directories(dir / sub);
  {
    std::ofstream z(dir / "OutputData/TR_ZoneData.asc", std::ios::binary);
    for (int i = 0; i < 3000; ++i) {
      // Tracts whose index is a multiple of 10 get two records, so the 3000 tracts give 3300 zone
      // lines.
      for (int piece = 0; piece < (i % 10 == 0 ? 2 : 1); ++piece) {
        std::string l(130, ' ');
        put_int(l, 1, 6, county_of(i));
        put(l, 9, tract(i).c_str(), 6);
        put(l, 18, "1", 1);
        put(l, 25, "1.00", 4);
        put(l, 29, "  0.5000  0.7000  0.3000", 24);
        char coords[48];
        // Lays the tracts on a grid of 60 latitudes by 50 longitudes, latitude first: index 125
        // lands at 33.55, -118.48. Both pieces of a split tract share the point.
        std::snprintf(coords, sizeof coords, "%20.6f%20.6f", 33.5 + (i % 60) * 0.01,
                      -118.5 + (i / 60) * 0.01);
        put(l, 53, coords, 40);
        // The piece digit makes the seven-character zone name unique: tract 100010 gives 1000100
        // and 1000101.
        put(l, 98, (tract(i) + std::to_string(piece)).c_str(), 7);
        put_int(l, 107, 12, 1000 + piece * 500);
        // This field ends in column 130, exactly the length of the blank line.
        put_int(l, 119, 12, 400 + i % 7 * 100);
        z << l << "\r\n";
      }
    }
  }
  {
    std::ofstream st(dir / "OutputData/StationData.asc", std::ios::binary);
    for (int s = 0; s < 40; ++s) {
      char l[128];
      // Longitude comes before latitude here, the reverse of the zone file.
      std::snprintf(l, sizeof l, "%10d%20.6f%19.6f %-20s%3d%3d", s + 1, -118.5 + s * 0.012,
                    33.5 + s * 0.014, "Station", s % 4 == 0 ? 2 : 1, 0);
      st << l << "\r\n";
    }
  }
  std::ofstream(dir / "Inputs/TR_District.asc", std::ios::binary) << "\r\n";
  // The control file names the Part 1 and Part 2 tables, so both exist, though empty.
  std::ofstream(dir / "Inputs/ctpp1.txt", std::ios::binary) << "";
  std::ofstream(dir / "Inputs/ctpp2.txt", std::ios::binary) << "";
  {
    std::ofstream p3(dir / "Inputs/ctpp3.txt", std::ios::binary);
    // The fixed seed makes the same table each time, as long as the order of the draws below is
    // kept.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> pick(0, 2999), flow(1, 60), pct(0, 99);
    // The travel-time blocks as a real table carries them.
    std::string base(1990, ' ');
    for (int n = 0; n < 32; ++n) put_int(base, 919 + 9 * n, 9, 250);
    // Thirty-two fields of 11 from column 1639 end at column 1990, the full length of the line.
    for (int n = 0; n < 32; ++n) put_int(base, 1639 + 11 * n, 11, 0);
    for (long k = 0; k < lines; ++k) {
      std::string l = base;
      const int r = pick(rng), w = pick(rng);
      put_int(l, 13, 6, county_of(r));
      put(l, 36, tract(r).c_str(), 6);
      const bool leaves = pct(rng) < 5;
      // County 6111 is neither of the two study counties, so about 5 lines in 100 have a workplace
      // with no zone, while the tract code stays that of w.
      put_int(l, 51, 6, leaves ? 6111 : county_of(w));
      put(l, 74, tract(w).c_str(), 6);
      int row[8] = {0};
      // The first mode gets 1 to 60 and the other six get 0 to 10 by integer division; row[0] then
      // holds their total.
      for (int m = 1; m < 8; ++m) row[m] = m == 1 ? flow(rng) : flow(rng) / 6;
      for (int m = 1; m < 8; ++m) row[0] += row[m];
      // Four blocks of eight 9-column fields: the first holds the counts, the other three a third
      // of each, rounded down. Block 1, mode 2 starts at 100 + 9 * 10 = column 190.
      for (int c = 0; c < 4; ++c)
        for (int m = 0; m < 8; ++m) put_int(l, 100 + 9 * (c * 8 + m), 9, c == 0 ? row[m] : row[m] / 3);
      // Steps of four 11-column fields put the value for j = 2 at column 1683 and for j = 7 at
      // column 1903, over the zeros of the base line.
      for (int j = 2; j <= 7; ++j) put_int(l, 1639 + 11 * 4 * (j - 1), 11, row[j - 1] * 25);
      p3 << l << "\r\n";
    }
  }
  std::ofstream(dir / "Scratch/Cenflow.ctl", std::ios::binary)
      << "&InputFiles\n  SpecialMktsType=None\n  ctpp1file(1)='ctpp1.txt'\n"
         "  ctpp2file(1)='ctpp2.txt'\n  ctpp3file(1)='ctpp3.txt'\n/\n \n"
         "&Parms\n  GeographyType=TR\n  RunTitle='Benchmark'\nExtractCurrent=1\n/\n";
  return dir;
}

void BM_ClipAndLoadPart3(benchmark::State& state) {
  // Runs before the timing loop, so generating the project is not counted.
  const fs::path dir = make_project(state.range(0));
  ::setenv("TARVO_UI", "console", 1);
  std::FILE* quiet = std::freopen("/dev/null", "w", stderr);  // the file-operation lines
  (void)quiet;
  long long cells = 0;
  for (auto _ : state) {
    // Each iteration starts from new globals and a new run, so nothing loaded earlier shortens the
    // work.
    common::SHELLGLOBALS g;
    g.settings = common::program_settings("CENFLOW");
    g.args = {dir.string() + "/"};
    censusflow::CenflowRun run(g);
    censusflow::run_phases(run);
    // The count is taken while the run is still open; closing its files is part of the timed loop.
    cells = run.s.matrix.NCELLS;
    censusflow::close_run_files(run);
  }
  state.counters["lines"] = static_cast<double>(state.range(0));
  state.counters["cells"] = static_cast<double>(cells);
}

}  // namespace

BENCHMARK(BM_ClipAndLoadPart3)->Arg(200000)->Arg(2000000)->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK_MAIN();
