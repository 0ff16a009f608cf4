#include "model/summaries/g4g_balance.h"

#include <algorithm>
#include <stdexcept>

namespace tarvo::model::summaries {

void G4GTRIPARRAY::resize(std::int64_t keys) {
  if (keys < 0 || keys > G4GNREC) throw std::invalid_argument("group-for-group trip array size out of range");
  for (auto& l : layer_) l.assign(static_cast<std::size_t>(keys) * kCellsPerKey, 0.0f);
}

void G4GTRIPARRAY::clear_used(std::int64_t n) {
  n = std::clamp<std::int64_t>(n, 0, keys());
  for (auto& l : layer_) std::fill_n(l.begin(), static_cast<std::size_t>(n) * kCellsPerKey, 0.0f);
}

namespace {

constexpr int kSlots = 36;

std::int64_t keys_in_use(const G4GCALIBRATION& g4g) {
  const std::int64_t n = std::max<std::int64_t>(g4g.keys.NG4GKEY, 0);
  if (n > static_cast<std::int64_t>(g4g.keys.G4GKEY.size()) || n > g4g.G4GTRIPS.keys())
    throw std::invalid_argument("group-for-group arrays hold fewer keys than are in use");
  return n;
}

void check_arguments(std::int16_t scenario, std::int32_t NRCGRP) {
  if (scenario < 1 || scenario > kScenarios) throw std::invalid_argument("scenario out of range");
  if (NRCGRP > kRouteCountGroups) throw std::invalid_argument("route-count group count above 999");
}

std::int32_t code_at(const G4GKEYRECORD& key, int slot) {
  const unsigned char* b = key.data() + 1 + 4 * slot;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                   static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
}

// A group outside the arrays takes no part in the sums nor in balancing:
// it is held as 0.
int station_part(std::int32_t g) { return g >= 1 && g <= kStationGroups ? g : 0; }
int route_part(std::int32_t r) { return r >= 1 && r <= kRouteCountGroups ? r : 0; }

// The keys in use, decoded once: one entry per slot that has a group, packed
// as the trip cell it reads (key x 9 + cell, 25 bits), first station group
// (8), second station group (8) and route-count group (10); a group outside
// the arrays is held as 0, and the sums keep a spare element 0 that takes such
// additions, so the summing has no branches. The entries are kept twice: in
// key and slot order for the sums, and slot by slot for the sub-steps, so
// that both read their entries in sequence.
struct DecodedKeys {
  std::vector<std::uint64_t> entries;
  std::vector<std::uint64_t> by_slot[kSlots];

