// The Python scripts that turn the GIS templates into the project's maps.
// Planner text (folders, titles, labels) goes into them only as Python
// string literals that cannot end early or run code.
#include <cstdio>

#include "mainmenu/menu/results.h"
#include "platform/files.h"

namespace tarvomenu {

namespace {

// Builds, line by line, the text of Python scripts that open a GIS template, frame the stations
// and save a new copy. Each of the three script builders branches on the GIS kind: ArcMap gets a
// short script around an mxd, and other kinds get an ArcGIS Pro script made of a head of
// variables, loops over the layers and a common tail. The pieces are tied together only by Python
// names such as aprx, m, stalyr and NewMapName, so a piece that sets a name must come before the
// one that uses it. write_script puts a finished text on disk.
class Script {
 public:
  // Returns the script itself so that calls chain. The indent is the number of blanks that form
  // Python's blocks, so lines of one block need the same number.
  Script& operator()(int indent, std::string_view text) {
    out_.append(static_cast<std::size_t>(indent), ' ');
    out_.append(text);
    out_ += "\r\n";
    return *this;
  }
  Script& operator()(std::string_view text) { return (*this)(0, text); }
  std::string str() const { return out_; }

 private:
  std::string out_;
};

std::string without_closing_separator(std::string folder) {
  if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return folder;
}

const char* end_words(bool production) {
  return production ? "Production-End User Benefits" : "Attraction-End User Benefits";
}

// The lines both ArcGIS Pro scripts share from the camera to the saved copy.
void pro_layout_tail(Script& s) {
  // Needs m and stalyr from the caller's layer loop; Python keeps a loop variable after its loop
  // ends. The definition query set there comes first, so the extent covers just the stations it
  // lets through.
  s(0, "for lyt in aprx.listLayouts(TemplateMapLayoutName):")(4, "for mf in lyt.listElements():")(
      8, "NewStationExtent=mf.getLayerExtent(stalyr, False, False)")(8, "mf.camera.setExtent(NewStationExtent)")(
      8, "m.defaultCamera=mf.camera")(8, "mf.createBookmark(\"TARVO Project View\")")(
      8, "for bkmk in mf.map.listBookmarks():")(12, "mf.zoomToBookmark(bkmk)");
  // The map is copied only after the camera and bookmark are set, so that the copy carries them.
  // It is then looked up by name to get newm for the new layout.
  s("aprx.copyItem(m,NewMapName)")("for maplist in aprx.listMaps():")(4, "if maplist.name == NewMapName:")(
      8, "newm=maplist");
  // The template's map and layout go only after the copy exists, which leaves the new ones in
  // their place.
  s("aprx.deleteItem(m)")("aprx.deleteItem(lyt)")("aprx.createLayout(8.5,11,\"INCH\",NewLayoutName)");
  // The frame is a closed ring in page inches, its first corner repeated at the end: 0.5 to 8
  // across and 5.75 to 10.5 up, so 7.5 by 4.75 in the upper half of the 8.5 by 11 page.
  s("for newlyt in aprx.listLayouts():")(4, "if newlyt.name == NewLayoutName:")(
      8, "envCoordList=[[0.5,5.75],[0.5,10.5],[8,10.5],[8,5.75],[0.5,5.75]]")(
      8, "envArray=arcpy.Array([arcpy.Point(*coords) for coords in envCoordList])")(
      8, "newmf=newlyt.createMapFrame(arcpy.Polygon(envArray),newm, NewMapFrameName)");
  // Saving a copy leaves the template project on disk unchanged, ready for the next run.
  s("aprx.saveACopy(NewAprxFilename)")("del aprx");
}

// The ArcMap branch of the station maps: open the template, zoom to the
// stations in use, save a copy (the map's name first when it has one).
std::string arcmap_station_script(const std::string& P, const std::string& templ, const std::string& title,
                                  const std::string& copy) {
  Script s;
  s("import arcpy");
  s("mxd = arcpy.mapping.MapDocument(" + python_literal(P + templ, true) + ")");
  s("df = arcpy.mapping.ListDataFrames(mxd, \"*\")[0]");
  // An empty title, as the district map passes, keeps the frame name of the template.
  if (!title.empty()) s("df.name=" + python_literal(title, false));
  s("#stops=arcpy.mapping.ListLayers(mxd, \"TARVOStations\", data_frame=df)");
  s("stops=arcpy.mapping.ListLayers(mxd, \"TARVOStations\", data_frame=df)[0]");
  s("arcpy.SelectLayerByAttribute_management(stops,\"NEW_SELECTION\",'\"TARVOTYPE\" > 0')");
  s("df.extent = stops.getSelectedExtent(True)");
  // Runs after the extent is set, since that also sets the scale: 1:100000 becomes 1:80000, a
  // closer view.
  s("df.scale *= 0.8");
  s("arcpy.RefreshActiveView()");
  // The selection served only to find the extent; it is cleared before the save so that the copy
  // does not show the stations highlighted.
  s("arcpy.SelectLayerByAttribute_management(stops,\"CLEAR_SELECTION\")");
  s("arcpy.RefreshActiveView()");
  s("mxd.saveACopy(" + python_literal(P + copy, true) + ")");
  s("del mxd");
  return s.str();
}

// The head of an ArcGIS Pro station map script: the template's and the
// project's folders, up to the names of the new project's map.
void pro_station_head(Script& s, const std::string& menu_folder, const std::string& P, const std::string& aprx,
                      const std::string& layout, const std::string& map, const std::string& zone_layer,
                      const std::string& new_aprx) {
  s("import arcpy")("#parameters")(
      "#TemplateDirectory is for the aprx, TemplateDirectory2 is for the shape files in the template");
  s("TemplateDirectory=" + python_literal(menu_folder + "\\DataTemplates", true));
  // The first two characters of the menu folder are its drive, so C:\Menu gives C: in front of the
  // template data folder.
  s("TemplateDirectory2=" + python_literal(menu_folder.substr(0, 2) + kTemplateDataFolder, true));
  s("TemplateAprxFilename=TemplateDirectory+r\"\\" + aprx + "\"");
  s("TemplateInputDirectory=TemplateDirectory2+r\"\\Inputs\"");
  s("TemplateOutputDirectory=TemplateDirectory2+r\"\\OutputData\"");
  s("TemplateDistrictsDirectory=TemplateDirectory2+r\"\\DISTRICTS\"");
  // These names go between quotes without escaping, so callers may pass only fixed text free of
  // quotes and backslashes. Planner text has to go through python_literal.
  s("TemplateMapLayoutName=\"" + layout + "\"")("TemplateMapName=\"" + map + "\"")(
      "TemplateStationLayerName=\"TARVOStations\"")("TemplateZoneLayerName=\"" + zone_layer + "\"");
  s("NewDirectory=" + python_literal(without_closing_separator(P), true));
  s("NewInputDirectory=NewDirectory+r\"\\Inputs\"");
  s("NewOutputDirectory=NewDirectory+r\"\\OutputData\"");
  s("NewDistrictsDirectory=NewDirectory+r\"\\Districts\"");
  s("NewAprxFilename=NewDirectory+r\"\\Scratch\\" + new_aprx + "\"");
}

// Opens the template project and points its data at the project's folders.
void pro_open_template(Script& s) {
  s("#Open aprx and update file locations");
  s("aprx = arcpy.mp.ArcGISProject(TemplateAprxFilename)");
  // Each call swaps the template folder for the project's in the data sources. It uses the names
  // set by pro_station_head and must run before the layers are queried or measured, or the extent
  // would come from the template's data.
  s("aprx.updateConnectionProperties(TemplateInputDirectory,NewInputDirectory)");
  s("aprx.updateConnectionProperties(TemplateOutputDirectory,NewOutputDirectory)");
  s("aprx.updateConnectionProperties(TemplateDistrictsDirectory,NewDistrictsDirectory)");
}

}  // namespace

// Tries the raw form when asked, which keeps Windows paths readable, and falls back to an escaped
// literal when raw text could not hold the value. Callers can therefore pass any text with raw set
// and still get one complete literal.
std::string python_literal(std::string_view text, bool raw) {
  bool raw_ok = raw;
  // The bytes are read as unsigned so that UTF-8 bytes from 0x80 up do not turn negative and count
  // as control characters.
  for (unsigned char c : text)
    if (c == '"' || c < 0x20 || c == 0x7f) raw_ok = false;
  // A raw literal cannot end in an odd number of backslashes.
  std::size_t tail = 0;
  for (auto it = text.rbegin(); it != text.rend() && *it == '\\'; ++it) ++tail;
  if (tail % 2 == 1) raw_ok = false;
  if (raw_ok) return "r\"" + std::string(text) + "\"";
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      char hex[8];
      // A line feed becomes the four characters \x0a, so it cannot break the literal across lines;
      // with its end mark it fits in hex.
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string benefit_map_script(int gis_kind, const BenefitScriptInputs& in) {
  const std::string& P = in.project_folder;
  const std::string heading = in.title + " " + end_words(in.production);
  Script s;
  if (gis_kind == kGisArcMap) {
    s("import arcpy");
    s("mxd = arcpy.mapping.MapDocument(" + python_literal(P + "UBMapTemplate.mxd", true) + ")");
    s("df = arcpy.mapping.ListDataFrames(mxd, \"*\")[0]");
    s("df.name=" + python_literal(heading, false));
    std::string labels;
    // The list must hold the seven labels in class order, -3 first, because ArcMap assigns them to
    // the classes by position.
    for (std::size_t k = 0; k < 7; ++k) labels += (k ? "," : "") + python_literal(in.labels[k], false);
    s("zones=arcpy.mapping.ListLayers(mxd, \"ActiveZONEMAP\", data_frame=df)[0]");
    s("zones.symbology.classLabels = [" + labels + "]");
    s("stops=arcpy.mapping.ListLayers(mxd, \"TARVOStations\", data_frame=df)[0]");
    s("arcpy.SelectLayerByAttribute_management(stops,\"NEW_SELECTION\",'\"NEWSTATION\" = 1')");
    s("df.extent = stops.getSelectedExtent(True)");
    s("# df.scale *= 0.8");
    s("arcpy.RefreshActiveView()");
    s("mxd.saveACopy(" + python_literal(P + "UBMap.mxd", true) + ")");
    s("del mxd");
    return s.str();
  }
  s("import arcpy")("#parameters")(
      "#TemplateDirectory is for the aprx, TemplateDirectory2 is for the shape files in the template");
  s("TemplateDirectory=" + python_literal(in.menu_folder + "\\DataTemplates", true));
  s("TemplateDirectory2=" + python_literal(in.menu_folder, true));
  s("TemplateAprxFilename=TemplateDirectory+r\"\\ArcGISProUBMap.aprx\"");
  s("TemplateInputDirectory=TemplateDirectory2+r\"\\Inputs\"");
  s("TemplateOutputDirectory=TemplateDirectory2+r\"\\OutputData\"");
  s("TemplateDistrictsDirectory=TemplateDirectory2+r\"\\Districts\"");
  s("TemplateMapLayoutName=\"UBMap\"")("TemplateMapName=\"User Benefit Map\"")(
      "TemplateStationLayerName=\"TARVOStations\"")("TemplateZoneLayerName=\"ActiveZONEMAP\"");
  s("NewDirectory=" + python_literal(without_closing_separator(P), true));
  s("NewInputDirectory=NewDirectory+r\"\\Inputs\"");
  s("NewOutputDirectory=NewDirectory+r\"\\OutputData\"");
  s("NewDistrictsDirectory=NewDirectory+r\"\\Districts\"");
  s("NewAprxFilename=NewDirectory+r\"\\Scratch\\ArcGISProUBMap.aprx\"");
  s("NewMapName=" + python_literal(heading, false));
  s(std::string("NewLayoutName=\"") + end_words(in.production) + "\"");
  s(std::string("NewMapFrameName=\"") + end_words(in.production) + "\"");
  // Python names cannot hold a minus sign, hence Minus3 for class -3. Element k stands for class k
  // - 3 in both tables, so k = 0 writes NewSymbolLabelMinus3 with a text that starts with "-3: ".
  static const char* const name[7] = {"Minus3", "Minus2", "Minus1", "0", "1", "2", "3"};
  static const char* const number[7] = {"-3:", "-2:", "-1:", " 0:", " 1:", " 2:", " 3:"};
  for (std::size_t k = 0; k < 7; ++k)
    s(std::string("NewSymbolLabel") + name[k] + "=" +
      python_literal(std::string(number[k]) + " " + in.labels[k], false));
  s("#Open aprx and update file locations");
  s("aprx = arcpy.mp.ArcGISProject(TemplateAprxFilename)");
  s("aprx.updateConnectionProperties(TemplateInputDirectory,NewInputDirectory)");
  s("aprx.updateConnectionProperties(TemplateOutputDirectory,NewOutputDirectory)");
  s("# list maps and layers");
  s("for m in aprx.listMaps(TemplateMapName):")(4, "print(\"Map: {0}, Layers:\".format(m.name))")(
      4, "for lyr in m.listLayers():")(8, "print(\"   layer:\"+lyr.name)")(
      8, "if lyr.name == TemplateStationLayerName:")(12, "lyr.definitionQuery = '\"NEWSTATION\" = 1'")(12,
                                                                                                       "stalyr=lyr");
  // Goes over the same template map again, so m still holds that map when the shared tail copies
  // it.
  s("for m in aprx.listMaps(TemplateMapName):")(4, "for lyr in m.listLayers(TemplateZoneLayerName):")(
      8, "if lyr.name == TemplateZoneLayerName:")(10, "sym=lyr.symbology")(10, "for grp in sym.renderer.groups:")(
      14, "items=grp.items")(14, "for index, itm in enumerate(items, start=0):");
  // These must match the variable names written from the name table above, or the script stops on
  // an undefined name.
  static const char* const label_var[7] = {"NewSymbolLabelMinus3", "NewSymbolLabelMinus2", "NewSymbolLabelMinus1",
                                           "NewSymbolLabel0",      "NewSymbolLabel1",      "NewSymbolLabel2",
                                           "NewSymbolLabel3"};
  // Writes an if/elif chain that labels the legend items by position, item 0 being class -3. Items
  // past the seventh keep the template's label.
  for (int k = 0; k < 7; ++k) {
    s(18, std::string(k == 0 ? "if" : "elif") + " index==" + std::to_string(k) + ":");
    s(21, std::string("itm.label = ") + label_var[k]);
  }
  // Layer symbology is handed out as a copy in arcpy, so the new labels take effect only when it
  // is assigned back. The indent of 10 puts this after the loop over the groups.
  s(10, "lyr.symbology=sym");
  pro_layout_tail(s);
  return s.str();
}

std::string time_trip_map_script(int gis_kind, const TimeTripScriptInputs& in) {
  const std::string& P = in.project_folder;
  Script s;
  if (gis_kind == kGisArcMap) return arcmap_station_script(P, "TimeTripsTemplate.mxd", in.title, "TimeTrips.mxd");
  pro_station_head(s, in.menu_folder, P, "ArcGISProTimeTrip.aprx", "TimeTripsTemplate", "xxxTrips to yyyLocation",
                   "DistrictMap", "ArcGISProTimeTrip.aprx");
  s("NewMapName=\"submode Trips to place Location\"");
  s("NewMapName=" + python_literal(in.title, false));
  s("NewLayoutName=\"Time and Trips\"")("NewMapFrameName=\"Time and Trips\"")("NewLayoutName=\"Time and Trips\"");
  pro_open_template(s);
  s("# list maps and layers");
  s("for m in aprx.listMaps():")(4, "print(\"Map: \"+m.name)");
  s("for lyt in aprx.listLayouts():")(4, "print(\"Layout: \"+lyt.name)");
  s("# list maps and layers");
  // This loop sets m again, since the listing loop above leaves it on the last map of the project.
  // The tail would otherwise copy and delete whichever map that is.
  s("for m in aprx.listMaps(TemplateMapName):")(4, "print(\"Map: {0}, Layers:\".format(m.name))")(
      4, "for lyr in m.listLayers():")(8, "print(\"   layer:\"+lyr.name)")(
      8, "if lyr.name == TemplateStationLayerName:")(12, "lyr.definitionQuery = '\"NEWSTATION\" =1'")(12, "stalyr=lyr");
  pro_layout_tail(s);
  return s.str();
}

std::string district_map_script(int gis_kind, const DistrictScriptInputs& in) {
  const std::string& P = in.project_folder;
  Script s;
  if (gis_kind == kGisArcMap) return arcmap_station_script(P, "DistrictTemplate.mxd", "", "District.mxd");
  pro_station_head(s, in.menu_folder, P, "ArcGISProDistricts.aprx", "DistrictHold",
                   "TARVO District Editor Template", "AC_DistrictZone", "ArcGISProDistrict.aprx");
  s("NewMapName=\"TARVO District Editor\"")("NewLayoutName=\"Districts and Stations\"")(
      "NewMapFrameName=\"Districts and Zones\"");
  pro_open_template(s);
  s("# list maps and layers");
  // The query admits NEWSTATION values from -9999 up, where the other two Pro scripts keep only
  // stations with the value 1, so the district map is framed on a wider set.
  s("for m in aprx.listMaps(TemplateMapName):")(4, "print(\"Map: {0}, Layers:\".format(m.name))")(
      4, "for lyr in m.listLayers():")(8, "print(\"   layer:\"+lyr.name)")(
      8, "if lyr.name == TemplateStationLayerName:")(12, "lyr.definitionQuery = '\"NEWSTATION\" >=-9999'")(
      12, "stalyr=lyr");
  s("for lyt in aprx.listLayouts():")(4, "print(\"Layout: \"+lyt.name)");
  pro_layout_tail(s);
  return s.str();
}

// Returns false when the output cannot be opened or the commit fails, so callers must test the
// result before they run the script. The text already has CR LF line ends and is written as it
// stands.
bool write_script(const std::string& path, const std::string& text) {
  platform::AtomicOutput out(platform::write_target(path), true);
  if (!out.is_open()) return false;
  out.stream() << text;
  return out.commit();
}

}  // namespace tarvomenu
