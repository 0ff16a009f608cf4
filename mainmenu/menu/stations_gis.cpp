// The editing of the station shapefile in the outside GIS: QGIS, or the
// planner by hand; the ArcMap and ArcGIS Pro scripts stay available to
// write for a GIS machine.
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "common/text.h"
#include "mainmenu/menu/qgis.h"
#include "mainmenu/menu/stations.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace tarvomenu::stations {

namespace {

// Lets the planner edit the station shapefile and reports what changed. station_editing tries QGIS
// first and falls back to a box asking for an edit by hand; around the QGIS run, edit_in_qgis
// reads the stations twice and has compare_stations count the differences. Apart from that,
// write_station_script produces a Python script for ArcMap or ArcGIS Pro: it collects the folders
// and zone files, refuses paths that a raw string literal cannot hold, and only then builds the
// lines. Both routes take their zone layers from station_script_inputs.
std::string without_last(const std::string& s) { return s.empty() ? s : s.substr(0, s.size() - 1); }

std::string zone_file(const StationScriptInputs& in, int k) {  // k 1..3, "" for "Void"
  // The single district file takes place 1, so places 2 and 3 are empty. With census zones a place
  // is empty when its file was not found: if only taz_found[1] is set, k = 2 gives a name and 1
  // and 3 give none.
  if (in.zone_kind == 1) return k == 1 ? common::trim(in.district_zone_name) : std::string();
  if (in.zone_kind == 2 && in.taz_found[static_cast<std::size_t>(k - 1)])
    return common::trim(in.taz_names[static_cast<std::size_t>(k - 1)]);
  return {};
}

// A text inside r"...": no double quote or line break, and not ending in a
// backslash where the closing quote follows.
bool raw_ok(const std::string& s, bool closes) {
  // Python has no way to put a double quote into r"..." without a backslash staying in the text,
  // and a line break ends the literal with a syntax error.
  if (s.find_first_of("\"\r\n") != std::string::npos) return false;
  // When more text follows before the closing quote, a backslash at the end of s does no harm.
  if (!closes) return true;
  std::size_t backslashes = 0;
  for (auto i = s.rbegin(); i != s.rend() && *i == '\\'; ++i) ++backslashes;
  return backslashes % 2 == 0;
}

}  // namespace

StationScriptInputs station_script_inputs(const TARVOMENUGLOBALS& m) {
  StationScriptInputs in;
  // Taken over with its closing separator: station_mxd_script puts file names directly behind it,
  // and the ArcGIS Pro script cuts off its last character.
  in.project_folder = m.PROJECTFOLDER;
  in.menu_folder = common::trim(m.PROGRAMCWD);
  in.district_zone_name = common::trim(m.DISTRICTZONENAME);
  // The names are copied whether or not the files exist, so taz_found has to be asked before one
  // is used.
  in.taz_names = m.TAZFILENAME;
  // A district-zone shapefile takes precedence; the census zone files are looked at only when it
  // is absent. With neither, zone_kind stays 0 and no zone layer is added.
  if (file_present(m.DISTRICTZONENAME)) {
    in.zone_kind = 1;
  } else {
    for (int k = 0; k < 3; ++k)
      if (file_present(m.TAZFILENAME[static_cast<std::size_t>(k)])) {
        in.zone_kind = 2;
        in.taz_found[static_cast<std::size_t>(k)] = true;
      }
  }
  return in;
}

std::string unscriptable_path(const StationScriptInputs& in) {
  // Each path is tested the way the scripts use it. The project folder stands in front of a file
  // name in the ArcMap script, so its closing backslash is allowed here.
  if (!raw_ok(in.project_folder, false)) return in.project_folder;
  // The ArcGIS Pro script closes the literal right behind the folder without its separator. A
  // folder ending in two backslashes passes the first test but keeps one after the cut and is
  // refused here.
  if (!raw_ok(without_last(in.project_folder), true)) return in.project_folder;
  // The scripts put \DataTemplates behind this folder, so it does not close a literal.
  if (!raw_ok(in.menu_folder, false)) return in.menu_folder;
  // A place without a zone file gives an empty text, which passes.
  for (int k = 1; k <= 3; ++k)
    if (!raw_ok(zone_file(in, k), true)) return zone_file(in, k);
  return {};
}

