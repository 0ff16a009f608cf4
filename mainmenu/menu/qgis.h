// QGIS as the outside GIS: the menu writes a PyQGIS script for a GIS step
// into the project's Scratch folder and starts QGIS on it. The script draws
// the step's map, saves it as a PNG picture and a QGIS project in the
// project's Reports folder and, inside QGIS, leaves the map open for the
// planner (with the layer to edit in edit mode). Without a display the same
// script runs under QGIS's own Python and only draws.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mainmenu/menu/menu.h"

namespace tarvomenu::qgis {

// The steps' maps, each a block of the script after the shared part.
enum class MapKind { Stations, Districts, TimeTrips, Benefits };

// A script's parameters: Python names and their values as Python
// expressions (made with text(), list(), pairs()).
using Parameters = std::vector<std::pair<std::string, std::string>>;

// A text as a Python string literal (paths, titles, labels: whatever the
// text holds, the literal gives it back unchanged).
std::string text(std::string_view value);
std::string list(const std::vector<std::string>& values);
std::string pairs(const std::vector<std::pair<std::string, std::string>>& values);

// The whole script: its heading, the parameters, the shared part and the
// map's block.
std::string script(MapKind kind, const Parameters& parameters);

// True when the chosen GIS is QGIS and its program is there to start.
bool usable(const TARVOMENUGLOBALS& m);

// The program and arguments that run a script: QGIS on it when a display is
// named, else QGIS's Python on it (offscreen).
std::vector<std::string> command(const TARVOMENUGLOBALS& m, const std::string& script_path);

// Writes Scratch/<script_name>, starts QGIS on it and waits until QGIS
// ends, the menu's window handling its events meanwhile. False (after its
// box or message) when the script could not be written or QGIS not started.
bool run_map_script(TARVOMENUGLOBALS& m, const std::string& script_name, MapKind kind,
                    const Parameters& parameters);

// The stem (no extension) of a map's PNG and project in the Reports folder.
std::string report_stem(const TARVOMENUGLOBALS& m, std::string_view name);

}  // namespace tarvomenu::qgis
