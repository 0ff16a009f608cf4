/*
 * Sizes the input-trip and district key-zone tables, with axes in the index order of their
 * declarations; each reset sizes its whole set together, because empty() looks at just one table
 * of it.
 */
#include "model/choice/choice_results.h"

namespace tarvo::model {

void InputTripTables::reset() {
  const auto P = axis<Purpose>(kPurposeSlots);
  const auto O = axis<Own>(kOwnSlots);
  const auto D = axis<District>(kDistrictOther);
  const auto K = axis<int>(4);
  for (auto* t : {&INTRIPDISTRICTP, &INTRIPDISTRICTA, &INTRIPDISTRICTPSPEC, &INTRIPDISTRICTASPEC,
                  &INTRIPDISTRICTPCTPP, &INTRIPDISTRICTACTPP})
    t->resize(P, O, D, K);
  // District pairs take D twice, production before attraction, so these grow with the square of
  // the district count.
  for (auto* t : {&INTRIPDISTRICTPA, &INTRIPDISTRICTPASPEC, &INTRIPDISTRICTPACTPP}) t->resize(P, O, D, D, K);
}

void DistrictKeyRecords::reset(int scenarios) {
  const auto S = axis<Scenario>(scenarios);
  const auto P = axis<Purpose>(kRunPurposes);
  const auto K = axis<Path>(kRunPaths);
  const auto A = axis<Access>(kRunAccess);
  const auto O = axis<Own>(kRunOwn);
  const auto D = axis<District>(kDistrictOther);
  for (auto* t : {&DISTRICTKEYTRIP, &DISTRICTKEYSTATON, &DISTRICTKEYSTATOFF}) t->resize(axis<int>(4), S, P, K, A, D, D);
  DISTRICTKEYTRIPSET.resize(S, P, K, A, D, D);
  DISTRICTKEYSKIM.resize(S, P, K, A, D, D, axis<int>(8));
  // Alone among these records in being split by ownership, whose axis comes before access.
  DISTRICTKEYSUBMODEUTIL.resize(S, P, K, O, A, D, D);
}

}  // namespace tarvo::model
