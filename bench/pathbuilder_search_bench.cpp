// Usage: build SKEDNET and this target (-DTARVO_BENCH=ON), then run
//   <build>/TARVOCOMPONENTS/pathbuilder_search_bench [--benchmark_filter=side:25/.*/csv:0]
// (side:50: 2,500 zones and about 540,000 stop times; side:25: 625 zones; side:12: 144 zones
// for a quick profile).
//
// One whole path-builder part on a generated metropolitan network: a square
// region with a zone centroid every 0.4 mile, a grid of two-way bus routes a
// mile apart with a stop every quarter mile, two metro lines crossing in the
// middle, all run every 10 to 20 minutes from 05:00 to 23:00. The part is
// the menu's peak part (arrival-based at 08:00, seven time samples, access
// types 1 to 3), run as the SKEDNET program in a child process. A second run
// of the same part with ExportOnly=TRUE builds the network without paths, so
// the search phase (with the trip groups and listings, which ExportOnly also
// skips) can be told apart from the loading and network building.
//
// Counters: zones, stop_times (lines of the feed), searches (origins x
// searched access types x samples), part_s and network_s (wall seconds of
// the two runs), per_search_ms (part time / searches), search_per_search_ms
// ((part - network) / searches), part_cpu_s (user and system seconds of the
// part's child) and cpu_per_search_ms (the CPU time of the search phase by
// search; on a loaded machine steadier than the wall times), peak_rss_MB (of
// the whole part's child),
// complete (1 when the log ends "Skednet Successful").
//
// The second argument is the number of search threads of the part
// (TARVO_THREADS): 1, or 0 for one per processor. The third is 1 for
// comma-separated skims (CSVSkim=TRUE; about 410 bytes a line, 320 MB at
// side:25 and several GB at side:50), 0 for binary ones. est_18_parts_min is the
// time of 18 such parts on this machine: one after another when each uses
// every processor, else six at once as the menu starts them (at most one
// per processor).
//
// TARVO_BENCH_KEEP=1 keeps the generated project with its skims and logs
// (its folder is printed), so the outputs of two builds can be compared.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr double kMilesPerDegreeLat = 69.167;
constexpr double kBaseLat = 40.0, kBaseLon = -75.0;
const double kMilesPerDegreeLon = kMilesPerDegreeLat * std::cos(kBaseLat * 3.14159265358979 / 180.0);

struct Generated {
  std::string dir;  // project folder (removed at the end)
  long zones = 0;
  long stop_times = 0;
};

std::string clock_text(double minutes) {
  const long s = std::lround(minutes * 60.0);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  return buf;
}

// A line of stops given in miles east and north of the south-west corner.
struct Line {
  std::string route, prefix;
  int route_type;
  double headway;  // minutes
  double mph;
  std::vector<std::pair<double, double>> stops;  // (east, north) miles
};

void write_zones(const std::string& path, int per_side, double spacing, Generated& g) {
  std::ofstream z(path, std::ios::binary);
  for (int r = 0; r < per_side; ++r)
    for (int c = 0; c < per_side; ++c) {
      const long n = static_cast<long>(r) * per_side + c + 1;
      char key[32];
      std::snprintf(key, sizeof key, "42101%07ld", n);
      const double lat = kBaseLat + (0.2 + r * spacing) / kMilesPerDegreeLat;
      const double lon = kBaseLon + (0.2 + c * spacing) / kMilesPerDegreeLon;
      char buf[200];
      std::snprintf(buf, sizeof buf, "%-8.8s%-7.7s%3d%8.1f%10.0f%8.0f%8.0f%20.6f%20.6f%-12s\r\n", key, key + 5, 1,
                    spacing * spacing, 0.0, 0.0, 0.0, lat, lon, key);
      z << buf;
      ++g.zones;
    }
}

