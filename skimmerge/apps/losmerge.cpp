/*
 * Runs RUNIT inside the common program shell under LOSMERGE settings.
 */
#include "common/shell.h"
#include "skimmerge/run/runit.h"

int main(int argc, char** argv) {
  return common::WinMain(common::program_settings("LOSMERGE"), argc, argv, skimmerge::RUNIT);
}
