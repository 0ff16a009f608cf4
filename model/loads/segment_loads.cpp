#include "model/loads/segment_loads.h"

#include <array>

#include "model/calib/station_groups.h"
#include "model/choice/choice_results.h"
#include "model/model_common.h"

namespace tarvo::model {

namespace {

std::size_t cell(Path path, Access acc) { return static_cast<std::size_t>(3 * (number(path) - 1) + number(acc) - 1); }

}  // namespace

void segment_amounts(const LoadPass& pass, const LoadPair& pair, const SegmentChoice& sc, SegmentAmounts& a) {
  const SegmentContext& c = a.c;
  a.split = split_amounts(pass, pair, c, sc);
  const GroupCalibrationState& gs = *pass.group;
  // Each cell's factors, worked out once: the segment's trips after the
  // factors are summed over all its cells, to hold them within its person
  // trips, before the first cell is loaded.
  std::array<DirectionFactors, 9> factors;
  std::array<quad, 9> unfactored;
  quad factored = 0, plain = 0;
  const std::array<quad, 3> access_trips = unfactored_access_trips(c, sc);
  for (Path path : each(Path::FGO, Path::BUS))
    for (Access acc : each(Access::Walk, Access::PNR)) {
      const float distP = district_factor(gs.DISTGFACTORP, c.PURP, number(path), number(acc), c.OWN, pair.PDIST);
      const float distA = district_factor(gs.DISTGFACTORA, c.PURP, number(path), number(acc), c.OWN, pair.ADIST);
      DirectionFactors& f = factors[cell(path, acc)];
      f = direction_factors(pass.APPLICATIONTYPE, pair, c, sc, path, acc, distP, distA);
      const quad trips = unfactored[cell(path, acc)] = unfactored_cell_trips(sc, access_trips, path, acc);
      using platform::quad_add;
      using platform::quad_mul;
      using platform::to_quad;
      factored = quad_add(
          factored, f.factored ? quad_mul(quad_mul(quad_mul(trips, to_quad(c.G)), quad_add(to_quad(f.F1), to_quad(f.F2))),
                                          quad{0.5})
                               : trips);
      plain = quad_add(plain, trips);
    }
  const quad limit = factored_trip_limit(c, sc, factored);
  a.persons_factor = plain > 0 ? factored / plain : quad{-1};
  for (Path path : each(Path::FGO, Path::BUS))
    for (Access acc : each(Access::Walk, Access::PNR))
      a.cells[cell(path, acc)] = cell_amounts(pass.APPLICATIONTYPE, c, sc, path, acc, factors[cell(path, acc)], limit,
                                              pair.AUTODIST, unfactored[cell(path, acc)]);
}

void segment_tables(LoadTables& t, const SegmentAmounts& a) {
  const SegmentContext& c = a.c;
  add_split_tables(t, c, a.split);
  for (Path path : each(Path::FGO, Path::BUS))
    for (Access acc : each(Access::Walk, Access::PNR)) {
      const CellAmounts& x = a.cells[cell(path, acc)];
      add_cell_tables(t, c, path, acc, x);
      if (x.transit && x.loaded) district_trip_tables(t, c, x, path, acc);
    }
}

void load_segment(const LoadSteps& run, SegmentChoice& sc, const SegmentAmounts& a) {
  const SegmentContext& c = a.c;
  LoadTables& t = run.tables.loads;
  // With a legs thread (and the view of path stations it reads), the
  // segment's tables that nothing reads during the pass are added there,
  // in order with the segments before, and only what the pair's later
  // steps read is added here. A segment whose trips end the run is loaded
  // here whole, once the thread has done every earlier segment.
  bool beside = run.legs && c.stations;
  if (beside)
    for (const CellAmounts& x : a.cells)
      if (cell_ends_run(c, x)) beside = false;
  if (beside) {
    run.legs->add(a);
    note_split(run.report, c, a.split);
  } else {
    if (run.legs) run.legs->drain();
    add_split(t, run.report, c, a.split);
  }
  trace_split(run.report, run.trace, c, sc);
  for (Path path : each(Path::FGO, Path::BUS))
    for (Access acc : each(Access::Walk, Access::PNR)) {
      const CellAmounts& x = a.cells[cell(path, acc)];
      if (beside) {
        // Only a cell's trace reads its trips in the segment's choice,
        // which keeps the last cell's.
        if (c.debug || &x == &a.cells.back()) set_cell_trips(sc, x);
        note_cell_trips(t, c, path, acc, x);
      } else {
        add_cell_trips(t, run.say, c, sc, path, acc, x);
      }
      trace_cell(run.report, run.trace, t.cell, c, sc, path, acc);
      if (!x.transit || !x.loaded) continue;
      if (!beside) district_trip_tables(t, c, x, path, acc);
      leg_loads(run, c, x, path, acc);
    }
  person_trips_out(run, c, a.persons_factor);
}

void load_segment(const LoadSteps& run, const LoadPass& pass, SegmentChoice& sc, int k, int PURP, int OWN, int period) {
  const LoadPair pair = load_pair(run.reads.control, run.market, run.stations);
  SegmentAmounts a;
  a.c = segment_context(pass, pair, k, PURP, OWN, period);
  segment_amounts(pass, pair, sc, a);
  load_segment(run, sc, a);
}

LoadSteps load_steps(MODELCOMMON& mc) {
  return {leg_reads(mc),
          {mc.loads, mc.inputs.work},
          mc.market,
          mc.stations,
          mc.files.RESULTSREPORT,
          mc.market.trace,
          mc.say(),
          mc.legs};
}

}  // namespace tarvo::model
