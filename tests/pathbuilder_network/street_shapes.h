// A small street shapefile set (.shp, .shx, .dbf of polylines) written by
// the tests themselves, so each case shows exactly the streets it needs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "network_harness.h"

namespace network_test {

struct Street {
  // Points as miles north of latitude 40 and miles east of -75 (see north()).
  std::vector<std::pair<float, float>> points;
  double length = 0.0;
  int dir = 0;
  bool in_degrees = false;  // points are latitude, longitude in degrees
};

// The same float arithmetic as the harness, so a stop and a street end placed
// at the same miles share their coordinates exactly.
inline double east_lon(float miles) { return static_cast<double>(-75.0f + miles / 53.0f); }

namespace street_detail {
inline void be32(std::string& b, std::int32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<char>(static_cast<std::uint32_t>(v) >> s));
}
inline void le32(std::string& b, std::int32_t v) {
  for (int s = 0; s <= 24; s += 8) b.push_back(static_cast<char>(static_cast<std::uint32_t>(v) >> s));
}
inline void f64(std::string& b, double d) {
  std::uint64_t u;
  std::memcpy(&u, &d, 8);
  for (int s = 0; s < 64; s += 8) b.push_back(static_cast<char>(u >> s));
}
inline std::string header(std::int64_t bytes) {
  std::string h;
  be32(h, 9994);
  for (int i = 0; i < 5; ++i) be32(h, 0);
  be32(h, static_cast<std::int32_t>(bytes / 2));
  le32(h, 1000);
  le32(h, 3);
  for (int i = 0; i < 8; ++i) f64(h, 0.0);
  return h;
}
inline std::string field(const std::string& text, std::size_t width, bool right) {
  std::string f = text.substr(0, width);
  return right ? std::string(width - f.size(), ' ') + f : f + std::string(width - f.size(), ' ');
}
}  // namespace street_detail

// Writes stem.shp, .shx and .dbf. Fields: "LENGTH" (unless with_length is
// false, when a "TIME" field stands in its place) and "DIR" when with_dir.
inline void write_streets(const std::string& stem, const std::vector<Street>& streets, bool with_dir = true,
                          bool with_length = true) {
  using namespace street_detail;
  std::string records, index;
  std::int64_t offset = 100;
  for (std::size_t r = 0; r < streets.size(); ++r) {
    std::string c;
    le32(c, 3);
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    std::vector<std::pair<double, double>> pts;
    for (auto [n, e] : streets[r].points) {
      const bool deg = streets[r].in_degrees;
      const double x = deg ? static_cast<double>(e) : east_lon(e), y = static_cast<double>(deg ? n : north(n));
      pts.emplace_back(x, y);
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    f64(c, x0), f64(c, y0), f64(c, x1), f64(c, y1);
    le32(c, 1);
    le32(c, static_cast<std::int32_t>(pts.size()));
    le32(c, 0);
    for (auto [x, y] : pts) f64(c, x), f64(c, y);
    be32(index, static_cast<std::int32_t>(offset / 2));
    be32(index, static_cast<std::int32_t>(c.size() / 2));
    be32(records, static_cast<std::int32_t>(r + 1));
    be32(records, static_cast<std::int32_t>(c.size() / 2));
    records += c;
    offset += 8 + static_cast<std::int64_t>(c.size());
  }
  std::ofstream(stem + ".shp", std::ios::binary) << header(100 + static_cast<std::int64_t>(records.size())) << records;
  std::ofstream(stem + ".shx", std::ios::binary) << header(100 + static_cast<std::int64_t>(index.size())) << index;

  struct F {
    std::string name;
    int width, decimals;
  };
  std::vector<F> fields{{with_length ? "LENGTH" : "TIME", 12, 4}};
  if (with_dir) fields.push_back({"DIR", 4, 0});
  int recl = 1;
  for (const F& f : fields) recl += f.width;
  std::string dbf(32, '\0');
  dbf[0] = 3;
  dbf[1] = 126, dbf[2] = 1, dbf[3] = 1;
  const auto n = static_cast<std::uint32_t>(streets.size());
  std::memcpy(&dbf[4], &n, 4);
  const auto hl = static_cast<std::uint16_t>(32 + 32 * fields.size() + 1);
  std::memcpy(&dbf[8], &hl, 2);
  const auto rl = static_cast<std::uint16_t>(recl);
  std::memcpy(&dbf[10], &rl, 2);
  for (const F& f : fields) {
    std::string d(32, '\0');
    std::memcpy(&d[0], f.name.data(), f.name.size());
    d[11] = 'N';
    d[16] = static_cast<char>(f.width);
    d[17] = static_cast<char>(f.decimals);
    dbf += d;
  }
  dbf += '\r';
  for (const Street& s : streets) {
    dbf += ' ';
    char len[32];
    std::snprintf(len, sizeof len, "%.4f", s.length);
    dbf += field(len, 12, true);
    if (with_dir) dbf += field(std::to_string(s.dir), 4, true);
  }
  dbf += '\x1a';
  std::ofstream(stem + ".dbf", std::ios::binary) << dbf;
}

}  // namespace network_test
