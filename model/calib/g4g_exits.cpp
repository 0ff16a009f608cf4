/*
 * Builds the box text from the store's limit and ends the run through end_with_boxes, whose last
 * argument is false for a store not yet made and true for a full one.
 */
#include "model/calib/g4g_exits.h"

#include "common/fortran_format.h"
#include "model/run_messages.h"
#include "model/summaries/g4g_key.h"

namespace tarvo::model {

std::string g4g_limit_text() {
  return " Limit on number of G4G combinations (" + common::format_i(summaries::G4GNREC, 7) +
         "),exceeded. Reduce number of station and/or route groups. ";
}

void end_g4g_store_unallocated(const RunMessages& say) {
  say.end_with_boxes({" Trying to write to g4garrays before memory is allocated.  Call KVO for assistance "}, false);
}

void end_g4g_store_full(const RunMessages& say) { say.end_with_boxes({g4g_limit_text()}, true); }

}  // namespace tarvo::model