// The whole project of one part: feed, zone file and control file.
Generated generate(int per_side) {
  Generated g;
  char tmpl[] = "/tmp/skednet_search_bench_XXXXXX";
  g.dir = std::string(::mkdtemp(tmpl)) + "/";
  const std::string feed = g.dir + "feed/";
  fs::create_directories(feed);
  fs::create_directories(g.dir + "OutputData");
  fs::create_directories(g.dir + "Skims");
  fs::create_directories(g.dir + "Logfiles");

  const double spacing = 0.4;
  const double side = per_side * spacing;  // miles
  write_zones(g.dir + "OutputData/TZ_ZoneData.asc", per_side, spacing, g);

  // Bus lines every mile both ways, stops every quarter mile; metro lines
  // through the middle with a station every 1.25 miles.
  std::vector<Line> lines;
  const int nlines = static_cast<int>(side) + 1;
  for (int k = 0; k < nlines; ++k) {
    const double headway = 10.0 + 5.0 * (k % 3);
    Line ns{"NS" + std::to_string(k), "N" + std::to_string(k) + "_", 3, headway, 12.0, {}};
    Line ew{"EW" + std::to_string(k), "E" + std::to_string(k) + "_", 3, 30.0 - headway, 12.0, {}};
    for (double m = 0.0; m <= side + 1e-9; m += 0.25) {
      ns.stops.emplace_back(k * 1.0, m);
      ew.stops.emplace_back(m, k * 1.0 + 0.02);  // across the street from the crossing line
    }
    lines.push_back(std::move(ns));
    lines.push_back(std::move(ew));
  }
  Line m1{"M1", "MA_", 1, 10.0, 30.0, {}}, m2{"M2", "MB_", 1, 10.0, 30.0, {}};
  for (double m = 0.1; m <= side; m += 1.25) {
    m1.stops.emplace_back(m, side / 2 + 0.1);
    m2.stops.emplace_back(side / 2 + 0.1, m);
  }
  lines.push_back(std::move(m1));
  lines.push_back(std::move(m2));

  std::ofstream routes(feed + "routes.txt", std::ios::binary), trips(feed + "trips.txt", std::ios::binary),
      stops(feed + "stops.txt", std::ios::binary), times(feed + "stop_times.txt", std::ios::binary);
  std::ofstream(feed + "calendar.txt", std::ios::binary)
      << "service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,end_date\r\n"
         "WKDY,1,1,1,1,1,0,0,20190101,20191231\r\n";
  routes << "route_id,route_short_name,route_long_name,route_type\r\n";
  trips << "route_id,service_id,trip_id\r\n";
  stops << "stop_id,stop_name,stop_lat,stop_lon\r\n";
  times << "trip_id,arrival_time,departure_time,stop_id,stop_sequence\r\n";
  char buf[200];
  for (const Line& l : lines) {
    routes << l.route << "," << l.route << "," << l.route << " Line," << l.route_type << "\r\n";
    for (std::size_t s = 0; s < l.stops.size(); ++s) {
      std::snprintf(buf, sizeof buf, "%s%zu,%s stop %zu,%.6f,%.6f\r\n", l.prefix.c_str(), s, l.route.c_str(), s,
                    kBaseLat + l.stops[s].second / kMilesPerDegreeLat,
                    kBaseLon + l.stops[s].first / kMilesPerDegreeLon);
      stops << buf;
    }
    const double hop = 60.0 * std::hypot(l.stops[1].first - l.stops[0].first, l.stops[1].second - l.stops[0].second) /
                       l.mph;
    int n = 0;
    for (int dir = 0; dir < 2; ++dir)
      for (double start = 300.0 + dir * l.headway / 2; start <= 1380.0; start += l.headway, ++n) {
        const std::string trip = l.route + "_" + std::to_string(n);
        trips << l.route << ",WKDY," << trip << "\r\n";
        for (std::size_t k = 0; k < l.stops.size(); ++k) {
          const std::size_t s = dir == 0 ? k : l.stops.size() - 1 - k;
          const std::string t = clock_text(start + hop * static_cast<double>(k));
          times << trip << "," << t << "," << t << "," << l.prefix << s << "," << k + 1 << "\r\n";
          ++g.stop_times;
        }
      }
  }

  std::ofstream(g.dir + "part.ctl", std::ios::binary)
      << "SystemName=Bench\r\nRunName=Search bench\r\nPathName=PK_TR_EXST\r\n"
         "AccessTypeLow=1\r\nAccessTypeHigh=3\r\nBandBufferDistance=1.2\r\n"
         "GTFRootSuffix=A\r\nGTFRoot=" << feed << "\r\nGTFCalendarDay=20190305\r\n"
         "StartHR=07\r\nStartMIN=30\r\nHWStartHR=7\r\nHWStartMIN=00\r\nArrivalBasedS2S=True\r\n"
         "ArrivalHR=8\r\nArrivalMIN=00\r\nnTimeSamples=7\r\nSampleTimeRange=51\r\n"
         "OutputRoot=" << g.dir << "Skims/PK_TR_EXST_\r\nTAZRoot=" << g.dir << "OutputData/TZ_\r\n"
         "WalkCost=1.50\r\nWalkConstant=0.8\r\nBoardCost=5.0\r\nWaitCost=1.00\r\nWait2Cost=1.00\r\n"
         "WaitMinimum=0.0\r\nIVTTCost=1.0\r\nFGBus_Cost_Adjustment=-5.0\r\nMaxTripMIN=180\r\n"
         "WalkLimit=1.0\r\nXferLimit=0.25\r\nWalkSpeed=3.00\r\nstoptm_tolerance=0\r\nstop_tolerance=0\r\n"
         "pathtype=cost\r\nchoicetimefactor=1.\r\nchoicecostfactor=3.\r\nactual-avgwaitcostfactor=0.33\r\n"
         "KNRSpeed=25.0\r\nKNRLimit=3.0\r\nKNRConstant=1.0\r\nKNRCost=1.5\r\nPNRSpeed=25.0\r\nPNRConstant=1.0\r\n"
         "PNRCost=1.5\r\nStartTimeMargin=30.0\r\nStartTimeMarginCost=0.0\r\nWaitCalcType=StartTime\r\n"
         "WalkTolerance=0.2\r\nXferTolerance=0.1\r\nKNRTolerance=0.0\r\nPNRTolerance=0.0\r\n";
  return g;
}

