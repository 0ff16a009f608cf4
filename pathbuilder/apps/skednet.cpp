// SKEDNET: the transit path builder of one scenario, period and path type.
#include "common/shell.h"
#include "pathbuilder/run/runit.h"

int main(int argc, char** argv) {
  return common::WinMain(common::program_settings("SKEDNET"), argc, argv, pathbuilder::RUNIT);
}
