// A small batch program on the shell, for the tests of the shell and of the
// windowed backend: numbered messages, a progress line and a completion line
// as the menu looks for them. It is not one of the suite's programs.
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
  common::ProgramSettings settings;
  settings.program = "TARVODEMO";
  settings.title = "Tarvodemo";
  settings.log_name = "tarvodemo.log";
  settings.instance_name = "Tarvodemo";
  return common::WinMain(settings, argc, argv, RUNIT);
}
