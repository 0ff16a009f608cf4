// Mode choice of the zone pair being worked: the utilities, shares and trips
// of the current segment (scenario, purpose, ownership, period), and the
// tables the mode choice adds up over a pass or a run.
//
// The per-segment values sit in `SegmentChoice`, a plain copyable block, so
// that a segment computed elsewhere (another thread) can be handed back
// whole; `ChoiceResults` adds the accumulated tables. Cells are indexed
// (path 1..3, access 1..3) with the model's own numbering:
//   mc.choice.PCTTRAN2(Path::FGO, Access::Walk)
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/choice/choice_params.h"
#include "model/choice/transit_params.h"
#include "model/choice/transit_tables.h"
#include "model/types.h"
#include "platform/quad.h"

namespace tarvo::model {

using platform::quad;

// A value per transit alternative: path 1..3 by access 1..3.
template <class T>
using PathAccess = Fixed2<T, Path, 1, 3, Access, 1, 3>;
// A value per access mode 1..3.
template <class T>
using PerAccess = Fixed<T, Access, 1, 3>;
// A value per path 1..3.
template <class T>
using PerPath = Fixed<T, Path, 1, 3>;

// Level of service of one transit alternative as the skim gives it, after
// the drive-time transform and the fixed-guideway discounts, with the
// transfer counts and the walk circuity (32-bit, as the skims are).
struct AltMeasures {
  float walk = 0.0f, knr = 0.0f, pnr = 0.0f;  // access time in the slot of its mode
  float xfer_walk = 0.0f, egress_walk = 0.0f;
  float init_wait = 0.0f, xfer_wait = 0.0f;
  float fg_ivtt = 0.0f, bus_ivtt = 0.0f;
  float fare = 0.0f;
  float first_xfer = 0.0f;     // 1 when the path boards twice or more
  float further_xfers = 0.0f;  // boardings beyond the second
  float walk_circuity = 0.0f;  // walk access only
  float capped_excess = 0.0f, excess_ratio = 0.0f;  // the two parts of the walk circuity
};

// The terms of one alternative's utility, kept for the key-zone records, the
// utility-detail line and the debug trace.
struct AltTerms {
  std::int16_t exists = 0;        // path-exists flag
  float TranDenConst = 0.0f;      // after the circuity and backtracking factor
  float AdjTranDenConst = 0.0f;   // PNR user adjustment, after the same factor
  float cap_excess = 0.0f;        // E: what the cap of the summed PNR constants takes off
  float Kacc = 0.0f, KMode = 0.0f;
  float shortivttcost = 0.0f;
  double distcalib = 0.0;         // district calibration term
  double wait_term = 0.0, xfer_wait_term = 0.0;
  float xpen1 = 0.0f, xpen2 = 0.0f;
  float pnrcircuity = 0.0f;
  float fg_weight = 0.0f;         // D: fixed-guideway discount weight after the FG time discount
  float bias_kept = 0.0f;         // amount of the mode biases kept
};

// Everything the mode choice forms for one segment.
struct SegmentChoice {
  // ---- auto and walk (non-transit) side ----
  bool computed = false;  // the segment passed the segment filter
  float TRANSFERFACTOR = 1.0f, WALKFACTOR = 1.0f, EGRESSFACTOR = 1.0f;  // pedestrian perception factors
  float WALKTIME = 0.0f;          // minutes to walk AUTODIST
  float AUTODENCONST = 0.0f;      // auto density constant
  float WALKDENCONST = 0.0f;      // walk density constant
  float WALKLONGCONST = 0.0f;     // walk long-distance constant
  float PARKINGUTIL = 0.0f;       // parking utility
  float distconstP = 0.0f, distconstA = 0.0f;  // district cells of the walk utility
  float RDENSITY = 0.0f;          // half-mile employment density of the attraction zone
  quad EXPAUTO = 0, EXPWALK = 0, EXPAUTOWALK = 0, EXPNONTRANSIT = 0;

  // ---- path classification and skim measures ----
  PathAccess<std::int8_t> DIRECTFLAG{}, INDIRECTFLAG{}, INDIRECTTYPE{};
  PathAccess<std::array<std::int8_t, 2>> MIXEDFGFLAG{};  // [0] an FG leg, [1] a mode-0 leg
  PathAccess<float> RBOARDS{};
  Fixed2<float, Path, 1, 5, Access, 1, 4> ORIGACC{};  // access time as skimmed
  PathAccess<AltMeasures> ALT{};

  // ---- transit path utilities ----
  PathAccess<AltTerms> TERMS{};
  PerPath<float> HOLDPNRADJ{};  // combined PNR circuity adjustment of the path
  PathAccess<quad> UTIL{};      // exponentiated utility, 0 when the path does not exist

  // ---- direct and indirect splits ----
  PathAccess<quad> DIRECTUTIL{}, INDIRECTUTIL{}, DIRECTSPLIT{}, INDIRECTSPLIT{};
  PerAccess<quad> SUMDIRECTUTIL{}, SUMINDIRECTUTIL{};
  PathAccess<float> ADJK{};

