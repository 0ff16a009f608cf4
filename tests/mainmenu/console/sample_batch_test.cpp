// "11. Run Batch Steps" on a generated sample project through the console,
// with the real programs: the census extraction, the 18 path-builder parts
// six at a time, the skim merges, the growth runs and the model, each judged
// by its log, and the status labels after it.
#include <cmath>
#include <iostream>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "common/shapefile/shapefile.h"
#include "common/table_dictionary.h"
#include "common/text.h"
#include "menu_fixture.h"
#include "mainmenu/menu/stations.h"
#include "platform/env.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace {

using namespace menu_test;
namespace fs = std::filesystem;

std::string last_line(const std::string& path) {
  std::istringstream in(read_file(platform::find_input(path)));
  std::string line, last;
  while (std::getline(in, line)) last = line;
  return common::rtrim(last);
}

// Steps 12 and 13 on the finished run: the report is shown, and the map of
// project trips by walk to the first district's key zone writes its three
// fields into the district-zone table and nothing else.
template <typename MakeMenu>
void results_steps(MakeMenu& menu, const std::string& P) {
  namespace sf = common::shapefile;
  auto t = menu("select 1088 0\ncheck 1080 on\nclick 1\n", "yes,ok");
  t->window->set_checked(1101, true);  // the opening year the batch ran
  tarvomenu::REFRESH(t->m);            // the labels the menu shows at start-up
  ASSERT_TRUE(t->m.RESULTSOK);
  tarvomenu::run_step_button(t->m, tarvomenu::Step::Report);
  const std::string report = P + "Reports/TR_Exist#NoBuild#Build-Project_TARVOY2028Results.prn";
  EXPECT_NE(tarvo_test::ScriptedUi::text(t->ui_.out).find("VIEW " + report + "\n"), std::string::npos);

  const std::string stem = common::trim(t->m.DISTRICTZONESTEM);
  const std::string before = read_file(platform::find_input(stem + ".dbf"));
  tarvomenu::run_step_button(t->m, tarvomenu::Step::MapOutput);
  EXPECT_EQ(t->boxes(), "Question: OK to average skims over all zones in the target district? (\"No\" will show skims for "
                        "just the target district key zone)\n"
                        "Manual User Step: Use Your GIS to thematically plot times and trips from: " +
                            common::trim(t->m.DISTRICTZONENAME) + ". Hit OK to continue\n");
  const std::string zone = common::trim(t->m.MAPZONE);
  const int district = std::atoi(t->m.MAPDISTRICT.c_str());
  ASSERT_TRUE(!zone.empty() && zone != "none") << zone;

  sf::SHAPEREADER reader(sf::shape_limits("TARVOMENU"));
  reader.slot(1).SHAPEFILENAME = stem;
  sf::SHAPEOPEN(reader, 1);
  const sf::SHAPESLOT& slot = reader.slot(1);
  const std::string after = read_file(platform::find_input(stem + ".dbf"));
  ASSERT_EQ(after.size(), before.size());
  std::map<std::string, int> district_of;
  double mapped = 0, timed = 0;
  int keys = 0;
  std::string rec;
  for (int r = 1; r <= slot.SHAPENREC; ++r) {
    sf::GETDBFRECORD(reader, rec, 1, r);
    const std::string key = sf::GETDBFFIELDC(reader, "ST-CO-TAZ", rec, 1);
    district_of[common::trim(key)] = sf::GETDBFFIELDI(reader, "DISTRICT", rec, 1);
    const std::string trips = sf::GETDBFFIELDC(reader, "TRIPS", rec, 1), time = sf::GETDBFFIELDC(reader, "TIME", rec, 1);
    for (const std::string& v : {trips, time}) EXPECT_EQ(v.substr(7, 1), ".") << key << " " << v;
    mapped += std::atof(trips.c_str());
    timed += std::abs(std::atof(time.c_str()));
    const int flag = sf::GETDBFFIELDI(reader, "DEST_ZONE", rec, 1);
    keys += flag;
    EXPECT_EQ(flag == 1, common::trim(key) == zone) << key;
    // Outside the three fields (record bytes 97-119) the record is as it was.
    const auto at = static_cast<std::size_t>(sf::dbf_record_offset(slot, r));
    EXPECT_EQ(after.substr(at, 96), before.substr(at, 96)) << key;
  }
  sf::SHAPECLOSE(reader, 1);
  EXPECT_EQ(after.substr(0, static_cast<std::size_t>(slot.SHAPEDBFHEADERLENGTH)),
            before.substr(0, static_cast<std::size_t>(slot.SHAPEDBFHEADERLENGTH)));
  EXPECT_EQ(keys, 1);
  EXPECT_GT(timed, 0.0);

  // The mapped trips are the model's walk trips of the project whose
  // attraction end lies in the district, by production zone.
  const std::string table = common::trim(t->m.TARVOOUTPUTDATANAME) + "TOTPROJ";
  const auto dictionary = common::read_table_dictionary(platform::find_input(table + ".dct"));
  ASSERT_TRUE(dictionary);
  int pz = 0, az = 0, col = 0;
  for (const auto& f : dictionary->fields) {
    if (f.name == "PZONE") pz = f.start;
    if (f.name == "AZONE") az = f.start;
    if (f.name == "TOTWLKTFG") col = f.start;
  }
  ASSERT_TRUE(pz && az && col);
  std::istringstream lines(read_file(platform::find_input(table + ".asc")));
  double expected = 0;
  for (std::string line; std::getline(lines, line);) {
    const std::string p = common::trim(line.substr(pz - 1, 12)), a = common::trim(line.substr(az - 1, 12));
    if (district_of.count(p) && district_of.count(a) && district_of[a] == district)
      expected += std::atof(line.substr(col - 1, 10).c_str());
  }
  EXPECT_GT(expected, 0.0);
  EXPECT_NEAR(mapped, expected, 0.01 * static_cast<double>(district_of.size()));
}

