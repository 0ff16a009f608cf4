/*
 * Connects a run's text sinks to its output units and builds the banner from the version and build
 * date.
 */
#include "pathbuilder/run/run_state.h"

#include <cstring>

#include "common/text.h"

namespace pathbuilder {

RunState::RunState(common::SHELLGLOBALS& shell) : g(shell) {
  io.shell = &g;
  // The sinks capture this, so they work only while the RunState stays at its address.
  io.report = [this](std::string_view l) { units.report.line(l); };
  io.info = [this](std::string_view l) { units.info.line(l); };
  io.path = [this](std::string_view l) { units.path.line(l); };
}

std::string make_banner() {
  // __DATE__ is "Mmm dd yyyy".
  static const char* const months = "JanFebMarAprMayJunJulAugSepOctNovDec";
  const char* d = __DATE__;
  int month = 1;
  for (int m = 0; m < 12; ++m)
    if (std::strncmp(months + 3 * m, d, 3) == 0) month = m + 1;
  // A one-digit day has a blank at d[4]: "Mar  5 2024" gives 0 * 10 + 5 and prints as 03/05/2024.
  const int day = (d[4] == ' ' ? 0 : d[4] - '0') * 10 + (d[5] - '0');
  char date[32];
  std::snprintf(date, sizeof date, "%02d/%02d/%.4s", month, day, d + 7);
  return common::pad(std::string("Skednet-") + kVersion + " - " + common::pad(date, 12), 40);
}

}  // namespace pathbuilder