  static std::size_t cell(std::uint64_t e) { return static_cast<std::size_t>(e & 0x1FFFFFFu); }
  static int first(std::uint64_t e) { return static_cast<int>((e >> 25) & 255u); }
  static int second(std::uint64_t e) { return static_cast<int>((e >> 33) & 255u); }
  static int route(std::uint64_t e) { return static_cast<int>((e >> 41) & 1023u); }
};

DecodedKeys decode(const G4GKEYLIST& keys, std::int64_t n) {
  // Two passes: count, then fill arrays of their final size.
  auto entry = [](std::int64_t k, int s, const G4GKEYRECORD& key) -> std::uint64_t {
    const G4GCodeParts parts = split_g4g_code(code_at(key, s));
    const auto g1 = static_cast<std::uint64_t>(station_part(parts.first_group));
    const auto g2 = static_cast<std::uint64_t>(station_part(parts.second_group));
    const auto r = static_cast<std::uint64_t>(route_part(parts.route_count_group));
    if ((g1 | g2 | r) == 0) return 0;
    const auto cell = static_cast<std::uint64_t>(k) * 9 + static_cast<std::uint64_t>(s >> 2);
    return cell | g1 << 25 | g2 << 33 | r << 41;
  };
  std::size_t per_slot[kSlots] = {}, total = 0;
  for (std::int64_t k = 0; k < n; ++k)
    for (int s = 0; s < kSlots; ++s)
      if (entry(k, s, keys.G4GKEY[static_cast<std::size_t>(k)]) != 0) {
        ++per_slot[s];
        ++total;
      }
  DecodedKeys d;
  d.entries.resize(total);
  for (int s = 0; s < kSlots; ++s) d.by_slot[s].resize(per_slot[s]);
  std::size_t at = 0, slot_at[kSlots] = {};
  for (std::int64_t k = 0; k < n; ++k)
    for (int s = 0; s < kSlots; ++s)
      if (const std::uint64_t e = entry(k, s, keys.G4GKEY[static_cast<std::size_t>(k)])) {
        d.entries[at++] = e;
        d.by_slot[s][slot_at[s]++] = e;
      }
  return d;
}

// Row `pass` of the station-group sums from the decoded keys: the same
// additions, in the same order, as summing from the key bytes.
void sum_station_groups(G4GCALIBRATION& g4g, const DecodedKeys& d, int pass, float factor) {
  float sums[kStationGroups + 1] = {};  // [0] takes the additions of groups outside the arrays
  const float half = 0.5f * factor;
  const float* t = g4g.G4GTRIPS.layer_data(pass);
  for (const std::uint64_t e : d.entries) {
    const float h = half * t[DecodedKeys::cell(e)];
    sums[DecodedKeys::first(e)] += h;
    sums[DecodedKeys::second(e)] += h;
  }
  std::copy_n(sums + 1, kStationGroups, &g4g.G4GTRIPGSUM(pass, 1));
}

void sum_route_groups(G4GCALIBRATION& g4g, const DecodedKeys& d, int pass, float factor) {
  float sums[kRouteCountGroups + 1] = {};
  const float* t = g4g.G4GTRIPS.layer_data(pass);
  for (const std::uint64_t e : d.entries) sums[DecodedKeys::route(e)] += factor * t[DecodedKeys::cell(e)];
  std::copy_n(sums + 1, kRouteCountGroups, &g4g.G4GTRIPRCGSUM(pass, 1));
}

// Factor of one group in one sub-step of iteration i.
struct GroupFactor {
  bool apply = false;
  float f = 1.0f, band = 1.0f;
};

GroupFactor group_factor(float T, float S, int iteration, const G4GCONTROL& c) {
  GroupFactor r;
  if (!(S > 0.0f && T > 0.0f)) return r;
  r.apply = true;
  const float q = T / S;
  const float E = std::min(1.0f, static_cast<float>(iteration) / (static_cast<float>(c.NG4GITER) * 0.8f));
  r.band = std::min(20.0f, std::max(1.0f, 1.0f - E * (1.0f - c.G4GFACTORLIMIT)));
  r.f = c.G4GFACTORLIMIT > 0.0f ? 1.0f - (1.0f - q) * E : q;
  return r;
}

// x raised to at least modelled / band, then lowered to at most modelled x
// band. The band is 1 to 20, so for modelled trips of 0 or more the bounds
// lie on either side of them and only the bound on x's side can apply: the
// division is made only when x is below the modelled trips.
inline float bounded(float x, float modelled, float band) {
  if (modelled >= 0.0f) {
    if (x < modelled) {
      const float lo = modelled / band;
      return x < lo ? lo : x;
    }
    if (x > modelled) {
      const float hi = modelled * band;
      return x > hi ? hi : x;
    }
    return x;
  }
  const float lo = modelled / band, hi = modelled * band;
  if (x < lo) x = lo;
  if (x > hi) x = hi;
  return x;
}

}  // namespace

void GROUPSUMG4G(G4GCALIBRATION& g4g, const G4GCONTROL& control, const StationGroupMatrix& MODELG2G,
                 const StationGroupRanges& ranges, const RouteCountGroupCounts& RCGRPCOUNT, std::int32_t NRCGRP,
                 std::int16_t pass, std::int16_t scenario, float factor) {
  if (pass != 1 && pass != 2) throw std::invalid_argument("group sums pass must be 1 or 2");
  check_arguments(scenario, NRCGRP);
  const std::int64_t n = keys_in_use(g4g);

  // Groups above the route-count groups read are cleared as well, so nothing
  // builds up in them from call to call.
  for (int g = 1; g <= kStationGroups; ++g) g4g.G4GTRIPGSUM(pass, g) = 0.0f;
  for (int r = 1; r <= kRouteCountGroups; ++r) g4g.G4GTRIPRCGSUM(pass, r) = 0.0f;
  for (std::int64_t k = 1; k <= n; ++k) {
    const G4GKEYRECORD& key = g4g.keys.G4GKEY[static_cast<std::size_t>(k - 1)];
    G4GCodeParts parts[kSlots];
    for (int s = 0; s < kSlots; ++s) parts[s] = split_g4g_code(code_at(key, s));
    const float* t = g4g.G4GTRIPS.cells(pass, k);
    for (int s = 0; s < kSlots; ++s) {
      const float h = 0.5f * factor * t[s >> 2];
      if (station_part(parts[s].first_group)) g4g.G4GTRIPGSUM(pass, parts[s].first_group) += h;
      if (station_part(parts[s].second_group)) g4g.G4GTRIPGSUM(pass, parts[s].second_group) += h;
    }
    for (int s = 0; s < kSlots; ++s)
      if (route_part(parts[s].route_count_group))
        g4g.G4GTRIPRCGSUM(pass, parts[s].route_count_group) += factor * t[s >> 2];
  }
  if (pass != 1) return;

  const int type = control.GROUPCALIBRATIONTYPE;
  g4g.G4GTRIPTARGET.fill(0.0f);
  if (type == 10 || type == 12) {
    const int loi = ranges.LOIGRP(scenario), hii = ranges.HIIGRP(scenario), hij = ranges.HIJGRP(scenario);
    if (hii > kStationGroups || (hii >= std::max(loi, 1) && (hij < 0 || hij + 2 > MODELG2G.groups())))
      throw std::invalid_argument("station-group range outside the group matrix");
    // A group below the scenario's first group has no goal cell: its target stays 0.
    for (int i = std::max(loi, 1); i <= hii; ++i) g4g.G4GTRIPTARGET(i, 1) = MODELG2G(scenario, 1, i, hij + 2);
  }
  if (type == 11 || type == 12)
    for (int r = 1; r <= NRCGRP; ++r) g4g.G4GTRIPRCTARGET(r, 1) = RCGRPCOUNT(r);
}

void BALANCEG4G(G4GCALIBRATION& g4g, const G4GCONTROL& control, const StationGroupRanges& ranges,
                std::int32_t NRCGRP, std::int16_t scenario) {
  check_arguments(scenario, NRCGRP);
  const std::int64_t n = keys_in_use(g4g);
  const int type = control.GROUPCALIBRATIONTYPE;
  const int hii = std::clamp<int>(ranges.HIIGRP(scenario), 0, kStationGroups);
  const int nrc = std::max(NRCGRP, 0);
  const bool limited = control.G4GFACTORLIMIT > 0.0f;

  std::copy_n(g4g.G4GTRIPS.layer_data(1), static_cast<std::size_t>(n) * G4GTRIPARRAY::kCellsPerKey,
              g4g.G4GTRIPS.layer_data(2));
  const DecodedKeys d = decode(g4g.keys, n);
  sum_station_groups(g4g, d, 2, 1.0f);
  sum_route_groups(g4g, d, 2, 1.0f);

  // The sums are recomputed only when a sub-step reads them after trips have
  // changed, and at the end: a sum of unchanged trips in unchanged order is
  // the same sum.
  bool stations_stale = false, routes_stale = false;
  GroupFactor factors[kRouteCountGroups + 1];
  for (int iteration = 1; iteration <= control.NG4GITER; ++iteration)
    for (int p = 1; p <= 3; ++p)
      for (int a = 1; a <= 3; ++a)
        for (int j = 1; j <= 12; ++j) {
          const int l = (j - 1) / 3 + 1, c = (j - 1) % 3;
          const bool station = c != 2;
          if (station ? type == 11 : type == 10) continue;
          const int limit = station ? hii : nrc;
          if (station && stations_stale) {
            sum_station_groups(g4g, d, 2, 1.0f);
            stations_stale = false;
          }
          if (!station && routes_stale) {
            sum_route_groups(g4g, d, 2, 1.0f);
            routes_stale = false;
          }
          bool any = false;
          for (int g = 1; g <= limit; ++g) {
            factors[g] = station ? group_factor(g4g.G4GTRIPTARGET(g, 2), g4g.G4GTRIPGSUM(2, g), iteration, control)
                                 : group_factor(g4g.G4GTRIPRCTARGET(g, 2), g4g.G4GTRIPRCGSUM(2, g), iteration, control);
            any = any || factors[g].apply;
          }
          if (!any) continue;

          const int slot = 12 * (p - 1) + 4 * (a - 1) + (l - 1);
          const float* t1 = g4g.G4GTRIPS.layer_data(1);
          float* t2 = g4g.G4GTRIPS.layer_data(2);
          bool changed = false;
          for (const std::uint64_t e : d.by_slot[slot]) {
            const int g = c == 0 ? DecodedKeys::first(e) : c == 1 ? DecodedKeys::second(e) : DecodedKeys::route(e);
            if (g < 1 || g > limit || !factors[g].apply) continue;
            const GroupFactor& gf = factors[g];
            const std::size_t base = DecodedKeys::cell(e) - static_cast<std::size_t>(slot >> 2);
            for (std::size_t cell = base; cell < base + 9; ++cell)
              t2[cell] = limited ? bounded(t2[cell] * gf.f, t1[cell], gf.band) : t2[cell] * gf.f;
            changed = true;
          }
          if (changed) stations_stale = routes_stale = true;
        }
  if (stations_stale) sum_station_groups(g4g, d, 2, 1.0f);
  if (routes_stale) sum_route_groups(g4g, d, 2, 1.0f);
}

}  // namespace tarvo::model::summaries
