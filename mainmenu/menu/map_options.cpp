// The map option dialogs of the two map steps.
#include <algorithm>
#include <fstream>

#include "common/text.h"
#include "mainmenu/menu/menu.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "resources/main_menu.h"

namespace tarvomenu {

namespace ui = platform::ui;

// Asks the planner what a map should show and leaves the answers in the shared menu state. The
// first dialog sets one flag, UBMAPPA, and leaves it as it was on a cancel. The second opens only
// when the district file can be read and has entries, and turns the chosen district and radio
// buttons into codes. MAPOPTIONSSET goes to 0 at its start and to 1 only after the last field is
// stored, so a cancel or a missing file leaves it at 0.
bool SELECTMAPOPTIONSUB(TARVOMENUGLOBALS& m) {
  auto d = ui::backend().create_dialog(resources::map_benefits_dialog());
  d->set_checked(1133, true);
  d->set_checked(1134, false);
  if (d->show_modal() != 1) return false;
  m.UBMAPPA = d->checked(1133);
  return true;
}

bool SELECTMAPOPTIONS(TARVOMENUGLOBALS& m) {
  m.MAPOPTIONSSET = 0;
  auto d = ui::backend().create_dialog(resources::map_options_dialog());
  for (int control : {1079, 1083, 1087, 1092, 1098, 1099}) d->set_checked(control, true);

  const std::string path = common::trim(m.DISTRICTFILENAME);
  std::ifstream in;
  if (file_present(path)) in.open(platform::find_input(path));
  if (!in.is_open()) {
    error_box("Error", cut("District file does not exist: " + path + ". Hit OK to return to menu", kBoxTextLength));
    return false;
  }
  std::vector<std::string> options;  // DISTRICTOPTIONS
  std::string raw;
  while (platform::read_line(in, raw)) {
    // Columns 1-18 hold the description, 19-30 the zone and 31-33 the district code; padding to 33
    // keeps substr(30, 3) in range on short lines.
    const std::string line = common::pad(cut(raw, 5000), 33);
    if (common::trim(line.substr(0, 18)).empty() || options.size() >= 200) continue;
    options.push_back("District:" + line.substr(30, 3) + "-" + line.substr(0, 18) + ", Zone: " + line.substr(18, 12));
  }
  if (options.empty()) {
    error_box("Error",
              "No District descriptions (for key destinations) entered in district file. Hit OK to return to menu");
    return false;
  }
  std::sort(options.begin(), options.end());
  for (const std::string& o : options) d->list_add(1088, o);
  d->set_text(1088, "");
  if (d->show_modal() != 1) return false;

  // An option is 51 characters long (9 + 3 + 1 + 18 + 8 + 12), which puts the code at 9, the
  // description at 13 and the zone at 39. Empty or unlisted text matches nothing and selects all
  // districts.
  const std::string choice = common::rtrim(cut(d->text(1088), 51));
  auto it = std::find_if(options.begin(), options.end(), [&](const std::string& o) { return common::rtrim(o) == choice; });
  if (it != options.end()) {
    m.MAPDISTRICT = it->substr(9, 3);
    m.MAPZONE = it->substr(39, 12);
    m.MAPDISTRICTDESC = it->substr(13, 18);
  } else {
    m.MAPDISTRICT = "000";
    m.MAPZONE = "none";
    m.MAPDISTRICTDESC = "All Districts";
  }
  // With no button of a group checked, var keeps its earlier value; that is why MAPTIMETYPE is set
  // to 1 before its pick.
  auto pick = [&](std::initializer_list<std::pair<int, int>> radios, int& var) {
    for (const auto& [control, value] : radios)
      if (d->checked(control)) var = value;
  };
  pick({{1076, 1}, {1077, 2}, {1078, 3}, {1079, 4}, {1101, 5}}, m.MAPSUBMODE);
  pick({{1080, 1}, {1081, 2}, {1082, 3}, {1083, 4}}, m.MAPACCESSMODE);
  pick({{1084, 1}, {1085, 2}, {1086, 3}, {1087, 4}}, m.MAPPURPOSE);
  pick({{1089, 0}, {1090, 1}, {1091, 2}, {1092, 3}}, m.MAPCAR);
  const struct {
    int control;
    const char* alt;
    const char* skim;
    int index;
  } trips[] = {{1093, "EXST", "EXST", 1}, {1097, "NOBL", "NOBL", 2}, {1094, "BLD-", "BLD-", 3},
               {1098, "PROJ", "BLD-", 3}, {1095, "GAIN", "BLD-", 3}, {1096, "LOSS", "BLD-", 3}};
  for (const auto& t : trips)
    if (d->checked(t.control)) {
      m.MAPALT = t.alt;
      m.MAPSKIMALT = t.skim;
      m.MAPALTINDEX = t.index;
    }
  // Must come after the district choice, whose zone it overrides.
  if (m.MAPACCESSMODE == 4) m.MAPZONE = "none";
  m.MAPPRODATTR = d->checked(1100) ? 2 : 1;
  m.MAPTIMETYPE = 1;
  pick({{1102, 1}, {1103, 2}, {1104, 3}, {1105, 4}, {1108, 5}, {1109, 6}}, m.MAPTIMETYPE);
  m.MAPTIMEINCR = d->checked(1106) ? 1 : 0;
  m.MAPOPTIONSSET = 1;
  return true;
}

}  // namespace tarvomenu