// The SKEDNET program beside this benchmark (both land in the components
// folder), or the one named by TARVO_SKEDNET.
std::string skednet_path() {
  if (const char* p = std::getenv("TARVO_SKEDNET")) return p;
  return (fs::read_symlink("/proc/self/exe").parent_path() / "SKEDNET").string();
}

struct ChildRun {
  double seconds = 0.0;
  double cpu_seconds = 0.0;  // user and system time of the child
  long max_rss_kb = 0;
  int exit_code = -1;
};

// Runs one part as the menu does and waits for it; the child's own peak
// resident memory comes from wait4.
ChildRun run_part(const std::string& control, const std::string& logs, int threads) {
  ChildRun out;
  ::setenv("TARVO_THREADS", std::to_string(threads).c_str(), 1);
  ::setenv("TARVOLogfileDirectory", logs.c_str(), 1);
  ::setenv("TARVO_UI", "console", 1);
  const std::string prog = skednet_path();
  std::vector<std::string> args = {prog, control, "Run", "01"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, prog.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return out;
  int status = 0;
  struct rusage ru {};
  while (::wait4(pid, &status, 0, &ru) < 0 && errno == EINTR) {
  }
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  out.max_rss_kb = ru.ru_maxrss;
  out.cpu_seconds = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                    static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  out.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return out;
}

bool log_ends_successful(const std::string& log) {
  std::ifstream in(log, std::ios::binary);
  std::string last;
  for (std::string l; std::getline(in, l);)
    if (l.find_first_not_of(" \r") != std::string::npos) last = l;
  return last.size() > 22 && last.compare(22, 18, "Skednet Successful") == 0;
}

void BM_SkednetPart(benchmark::State& state) {
  const int per_side = static_cast<int>(state.range(0));
  const int processors = std::max(1, static_cast<int>(::sysconf(_SC_NPROCESSORS_ONLN)));
  const int threads = state.range(1) >= 1 ? static_cast<int>(state.range(1)) : processors;
  const Generated g = generate(per_side);
  const bool csv = state.range(2) != 0;
  const std::string control = g.dir + (csv ? "part_csv.ctl" : "part.ctl"), network_only = g.dir + "network.ctl";
  const auto part_with = [&](const std::string& path, const char* line) {
    std::ifstream in(g.dir + "part.ctl", std::ios::binary);
    std::ofstream out(path, std::ios::binary);
    out << in.rdbuf() << line;
  };
  part_with(network_only, "ExportOnly=TRUE\r\n");
  if (csv) part_with(control, "CSVSkim=TRUE\r\n");
  // Departure-based runs search access types 1-3, arrival-based runs only 1
  // (of the 1-3 the part asks for); seven samples.
  const long searches = g.zones * 1 * 7;
  ChildRun part, net;
  bool complete = false;
  for (auto _ : state) {
    net = run_part(network_only, g.dir + "Logfiles/", threads);
    part = run_part(control, g.dir + "Logfiles/", threads);
    complete = part.exit_code == 0 && log_ends_successful(g.dir + "Logfiles/skednet01.log");
    state.SetIterationTime(part.seconds);
  }
  if (!complete)
    std::fprintf(stderr, "pathbuilder_search_bench: the part did not complete (exit code %d); see %s\n",
                 part.exit_code, (g.dir + "Logfiles/skednet01.log").c_str());
  state.counters["zones"] = static_cast<double>(g.zones);
  state.counters["stop_times"] = static_cast<double>(g.stop_times);
  state.counters["searches"] = static_cast<double>(searches);
  state.counters["part_s"] = part.seconds;
  state.counters["network_s"] = net.seconds;
  state.counters["per_search_ms"] = 1000.0 * part.seconds / static_cast<double>(searches);
  state.counters["search_per_search_ms"] =
      1000.0 * std::max(0.0, part.seconds - net.seconds) / static_cast<double>(searches);
  state.counters["part_cpu_s"] = part.cpu_seconds;
  state.counters["cpu_per_search_ms"] =
      1000.0 * std::max(0.0, part.cpu_seconds - net.cpu_seconds) / static_cast<double>(searches);
  state.counters["threads"] = threads;
  const int at_once = threads >= processors ? 1 : std::min(6, std::max(1, processors / threads));
  state.counters["est_18_parts_min"] = 18.0 * part.seconds / at_once / 60.0;
  state.counters["peak_rss_MB"] = static_cast<double>(part.max_rss_kb) / 1024.0;
  state.counters["complete"] = complete ? 1.0 : 0.0;
  // A failed part keeps its log and inputs for a look; the skims (over a
  // gigabyte at full size) go either way.
  const char* keep = std::getenv("TARVO_BENCH_KEEP");
  if (keep && *keep && std::string(keep) != "0") {
    std::fprintf(stderr, "pathbuilder_search_bench: project kept in %s\n", g.dir.c_str());
    return;
  }
  std::error_code ec;
  fs::remove_all(complete ? g.dir : g.dir + "Skims", ec);
}
BENCHMARK(BM_SkednetPart)
    ->ArgNames({"side", "threads", "csv"})
    ->ArgsProduct({{12, 25, 50}, {1, 0}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
