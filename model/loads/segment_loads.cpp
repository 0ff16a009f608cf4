#include "model/loads/segment_loads.h"

#include <array>

#include "model/choice/choice_results.h"
#include "model/model_common.h"

namespace tarvo::model {

void load_segment(MODELCOMMON& mc, int k, int PURP, int OWN, int period) {
  const SegmentContext c = segment_context(mc, k, PURP, OWN, period);
  SegmentChoice& sc = mc.choice;
  split_segment(mc, c, sc);
  trace_split(mc, c, sc);
  const GroupCalibrationState& gs = mc.calib.group;
  // Each cell's factors, worked out once: the segment's trips after the
  // factors are summed over all its cells, to hold them within its person
  // trips, before the first cell is loaded.
  std::array<DirectionFactors, 9> factors;
  const auto cell = [](Path path, Access acc) {
    return static_cast<std::size_t>(3 * (number(path) - 1) + number(acc) - 1);
  };
  quad factored = 0;
  for (Path path : each(Path::FGO, Path::BUS))
    for (Access acc : each(Access::Walk, Access::PNR)) {
      const float distP = district_factor(gs.DISTGFACTORP, PURP, number(path), number(acc), OWN, mc.market.PDIST);
      const float distA = district_factor(gs.DISTGFACTORA, PURP, number(path), number(acc), OWN, mc.market.ADIST);
      DirectionFactors& f = factors[cell(path, acc)];
      f = direction_factors(mc, c, sc, path, acc, distP, distA);
      const quad trips = unfactored_cell_trips(c, sc, path, acc);
      factored += f.factored ? trips * c.G * (static_cast<quad>(f.F1) + f.F2) * quad{0.5} : trips;
    }
  const quad limit = factored_trip_limit(c, sc, factored);
  for (Path path : each(Path::FGO, Path::BUS))
    for (Access acc : each(Access::Walk, Access::PNR)) {
      const bool transit = cell_trips(mc, c, sc, path, acc, factors[cell(path, acc)], limit);
      trace_cell(mc, c, sc, path, acc);
      if (!transit) continue;
      if (sc.RTRIPS[0] + sc.RTRIPS[1] == 0 && sc.RTRIPS[2] == 0) continue;
      district_trip_tables(mc, c, sc, path, acc);
      leg_loads(mc, c, sc, path, acc);
    }
  person_trips_out(mc, c);
}

}  // namespace tarvo::model
