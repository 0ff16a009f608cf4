// The transit density constant of an alternative and, for park-and-ride,
// the circuity and backtracking factor that scales it.
//
// Walk and KNR access look the attraction zone's half-mile employment
// density up in a curve. Park-and-ride uses a composite measure (density
// times the attraction district's work transit share) that the existing
// scenario forms in the early calibration passes and saves by district or
// by zone; every later pass and scenario reads the saved measure back, so
// all of them use the same PNR density constants.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/choice/choice_results.h"
#include "model/choice/transit_params.h"
#include "model/choice/transit_tables.h"
#include "model/types.h"

namespace tarvo::model {

// The PNR density measure is formed afresh only in the existing scenario's
// work purpose, before the application pass, in a district-calibration step
// at least three steps before the last; every other alternative reads the
// saved measure.
bool density_fresh(int scenario, int purpose, int ITER, int NITER, int STEP, int NCALDISTCONST);
// What the PNR density step needs of its pair and pass.
struct PnrDensityInput {
  int scenario = 1, purpose = 1;
  Path path = Path::FGO;
  std::int16_t ADIST = 0;
  std::int32_t zone = 0;       // the attraction zone's position in the zone list
  float x = 0.0f;              // half-mile employment density of the attraction zone
  float employment = 0.0f;     // the attraction zone's employment
  // The attraction zone's area, census employment and its density, and its
  // MPO employment of the census and of the current year (zone statistics).
  float area = 0.0f, census_emp = 0.0f, census_empden = 0.0f, mpo_emp_census = 0.0f, mpo_emp_current = 0.0f;
  bool fresh = false;          // the pass forms the measure afresh
  // Circuity inputs.
  float AUTOTIME = 0.0f, AUTOTIMERATIO = 1.0f;
  float PLAT = 0.0f, PLON = 0.0f, ALAT = 0.0f, ALON = 0.0f;  // production and attraction zone
  float LLAT = 0.0f, LLON = 0.0f;                            // the lot (0, 0 when unknown)
  std::int32_t lot_stop = 0;                                 // GTFS stop of the lot
};

// The circuity and backtracking values of one PNR alternative (for the
// trace, the report and the utility).
struct PnrCircuity {
  float excess = 0.0f, f = 1.0f;
  float pnrcircuityabs = 0.0f, pnrcircuitypct = 0.0f, pnrcircuity = 0.0f;
  float rlongtimeshr = 0.0f, rcircuityshr = 0.0f;
  float HOLDPNRADJ = 1.0f;
  bool backtrack = false;  // the backtrack geometry was formed
  float m1 = 0, b1 = 0, m2 = 0, b2 = 0, X = 0, Y = 0, forward = 0, sideways = 0;
  float B = 0.0f;          // backtrack factor
  float M = 1.0f;          // the factor applied to both density constants
};

// Steps 1 to 4 of the circuity: the combined adjustment HOLDPNRADJ.
void pnr_circuity(const ControlSettings& c, const AltMeasures& alt, const PnrDensityInput& in, PnrCircuity& out);
// The backtrack factor B and the factor M = (1 - B x matters) x (adj x
// circuity matters + 1 - circuity matters).
void pnr_backtrack(const ControlSettings& c, const AltMeasures& alt, const PnrDensityInput& in, PnrCircuity& out);

// Walk or KNR density constant of the attraction density x.
float density_constant(const TransitParams& p, Access a, float x);

// The PNR density constant of an alternative, before the circuity factor
// (which `out` carries as M). Updates the saved measures, the zone
// statistics, the maxima and the circuity extremes.
struct PnrDensity {
  float cell1 = 0.0f, cell2 = 0.0f;  // the two census-share cells before the factors
  float T = 0.0f, N = 0.0f, s = 0.0f, R = 0.0f;
  float capped_x = 0.0f, capped_s = 0.0f;
  std::int16_t saved = 0;  // this alternative added its zone to the saved measures
  float TranDenConst = 0.0f;  // before the circuity factor
  PnrCircuity circ;
};

// What the PNR density step reads of the tables the pass is filling: the
// attraction district's home-based work cells of the input-trip tables (which
// the work purpose's own segments add to as the table is read) and, when the
// measure is not formed afresh, the saved measure. Taken on the thread that
// fills the tables, in record order, so the rest can run anywhere.
struct PnrDensityCells {
  float cell1 = 0.0f, cell2 = 0.0f;  // transit share x trips, 1 and 2+ cars
  float n1 = 0.0f, n2 = 0.0f;        // all trips, 1 and 2+ cars
  double factor = 1.0;               // TARGETFACTORFORDENSITY of the purpose
  float saved_R = 0.0f;              // the saved measure (not fresh)
};
PnrDensityCells pnr_density_cells(const TransitTables& t, const TransitParams& p, const InputTripTables& intrips,
                                  const PnrDensityInput& in);
// The constant from the cells alone; touches no table (`out.saved` stays 0).
void pnr_density_value(const TransitParams& p, const ControlSettings& c, const PnrDensityCells& cells,
                       const AltMeasures& alt, const PnrDensityInput& in, PnrDensity& out);
// What the constant leaves in the run's tables: the maxima, the zone
// statistics, the saved measure (setting `out.saved`) and the circuity
// extremes.
void note_pnr_density(TransitTables& t, const TransitParams& p, const PnrDensityInput& in, PnrDensity& out);
// The three in turn.
void pnr_density_constant(TransitTables& t, const TransitParams& p, const ControlSettings& c,
                          const InputTripTables& intrips, const AltMeasures& alt, const PnrDensityInput& in,
                          PnrDensity& out);

}  // namespace tarvo::model
