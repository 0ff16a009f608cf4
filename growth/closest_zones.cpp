/*
 * Lists up to ten nearest zones for each zone and uses them to spread a trace of flow through the
 * trip table. find_closest_zones must run before smooth_flows, since it sizes and fills
 * run.NearZone, where 0 marks an empty slot. Distances run from a zone's home-side coordinates
 * (index 0) to the other zone's index 1 coordinates, so nearness need not be mutual.
 */
#include "growth/closest_zones.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/zonepair/fixed_field.h"

namespace growth {
namespace fx = common::zonepair::fixed;

namespace {

constexpr double kRad = 3.14159265358979323846 / 180.0;

// Sines and cosines of one point, computed once per zone for the n-squared search.
struct Trig {
  double ca, sa, cb, sb;
  Trig(float lat, float lon)
      : ca(std::cos(lat * kRad)), sa(std::sin(lat * kRad)), cb(std::cos(lon * kRad)), sb(std::sin(lon * kRad)) {}
};

double distance(float a, float b, const Trig& o, float c, float e, const Trig& t) {
  // Nearly identical points give 0, and so does a zero in any of the four coordinates.
  if (std::fabs(a - c) + std::fabs(b - e) <= 0.000001f || a * c * b * e == 0.0f) return 0.0;
  double v = o.ca * o.cb * t.ca * t.cb + o.ca * o.sb * t.ca * t.sb + o.sa * t.sa;
  // Rounding can carry the cosine of nearly equal points past 1.
  v = std::clamp(v, -1.0, 1.0);
  // The angle as a share of the full circle, times the circumference for radius 3963; one degree
  // comes to about 69.17 miles.
  return std::acos(v) / kRad / 360.0 * 2.0 * static_cast<double>(3.14159f) * 3963.0;
}


// Distance in hundredths of a mile as "F12.2" prints it, so equal printed
// distances tie and go by zone position.
long long hundredths(double d) {
  double q = d * 100.0;
  double fl = std::floor(q);
  // Away from a half, plain rounding is enough: 1.234 gives 123. Close to one, the multiplication
  // may have tipped the value, so the slower formatting of d itself decides.
  if (std::fabs(q - fl - 0.5) > 1e-6) return static_cast<long long>(std::nearbyint(q));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", d);
  double printed = std::strtod(buf, nullptr);
  return static_cast<long long>(std::llround(printed * 100.0));
}

}  // namespace

double zone_distance(float a, float b, float c, float e) { return distance(a, b, Trig(a, b), c, e, Trig(c, e)); }

void find_closest_zones(GrowthRun& run) {
  const ZoneTable& z = run.z;
  const int n = z.ZoneCount;
  run.message("Identifying closest zones for smoothing the CTPP trip table");
  run.NearZone.assign(static_cast<std::size_t>(n) + 1, std::array<int, 10>{});
  std::vector<std::pair<long long, int>> cand;
  cand.reserve(static_cast<std::size_t>(n));
  std::vector<Trig> work_end;
  work_end.reserve(static_cast<std::size_t>(n) + 1);
  // Fills slot 0 so that index j matches zone j.
  work_end.emplace_back(0.0f, 0.0f);
  for (int j = 1; j <= n; ++j) work_end.emplace_back(z.ZoneLat[j][1], z.ZoneLon[j][1]);
  for (int i = 1; i <= n; ++i) {
    cand.clear();
    const Trig origin(z.ZoneLat[i][0], z.ZoneLon[i][0]);
    for (int j = 1; j <= n; ++j) {
      if (j == i || (z.ZoneLat[j][1] == 0.0f && z.ZoneLon[j][1] == 0.0f)) continue;
      double d = distance(z.ZoneLat[i][0], z.ZoneLon[i][0], origin, z.ZoneLat[j][1], z.ZoneLon[j][1],
                          work_end[static_cast<std::size_t>(j)]);
      cand.emplace_back(hundredths(d), j);
    }
    std::size_t take = std::min<std::size_t>(10, cand.size());
    // Pairs compare by distance first and zone number second, which settles ties. Only the part to
    // be kept is sorted.
    std::partial_sort(cand.begin(), cand.begin() + static_cast<std::ptrdiff_t>(take), cand.end());
    for (std::size_t k = 0; k < take; ++k) run.NearZone[static_cast<std::size_t>(i)][k] = cand[k].second;
  }
  Report& rp = run.report;
  rp.line(" ");
  rp.line("Closest Zones");
  std::string head = "   Zone     ";
  std::string rule = "============";
  for (int k = 1; k <= 10; ++k) {
    head += "  NearZone" + fx::format_i(k, 3);
    rule += " ============";
  }
  rp.line(head);
  rp.line(rule);
  for (int i = 1; i <= n; ++i) {
    std::string row = z.ZoneID[i];
    for (int k = 0; k < 10; ++k) {
      int nz = run.NearZone[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
      row += " " + (nz > 0 ? z.ZoneID[nz] : std::string(12, ' '));
    }
    rp.line(row);
  }
  run.message("Finished identifying closest zones");
}

// The table is changed in place, so later cells already see the raised values of earlier ones, and
// the loop order is part of the result.
void smooth_flows(GrowthRun& run) {
  const int n = run.z.ZoneCount;
  const float w = 0.0000001f;
  PairTables& t = run.pairs;
  for (int i = 1; i <= n; ++i) {
    const auto& ni = run.NearZone[static_cast<std::size_t>(i)];
    for (int j = 1; j <= n; ++j) {
      const auto& nj = run.NearZone[static_cast<std::size_t>(j)];
      float& cell = t.F(i, j);
      for (int k = 0; k < 10; ++k) {
        // An empty slot names no zone and adds nothing.
        float row_term = ni[static_cast<std::size_t>(k)] > 0 ? t.F(i, ni[static_cast<std::size_t>(k)]) : 0.0f;
        float col_term = nj[static_cast<std::size_t>(k)] > 0 ? t.F(nj[static_cast<std::size_t>(k)], j) : 0.0f;
        // Neighbour flows of 30 and 20 add 0.000005. An empty cell thus turns slightly positive,
        // while a cell of 1000 is too large for a float to register the step.
        cell = cell + w * (row_term + col_term);
      }
    }
  }
}

}  // namespace growth