std::vector<std::string> station_mxd_script(const StationScriptInputs& in) {
  const std::string& p = in.project_folder;
  // The selection of stations with TARVOTYPE above 0 exists only to set the map's extent and is
  // cleared afterwards. The factor 0.8 then zooms in a little: a scale of 1:100000 becomes
  // 1:80000. The paths go in unchecked, so unscriptable_path must have passed them before.
  std::vector<std::string> l = {
      "import arcpy",
      "mxd = arcpy.mapping.MapDocument(r\"" + p + "StationTemplate.mxd\")",
      "df = arcpy.mapping.ListDataFrames(mxd, \"*\")[0]",
      "#stops=arcpy.mapping.ListLayers(mxd, \"TARVOStations\", data_frame=df)",
      "stops=arcpy.mapping.ListLayers(mxd, \"TARVOStations\", data_frame=df)[0]",
      "arcpy.SelectLayerByAttribute_management(stops,\"NEW_SELECTION\",'\"TARVOTYPE\" > 0')",
      "df.extent = stops.getSelectedExtent(True)",
      "df.scale *= 0.8",
      "arcpy.RefreshActiveView()",
      "arcpy.SelectLayerByAttribute_management(stops,\"CLEAR_SELECTION\")",
  };
  if (in.zone_kind == 1) {
    l.push_back("DistrictZoneLayer = arcpy.mapping.Layer(r\"" + common::trim(in.district_zone_name) + "\")");
    // BOTTOM puts the zones beneath the stations, so that they do not cover the points being
    // edited.
    l.push_back("arcpy.mapping.AddLayer(df,DistrictZoneLayer,\"BOTTOM\")");
  } else if (in.zone_kind == 2) {
    for (int k = 1; k <= 3; ++k) {
      if (!in.taz_found[static_cast<std::size_t>(k - 1)]) continue;
      // The place number goes into the Python variable name, so two census files give TAZLayer1
      // and TAZLayer2 and do not overwrite each other.
      const std::string d = std::to_string(k);
      l.push_back("TAZLayer" + d + " = arcpy.mapping.Layer(r\"" + zone_file(in, k) + "\")");
      l.push_back("arcpy.mapping.AddLayer(df,TAZLayer" + d + ",\"BOTTOM\")");
    }
  }
  l.push_back("arcpy.RefreshActiveView()");
  // Saving a copy as Station.mxd leaves StationTemplate.mxd as it was for the next run.
  l.push_back("mxd.saveACopy(r\"" + p + "Station.mxd\")");
  l.push_back("del mxd");
  return l;
}

