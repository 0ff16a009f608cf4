// The reporting steps of the menu: the results report (step 12), the
// user-benefit map (step 13a) and the trip and travel-time map (step 13),
// with the map data they prepare and the GIS scripts they can write.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "mainmenu/menu/menu.h"

namespace tarvomenu {

// --- step 12 and step 13a ---
void step_results_report(TARVOMENUGLOBALS& m);
void step_benefit_map(TARVOMENUGLOBALS& m);

// Legend labels of the benefit classes -3..3 (element class + 3) used when
// the results report cannot be opened.
extern const std::array<const char*, 7> kDefaultBenefitClassLabels;

// Reads the class section of the results report into labels (40 characters
// each, element class + 3): the production-end columns when production,
// else the attraction-end ones. Classes without a line keep their value.
// False (labels untouched) when the report cannot be opened.
bool read_benefit_class_labels(const std::string& report, bool production, std::array<std::string, 7>& labels);

// The working copy of the model's benefit map for a GIS: model_stem (the
// map without extension) copied to copy_stem with the ".shp", ".prj",
// ".shx" and ".dbf" extensions, the table's class field of the chosen end
// renamed UBCLASS. "" when done, else what failed.
std::string make_benefit_working_copy(const std::string& model_stem, const std::string& copy_stem, bool production);

// --- step 13 ---
void step_trip_time_map(TARVOMENUGLOBALS& m);

// The skim name handed to the map add-in (60 characters at most, trimmed).
std::string trip_time_skim_name(const TARVOMENUGLOBALS& m);
// The map title, e.g. "PROJ-HBW-AllHH-Walk-TotalFG Trips to Downtown".
std::string trip_time_map_title(const TARVOMENUGLOBALS& m);
// Loads the district-zone table, adds the travel times and the trips of the
// chosen market and rewrites the table's TRIPS, TIME and DEST_ZONE fields.
// False after the error box that says why (the table is then unchanged).
bool write_trip_time_map_data(TARVOMENUGLOBALS& m);

// --- GIS scripts ---
// Kinds of the outside GIS as the scripts know them.
inline constexpr int kGisArcMap = 2;
inline constexpr int kGisArcGisPro = 3;

// A Python string literal holding text: the raw form r"text" when text can
// stand in it unchanged, else the quoted form with backslashes, double
// quotes and control characters escaped.
std::string python_literal(std::string_view text, bool raw);

struct BenefitScriptInputs {
  std::string menu_folder;     // without a closing separator
  std::string project_folder;  // with its closing separator
  std::string title;           // build-scenario label, a blank, run year
  bool production = true;
  std::array<std::string, 7> labels;  // classes -3..3, 40 characters each
};
// The text of makemxd.py (ArcMap) or makeUBMapaprx.py (ArcGIS Pro), CR LF lines.
std::string benefit_map_script(int gis_kind, const BenefitScriptInputs& in);

struct TimeTripScriptInputs {
  std::string menu_folder;     // without a closing separator
  std::string project_folder;  // with its closing separator
  std::string title;           // the map title
};
// The folder, on the menu folder's drive, that holds the data of the
// ArcGIS Pro template project.
inline constexpr const char* kTemplateDataFolder = "\\TARVOTemplateData";
// The text of makemxd.py (ArcMap) or makeTimeTripaprx.py (ArcGIS Pro), CR LF lines.
std::string time_trip_map_script(int gis_kind, const TimeTripScriptInputs& in);

struct DistrictScriptInputs {
  std::string menu_folder;     // without a closing separator
  std::string project_folder;  // with its closing separator
};
// The text of makemxd.py (ArcMap) or makeDistrictaprx.py (ArcGIS Pro) of
// the district editing, CR LF lines.
std::string district_map_script(int gis_kind, const DistrictScriptInputs& in);

// Writes a script whole (an earlier file is replaced only when the new one
// is complete); false when it cannot be written.
bool write_script(const std::string& path, const std::string& text);

}  // namespace tarvomenu
