// The station-buffer tool's zone work: the sample grid over one census zone
// and the 25-mile coverage search, with the stations far enough that most
// points search the candidate list; and the district-zone shapefile writer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/shapefile/point_in_polygon.h"
#include "zonetools/catchmap/zone_outputs.h"
#include "zonetools/catchmap/zone_pass.h"
#include "zonetools/shared/polygon_shapefile_writer.h"

namespace sf = common::shapefile;
namespace zc = zonetools::catchmap;

namespace {

// A roughly circular zone of the given radius in degrees, `points` vertices.
sf::ShapeRecord round_zone(double cx, double cy, double r, int points) {
  // The ring is closed by running i up to and including points: the last i wraps to angle 0 and
  // repeats the first vertex exactly. With 2,000 points the record holds 2,001.
  sf::ShapeRecord z;
  z.SHAPERECTYPE = 5;
  z.SHAPERECNPARTS = 1;
  // Part starts count from 1 here, so the single part begins at point 1.
  z.SHAPERECPARTINDEX = {1};
  for (int i = 0; i <= points; ++i) {
    const double a = 2.0 * M_PI * (i % points) / points;
    z.SHAPERECPOINTS.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  z.SHAPERECNPOINTS = static_cast<std::int32_t>(z.SHAPERECPOINTS.size());
  // The box is in the order west, south, east, north, and is taken from the radius instead of from
  // the vertices.
  z.SHAPERECBOX = {cx - r, cy - r, cx + r, cy + r};
  return z;
}

// Spreads n stations evenly by angle on a circle measured in degrees, which on the ground is
// narrower east to west than north to south.
std::vector<zc::Station> ring_of_stations(int n, double cx, double cy, double r) {
  std::vector<zc::Station> s(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double a = 2.0 * M_PI * i / n;
    s[static_cast<std::size_t>(i)].STATLONG = static_cast<float>(cx + r * std::cos(a));
    s[static_cast<std::size_t>(i)].STATLAT = static_cast<float>(cy + r * std::sin(a));
  }
  return s;
}

// At latitude 38.5 the 0.40 degree ring lies about 27.6 miles away to the north and south but
// about 21.6 miles to the east and west, so the distance to a sample point falls on both sides of
// 25 miles.
void BM_ZoneCoverage(benchmark::State& state) {
  const int stations = static_cast<int>(state.range(0));
  const sf::ShapeRecord zone = round_zone(-121.5, 38.5, 0.05, 2000);
  // Stations about 25 miles out: points on the far side search the list.
  const auto st = ring_of_stations(stations, -121.5, 38.5, 0.40);
  std::vector<std::int32_t> candidates(st.size());
  // Each station is a candidate, so the search length grows with the benchmark argument.
  for (std::size_t i = 0; i < st.size(); ++i) candidates[i] = static_cast<std::int32_t>(i);
  sf::SampleGrid grid;
  std::int64_t covered = 0;
  for (auto _ : state) {
    // Making the sample grid is timed together with the search, so the figure does not show either
    // one alone.
    sf::GENERATESAMPLEPOINTS(zone, 150, grid);
    covered = zc::covered_sample_points(grid, st, candidates);
    benchmark::DoNotOptimize(covered);
  }
  state.counters["covered"] = static_cast<double>(covered);
  state.counters["samples"] = grid.SAMPNIN;
}
BENCHMARK(BM_ZoneCoverage)->Arg(10)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_DistrictShapefileWrite(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / ("zt-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const sf::ShapeRecord zone = round_zone(-121.5, 38.5, 0.05, static_cast<int>(state.range(0)));
  zc::ZoneValues z;
  z.key = "06067000100";
  // The attribute record is made once, outside the loop, which leaves the writer as the work
  // timed.
  const std::string attributes = zc::district_zone_dbf_record(z, nullptr);
  std::tm date{};
  for (auto _ : state) {
    // A new writer on the same base name is set up in each pass, and its commit is inside the
    // timed part as well.
    zonetools::PolygonShapefileWriter w((dir / "zones").string(), zc::district_zone_fields(), date);
    for (int i = 0; i < 1000; ++i) w.write(zone, attributes);
    benchmark::DoNotOptimize(w.commit());
  }
  // Counts polygons, 1,000 a pass, so the rate reported is polygons a second and not passes a
  // second.
  state.SetItemsProcessed(state.iterations() * 1000);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DistrictShapefileWrite)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
