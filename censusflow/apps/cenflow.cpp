// CENFLOW: the census flow extraction.
#include "censusflow/run/runit.h"
#include "common/shell.h"

int main(int argc, char** argv) {
  return common::WinMain(common::program_settings("CENFLOW"), argc, argv, censusflow::RUNIT);
}
