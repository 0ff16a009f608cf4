// AREATAB's run routine: the edited district-zone shapefile's attributes
// into the District table.
#pragma once

#include "common/shell.h"

namespace zonetools::areatab {

inline constexpr int kMaxNamedZones = 100;

void RUNIT(common::SHELLGLOBALS& g);

}  // namespace zonetools::areatab
