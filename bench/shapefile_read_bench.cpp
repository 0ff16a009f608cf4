// Shapefile reader speed: a 50,000-zone polygon set and a 500,000-point set
// read record by record with their dBASE fields, and the sample grid and
// point test on a 1,000-vertex zone.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/shapefile/point_in_polygon.h"
#include "common/shapefile/shapefile.h"

namespace {

namespace sf = common::shapefile;

void put_be(std::string& b, std::int32_t v) {
  const auto w = sf::REVORDER4(v);
  b.append(w.data(), 4);
}
// Copies the bytes as they lie in memory, which matches the format's little-endian fields only on
// a little-endian machine; put_d relies on the same.
void put_le(std::string& b, std::int32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); }
void put_d(std::string& b, double d) { b.append(reinterpret_cast<const char*>(&d), 8); }

// The 100 bytes are 28 of big-endian integers, 8 for version and type, and 64 zero bytes for the
// bounds. `bytes` covers the whole file with this header and is stored in 16-bit words.
std::string header(std::int32_t type, std::size_t bytes) {
  std::string h;
  put_be(h, 9994);
  for (int i = 0; i < 5; ++i) put_be(h, 0);
  put_be(h, static_cast<std::int32_t>(bytes / 2));
  put_le(h, 1000);
  put_le(h, type);
  h.append(64, '\0');
  return h;
}

// Returns n + 1 points, because a ring has to end on the point it starts from.
std::vector<std::pair<double, double>> circle(double cx, double cy, double r, int n) {
  std::vector<std::pair<double, double>> ring;
  for (int i = 0; i < n; ++i) {
    const double a = -2.0 * M_PI * i / n;  // clockwise, as outer rings are stored
    ring.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
  }
  // Copying the first point closes the ring exactly; computing the angle for i = n could miss it
  // by a rounding error.
  ring.push_back(ring.front());
  return ring;
}

// Writes a set of `count` records: points, or 32-vertex polygons.
std::string write_set(const std::string& dir, const char* name, int count, bool polygons) {
  const std::string stem = dir + "/" + name;
  std::string shp, shx, dbf;
  const std::int32_t type = polygons ? 5 : 1;
  for (int k = 0; k < count; ++k) {
    // Shapes lie 500 to a row, 0.01 degree apart; k / 500 is an integer division that gives the
    // row. For k = 501 the centre is (-121.99, 47.01). The polygon radius of 0.004 is under half
    // the spacing, so neighbours do not touch.
    const double cx = -122.0 + (k % 500) * 0.01, cy = 47.0 + (k / 500) * 0.01;
    std::string c;
    put_le(c, type);
    if (polygons) {
      const auto ring = circle(cx, cy, 0.004, 32);
      put_d(c, cx - 0.004), put_d(c, cy - 0.004), put_d(c, cx + 0.004), put_d(c, cy + 0.004);
      // One part, 33 points with the closing one, and the part starting at point 0. A polygon's
      // content is thus 4 + 32 + 12 + 33 * 16 = 576 bytes, a point's 20.
      put_le(c, 1), put_le(c, static_cast<std::int32_t>(ring.size())), put_le(c, 0);
      for (auto [x, y] : ring) put_d(c, x), put_d(c, y);
    } else {
      put_d(c, cx), put_d(c, cy);
    }
    // Index entries need the offset before this record's header goes into shp. In 16-bit words the
    // first record is at 50; the second is at 342 for polygons (584 bytes each) and at 64 for
    // points (28 bytes each).
    put_be(shx, static_cast<std::int32_t>((100 + shp.size()) / 2));
    put_be(shx, static_cast<std::int32_t>(c.size() / 2));
    put_be(shp, k + 1);
    put_be(shp, static_cast<std::int32_t>(c.size() / 2));
    shp += c;
  }
  std::ofstream(stem + ".shp", std::ios::binary) << header(type, 100 + shp.size()) << shp;
  std::ofstream(stem + ".shx", std::ios::binary) << header(type, 100 + shx.size()) << shx;

  const char* names[] = {"TAZ", "POP", "NAME"};
  const char types[] = {'N', 'N', 'C'};
  const int widths[] = {10, 12, 20};
  dbf.push_back(3), dbf.append(3, '\1');
  put_le(dbf, count);
  // The header length covers the 32-byte start, three field descriptors and the end mark (129);
  // the record length is the deletion flag plus the widths above (43).
  const std::uint16_t header_length = 32 + 3 * 32 + 1, record_length = 1 + 10 + 12 + 20;
  dbf.append(reinterpret_cast<const char*>(&header_length), 2);
  dbf.append(reinterpret_cast<const char*>(&record_length), 2);
  dbf.append(20, '\0');
  for (int f = 0; f < 3; ++f) {
    std::string d(32, '\0');
    std::memcpy(d.data(), names[f], std::strlen(names[f]));
    d[11] = types[f];
    d[16] = static_cast<char>(widths[f]);
    dbf += d;
  }
  dbf.push_back(0x0D);
  char row[64];
  for (int k = 0; k < count; ++k) {
    // The leading blank is the deletion flag, and the format widths have to stay equal to
    // widths[], or the fields of later records would shift.
    std::snprintf(row, sizeof row, " %10d%12d%-20s", k + 1, (k * 37) % 9000, "Zone");
    dbf += row;
  }
  dbf.push_back(0x1A);
  std::ofstream(stem + ".dbf", std::ios::binary) << dbf;
  return stem;
}

