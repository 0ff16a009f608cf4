// Step 12 (the model's results report) and step 13a (the user-benefit map).
#include "mainmenu/menu/results.h"

#include <fstream>
#include <iterator>

#include "common/fields.h"
#include "common/fortran_format.h"
#include "common/shapefile/shapefile.h"
#include "common/text.h"
#include "mainmenu/menu/qgis.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace tarvomenu {

const std::array<const char*, 7> kDefaultBenefitClassLabels = {
    "Most Negative",      "Moderately Negative", "Slightly Negative", "Negligible",
    "Slightly Postitive", "Moderately Positive", "Most Postitive"};

namespace {

constexpr std::string_view kClassHeading = "Definition of User Benefit Classes Included in Zone Map Shape File";
constexpr std::string_view kClassNote =
    "   Note: Breakpoints defined so that class 3 includes 40% of positive benefits";

// The class of a line of the section: -3..3 right-aligned in columns 1-5
// and a blank in column 6; otherwise nothing.
bool class_of_line(const std::string& line, int& cls) {
  if (line.size() < 6 || line[5] != ' ') return false;
  const std::string number = common::trim(line.substr(0, 5));
  static const char* const numbers[7] = {"-3", "-2", "-1", "0", "1", "2", "3"};
  for (int k = 0; k < 7; ++k)
    if (number == numbers[k] && line.substr(0, 5) == common::format_text("", 5 - number.size()) + number) {
      cls = k - 3;
      return true;
    }
  return false;
}

// A copy of the whole file; false when the source is missing or the copy fails.
bool copy_bytes(const std::string& from, const std::string& to, std::string* bytes = nullptr) {
  std::ifstream in(platform::find_input(from), std::ios::binary);
  if (!in) return false;
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  if (bytes) {
    *bytes = std::move(data);
    return true;
  }
  platform::AtomicOutput out(platform::write_target(to), true);
  if (!out.is_open()) return false;
  out.stream() << data;
  return out.commit();
}

}  // namespace

bool read_benefit_class_labels(const std::string& report, bool production, std::array<std::string, 7>& labels) {
  std::ifstream in(platform::find_input(report), std::ios::binary);
  if (!in) return false;
  bool in_section = false;
  std::string line;
  while (platform::read_line(in, line)) {
    line = cut(line, 5000);
    if (line.compare(0, kClassHeading.size(), kClassHeading) == 0) {
      in_section = true;
      continue;
    }
    if (line.compare(0, kClassNote.size(), kClassNote) == 0) break;
    int cls = 0;
    if (!in_section || !class_of_line(line, cls)) continue;
    const std::string padded = common::pad(line, 90);
    labels[static_cast<std::size_t>(cls + 3)] = production ? padded.substr(9, 40) : padded.substr(50, 40);
  }
  return true;
}

std::string make_benefit_working_copy(const std::string& model_stem, const std::string& copy_stem, bool production) {
  // The shapes and projection as they stand; a missing one is left out and
  // the GIS shows what there is.
  for (const char* ext : {".shp", ".prj", ".shx"})
    if (file_present(model_stem + ext)) copy_bytes(model_stem + ext, copy_stem + ext);
  std::string table;
  if (!copy_bytes(model_stem + ".dbf", "", &table))
    return "The user benefit map table " + model_stem + ".dbf cannot be read";
  // The chosen end's class field is renamed UBCLASS by ending its name
  // after the seventh character; found by name, not by place.
  const std::string field = production ? "UBCLASS_P" : "UBCLASS_A";
  if (table.size() < 32) return "The user benefit map table " + model_stem + ".dbf is not a dBASE table";
  const auto header =
      static_cast<std::size_t>(static_cast<unsigned char>(table[8]) | (static_cast<unsigned char>(table[9]) << 8));
  bool found = false;
  for (std::size_t at = 32; at + 32 <= header && at + 32 <= table.size() && table[at] != '\r'; at += 32) {
    std::string name = table.substr(at, 11);
    name = name.substr(0, name.find('\0'));
    if (common::UPPER(common::rtrim(name)) != field) continue;
    table[at + 7] = '\0';
    table[at + 8] = '\0';
    found = true;
    break;
  }
  if (!found) return "The user benefit map table " + model_stem + ".dbf has no field " + field;
  platform::AtomicOutput out(platform::write_target(copy_stem + ".dbf"), true);
  if (!out.is_open()) return "Cannot create " + copy_stem + ".dbf";
  out.stream() << table;
  if (!out.commit()) return "Cannot create " + copy_stem + ".dbf";
  return "";
}

