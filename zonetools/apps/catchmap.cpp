/*
 * Hands CATCHMAP's settings and run routine to the shared program shell.
 */
#include "common/shell.h"
#include "zonetools/catchmap/catchmap_run.h"

int main(int argc, char** argv) {
  return common::WinMain(common::program_settings("CATCHMAP"), argc, argv, zonetools::catchmap::RUNIT);
}