// The folder is made on the first call and shared by the data sets and by main, which deletes it.
const std::string& folder() {
  static const std::string dir = [] {
    std::string p = (std::filesystem::temp_directory_path() / "shapefile_bench_XXXXXX").string();
    if (::mkdtemp(p.data()) == nullptr) std::abort();
    return p;
  }();
  return dir;
}

// The value is the peak of the whole process so far, so a benchmark also reports memory used by
// those run before it and by writing the data sets.
void peak_memory(benchmark::State& state) {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  state.counters["peak_MB"] = static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Times opening as well as reading, since a new reader is made in each iteration. Slots and
// records are numbered from 1.
void read_all(benchmark::State& state, const char* program, const std::string& stem) {
  std::string buffer;
  std::int64_t records = 0;
  for (auto _ : state) {
    sf::SHAPEREADER reader(sf::shape_limits(program));
    reader.slot(1).SHAPEFILENAME = stem;
    sf::SHAPEOPEN(reader, 1);
    double sum = 0;
    for (int r = 1; r <= reader.slot(1).SHAPENREC; ++r) {
      sf::GETSHAPEREC(reader, 1, r);
      sf::GETDBFRECORD(reader, buffer, 1, r);
      // Summing a value from each read, with the sum passed to DoNotOptimize, keeps the compiler
      // from dropping the reads.
      sum += sf::GETDBFFIELDI(reader, "TAZ", buffer, 1) + sf::GETDBFFIELDR(reader, "pop", buffer, 1) +
             reader.current.SHAPERECBOX[0];
    }
    benchmark::DoNotOptimize(sum);
    records += reader.slot(1).SHAPENREC;
  }
  state.counters["records/s"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
  peak_memory(state);
}

void BM_ReadPolygonSet50000(benchmark::State& state) {
  // The library may call this function several times while it settles the iteration count; the
  // static writes the files once, outside the timed loop.
  static const std::string stem = write_set(folder(), "zones", 50000, true);
  read_all(state, "CATCHMAP", stem);
}
BENCHMARK(BM_ReadPolygonSet50000)->Unit(benchmark::kMillisecond);

void BM_ReadPointSet500000(benchmark::State& state) {
  static const std::string stem = write_set(folder(), "blocks", 500000, false);
  read_all(state, "WALKFIELD", stem);
}
BENCHMARK(BM_ReadPointSet500000)->Unit(benchmark::kMillisecond);

// A disc of radius 1 with a round hole of radius 0.2 that lies wholly inside it. The rings have
// 901 and 101 points with their closing ones.
sf::ShapeRecord big_zone() {
  sf::ShapeRecord r;
  r.SHAPERECTYPE = 5;
  auto outer = circle(0, 0, 1, 900), hole = circle(0.3, 0.2, 0.2, 100);
  // circle runs clockwise; an inner ring has to run the other way.
  std::reverse(hole.begin(), hole.end());
  // Part starts count from 1 here, unlike the zero-based ones in the file: 1 for the outer ring
  // and 902 for the hole.
  r.SHAPERECPARTINDEX = {1, static_cast<std::int32_t>(outer.size()) + 1};
  for (const auto* ring : {&outer, &hole})
    for (auto [x, y] : *ring) r.SHAPERECPOINTS.push_back({x, y});
  r.SHAPERECNPARTS = 2;
  r.SHAPERECNPOINTS = static_cast<std::int32_t>(r.SHAPERECPOINTS.size());
  r.SHAPERECBOX = {-1, -1, 1, 1};
  return r;
}

void BM_SampleGrid1000Vertices(benchmark::State& state) {
  const sf::ShapeRecord zone = big_zone();
  sf::SampleGrid grid;
  for (auto _ : state) {
    sf::GENERATESAMPLEPOINTS(zone, static_cast<int>(state.range(0)), grid);
    benchmark::DoNotOptimize(grid.SAMPNIN);
  }
  peak_memory(state);
}
BENCHMARK(BM_SampleGrid1000Vertices)->Arg(10)->Arg(67)->Arg(150)->Unit(benchmark::kMicrosecond);

void BM_PointInPoly1000Vertices(benchmark::State& state) {
  const sf::ShapeRecord zone = big_zone();
  int inside = 0;
  for (auto _ : state)
    for (int i = 0; i < 67; ++i)
      for (int k = 0; k < 67; ++k) inside += sf::POINTINPOLY(zone, -1 + i * 0.03, -1 + k * 0.03);
  benchmark::DoNotOptimize(inside);
  state.counters["points/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 67 * 67, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PointInPoly1000Vertices)->Unit(benchmark::kMillisecond);

}  // namespace

// Written out instead of BENCHMARK_MAIN so that the shared folder can be removed after the last
// benchmark. Bad arguments return before anything has created it.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  // If the filter ran no file benchmark, folder() creates the directory here just to remove it; an
  // error on removal goes into ec and does not change the exit code.
  std::filesystem::remove_all(folder(), ec);
  return 0;
}
