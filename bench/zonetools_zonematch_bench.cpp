// Zone-match and block-count speed and memory: ZONEMATCH on 5,000 agency
// zones against 5,000 census zones (each census zone overlapping four agency
// zones, with a 20,000-line auto skim), and WALKFIELD on 100,000 blocks in
// 2,500 zones. Each run is the built program in its own process, so the
// figures are its wall time and its peak resident memory.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/text.h"
#include "zonetools/shared/polygon_shapefile_writer.h"

namespace {

namespace fs = std::filesystem;
namespace sf = common::shapefile;

// The corners go up the west side, east, down and back, which is clockwise as a shapefile asks of
// an outer ring. The fifth point repeats the first to close it.
sf::ShapeRecord rect(double x1, double y1, double x2, double y2) {
  sf::ShapeRecord r;
  r.SHAPERECTYPE = 5;
  r.SHAPERECBOX = {x1, y1, x2, y2};
  r.SHAPERECNPARTS = 1;
  r.SHAPERECNPOINTS = 5;
  r.SHAPERECPARTINDEX = {1};
  r.SHAPERECPOINTS = {{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}, {x1, y1}};
  return r;
}

// A grid of cols x rows squares of `size` degrees from (x0, y0); row(k) gives
// the dBASE record of square k.
template <class Row>
void write_grid(const std::string& base, std::vector<zonetools::DbfFieldSpec> fields, int cols, int rows,
                double x0, double y0, double size, Row row) {
  // A fixed date, 1 January 2024 (tm_year counts from 1900 and tm_mon stays 0), keeps the input
  // the same from day to day.
  std::tm date{};
  date.tm_year = 124;
  date.tm_mday = 1;
  zonetools::PolygonShapefileWriter w(base, std::move(fields), date);
  for (int k = 0; k < cols * rows; ++k) {
    // Squares are numbered along a row first: with 50 columns, k = 51 is column 1 of row 1, both
    // counted from 0.
    const double x = x0 + (k % cols) * size, y = y0 + (k / cols) * size;
    w.write(rect(x, y, x + size, y + size), row(k));
  }
  w.commit();
}

std::string program_path(const char* name) {
  // The benchmarks land beside the programs, or in a folder beside theirs.
  const fs::path here = fs::read_symlink("/proc/self/exe").parent_path();
  // Looked up from the benchmark's own location and not the working directory, so it can be
  // started from anywhere.
  if (fs::exists(here / name)) return (here / name).string();
  return (here.parent_path() / "TARVOCOMPONENTS" / name).string();
}

// The status is the raw one of wait4, where 0 means a normal exit with code 0. It starts at -1 so
// that a result no run has filled in does not pass for success.
struct RunResult {
  double seconds = 0;
  long peak_kb = 0;
  int status = -1;
};

// The clock covers starting the process as well as its work. wait4 reports the usage of the one
// child waited for, so a peak does not carry over from an earlier run, as it would with the total
// over children.
RunResult run_program(const std::string& path, const std::vector<std::pair<std::string, std::string>>& env) {
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  // In the child, execl returns only when it fails. _exit then ends the copy with 127 without
  // running the parent's exit handlers or flushing its buffers a second time.
  if (pid == 0) {
    // Set after the fork, so the variables reach the program but do not change the benchmark's own
    // environment.
    for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
    ::setenv("TARVO_UI", "console", 1);
    // A program that reads its input gets an end of file at once instead of waiting for a key.
    std::freopen("/dev/null", "r", stdin);
    std::freopen("/dev/null", "w", stdout);
    ::execl(path.c_str(), path.c_str(), " ", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  struct rusage use {};
  ::wait4(pid, &status, 0, &use);
  RunResult r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  r.peak_kb = use.ru_maxrss;
  r.status = status;
  return r;
}

// Owns a temporary folder for the length of one benchmark. Files must be written and programs run
// while the object lives.
class Project {
 public:
  Project() {
    // mkdtemp writes the name it chose over the X characters, so the template has to be a writable
    // array.
    char tmpl[] = "/tmp/tarvo-bench-XXXXXX";
    dir = ::mkdtemp(tmpl);
    dir += "/";
  }
  ~Project() {
    // The error_code form is used so that a failed removal does not throw out of the destructor.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string dir;
};

void BM_Zonematch5000x5000(benchmark::State& state) {
  Project p;
  const int side = 50, rows = 100;  // 5,000 squares of 0.01 degrees
  write_grid(p.dir + "mpo", {{"TAZ", 'N', 6, 0}, {"POP00", 'N', 9, 0}, {"EMP00", 'N', 9, 0}}, side, rows, -122.0,
             47.0, 0.01, [](int k) {
               char buf[32];
               // A dBASE record opens with its deletion flag, here a blank for a live record. The
               // 6, 9 and 9 columns after it must match the field list, 25 characters in all.
               std::snprintf(buf, sizeof buf, " %6d%9d%9d", k + 1, 1000 + k % 97, 300 + k % 53);
               return std::string(buf);
             });
  // Census zones shifted by half a square: each overlaps four agency zones.
  write_grid(p.dir + "census", {{"ST-CO-TAZ", 'C', 12, 0}}, side, rows, -121.995, 47.005, 0.01, [](int k) {
    char buf[32];
    // The flag, five fixed digits, six counted ones and a trailing blank make 13 characters: the
    // flag and the 12 columns of the field.
    std::snprintf(buf, sizeof buf, " 06001%06d ", k + 1);
    return std::string(buf);
  });
  {
    std::ofstream skim(p.dir + "skim.csv");
    // Pairs each zone with its neighbours in number, one and fifty away, dropping numbers outside
    // 1 to 5,000. That gives 2 x 4,999 + 2 x 4,950 = 19,898 lines.
    for (int z = 1; z <= side * rows; ++z)
      for (int d : {1, -1, side, -side})
        if (z + d >= 1 && z + d <= side * rows) skim << z << ',' << z + d << ",1.5,3.2\n";
  }
  const std::vector<std::pair<std::string, std::string>> env = {
      {"TARVOLogfileDirectory", p.dir},     {"TARVOMPOZoneFile", p.dir + "mpo"},
      {"TARVODistrictZone", p.dir + "census"}, {"TARVOReportDirectory", p.dir},
      {"TARVOOutFactorFilename", p.dir + "growth"}, {"TARVOEquivFile", p.dir + "equiv.csv"},
      {"TARVOEquiv2File", p.dir + "equiv2.csv"}, {"TARVOAutoSkimFile", p.dir + "skim.csv"},
      {"TARVOAutoSkim2File", p.dir + "skim"},  {"TARVOGeographyType", "TR"},
      {"YRTAZ", "TAZ"},                        {"YR00POP", "POP00"},
      {"YR00EMPLOY", "EMP00"}};
  RunResult r;
  for (auto _ : state) {
    // r is declared outside the loop because the status and peak of the last run are needed after
    // it.
    r = run_program(program_path("ZONEMATCH"), env);
    // The child's wall time is handed over by hand, which UseManualTime below requires.
    state.SetIterationTime(r.seconds);
  }
  if (r.status != 0) state.SkipWithError("ZONEMATCH did not complete");
  state.counters["peak_MB"] = static_cast<double>(r.peak_kb) / 1024.0;
}
BENCHMARK(BM_Zonematch5000x5000)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_Walkfield100000Blocks(benchmark::State& state) {
  Project p;
  // 2,500 zones of 0.02 degrees; 100,000 blocks of 0.005 degrees over them.
  write_grid(p.dir + "zones", {{"ST-CO-TAZ", 'C', 12, 0}}, 50, 50, -122.0, 47.0, 0.02, [](int k) {
    char buf[32];
    std::snprintf(buf, sizeof buf, " 06001%06d ", k + 1);
    return std::string(buf);
  });
  // Blocks are 0.004 degrees wide, five to a zone side, and start 0.001 degrees east of the zones.
  // So the fifth in a row, from -121.983 to -121.979, straddles the zone edge at -121.98 while the
  // four before it lie in one zone column.
  write_grid(p.dir + "blocks", {{"ID", 'N', 7, 0}}, 250, 400, -121.999, 47.0, 0.004, [](int k) {
    char buf[16];
    // The deletion flag and seven digits, matching the ID field's width.
    std::snprintf(buf, sizeof buf, " %7d", k + 1);
    return std::string(buf);
  });
  const std::vector<std::pair<std::string, std::string>> env = {
      {"TARVOLogfileDirectory", p.dir},         {"TARVODistrictZone", p.dir + "zones"},
      {"TARVOBlockFile1", p.dir + "blocks"},    {"TARVOBlockinZoneFile", p.dir + "blocks_in_zones"},
      {"TARVOReportDirectory", p.dir},          {"TARVOGeographyType", "TR"}};
  RunResult r;
  for (auto _ : state) {
    r = run_program(program_path("WALKFIELD"), env);
    state.SetIterationTime(r.seconds);
  }
  if (r.status != 0) state.SkipWithError("WALKFIELD did not complete");
  state.counters["peak_MB"] = static_cast<double>(r.peak_kb) / 1024.0;
}
// The program is run once, so the time and the peak belong to the same run.
BENCHMARK(BM_Walkfield100000Blocks)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
