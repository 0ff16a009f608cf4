// Usage: build with -DTARVO_BENCH=ON, then run
//   <build>/bench/pathbuilder_street_walk_bench
//
// The street walk network and the walk results of a generated city: a
// square street grid with an intersection every 0.1 mile (each block side
// one two-way shapefile record), a zone centroid every 0.5 mile and a stop
// every 0.25 mile, WALKLIMIT 1 mile (walks grown to 2 miles). Argument: the
// grid's intersections per side (300: 9 x 9 miles, 179,400 street records).
//
// Counters: records, nodes, links, centroids, stops, results, peak_rss_MB.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pathbuilder/network/street_walk.h"
#include "pathbuilder/network/walk_results.h"

namespace {

namespace fs = std::filesystem;
using namespace pathbuilder;

constexpr double kMilesPerDegreeLat = 69.167;
const double kMilesPerDegreeLon = kMilesPerDegreeLat * std::cos(40.0 * 3.14159265358979 / 180.0);

double lat_of(double miles) { return 40.0 + miles / kMilesPerDegreeLat; }
double lon_of(double miles) { return -75.0 + miles / kMilesPerDegreeLon; }

// High byte first, as the shapefile format wants for its file code, file length and record
// headers: 9994 (hex 270A) becomes 00 00 27 0A.
void put_be32(std::string& b, std::int32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<char>(static_cast<std::uint32_t>(v) >> s));
}
// Low byte first, for the version, the shape type and the record contents: 1000 (hex 3E8) becomes
// E8 03 00 00.
void put_le32(std::string& b, std::int32_t v) {
  for (int s = 0; s <= 24; s += 8) b.push_back(static_cast<char>(static_cast<std::uint32_t>(v) >> s));
}
// Copies the bit pattern into an integer first, so the shifts give low byte first whatever the
// byte order of the machine.
void put_f64(std::string& b, double d) {
  std::uint64_t u;
  std::memcpy(&u, &d, 8);
  for (int s = 0; s < 64; s += 8) b.push_back(static_cast<char>(u >> s));
}
// Builds the 100-byte header shared by .shp and .shx: seven big-endian integers (28 bytes),
// version and shape type (8), and eight doubles for the bounds (64), left at zero. `bytes` is the
// size of the whole file including this header; it is stored in 16-bit words, hence the halving.
std::string shp_header(std::int64_t bytes) {
  std::string h;
  put_be32(h, 9994);
  for (int i = 0; i < 5; ++i) put_be32(h, 0);
  put_be32(h, static_cast<std::int32_t>(bytes / 2));
  put_le32(h, 1000);
  put_le32(h, 3);
  for (int i = 0; i < 8; ++i) put_f64(h, 0.0);
  return h;
}

// Block sides of a g x g grid, 0.1 mile apart; returns the record count.
long write_grid(const std::string& stem, int g) {
  std::string shp, shx, dbf_rows;
  long n = 0;
  // Appends one two-point polyline to all three buffers, so that record n of .shp, .shx and .dbf
  // describes the same block side. The content is 4 + 32 + 12 + 32 = 80 bytes: type, box, counts
  // with the part start, and points.
  auto side = [&](double y1, double x1, double y2, double x2) {
    std::string c;
    put_le32(c, 3);
    put_f64(c, std::min(x1, x2)), put_f64(c, std::min(y1, y2)), put_f64(c, std::max(x1, x2)), put_f64(c, std::max(y1, y2));
    put_le32(c, 1), put_le32(c, 2), put_le32(c, 0);
    put_f64(c, x1), put_f64(c, y1), put_f64(c, x2), put_f64(c, y2);
    // The offset has to be taken before the record header is added to shp. It counts 16-bit words
    // from the start of the file: the first record is at 50, and the second, after 88 bytes, at
    // 94.
    put_be32(shx, static_cast<std::int32_t>((100 + shp.size()) / 2));
    put_be32(shx, static_cast<std::int32_t>(c.size() / 2));
    put_be32(shp, static_cast<std::int32_t>(++n));
    put_be32(shp, static_cast<std::int32_t>(c.size() / 2));
    shp += c;
    // Twelve characters a row; the step of 12 in the write loop at the end depends on this width.
    dbf_rows += "      0.1000";
  };
  for (int i = 0; i < g; ++i)
    for (int j = 0; j < g; ++j) {
      // Each intersection adds only the sides to its east and north, so no block side is written
      // twice. That gives 2 * g * (g - 1) records: 19,800 for g = 100 and 179,400 for g = 300.
      if (j + 1 < g) side(lat_of(i * 0.1), lon_of(j * 0.1), lat_of(i * 0.1), lon_of((j + 1) * 0.1));
      if (i + 1 < g) side(lat_of(i * 0.1), lon_of(j * 0.1), lat_of((i + 1) * 0.1), lon_of(j * 0.1));
    }
  std::ofstream(stem + ".shp", std::ios::binary) << shp_header(100 + static_cast<std::int64_t>(shp.size())) << shp;
  std::ofstream(stem + ".shx", std::ios::binary) << shp_header(100 + static_cast<std::int64_t>(shx.size())) << shx;
  std::string dbf(32, '\0');
  dbf[0] = 3;
  const auto records = static_cast<std::uint32_t>(n);
  std::memcpy(&dbf[4], &records, 4);
  // The header is 32 bytes plus one 32-byte field descriptor and its end mark, 65 in all; a record
  // is the deletion flag plus 11 characters.
  const std::uint16_t header = 32 + 32 + 1, length = 1 + 11;
  std::memcpy(&dbf[8], &header, 2);
  std::memcpy(&dbf[10], &length, 2);
  std::string field(32, '\0');
  std::memcpy(&field[0], "LENGTH", 6);
  // Numeric field, 11 characters wide with 4 decimals, which has to agree with the row text and
  // the record length.
  field[11] = 'N', field[16] = 11, field[17] = 4;
  dbf += field + "\r";
  std::ofstream out(stem + ".dbf", std::ios::binary);
  out << dbf;
  // Drops the first blank of each 12-character row and writes the deletion flag in its place; a
  // blank flag marks a live record.
  for (long r = 0; r < n; ++r) out << ' ' << dbf_rows.substr(static_cast<std::size_t>(r) * 12 + 1, 11);
  out << '\x1a';
  return n;
}

