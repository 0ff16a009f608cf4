/*
 * Rebuilds one scenario's total cells table by table, each on its own, and in the build scenario
 * goes on to roll up the project tables whole.
 */
#include "model/output/rollup.h"

#include "model/model_common.h"
#include "model/summaries/class_rollup.h"

namespace tarvo::model {

void roll_up_totals(MODELCOMMON& mc, Scenario ks) {
  const int k = number(ks);
  LoadTables& L = mc.loads;
  for (auto* t : {&L.MODELTRIPDATA, &L.MODELTRIPDATAKYZ, &L.PMTTRIPDATA}) roll_scenario_table(*t, k);
  for (auto* t : {&L.MODELROWSUM, &L.MODELCOLSUM, &L.MODELROWSUMKYZ, &L.MODELCOLSUMKYZ, &L.PMTROWSUM, &L.PMTCOLSUM})
    roll_scenario_table(*t, k);
  for (auto* t : {&L.MODELTOTSUM, &L.MODELTOTSUMKYZ, &L.PMTTOTSUM}) roll_scenario_table(*t, k);
  roll_scenario_table(mc.inputs.work.MODELS2SPA, k);
  roll_scenario_table(L.PROJECTTRIPS, k);
  // Here a kind axis stands before the scenario axis, so each kind's block for k is rolled up by
  // itself; an empty table or a scenario outside the axis is passed over.
  if (!L.MODELMOA.empty())
    for (int kind = L.MODELMOA.lo(0); kind <= L.MODELMOA.hi(0); ++kind)
      if (k >= L.MODELMOA.lo(1) && k <= L.MODELMOA.hi(1))
        roll_up_block(lead_base(L.MODELMOA, {kind, k}), block_of(L.MODELMOA, 2));
  if (k != 3) return;
  OutputTables& o = mc.outputs;
  roll_table(o.MODELTRIPDATAP);
  roll_table(o.MODELROWSUMP);
  roll_table(o.MODELCOLSUMP);
  roll_table(o.MODELTOTSUMP);
  roll_table(mc.inputs.work.MODELS2SPPA);
}

}  // namespace tarvo::model
