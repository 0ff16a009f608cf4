// ZONEMATCH: agency zones matched to census zones, forecasts allocated as
// growth factors, zone equivalences, and the auto skim converted.
#pragma once

#include "common/shell.h"

namespace zonetools::zonematch {

void RUNIT(common::SHELLGLOBALS& g);

}  // namespace zonetools::zonematch
