// How a batch program ends on a shapefile reader error.
#pragma once

#include "common/shapefile/shapefile.h"
#include "common/shell.h"

namespace common::shapefile {

// Shows the reader's message in a task-modal "Error" box with the error icon
// and ends the program (throws common::ProgramEnd with exit code 1, which
// WinMain turns into the process exit). Nothing goes to the log or the
// message list. Use it in the run routine's handler:
//   try { ... } catch (const ShapeError& e) { SHAPEERROR(g, e); }
[[noreturn]] void SHAPEERROR(SHELLGLOBALS& g, const ShapeError& error);

}  // namespace common::shapefile
