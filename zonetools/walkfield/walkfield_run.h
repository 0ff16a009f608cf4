// WALKFIELD: census blocks per census zone, for the pedestrian environment.
#pragma once

#include "common/shell.h"

namespace zonetools::walkfield {

void RUNIT(common::SHELLGLOBALS& g);

}  // namespace zonetools::walkfield
