#include "model/loads/segment_loads.h"

#include "model/choice/choice_results.h"
#include "model/model_common.h"

namespace tarvo::model {

void load_segment(MODELCOMMON& mc, int k, int PURP, int OWN, int period) {
  const SegmentContext c = segment_context(mc, k, PURP, OWN, period);
  SegmentChoice& sc = mc.choice;
  split_segment(mc, c, sc);
  trace_split(mc, c, sc);
  for (Path path : each(Path::FGO, Path::BUS))
    for (Access acc : each(Access::Walk, Access::PNR)) {
      const GroupCalibrationState& gs = mc.calib.group;
      const float distP = district_factor(gs.DISTGFACTORP, PURP, number(path), number(acc), OWN, mc.market.PDIST);
      const float distA = district_factor(gs.DISTGFACTORA, PURP, number(path), number(acc), OWN, mc.market.ADIST);
      const bool transit = cell_trips(mc, c, sc, path, acc, distP, distA);
      trace_cell(mc, c, sc, path, acc);
      if (!transit) continue;
      if (sc.RTRIPS[0] + sc.RTRIPS[1] == 0 && sc.RTRIPS[2] == 0) continue;
      district_trip_tables(mc, c, sc, path, acc);
      leg_loads(mc, c, sc, path, acc);
    }
  person_trips_out(mc, c);
}

}  // namespace tarvo::model