void step_results_report(TARVOMENUGLOBALS& m) {
  WRITEMESSAGE(m, "Opening report file");
  if (!m.RESULTSOK) {
    error_box("Error", "Not ready to display report, Hit OK to return to main menu");
    for (const std::string& line : results_missing(m)) WRITEMESSAGE(m, line);
    return;
  }
  // The report is shown whether or not it is there: the viewer says so.
  view_file(m, common::trim(m.TARVOOUTPUTREPORT));
  m.REFRESHFLAG = true;
}

void step_benefit_map(TARVOMENUGLOBALS& m) {
  if (!m.RESULTSOK) {
    error_box("Error", "Not ready to create User Benefits map, Hit OK to return to main menu");
    for (const std::string& line : results_missing(m)) WRITEMESSAGE(m, line);
    return;
  }
  if (!SELECTMAPOPTIONSUB(m)) return;
  std::array<std::string, 7> labels;
  for (std::size_t k = 0; k < 7; ++k) labels[k] = m.UBCLASSLABEL[k];
  if (!read_benefit_class_labels(m.TARVOOUTPUTREPORT, m.UBMAPPA, labels))
    for (std::size_t k = 0; k < 7; ++k) labels[k] = common::pad(kDefaultBenefitClassLabels[k], 40);
  for (std::size_t k = 0; k < 7; ++k) m.UBCLASSLABEL[k] = labels[k];

  const std::string map = common::trim(m.TARVOOUTPUTDATANAME) + "ZONEMAP.shp";
  if (qgis::usable(m)) {
    // QGIS draws the model's own map by the chosen end's class field: without
    // its shapes or its table there is nothing to draw.
    for (const char* ext : {".shp", ".dbf"}) {
      const std::string part = common::trim(m.TARVOOUTPUTDATANAME) + "ZONEMAP" + ext;
      if (file_present(part)) continue;
      error_box("Error", cut("User Benefit Map File " + part + " Not Found, Hit OK to return to main menu", kBoxTextLength));
      return;
    }
    const std::string end = m.UBMAPPA ? "Production-End User Benefits" : "Attraction-End User Benefits";
    std::vector<std::string> class_labels;
    for (std::size_t k = 0; k < 7; ++k) class_labels.push_back(common::trim(labels[k]));
    const std::string station_file = common::trim(m.STATIONFILENAME1);
    const qgis::Parameters parameters = {
        {"MAP_TITLE", qgis::text(common::trim(m.SCENARIOFILELABEL[2]) + " " + common::trim(m.RUNYEARNAME) + " " + end)},
        {"MAP_NOTE", qgis::text(std::string("User Benefits in Minutes, by ") +
                                (m.UBMAPPA ? "production zone (UBCLASS_P)" : "attraction zone (UBCLASS_A)") +
                                " of the model's zone map " + platform::split_path(map).name + ".shp")},
        {"OUTPUT_STEM",
         qgis::text(qgis::report_stem(m, platform::split_path(map).name + (m.UBMAPPA ? "_Production" : "_Attraction")))},
        {"ZONE_MAP_FILE", qgis::text(platform::find_input(map))},
        {"CLASS_FIELD", qgis::text(m.UBMAPPA ? "UBCLASS_P" : "UBCLASS_A")},
        {"CLASS_LABELS", qgis::list(class_labels)},
        {"STATION_FILE", qgis::text(file_present(station_file) ? platform::find_input(station_file) : "")},
    };
    if (qgis::run_map_script(m, "makeUBMapqgis.py", qgis::MapKind::Benefits, parameters)) {
      m.REFRESHFLAG = true;
      return;
    }
  }
  // Without QGIS the planner maps the model's benefit map by hand, by the
  // chosen end's class.
  WRITEMESSAGE(m, cut(std::string("Map field ") +
                          (m.UBMAPPA ? "UBCLASS_P (production end)" : "UBCLASS_A (attraction end)") + " of " + map,
                      kMessageLength));
  warning_box(
      "Manual User Step",
      cut("Use Your GIS to thematically plot User Benefits from: " + map + ". Hit OK to continue", kBoxTextLength));
  m.REFRESHFLAG = true;
}

}  // namespace tarvomenu