std::vector<std::string> station_aprx_script(const StationScriptInputs& in) {
  // The script tests these three variables against the text Void before adding a layer, so each
  // has to be assigned even when there is no file. Changing the word here means changing the three
  // tests below.
  auto shapefile = [&](int k) {
    const std::string f = zone_file(in, k);
    const std::string n = "Shapefile" + std::to_string(k);
    return f.empty() ? n + "=\"Void\"" : n + "=r\"" + f + "\"";
  };
  // Python reads its block structure from the leading blanks, so n is part of the script's logic:
  // four for each level.
  auto ind = [](int n, const std::string& s) { return std::string(static_cast<std::size_t>(n), ' ') + s; };
  // The order matters. The data connections are moved from the template's folders to the project's
  // before the layers are used, the view is set from the station layer, and the map is copied
  // before the zone files are added to the copy. refLayer is found in one pass over the layers and
  // used in the next to move zones behind it. The script also relies on Python keeping loop
  // variables after a loop: m, stalyr and lyt are used further down, so renaming one or reordering
  // the loops breaks later lines.
  return {
      "import arcpy",
      "#parameters",
      "#TemplateDirectory is for the aprx, TemplateDirectory2 is for the shape files in the template",
      "TemplateDirectory=r\"" + in.menu_folder + "\\DataTemplates\"",
      std::string("TemplateDirectory2=r\"") + kAprxTemplateDataFolder + "\"",
      "TemplateAprxFilename=TemplateDirectory+r\"\\ArcGISProStation.aprx\"",
      "TemplateInputDirectory=TemplateDirectory2+r\"\\Inputs\"",
      "TemplateOutputDirectory=TemplateDirectory2+r\"\\OutputData\"",
      "TemplateDistrictsDirectory=TemplateDirectory2+r\"\\Districts\"",
      "TemplateMapLayoutName=\"StationHold\"",
      "TemplateMapName=\"TARVO Station Editor Template\"",
      "TemplateStationLayerName=\"TARVOStations\"",
      "TemplateZoneLayerName=\"AC_DistrictZone\"",
      "NewDirectory=r\"" + without_last(in.project_folder) + "\"",
      "NewInputDirectory=NewDirectory+r\"\\Inputs\"",
      "NewOutputDirectory=NewDirectory+r\"\\OutputData\"",
      "NewDistrictsDirectory=NewDirectory+r\"\\Districts\"",
      "NewAprxFilename=NewDirectory+r\"\\Scratch\\ArcGISProStation.aprx\"",
      "NewMapName=\"TARVO Station Editor\"",
      "NewLayoutName=\"Stations and Zones\"",
      "NewMapFrameName=\"Stations and Zones\"",
      shapefile(1),
      shapefile(2),
      shapefile(3),
      "#Open aprx and update file locations",
      "aprx = arcpy.mp.ArcGISProject(TemplateAprxFilename)",
      "aprx.updateConnectionProperties(TemplateInputDirectory,NewInputDirectory)",
      "aprx.updateConnectionProperties(TemplateOutputDirectory,NewOutputDirectory)",
      "aprx.updateConnectionProperties(TemplateDistrictsDirectory,NewDistrictsDirectory)",
      "# list maps and layers",
      "for m in aprx.listMaps(TemplateMapName):",
      ind(4, "print(\"Map: {0}, Layers:\".format(m.name))"),
      ind(4, "for lyr in m.listLayers():"),
      ind(8, "print(\"   layer:\"+lyr.name)"),
      ind(8, "if lyr.name == TemplateStationLayerName:"),
      ind(12, "lyr.definitionQuery = '\"NEWSTATION\" >=-9999'"),
      ind(12, "stalyr=lyr"),
      "for lyt in aprx.listLayouts():",
      ind(4, "print(\"Layout: \"+lyt.name)"),
      "for lyt in aprx.listLayouts(TemplateMapLayoutName):",
      ind(4, "for mf in lyt.listElements():"),
      ind(8, "NewStationExtent=mf.getLayerExtent(stalyr, False, False)"),
      ind(8, "mf.camera.setExtent(NewStationExtent)"),
      ind(8, "m.defaultCamera=mf.camera"),
      ind(8, "mf.createBookmark(\"TARVO Project View\")"),
      ind(8, "for lyr in m.listLayers():"),
      ind(12, "if lyr.name == \"AC_DistrictZone\":"),
      ind(16, "m.removeLayer(lyr)"),
      ind(8, "for bkmk in mf.map.listBookmarks():"),
      ind(12, "mf.zoomToBookmark(bkmk)"),
      "aprx.copyItem(m,NewMapName)",
      "for maplist in aprx.listMaps():",
      ind(4, "if maplist.name == NewMapName:"),
      ind(8, "newm=maplist"),
      ind(8, "if(Shapefile1!=\"Void\"):"),
      ind(12, "newm.addDataFromPath(Shapefile1)"),
      ind(8, "if(Shapefile2!=\"Void\"):"),
      ind(12, "newm.addDataFromPath(Shapefile2)"),
      ind(8, "if(Shapefile3!=\"Void\"):"),
      ind(12, "newm.addDataFromPath(Shapefile3)"),
      ind(8, "for templyr in newm.listLayers():"),
      ind(12, "print (\"templyr: \"+templyr.name)"),
      ind(12, "if templyr.name == TemplateStationLayerName:"),
      ind(16, "refLayer=templyr"),
      ind(12, "elif templyr.name == TemplateZoneLayerName:"),
      ind(16, "refLayer=templyr"),
      ind(8, "for templyr in newm.listLayers():"),
      ind(12, "if templyr.name == TemplateStationLayerName:"),
      ind(16, "print (\"Station Layer: \"+templyr.name)"),
      ind(12, "#elif templyr.name == TemplateZoneLayerName:"),
      ind(16, "#print (\"Zone Layer: \"+templyr.name)"),
      ind(12, "else:"),
      ind(16, "print (\"Census Zone Layer: \"+templyr.name)"),
      ind(16, "newm.moveLayer(refLayer,templyr,\"AFTER\")"),
      "aprx.deleteItem(m)",
      "aprx.deleteItem(lyt)",
      "aprx.createLayout(8.5,11,\"INCH\",NewLayoutName)",
      "for newlyt in aprx.listLayouts():",
      ind(4, "if newlyt.name == NewLayoutName:"),
      ind(8, "envCoordList=[[0.5,5.75],[0.5,10.5],[8,10.5],[8,5.75],[0.5,5.75]]"),
      ind(8, "envArray=arcpy.Array([arcpy.Point(*coords) for coords in envCoordList])"),
      ind(8, "newmf=newlyt.createMapFrame(arcpy.Polygon(envArray),newm, NewMapFrameName)"),
      "aprx.saveACopy(NewAprxFilename)",
      "del aprx",
  };
}

