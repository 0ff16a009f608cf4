/*
 * Starts the model by passing its settings, arguments and RUNIT to WinMain.
 */
#include "common/shell.h"
#include "model/run/run.h"

int main(int argc, char** argv) {
  return common::WinMain(common::program_settings("TARVO"), argc, argv, tarvo::model::RUNIT);
}