  // ---- transit nest ----
  PathAccess<quad> UTILACCESSPATHS{}, RAWPCTPATH{}, PCTPATH{};
  PerAccess<quad> UTILACCESS{}, PCTACCESS{}, SUMPCTACC3{};
  quad UTILACCESSTOTAL = 0, EXPTRANSIT = 0, PCTTRANSIT = 0;
  quad INCRCAP = 0;
  PathAccess<float> PCTTRAN2{}, PCTTRAN3{}, PCTTRAN4{}, PCTTRAN5{};

  // ---- trips of the cell being loaded (filled by the cell-trip step) ----
  std::array<quad, 3> RTRIPS{}, RTRIPSNOADJUST{};
};

// Input-trip district tables of a pass: (purpose 1..4, ownership 1..4,
// district 1..99, plane 1..4) and (purpose, ownership, production district,
// attraction district, plane). Planes: 1 trips x census transit share and
// 2 all trips by model district; 3 and 4 the same by calibration district.
struct InputTripTables {
  Table<float, Purpose, Own, District, int> INTRIPDISTRICTP{"INTRIPDISTRICTP"}, INTRIPDISTRICTA{"INTRIPDISTRICTA"};
  Table<float, Purpose, Own, District, District, int> INTRIPDISTRICTPA{"INTRIPDISTRICTPA"};
  Table<float, Purpose, Own, District, int> INTRIPDISTRICTPSPEC{"INTRIPDISTRICTPSPEC"},
      INTRIPDISTRICTASPEC{"INTRIPDISTRICTASPEC"};
  Table<float, Purpose, Own, District, District, int> INTRIPDISTRICTPASPEC{"INTRIPDISTRICTPASPEC"};
  Table<float, Purpose, Own, District, int> INTRIPDISTRICTPCTPP{"INTRIPDISTRICTPCTPP"},
      INTRIPDISTRICTACTPP{"INTRIPDISTRICTACTPP"};
  Table<float, Purpose, Own, District, District, int> INTRIPDISTRICTPACTPP{"INTRIPDISTRICTPACTPP"};
  // Sized and every value 0.
  void reset();
  bool empty() const { return INTRIPDISTRICTP.empty(); }
};

// District key-zone records: the transit service between the key zones of
// each pair of districts (scenario, purpose, path, access, production
// district, attraction district), overwritten by the last segment that
// meets them.
struct DistrictKeyRecords {
  // (leg 1..4, scenario, purpose, path, access, i, j)
  Table<std::int32_t, int, Scenario, Purpose, Path, Access, District, District> DISTRICTKEYTRIP{"DISTRICTKEYTRIP"},
      DISTRICTKEYSTATON{"DISTRICTKEYSTATON"}, DISTRICTKEYSTATOFF{"DISTRICTKEYSTATOFF"};
  // (scenario, purpose, path, access, i, j): the set whose trip list columns
  // the stored trips point into; 0 = the path's own set.
  Table<std::int32_t, Scenario, Purpose, Path, Access, District, District> DISTRICTKEYTRIPSET{"DISTRICTKEYTRIPSET"};
  // (scenario, purpose, path, access, i, j, measure 1..8)
  Table<float, Scenario, Purpose, Path, Access, District, District, int> DISTRICTKEYSKIM{"DISTRICTKEYSKIM"};
  // (scenario, purpose, path, ownership, access, i, j): utility in minutes of in-vehicle time
  Table<float, Scenario, Purpose, Path, Own, Access, District, District> DISTRICTKEYSUBMODEUTIL{
      "DISTRICTKEYSUBMODEUTIL"};
  void reset(int scenarios);
  bool empty() const { return DISTRICTKEYSKIM.empty(); }
};

// Utilities, shares and trips of the current pair, and the tables of the
// mode choice.
struct ChoiceResults : SegmentChoice {
  // Settings formed once at start-up (prepare_mode_choice).
  bool ready = false;
  NonTransitParams nontransit;
  MeasureParams measures;
  // Key-zone flag of each zone record of scenario key_scenario.
  int key_scenario = 0;
  std::vector<std::int8_t> key_zone;
  InputTripTables intrips;
  int intrips_pass = -1;  // the pass the input-trip tables hold
  DistrictKeyRecords keys;
  // District constants of the mode choice (side 1..2, purpose 1..4,
  // ownership 1..4, district i, district j): 0 until the district
  // calibration moves them. Sized at start-up.
  Table<float, int, Purpose, Own, District, District> DISTRICTCONST{"DISTRICTCONST"};
  // Statistics of the non-transit constants (existing scenario):
  // (statistic 1..10, purpose 1..3, ownership 1..3, side 1..2, district 1..99).
  Table<double, int, Purpose, Own, int, District> CONSTANTSTATSNONTRAN{"CONSTANTSTATSNONTRAN"};
  // Access-mode, auto and walk constants; transit settings of the run and
  // the run-level transit tables.
  ModeConstants K;
  TransitParams transit_params;
  TransitTables transit;
};

}  // namespace tarvo::model
