// The editing of the station shapefile in the outside GIS. No GIS the menu
// can drive runs on this system (GISTYPECHECK recognises none), so the
// planner is asked to edit the file by hand; the ArcMap and ArcGIS Pro
// scripts stay available to write for a GIS machine.
#include <fstream>

#include "common/text.h"
#include "mainmenu/menu/stations.h"
#include "platform/files.h"

namespace tarvomenu::stations {

namespace {

std::string without_last(const std::string& s) { return s.empty() ? s : s.substr(0, s.size() - 1); }

std::string zone_file(const StationScriptInputs& in, int k) {  // k 1..3, "" for "Void"
  if (in.zone_kind == 1) return k == 1 ? common::trim(in.district_zone_name) : std::string();
  if (in.zone_kind == 2 && in.taz_found[static_cast<std::size_t>(k - 1)])
    return common::trim(in.taz_names[static_cast<std::size_t>(k - 1)]);
  return {};
}

// A text inside r"...": no double quote or line break, and not ending in a
// backslash where the closing quote follows.
bool raw_ok(const std::string& s, bool closes) {
  if (s.find_first_of("\"\r\n") != std::string::npos) return false;
  if (!closes) return true;
  std::size_t backslashes = 0;
  for (auto i = s.rbegin(); i != s.rend() && *i == '\\'; ++i) ++backslashes;
  return backslashes % 2 == 0;
}

}  // namespace

StationScriptInputs station_script_inputs(const TARVOMENUGLOBALS& m) {
  StationScriptInputs in;
  in.project_folder = m.PROJECTFOLDER;
  in.menu_folder = common::trim(m.PROGRAMCWD);
  in.district_zone_name = common::trim(m.DISTRICTZONENAME);
  in.taz_names = m.TAZFILENAME;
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
  if (!raw_ok(in.project_folder, false)) return in.project_folder;
  if (!raw_ok(without_last(in.project_folder), true)) return in.project_folder;
  if (!raw_ok(in.menu_folder, false)) return in.menu_folder;
  for (int k = 1; k <= 3; ++k)
    if (!raw_ok(zone_file(in, k), true)) return zone_file(in, k);
  return {};
}

std::vector<std::string> station_mxd_script(const StationScriptInputs& in) {
  const std::string& p = in.project_folder;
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
    l.push_back("arcpy.mapping.AddLayer(df,DistrictZoneLayer,\"BOTTOM\")");
  } else if (in.zone_kind == 2) {
    for (int k = 1; k <= 3; ++k) {
      if (!in.taz_found[static_cast<std::size_t>(k - 1)]) continue;
      const std::string d = std::to_string(k);
      l.push_back("TAZLayer" + d + " = arcpy.mapping.Layer(r\"" + zone_file(in, k) + "\")");
      l.push_back("arcpy.mapping.AddLayer(df,TAZLayer" + d + ",\"BOTTOM\")");
    }
  }
  l.push_back("arcpy.RefreshActiveView()");
  l.push_back("mxd.saveACopy(r\"" + p + "Station.mxd\")");
  l.push_back("del mxd");
  return l;
}

std::vector<std::string> station_aprx_script(const StationScriptInputs& in) {
  auto shapefile = [&](int k) {
    const std::string f = zone_file(in, k);
    const std::string n = "Shapefile" + std::to_string(k);
    return f.empty() ? n + "=\"Void\"" : n + "=r\"" + f + "\"";
  };
  auto ind = [](int n, const std::string& s) { return std::string(static_cast<std::size_t>(n), ' ') + s; };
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
  const std::string bad = unscriptable_path(in);
  if (!bad.empty()) {
    error_box("Error", cut("The path " + bad +
                               " holds a double quote, a line break or a closing backslash and cannot be written into "
                               "the GIS script. Rename it, Hit OK to return to main menu",
                           kBoxTextLength));
    return false;
  }
  const std::string path =
      project_folder(m, "Scratch") + (gis_kind == 2 ? "makemxd.py" : "makeStationaprx.py");
  platform::AtomicOutput out(path, true);
  if (out.is_open())
    for (const auto& l : gis_kind == 2 ? station_mxd_script(in) : station_aprx_script(in)) out.stream() << l << "\r\n";
  if (!out.is_open() || !out.commit()) {
    error_box("Error", cut("Could not write the GIS script " + path + ", Hit OK to return to main menu", kBoxTextLength));
    return false;
  }
  return true;
}

void station_editing(TARVOMENUGLOBALS& m) {
  warning_box("Manual User Step",
              cut("Use Your GIS to edit " + common::trim(m.STATIONFILENAME3) + ".shp. Hit OK to continue", kBoxTextLength));
  m.REFRESHFLAG = true;
}

}  // namespace tarvomenu::stations
