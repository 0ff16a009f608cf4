/*
 * Hands AREATAB's settings and run routine to the shared program shell.
 */
#include "common/shell.h"
#include "zonetools/areatab/areatab_run.h"

int main(int argc, char** argv) {
  return common::WinMain(common::program_settings("AREATAB"), argc, argv, zonetools::areatab::RUNIT);
}
