/*
 * Hands ZONEMATCH's settings and run routine to the shared program shell.
 */
#include "common/shell.h"
#include "zonetools/zonematch/zonematch_run.h"

int main(int argc, char** argv) {
  return common::WinMain(common::program_settings("ZONEMATCH"), argc, argv, zonetools::zonematch::RUNIT);
}