// QGIS's own Python when QGIS and its bindings are installed; empty otherwise.
std::string qgis_python() {
  const std::string qgis = platform::find_program("qgis");
  if (qgis.empty()) return {};
  const std::string python = fs::path(qgis).parent_path().string() + "/python3";
  const std::string probe = "'" + python + "' -c 'import qgis.core' > /dev/null 2>&1";
  return std::system(probe.c_str()) == 0 ? python : std::string();
}

// Checks a saved map with QGIS (tests/mainmenu/qgis_check.py): its PNG and
// its project, layer by layer.
void check_map(const std::string& python, const std::string& expected) {
  TempFolder scratch;
  write_file(scratch / "expected.json", expected);
  const std::string command = "QT_QPA_PLATFORM=offscreen '" + python + "' '" + std::string(TARVO_SOURCE_DIR) +
                              "/tests/mainmenu/qgis_check.py' \"$(cat '" + scratch / "expected.json" + "')\" > '" +
                              scratch / "out" + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << read_file(scratch / "out");
}

std::string json_text(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The four GIS steps with QGIS on the finished run, drawn without a display
// as the menu does then: each writes its script, runs it with QGIS's Python
// and goes on as after the GIS; the maps are checked layer by layer. Then
// step 13a through the menu program under a virtual display, with real QGIS
// told to quit once its map is saved: the menu waits and goes on.
template <typename MakeMenu>
void qgis_steps(MakeMenu& menu, const std::string& P) {
  namespace sf = common::shapefile;
  const std::string python = qgis_python();
  if (python.empty()) {
    std::cout << "[  SKIPPED ] the QGIS steps: QGIS is not installed (Debian packages qgis and python3-qgis)\n";
    return;
  }
  const std::string qgis = platform::find_program("qgis");
  const std::string display = platform::get_env("DISPLAY"), wayland = platform::get_env("WAYLAND_DISPLAY");
  platform::unset_env("DISPLAY");
  platform::unset_env("WAYLAND_DISPLAY");
  const auto with_qgis = [&](const std::string& input, const std::string& answers) {
    auto t = menu(input, answers);
    t->window->set_text(1007, qgis);
    t->window->set_checked(1101, true);  // the opening year the batch ran
    tarvomenu::REFRESH(t->m);            // the status the menu shows before a step
    return t;
  };

  // What the maps must hold, from the project's own files.
  std::string zone_stem, report_base;
  {
    auto t = with_qgis("", "");
    tarvomenu::REFRESH(t->m);
    zone_stem = common::trim(t->m.DISTRICTZONESTEM);
    report_base = fs::path(common::trim(t->m.TARVOOUTPUTDATANAME)).filename().string();
  }
  sf::SHAPEREADER reader(sf::shape_limits("TARVOMENU"));
  const auto count = [&](const std::string& stem) {
    reader.slot(1).SHAPEFILENAME = stem;
    sf::SHAPEOPEN(reader, 1);
    const int n = static_cast<int>(reader.slot(1).SHAPENREC);
    sf::SHAPECLOSE(reader, 1);
    return n;
  };
  const int zones = count(zone_stem), stations = count(P + "Inputs/TARVOStations");
  const std::string R = P + "Reports/";

  {
    auto t = with_qgis("click 1\n", "");
    tarvomenu::run_step_button(t->m, tarvomenu::Step::MapOutputUb);
    EXPECT_EQ(t->boxes(), "");
    std::string labels;
    for (const auto& l : t->m.UBCLASSLABEL) labels += (labels.empty() ? "" : ",") + json_text(common::trim(l));
    const int benefit_zones = count(P + "OutputData/" + report_base + "ZONEMAP");
    check_map(python, "{\"stem\": " + json_text(R + report_base + "ZONEMAP_Production") +
                          ", \"layers\": {\"User benefit class\": {\"count\": " + std::to_string(benefit_zones) +
                          ", \"renderer\": \"categorizedSymbol\", \"field\": \"UBCLASS_P\", \"labels\": [" + labels +
                          "], \"read_only\": true}, \"TARVOStations\": {\"count\": " + std::to_string(stations) + "}}}");
  }
  {
    auto t = with_qgis("select 1088 0\ncheck 1080 on\nclick 1\n", "yes");
    tarvomenu::run_step_button(t->m, tarvomenu::Step::MapOutput);
    EXPECT_EQ(t->boxes(), "Question: OK to average skims over all zones in the target district? (\"No\" will show "
                          "skims for just the target district key zone)\n");
    int with_trips = 0;
    reader.slot(1).SHAPEFILENAME = zone_stem;
    sf::SHAPEOPEN(reader, 1);
    std::string rec;
    for (int r = 1; r <= reader.slot(1).SHAPENREC; ++r) {
      sf::GETDBFRECORD(reader, rec, 1, r);
      if (std::atof(sf::GETDBFFIELDC(reader, "TRIPS", rec, 1).c_str()) > 0) ++with_trips;
    }
    sf::SHAPECLOSE(reader, 1);
    ASSERT_GT(with_trips, 0);
    check_map(python, "{\"stem\": " + json_text(R + report_base + "_TimeTrips") +
                          ", \"layers\": {\"Transit travel time\": {\"count\": " + std::to_string(zones) +
                          ", \"renderer\": \"graduatedSymbol\", \"field\": \"TIME\", \"classes\": 6}, "
                          "\"Trips\": {\"count\": " + std::to_string(with_trips) +
                          ", \"renderer\": \"graduatedSymbol\", \"field\": \"TRIPS\", \"classes\": 5, \"subset\": "
                          "\"\\\"TRIPS\\\" > 0\"}, \"Key zone\": {\"count\": 1, \"label_field\": "
                          "\"\\\"ST-CO-TAZ\\\"\"}}}");
  }
  {
    auto t = with_qgis("", "yes,yes");
    fs::remove(platform::find_input(P + "Logfiles/Areatab.log"));
    tarvomenu::run_step_button(t->m, tarvomenu::Step::DefineDistricts);
    EXPECT_EQ(t->boxes(), "Question: OK to run the Define Districts step?\n"
                          "Question: About to copy working district file back to permanent ESRI shape file, OK? "
                          "(\"No\" means that changes will be lost)\n");
    // AREATAB ran on the copied-back working copy once QGIS had closed.
    EXPECT_TRUE(fs::exists(platform::find_input(P + "Logfiles/Areatab.log")));
    EXPECT_FALSE(fs::exists(platform::find_input(t->m.DISTRICTMAPSTEM + ".shp")));
    check_map(python, "{\"stem\": " + json_text(R + "DistrictMap") + ", \"layers\": {\"District zones\": {\"count\": " +
                          std::to_string(zones) +
                          ", \"renderer\": \"categorizedSymbol\", \"field\": \"DISTRICT\", \"read_only\": false, "
                          "\"editable\": [\"DISTRICT\", \"DIST_NAME\"], \"fixed\": [\"ST-CO-TAZ\", \"TRIPS\"], "
                          "\"label_field\": \"DISTRICT\"}, \"TARVOStations\": {\"read_only\": true}}}");
  }
  {
    auto t = with_qgis("", "");
    tarvomenu::stations::station_editing(t->m);  // as step 6 ends when the station set is kept
    bool reported = false;
    for (int k = 0; k < t->list_count(); ++k)
      reported = reported || t->list(k).find("Stations after editing: " + std::to_string(stations) +
                                             " (0 added, 0 moved, 0 removed)") != std::string::npos;
    EXPECT_TRUE(reported) << t->list(t->list_count() - 1);
    EXPECT_EQ(t->boxes(), "");
    check_map(python, "{\"stem\": " + json_text(R + "StationMap") + ", \"layers\": {\"TARVOStations\": {\"count\": " +
                          std::to_string(stations) +
                          ", \"renderer\": \"RuleRenderer\", \"labels\": [\"New station\", \"Existing station\"], "
                          "\"read_only\": false, \"label_field\": \"STATION\"}, "
                          "\"" + fs::path(zone_stem).filename().string() + "\": {\"count\": " + std::to_string(zones) +
                          ", \"read_only\": true}}}");
  }
  if (!display.empty()) platform::set_env("DISPLAY", display);
  if (!wayland.empty()) platform::set_env("WAYLAND_DISPLAY", wayland);

  // The menu program with QGIS's window on a virtual display.
  if (platform::find_program("xvfb-run").empty()) {
    std::cout << "[  SKIPPED ] QGIS started by the menu: xvfb-run is not installed (Debian package xvfb)\n";
    return;
  }
  TempFolder home;
  const std::string menu_folder = home / "menu";
  fs::create_directories(menu_folder);
  fs::create_directory_symlink(TARVO_PROGRAM_DIR, menu_folder + "/TARVOCOMPONENTS");
  write_file(menu_folder + "/TARVOMENU.ctl", qgis + "\n");
  write_file(home / "input", "check 1101 on\nclick 1022\nclick 18\nclick 1\n");
  const std::string png = R + report_base + "ZONEMAP_Production.png";
  fs::remove(png);
  const std::string command = "cd '" + home.path + "' && HOME='" + home.path + "' TARVO_MENU_FOLDER='" + menu_folder +
                              "' TARVO_QGIS_QUIT=1 TARVO_UI=console TARVO_UI_ANSWERS= timeout 300 xvfb-run -a '" +
                              std::string(TARVO_PROGRAM_DIR) + "/TARVOMENU' '" + P + "SampleMetro.ctl' < '" +
                              home / "input" + "' > '" + home / "out" + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << read_file(home / "out");
  EXPECT_TRUE(fs::exists(png));
  // The menu waited for QGIS to close and then went on to its status pass.
  const std::string log = read_file(menu_folder + "/TARVOMENU.log");
  const std::size_t started = log.find("Running QGIS: " + P + "Scratch/makeUBMapqgis.py"),
                    closed = log.find("QGIS closed"), back = log.rfind("TARVO Returned to Main Menu");
  EXPECT_NE(started, std::string::npos) << log;
  EXPECT_NE(closed, std::string::npos) << log;
  EXPECT_TRUE(started < closed && closed < back && back != std::string::npos) << log;
}

TEST(SampleBatch, RunBatchStepsRunsEveryProgramAndTheLabelsTurnComplete) {
#ifdef __SANITIZE_ADDRESS__
  // The programs of a sanitizer build take minutes for the 18 parts; the
  // release build and the sample run in CI drive this road.
  GTEST_SKIP() << "the whole batch road runs in the release build";
#endif
  TempFolder folder;
  const std::string P = folder.path + "/sample project/";
  const std::string command = "python3 '" + std::string(TARVO_SOURCE_DIR) + "/examples/sample/generate.py' --size small '" +
                              P + "' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const auto menu = [&](const std::string& input, const std::string& answers) {
    auto t = std::make_unique<Menu>(input, answers);
    t->m.PROGRAMCWD = fs::path(TARVO_PROGRAM_DIR).parent_path().string();
    t->m.SETTINGSFOLDER = t->dir.path;
    t->m.NPROCESSORS = 8;  // six path-builder parts at a time
    t->window->set_text(1006, P + "SampleMetro.ctl");
    return t;
  };
  {
    // Before the set-up steps: the list of what is missing, after a "Parm" that is there.
    auto t = menu("", "yes");
    tarvomenu::run_step_button(t->m, tarvomenu::Step::Batch);
    EXPECT_EQ(t->boxes(), "Question: OK to run selected Batch steps?\n"
                          "Error: Not ready to run batch steps ( Equiv Block StatBuff District), Hit OK to return to "
                          "main menu\n");
  }
  {
    // The set-up steps whose programs the batch needs.
    auto t = menu("", "yes,yes,yes,yes,ok,ok");
    for (auto step : {tarvomenu::Step::StationBuffers, tarvomenu::Step::ZoneMatch, tarvomenu::Step::PrepareBlock,
                      tarvomenu::Step::DefineDistricts})
      tarvomenu::run_step_button(t->m, step);
  }
  {
    // Cancel in the scenario dialog: nothing runs.
    auto t = menu("click 1120\n", "yes,yes");
    for (int id : {1003, 1000}) t->window->set_checked(id, true);
    tarvomenu::run_step_button(t->m, tarvomenu::Step::Batch);
    EXPECT_FALSE(fs::exists(P + "Logfiles/cenflow.log"));
    EXPECT_FALSE(fs::exists(P + "Logfiles/skednet01.log"));
  }
  auto t = menu("click 1119\n", "yes,yes,ok");
  for (int id : {1003, 1000, 1001, 1008, 1002}) t->window->set_checked(id, true);
  t->window->set_checked(1101, true);  // the opening year
  tarvomenu::run_step_button(t->m, tarvomenu::Step::Batch);

  const std::string L = P + "Logfiles/";
  EXPECT_EQ(last_line(L + "cenflow.log").substr(22, 6), "End  :");
  for (int part = 1; part <= 18; ++part) {
    char name[32];
    std::snprintf(name, sizeof name, "skednet%02d.log", part);
    EXPECT_EQ(last_line(L + name).substr(22), "Skednet Successful") << name;
  }
  for (const char* copy : {"gtflosmerge01.log", "gtflosmerge02.log", "gtflosmerge03.log"})
    EXPECT_EQ(last_line(L + copy).substr(21), "Losmerge Successful") << copy;
  for (const char* copy : {"yearscale01.log", "yearscale02.log", "yearscale03.log"})
    EXPECT_EQ(last_line(L + copy).substr(21), "Yearscale Successful") << copy;
  for (const char* ctl : {"Cenflow.ctl", "Skednet01.ctl", "Skednet18.ctl", "GrowCtl3.ctl", "GrowCtlS3.ctl", "TARVOCtl.ctl"})
    EXPECT_TRUE(fs::exists(P + "Scratch/" + ctl)) << ctl;

  // The model ran to its end, so the menu keeps its report and says nothing.
  const std::string model_end = last_line(L + "TARVO.log");
  ASSERT_GE(model_end.size(), 22u) << model_end;
  EXPECT_EQ(model_end.substr(22), "TARVO successfully completed");
  EXPECT_EQ(t->boxes(), "Question: OK to run selected Batch steps?\n"
                        "Question: Warning: The standard import trip file (" + P +
                            "Inputs/TARVO_Imported_Trip_Tables.csv) exists but the TARVO mode is set to SYNTETHIC. OK "
                            "to Continue?\n");
  EXPECT_TRUE(fs::exists(P + "Reports/TR_Exist#NoBuild#Build-Project_TARVOY2028Results.prn"));

  for (int id : {1061, 1049, 1050, 1055, 1051}) EXPECT_EQ(common::rtrim(t->text(id)), "COMPLETE!") << id;
  EXPECT_EQ(t->list(0), "     1. TARVO Returned to Main Menu");
  t.reset();  // one scripted console at a time: a window must not outlive its console

  results_steps(menu, P);
  qgis_steps(menu, P);

  // A GTFS test of the build scenario without test paths: its two TR parts
  // on the two scratch zones, and a question for each listing.
  auto test = menu("click 1125\n", "yes,yes,yes,no,no");
  tarvomenu::run_step_button(test->m, tarvomenu::Step::GtfsTestBld);
  const std::string root = P + "Skims/TR_Build-Project_TARVO_Path_";
  EXPECT_EQ(test->boxes(), "Question: OK to run the GTFS Test for the Build Scenario?\n"
                           "Question: Warning: The standard import trip file (" + P +
                               "Inputs/TARVO_Imported_Trip_Tables.csv) exists but the TARVO mode is set to SYNTETHIC. "
                               "OK to Continue?\n"
                           "Confirm Non-Path GTFS Test: " + std::string(44, ' ') + "Non-Path GTFS Test. Hit Yes to continue or No to cancel\n"
                           "Question: Do you want to review Stop IDs in " + root + "PK_TR_BLD-_TESTinfo.prn?\n"
                           "Question: Do you want to review Stop IDs in " + root + "OP_TR_BLD-_TESTinfo.prn?\n");
  const std::string ctl = read_file(P + "Scratch/Skednet13.ctl");
  EXPECT_NE(ctl.find("TAZRoot=" + P + "Scratch/TR_\r\n"), std::string::npos);
  EXPECT_NE(ctl.find("OutputRoot=" + root + "PK_TR_BLD-_TEST\r\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(P + "Scratch/TR_zonedata.asc"));
  EXPECT_TRUE(fs::exists(root + "OP_TR_BLD-_TESTinfo.prn"));
  test.reset();

  // The path step with every scenario left out: nothing starts, the earlier
  // logs are judged, and a part whose log is gone ends the batch.
  fs::remove(platform::find_input(L + "skednet07.log"));
  auto again = menu("check 1110 off\ncheck 1111 off\ncheck 1112 off\nclick 1119\n", "yes,yes,ok");
  again->window->set_checked(1000, true);
  tarvomenu::run_step_button(again->m, tarvomenu::Step::Batch);
  EXPECT_EQ(again->boxes(), "Question: OK to run selected Batch steps?\n"
                            "Question: Warning: The standard import trip file (" + P +
                                "Inputs/TARVO_Imported_Trip_Tables.csv) exists but the TARVO mode is set to SYNTETHIC. "
                                "OK to Continue?\n"
                            "Error: Skednet (07) did not complete. Hit OK to return to main menu\n");
  EXPECT_FALSE(fs::exists(P + "Skims/TR_NoBuild_TARVO_Path_PK_TR_NOBLskim.csv"));
  EXPECT_TRUE(fs::exists(P + "Skims/TR_NoBuild_TARVO_Path_OP_TR_NOBLskim.csv"));
  EXPECT_EQ(common::rtrim(again->text(1049)), "Not Complete");
}

}  // namespace
