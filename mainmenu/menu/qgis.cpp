// QGIS scripts of the GIS steps and the start of QGIS on them.
#include "mainmenu/menu/qgis.h"

#include <unistd.h>

#include <cstring>

#include "common/text.h"
#include "mainmenu/menu/qgis_python.h"
#include "mainmenu/menu/results.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/timing.h"

namespace tarvomenu::qgis {

namespace {

// The switch has no default, so a compiler can warn when a new MapKind lacks a case. Benefits
// leaves through the final return, which also gives every path a value.
const char* block(MapKind kind) {
  switch (kind) {
    case MapKind::Stations: return python::kStations;
    case MapKind::Districts: return python::kDistricts;
    case MapKind::TimeTrips: return python::kTimeTrips;
    case MapKind::Benefits: break;
  }
  return python::kBenefits;
}

// Asks for execute permission, not mere existence, because the path is about to be started as a
// program.
bool runnable(const std::string& path) { return !path.empty() && ::access(path.c_str(), X_OK) == 0; }

// QGIS's own Python: the python3 beside the program, else the one on PATH.
std::string qgis_python(const TARVOMENUGLOBALS& m) {
  const platform::PathParts parts = platform::split_path(m.GISFILENAME);
  // For /usr/bin/qgis this is /usr/bin/python3. The interpreter beside the program is tried first
  // because it is the likelier one to find QGIS's own modules.
  const std::string beside = parts.drive + parts.folder + "python3";
  if (runnable(beside)) return beside;
  return platform::find_program("python3");
}

}  // namespace

std::string text(std::string_view value) { return python_literal(value, false); }

// Each value is quoted by text(), so it can hold quotes or backslashes. No values give "[]", which
// is still a valid Python list.
std::string list(const std::vector<std::string>& values) {
  std::string out = "[";
  for (std::size_t k = 0; k < values.size(); ++k) out += (k ? ", " : "") + text(values[k]);
  return out + "]";
}

std::string pairs(const std::vector<std::pair<std::string, std::string>>& values) {
  std::string out = "[";
  for (std::size_t k = 0; k < values.size(); ++k)
    out += (k ? ", (" : "(") + text(values[k].first) + ", " + text(values[k].second) + ")";
  return out + "]";
}

std::string script(MapKind kind, const Parameters& parameters) {
  std::string out =
      "# Written by TARVOMENU for QGIS; written anew by every run of the step.\n"
      "# QGIS runs it at start-up (qgis --code); without a display QGIS's Python runs it\n"
      "# and it only draws the map.\n";
  // Values go in unquoted, as Python expressions, so plain text must pass through text(), list()
  // or pairs() first. The assignments stand before the prelude and the map's block so that both
  // can use them.
  for (const auto& [name, value] : parameters) out += name + " = " + value + "\n";
  out += "\n";
  out += python::kPrelude;
  out += "\n";
  out += block(kind);
  return out;
}

bool usable(const TARVOMENUGLOBALS& m) { return m.GISTYPE == kGisQgis && runnable(m.GISFILENAME); }

std::vector<std::string> command(const TARVOMENUGLOBALS& m, const std::string& script_path) {
  // run_map_script makes the same display test to choose the offscreen setting; the two must stay
  // in agreement.
  if (platform::display_named()) return {m.GISFILENAME, "--nologo", "--noversioncheck", "--code", script_path};
  return {qgis_python(m), script_path};
}

std::string report_stem(const TARVOMENUGLOBALS& m, std::string_view name) {
  return project_folder(m, "Reports") + std::string(name);
}

// The result tells whether QGIS was started, not whether the map succeeded: a non-zero exit code
// is only shown as a message and still gives true.
bool run_map_script(TARVOMENUGLOBALS& m, const std::string& script_name, MapKind kind,
                    const Parameters& parameters) {
  const std::string path = project_folder(m, "Scratch") + script_name;
  if (!write_script(path, script(kind, parameters))) {
    error_box("Error", cut("Could not write the GIS script " + path + ", Hit OK to return to main menu", kBoxTextLength));
    return false;
  }
  const std::vector<std::string> argv = command(m, path);
  CLEARMESSAGE(m, cut("Running QGIS: " + path, kMessageLength));
  if (!platform::display_named()) WRITEMESSAGE(m, "   no display: the map is drawn without QGIS's window");
  platform::StartOptions options = start_options(m);
  // Without a display Qt would fail to open its usual window system, so the Python run is given
  // the offscreen one.
  if (!platform::display_named()) options.set_env.emplace_back("QT_QPA_PLATFORM", "offscreen");
  int error = 0;
  auto process = platform::Process::start(argv, &error, options);
  if (!process) {
    WRITEMESSAGE(m, cut("Could not start " + argv[0] + ": " + std::strerror(error), kMessageLength));
    return false;
  }
  // The planner works in QGIS for as long as it takes; the menu's window
  // stays responsive meanwhile.
  while (!process->poll()) {
    // Handles waiting window events on each turn; the pause then keeps the loop from using a whole
    // processor.
    platform::ui::backend().pump();
    platform::sleep_ms(200);
  }
  // The loop ended because poll returned a value, so this reads the exit code; -1 stands in if
  // there is none.
  const int code = process->poll().value_or(-1);
  WRITEMESSAGE(m, code == 0 ? std::string("QGIS closed") : "QGIS ended with code " + std::to_string(code));
  return true;
}

}  // namespace tarvomenu::qgis
