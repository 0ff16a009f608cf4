// Trips of one transit cell: linked trips, their two directions with the
// calibration factors of the station-group calibration type, the district
// transit tables, the pair summary and the scenario totals; then the
// district trip tables, person-miles and home-based attractions.
#include <algorithm>
#include <string>

#include "common/fortran_format.h"
#include "common/text.h"
#include "model/choice/choice_results.h"
#include "model/choice/transit_nest.h"
#include "model/loads/accumulate.h"
#include "model/loads/segment_loads.h"
#include "model/pair/pair_steps.h"
#include "model/stations/path_stations.h"

namespace tarvo::model {

namespace {

using platform::quad_add;
using platform::quad_mul;
using platform::to_quad;

// Unlinked trips per linked trip of a path: 1 for every path.
constexpr double UNLFACTOR = 1.0;
// Average auto access speed (miles per hour) of walk, KNR and PNR access.
constexpr float AVGACCSPEED[3] = {3.0f, 25.0f, 25.0f};

std::string zone_key(const std::array<char, 12>& k) { return std::string(k.data(), k.size()); }

}  // namespace

DirectionFactors direction_factors(int APPLICATIONTYPE, const LoadPair& pair, const SegmentContext& c,
                                   const SegmentChoice& sc, Path path, Access acc, float distP, float distA) {
  DirectionFactors f;
  const int type = c.t;
  if (APPLICATIONTYPE != 0 || (!c.final_pass && type != 7 && type != 8) || type >= 10) return f;
  f.factored = true;
  const float p2 = sc.PCTTRAN2(path, acc), p4 = sc.PCTTRAN4(path, acc);
  const FactorBounds b = factor_bounds(type);
  if (type == 6 || type == 9) {
    if (p2 > 0.0f) {
      // The factor already in the cell's share is taken out; without a
      // positive ratio there is nothing to take out and the factor is 1.
      const float ratio = p4 / p2;
      for (int e = 1; e <= 2; ++e) {
        const std::size_t i = PathStations::factor_ix(e, c.k, number(path), number(acc), c.OWN, c.period);
        if (!pair.group_flag || pair.group_flag[i] != 1) continue;
        const float v = ratio > 0.0f ? pair.group_factor[i] / ratio : 1.0f;
        (e == 1 ? f.F1 : f.F2) = v;
      }
    }
    f.F1 = std::clamp(f.F1, b.group_lo, b.group_hi);
    f.F2 = std::clamp(f.F2, b.group_lo, b.group_hi);
  } else if (type == 7 || type == 8) {
    if (p2 > 0.0f) {
      const float r = p4 / p2;
      if (r > 0.0f) f.F1 = f.F2 = std::clamp(distP, b.dist_lo, b.dist_hi) * std::clamp(distA, b.dist_lo, b.dist_hi) / r;
    }
  }
  return f;
}

std::array<quad, 3> unfactored_access_trips(const SegmentContext& c, const SegmentChoice& sc) {
  std::array<quad, 3> out{};
  if (!platform::quad_positive(sc.UTILACCESSTOTAL)) return out;
  const quad transit = quad_mul(to_quad(c.PT), sc.PCTTRANSIT);
  for (Access acc : each(Access::Walk, Access::PNR))
    out[static_cast<std::size_t>(number(acc) - 1)] = quad_mul(transit, sc.PCTACCESS(acc));
  return out;
}

quad unfactored_cell_trips(const SegmentChoice& sc, const std::array<quad, 3>& access_trips, Path path, Access acc) {
  if (!platform::quad_positive(sc.UTILACCESSTOTAL)) return 0;
  return quad_mul(access_trips[static_cast<std::size_t>(number(acc) - 1)], sc.PCTPATH(path, acc));
}

quad unfactored_cell_trips(const SegmentContext& c, const SegmentChoice& sc, Path path, Access acc) {
  return unfactored_cell_trips(sc, unfactored_access_trips(c, sc), path, acc);
}

quad factored_trip_limit(const SegmentContext& c, const SegmentChoice& sc, quad factored_trips) {
  // The factors of the group and district calibration are taken out of the
  // shares they were capped in, so nothing else keeps their product below
  // the segment's person trips: the segment keeps at most the share the
  // nest's own cap allows, of its person trips and of the person trips the
  // outputs carry (those take the regional factor).
  const quad persons = to_quad(c.PT) * std::min(quad{1}, to_quad(c.G));
  const quad cap = persons * std::max(to_quad(PCTCAP(c.OWN)), sc.PCTTRANSIT);
  return factored_trips > cap ? cap / factored_trips : quad{1};
}

CellAmounts cell_amounts(int APPLICATIONTYPE, const SegmentContext& c, const SegmentChoice& sc, Path path, Access acc,
                         const DirectionFactors& f, quad limit, float AUTODIST, quad unfactored) {
  CellAmounts a;
  if (!platform::quad_positive(sc.UTILACCESSTOTAL)) return a;
  a.transit = true;
  auto& R = a.R;
  auto& N = a.N;
  const quad half = 0.5;

  R[2] = unfactored;
  // The district transit and PNR tables are report tables: they count the
  // purpose's last district-calibration step only, as the boardings do.
  if (c.last_step && acc == Access::PNR && R[2] > 0 && c.districts) {
    a.pnr_adjust = true;
    a.pnr_adj = static_cast<wide>(c.PT) * sc.HOLDPNRADJ(path);
  }
  N[2] = to_quad(c.PT * sc.PCTTRAN2(path, acc));

  // Direction trips and the factors of the calibration type.
  const float F1 = f.F1, F2 = f.F2;
  const quad G = to_quad(c.G);
  if (!f.factored) {
    R[0] = R[1] = quad_mul(half, R[2]);
    if (APPLICATIONTYPE == 0 && c.final_pass) N[0] = N[1] = quad_mul(quad_mul(half, N[2]), G);
  } else {
    const quad hRG = quad_mul(quad_mul(half, R[2]), G);
    R[0] = quad_mul(quad_mul(hRG, to_quad(F1)), limit);
    R[1] = quad_mul(quad_mul(hRG, to_quad(F2)), limit);
    N[0] = N[1] = quad_mul(quad_mul(half, N[2]), G);
    if (limit < 1) a.capped = widen(half * R[2] * G * (to_quad(F1) + to_quad(F2)) * (1 - limit));
  }
  a.f = CellFactors{F1, F2, c.G};
  const quad both = quad_add(R[0], R[1]);
  a.D = widen(both);
  a.R3 = widen(R[2]);
  a.change = widen(platform::quad_sub(both, R[2]));
  a.RBOARDS = sc.RBOARDS(path, acc);
  if (c.last_step && a.D > 0) {
    a.no_boards = a.RBOARDS == 0.0f;
    a.boards = a.D * (static_cast<wide>(a.RBOARDS) * UNLFACTOR);
  }
  a.loaded = !(platform::quad_is_zero(both) && platform::quad_is_zero(R[2]));
  if (!a.loaded) return a;
  // Auto person-miles the transit trips stand for: the pair's auto
  // distance less the miles driven to the station (negative when the
  // drive is the longer, and used as it is).
  const float access_miles =
      acc == Access::Walk ? 0.0f : sc.ORIGACC(path, acc) / 60.0f * AVGACCSPEED[number(acc) - 1];
  const float M = AUTODIST - access_miles;
  if (c.districts) a.DM = a.D * M;
  // Only the build scenario's final pass loads what the adjustment changed.
  const bool adjusted = c.k == 3 && APPLICATIONTYPE == 0 && c.final_pass;
  for (std::size_t d = 0; d < 2; ++d) {
    a.Rd[d] = widen(R[d]);
    if (adjusted) a.adjusted[d] = widen(platform::quad_sub(R[d], N[d])) * UNLFACTOR;
  }
  a.positive = R[2] > 0;
  return a;
}

void set_cell_trips(SegmentChoice& sc, const CellAmounts& a) {
  sc.RTRIPS = a.R;
  sc.RTRIPSNOADJUST = a.N;
}

void note_cell_trips(LoadTables& t, const SegmentContext& c, Path path, Access acc, const CellAmounts& a) {
  if (!a.transit) return;
  t.cell = a.f;
  // The pair's summary: path 4 sums the three paths, path 5 the two
  // fixed-guideway ones.
  const wide D = a.D;
  const bool fg = path == Path::FGO || path == Path::FGB;
  for (Access x : {acc, Access::All})
    for (Own o : {c.o, Own::All}) {
      add_to(t.DATAOUT(x, o, path), D);
      add_to(t.DATAOUT(x, o, Path::AllTransit), D);
      if (fg) add_to(t.DATAOUT(x, o, Path::AllFG), D);
    }
}

bool cell_ends_run(const SegmentContext& c, const CellAmounts& a) {
  return a.transit && c.last_step && a.D > 0 && a.no_boards;
}

void add_cell_tables(LoadTables& t, const SegmentContext& c, Path path, Access acc, const CellAmounts& a) {
  if (!a.transit) return;
  if (a.pnr_adjust) {
    add_to(t.AVERAGEPNRADJ(1, c.s, path, c.P, c.A), a.pnr_adj);
    add_to(t.AVERAGEPNRADJ(2, c.s, path, c.P, c.A), c.PT);
  }
  const wide D = a.D, R3 = a.R3, change = a.change;
  if (c.last_step && c.districts) {
    expect_same_shape(t.MODELTRANSIT1, t.MODELTRANSIT2, t.MODELTRANSIT3, t.MODELTRANSIT1KYZ, t.MODELTRANSIT2KYZ,
                      t.MODELTRANSIT3KYZ);
    for (std::size_t i : district_cells(t.MODELTRANSIT1, c)) {
      add_to(t.MODELTRANSIT1.at(i), R3);
      add_to(t.MODELTRANSIT2.at(i), change);
      add_to(t.MODELTRANSIT3.at(i), D);
      if (!c.key_pair) continue;
      add_to(t.MODELTRANSIT1KYZ.at(i), R3);
      add_to(t.MODELTRANSIT2KYZ.at(i), change);
      add_to(t.MODELTRANSIT3KYZ.at(i), D);
    }
  }
  if (c.last_step && D > 0) {
    add_to(t.TOTALBOARDS(c.s), a.boards);
    add_to(t.TOTALLINKEDTRIPS(c.s), D);
    if (t.sized()) add_to(t.LINKEDTRIPS(c.s, c.p, c.o), D);
  }
  if (c.last_step && a.capped > 0 && t.sized()) {
    add_to(t.cap.trips(c.s, c.p, c.o), a.capped);
    add_to(t.cap.boards(c.s), a.capped * (static_cast<wide>(a.RBOARDS) * UNLFACTOR));
  }
}

void add_cell_trips(LoadTables& t, const RunMessages& say, const SegmentContext& c, SegmentChoice& sc, Path path,
                    Access acc, const CellAmounts& a) {
  // The two parts touch tables of their own: only the end of the run for
  // trips without boardings must come after the pair's summary.
  set_cell_trips(sc, a);
  note_cell_trips(t, c, path, acc, a);
  if (cell_ends_run(c, a))
    say.end_with_boxes(
        {"Missing nboard when real trips estimated: " + zone_key(*c.P_ZONE) + " to " + zone_key(*c.A_ZONE)}, true);
  add_cell_tables(t, c, path, acc, a);
}

void district_trip_tables(LoadTables& t, const SegmentContext& c, const CellAmounts& a, Path path, Access acc) {
  const wide D = a.D;
  if (c.districts) {
    // The trip tables, their margins and totals each share one shape: one
    // position per shape, the margins' districts a step from it.
    expect_same_shape(t.MODELTRIPDATA, t.MODELTRIPDATAKYZ, t.PMTTRIPDATA);
    expect_same_shape(t.MODELROWSUM, t.MODELCOLSUM, t.MODELROWSUMKYZ, t.MODELCOLSUMKYZ, t.PMTROWSUM, t.PMTCOLSUM);
    expect_same_shape(t.MODELTOTSUM, t.MODELTOTSUMKYZ, t.PMTTOTSUM);
    const std::size_t cell = t.MODELTRIPDATA.index(c.s, c.p, path, acc, c.o, c.P, c.A);
    const std::size_t row = t.MODELROWSUM.index(c.s, c.p, path, acc, c.o, c.P);
    const std::size_t col = t.MODELCOLSUM.step(row, 5, number(c.P), number(c.A));
    const std::size_t tot = t.MODELTOTSUM.index(c.s, c.p, path, acc, c.o);
    add_to(t.MODELTRIPDATA.at(cell), D);
    add_to(t.MODELROWSUM.at(row), D);
    add_to(t.MODELCOLSUM.at(col), D);
    add_to(t.MODELTOTSUM.at(tot), D);
    if (c.key_pair) {
      add_to(t.MODELTRIPDATAKYZ.at(cell), D);
      add_to(t.MODELROWSUMKYZ.at(row), D);
      add_to(t.MODELCOLSUMKYZ.at(col), D);
      add_to(t.MODELTOTSUMKYZ.at(tot), D);
    }
    const wide DM = a.DM;
    add_to(t.PMTTRIPDATA.at(cell), DM);
    add_to(t.PMTROWSUM.at(row), DM);
    add_to(t.PMTCOLSUM.at(col), DM);
    add_to(t.PMTTOTSUM.at(tot), DM);
  }
  const std::int32_t az = c.a_record;
  if (az >= 1 && az <= t.sizes.zones && (c.PURP == 1 || c.PURP == 2) && c.last_step) {
    add_to(t.TAZHBATTRACTIONS(Zone{az}, c.s, c.o), a.R3);
    add_to(t.TAZSUMHBATTRACTIONS(c.s, c.o), a.R3);
  }
}

void trace_cell(TextFile& report, std::vector<std::string>& trace, const CellFactors& f, const SegmentContext& c,
                const SegmentChoice& sc, Path path, Access acc) {
  if (!c.debug) return;
  const auto put = [&](const std::string& line) { trace_line(report, trace, line); };
  using common::format_f;
  using common::format_i;
  const auto label = [](std::string_view l) { return common::pad(l, 20) + " "; };
  if (path == Path::FGO && acc == Access::Walk) {
    if (c.final_pass) put(std::string(13, ' ') + "PrpOwnPerPthAcc");
    put("");
    put("Computed trips:" + label(PURPNAME(c.p)) + label(OWNNAME(c.o)) + " period=" + format_i(c.period, 3));
  }
  const auto& R = sc.RTRIPS;
  put("  Computed trips for " + label(ACCNAME(acc)) + label(PATHNAME(path)) +
      format_f(static_cast<double>(R[2]), 10, 6));
  if (!c.final_pass || !(R[0] + R[1] > 0)) return;
  std::string line = "output trips " + format_i(c.PURP, 3) + format_i(c.OWN, 3) + format_i(c.period, 3) +
                     format_i(number(path), 3) + format_i(number(acc), 3) +
                     format_f(static_cast<double>(R[0]), 20, 10) + format_f(static_cast<double>(R[1]), 20, 10) +
                     " embedded factors: ";
  for (float v : {sc.ADJK(path, acc), f.F1, f.F2, f.G, 1.0f, 1.0f}) line += format_f(v, 10, 4);
  put(line);
}

}  // namespace tarvo::model
