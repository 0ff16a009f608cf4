// A small batch program that shows the shell at work: numbered messages, a
// progress line and the completion line the menu looks for.
#include <string>

#include "common/shell.h"
#include "platform/paths.h"

namespace {

void RUNIT(common::SHELLGLOBALS& g) {
  common::WRITEMESSAGE(g, "Tarvodemo started");
  // Blanks inside a path come as '?' on the command line.
  common::WRITEMESSAGE(g, "Control file: " + platform::question_to_blank(g.PARMFILENAME));
  for (int step = 1; step <= 3; ++step) common::WRITEMESSAGE(g, "Working on step " + std::to_string(step));
  common::WRITEMESSAGE(g, "+ steps done: 3 of 3");
  g.RUNSTATUS = 0;
  common::WRITEMESSAGE(g, "Tarvodemo Successful");
}

}  // namespace

int main(int argc, char** argv) {
  return common::WinMain(common::program_settings("TARVODEMO"), argc, argv, RUNIT);
}