void BM_StreetWalk(benchmark::State& state) {
  const int g = static_cast<int>(state.range(0));
  // There is one block fewer than intersections: 9.9 miles for 100 and 29.9 miles for 300.
  const double size = (g - 1) * 0.1;
  // The process number in the name keeps benchmarks running at the same time out of each other's
  // files.
  const fs::path dir = fs::temp_directory_path() / ("street_walk_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const long records = write_grid((dir / "streets").string(), g);

  gtfs::GtfsTables t;
  auto add_stop = [&](double north, double east, char tag) {
    gtfs::StopRecord st;
    st.stop_id = std::string(9, ' ') + tag;
    st.stop_name = "Zone";
    // Single precision near longitude -75 has steps of about 0.0000076 degree, roughly two feet on
    // the ground.
    st.stop_lat = static_cast<float>(lat_of(north));
    st.stop_lon = static_cast<float>(lon_of(east));
    t.STOP.push_back(st);
  };
  // Centroids and stops sit between the streets, so each joins the corners.
  for (double y = 0.23; y < size; y += 0.5)
    for (double x = 0.27; x < size; x += 0.5) add_stop(y, x, '>');
  // Has to be taken between the two loops: the centroids are the first NCENT entries of STOP and
  // the transit stops follow. For 100 intersections per side that is 20 x 20 = 400 centroids, then
  // 40 x 39 = 1,560 stops.
  t.NCENT = static_cast<int>(t.STOP.size());
  for (double y = 0.12; y < size; y += 0.25)
    for (double x = 0.16; x < size; x += 0.25) add_stop(y, x, 'A');
  RUNSETTINGS s;
  s.WALKLIMIT = 1.0f;

  std::int64_t nodes = 0, links = 0, results = 0;
  for (auto _ : state) {
    gtfs::GtfsIo io;
    // The result tables start empty in each iteration, while the stops and the street files are
    // prepared once, outside the timed loop.
    network::NetworkTables net;
    const network::StreetWalkNetwork w =
        network::build_street_walk_network(io, s, t, (dir / "streets.shp").string(), "report.prn");
    network::build_walk_results(io, s, t, w, net);
    nodes = w.nodes(), links = w.links(), results = static_cast<std::int64_t>(net.walk.keys.size());
    benchmark::DoNotOptimize(net.walk.keys.data());
  }
  fs::remove_all(dir);
  // ru_maxrss is the high-water mark of the whole process, in kilobytes on Linux, so it also
  // covers generating the files and any case run earlier.
  rusage ru{};
  ::getrusage(RUSAGE_SELF, &ru);
  state.counters["records"] = static_cast<double>(records);
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["links"] = static_cast<double>(links);
  state.counters["centroids"] = t.NCENT;
  state.counters["stops"] = static_cast<double>(t.NS() - t.NCENT);
  state.counters["results"] = static_cast<double>(results);
  state.counters["peak_rss_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}

BENCHMARK(BM_StreetWalk)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