bool write_station_script(TARVOMENUGLOBALS& m, int gis_kind) {
  const StationScriptInputs in = station_script_inputs(m);
  // Checked before the output is opened, so a path that cannot be written leaves an earlier script
  // untouched.
  const std::string bad = unscriptable_path(in);
  if (!bad.empty()) {
    error_box("Error", cut("The path " + bad +
                               " holds a double quote, a line break or a closing backslash and cannot be written into "
                               "the GIS script. Rename it, Hit OK to return to main menu",
                           kBoxTextLength));
    return false;
  }
  // Only 2 selects ArcMap; any other gis_kind gives the ArcGIS Pro script. The same test picks the
  // lines below, and the two must agree.
  const std::string path =
      project_folder(m, "Scratch") + (gis_kind == 2 ? "makemxd.py" : "makeStationaprx.py");
  // The lines go to a temporary name, and commit puts the finished script in place, so a failure
  // does not leave half a script under the real name.
  platform::AtomicOutput out(path, true);
  if (out.is_open())
    for (const auto& l : gis_kind == 2 ? station_mxd_script(in) : station_aprx_script(in)) out.stream() << l << "\r\n";
  // commit is tried only on a file that was opened; both failures end in the same box.
  if (!out.is_open() || !out.commit()) {
    error_box("Error", cut("Could not write the GIS script " + path + ", Hit OK to return to main menu", kBoxTextLength));
    return false;
  }
  return true;
}

// Pairs the stations of the two lists by key and counts what is left over. If 12 Main shifts its
// point, 13 Oak is gone and 14 Elm is new, the result is 2 stations, 1 added, 1 moved and 1
// removed. A renamed or renumbered station has a new key and so counts as one added and one
// removed.
StationChanges compare_stations(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  // A station is its sequence number and name; its place is the point.
  auto index = [](const std::vector<std::string>& lines) {
    // A multimap, because two stations may share number and name; a plain map would lose one of
    // them and spoil the counts.
    std::multimap<std::string, std::pair<double, double>> out;
    for (const auto& l : lines) {
      // Fields 3 and 4 are STATIONSEQ and STATION in the order hold_line writes. Trimming takes
      // off the column padding, and the bar keeps number and name apart.
      const std::string key = common::trim(READFIELDC(3, l)) + "|" + common::trim(READFIELDC(4, l));
      out.emplace(key, std::make_pair(READFIELDR8(1, l, "stations"), READFIELDR8(2, l, "stations")));
    }
    return out;
  };
  auto old_set = index(before), new_set = index(after);
  StationChanges c;
  c.stations = static_cast<int>(after.size());
  for (auto it = new_set.begin(); it != new_set.end();) {
    auto match = old_set.find(it->first);
    if (match == old_set.end()) {
      ++c.added;
    } else {
      // The tolerance is in degrees, for latitude and longitude separately. The list has six
      // decimals, so an untouched point reads back equal, while a shift of 0.000002 counts as
      // moved.
      if (std::abs(match->second.first - it->second.first) > 1e-6 ||
          std::abs(match->second.second - it->second.second) > 1e-6)
        ++c.moved;
      // A matched station is used up. With two old entries of one key and one new entry, the
      // second old one remains and is counted as removed.
      old_set.erase(match);
    }
    it = new_set.erase(it);
  }
  c.removed = static_cast<int>(old_set.size());
  return c;
}

