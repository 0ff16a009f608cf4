/*
 * Starts growth::RUNIT through common::WinMain with the YEARSCALE program settings.
 */
#include "common/shell.h"
#include "growth/run.h"

int main(int argc, char** argv) {
  return common::WinMain(common::program_settings("YEARSCALE"), argc, argv, growth::RUNIT);
}
