/*
 * Hands WALKFIELD's settings and run routine to the shared program shell.
 */
#include "common/shell.h"
#include "zonetools/walkfield/walkfield_run.h"

int main(int argc, char** argv) {
  return common::WinMain(common::program_settings("WALKFIELD"), argc, argv, zonetools::walkfield::RUNIT);
}