namespace {

// The kept stations of the shapefile as hold-file lines; false after the
// reader's box.
bool station_lines(TARVOMENUGLOBALS& m, std::vector<std::string>& lines) {
  // Goes through the reader that also fills the station list, so the lines before and after have
  // the same form and leave out the same dropped stations. The stop_ids are needed only for the
  // call.
  std::ostringstream hold;
  std::vector<std::string> stop_ids;
  if (!read_existing_stations(m, hold, stop_ids)) return false;
  std::istringstream in(hold.str());
  for (std::string l; std::getline(in, l);) {
    // getline takes off the LF but not the CR, which would otherwise stay on the last field.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (!l.empty()) lines.push_back(l);
  }
  return true;
}

// The stops files of the project's GTFS feeds, each once, with a short name.
std::vector<std::pair<std::string, std::string>> stop_files(const TARVOMENUGLOBALS& m) {
  std::vector<std::pair<std::string, std::string>> out;
  std::set<std::string> seen;
  const std::string inputs = project_folder(m, "Inputs");
  for (const auto& prefix : m.GTFFILENAME) {
    const std::string root = common::trim(prefix);
    if (root.empty()) continue;
    // The prefix goes straight in front of stops.txt, so a folder prefix must bring its own
    // separator.
    const std::string file = platform::find_input(root + "stops.txt");
    // Presence is tested first, so a missing file does not enter seen. Two prefixes that lead to
    // the same file give one entry.
    if (!file_present(file) || !seen.insert(file).second) continue;
    // A feed under the project's Inputs folder is named by the rest of its path: a prefix of
    // Inputs/metro/ becomes GTFS stops metro. Feeds elsewhere keep their whole prefix.
    std::string name = root.compare(0, inputs.size(), inputs) == 0 ? root.substr(inputs.size()) : root;
    while (!name.empty() && name.back() == '/') name.pop_back();
    out.emplace_back(file, "GTFS stops " + name);
  }
  return out;
}

// The result tells station_editing whether the step is dealt with. It is false only when the QGIS
// script did not run, which brings up the box for editing by hand; a failed read returns true,
// since a second box would only confuse.
bool edit_in_qgis(TARVOMENUGLOBALS& m) {
  const StationScriptInputs in = station_script_inputs(m);
  std::vector<std::pair<std::string, std::string>> zones;
  for (int k = 1; k <= 3; ++k) {
    const std::string f = zone_file(in, k);
    // Empty places are skipped, so QGIS gets one to three zone layers or none.
    if (!f.empty()) zones.emplace_back(platform::find_input(f), platform::split_path(f).name);
  }
  const std::string stations = platform::find_input(common::trim(m.STATIONFILENAME3) + ".shp");
  const qgis::Parameters parameters = {
      {"MAP_TITLE", qgis::text("Stations of " + platform::split_path(common::trim(m.CTLFILEPATH)).name)},
      {"MAP_NOTE", qgis::text("Stations of " + stations)},
      {"OUTPUT_STEM", qgis::text(qgis::report_stem(m, "StationMap"))},
      {"STATION_FILE", qgis::text(stations)},
      {"ZONE_FILES", qgis::pairs(zones)},
      {"STOP_FILES", qgis::pairs(stop_files(m))},
  };
  // The planner edits the shapefile in place, so the old stations have to be read before the
  // script starts; afterwards there is nothing left to compare with.
  std::vector<std::string> before, after;
  if (!station_lines(m, before)) return true;  // the reader said why
  if (!qgis::run_map_script(m, "makeStationqgis.py", qgis::MapKind::Stations, parameters)) return false;
  // The edit has been made by now, so a failure here costs only the message with the counts.
  if (!station_lines(m, after)) return true;
  const StationChanges c = compare_stations(before, after);
  WRITEMESSAGE(m, "Stations after editing: " + std::to_string(c.stations) + " (" + std::to_string(c.added) +
                      " added, " + std::to_string(c.moved) + " moved, " + std::to_string(c.removed) + " removed)");
  return true;
}

}  // namespace

void station_editing(TARVOMENUGLOBALS& m) {
  // Set before the first return, so that both ways out ask for the refresh.
  m.REFRESHFLAG = true;
  // QGIS is started only when it is usable. If it is not, or its script does not run, control
  // falls through to the box.
  if (qgis::usable(m) && edit_in_qgis(m)) return;
  warning_box("Manual User Step",
              cut("Use Your GIS to edit " + common::trim(m.STATIONFILENAME3) + ".shp. Hit OK to continue", kBoxTextLength));
}

}  // namespace tarvomenu::stations
