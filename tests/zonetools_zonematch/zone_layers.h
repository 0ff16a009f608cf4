// Small zone layers for the zone-match and block-count tests: axis-aligned
// rectangles in degrees, written with the shapefile reader's test writers,
// and an environment set for one run and cleared afterwards.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/env.h"
#include "shape_fixtures.h"

namespace zonematch_test {

struct Rect {
  double x1, y1, x2, y2;  // min longitude, min latitude, max longitude, max latitude
};

inline shapefile_test::TestShape rect_shape(const Rect& r) {
  shapefile_test::TestShape s;
  s.type = 5;
  s.parts.push_back({{r.x1, r.y1}, {r.x1, r.y2}, {r.x2, r.y2}, {r.x2, r.y1}, {r.x1, r.y1}});
  return s;
}

// A polygon layer: one rectangle and one dBASE row per record.
inline void write_layer(const std::string& stem, const std::vector<Rect>& rects,
                        const std::vector<shapefile_test::TestField>& fields,
                        const std::vector<std::vector<std::string>>& rows) {
  std::vector<shapefile_test::TestShape> shapes;
  for (const Rect& r : rects) shapes.push_back(rect_shape(r));
  shapefile_test::write_shp(stem, 5, shapes);
  shapefile_test::write_dbf(stem, fields, rows);
}

// Sets variables for the life of the object.
class ScopedEnv {
 public:
  explicit ScopedEnv(const std::map<std::string, std::string>& vars) : vars_(vars) {
    for (const auto& [k, v] : vars_) platform::set_env(k, v);
  }
  ~ScopedEnv() {
    for (const auto& [k, v] : vars_) platform::unset_env(k);
  }

 private:
  std::map<std::string, std::string> vars_;
};

inline std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline bool file_exists(const std::string& path) { return std::ifstream(path).good(); }

}  // namespace zonematch_test
