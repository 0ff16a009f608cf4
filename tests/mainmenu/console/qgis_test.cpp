// QGIS as the outside GIS: its recognition, the default from the PATH, the
// scripts' quoting and the command that runs them, and what the station
// editing reports afterwards. The scripts themselves run on a real project
// in the sample batch test.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "common/text.h"
#include "mainmenu/menu/qgis.h"
#include "mainmenu/menu/stations.h"
#include "menu_fixture.h"
#include "platform/env.h"

namespace {

using namespace menu_test;
namespace fs = std::filesystem;

// Only the last part of the path counts, in either case of letters. After "qgis" may come a
// version number, "-ltr", ".bin" or ".sh". A bare dash, other letters, or anything in front of the
// name makes it unknown, and so does qgis_process, which is a separate command-line program.
// Unknown programs and a blank path give 0.
TEST(Qgis, IsRecognisedByItsNameWithVersionOrWrapperAndNothingElse) {
  const std::pair<const char*, int> cases[] = {
      {"/usr/bin/qgis", 4},        {"/opt/QGIS", 4},          {"/usr/bin/qgis-ltr", 4},
      {"/usr/bin/qgis.bin", 4},    {"/opt/q/qgis-ltr.bin", 4}, {"/opt/q/qgis.sh", 4},
      {"/opt/q/qgis-3.22.16", 4},  {"/opt/q/qgis3", 4},       {"/usr/bin/qgis_process", 0},
      {"/usr/bin/qgis_process.bin", 0}, {"/opt/q/qgisx", 0},  {"/opt/q/myqgis", 0},
      {"C:\\TransCAD\\tcw.exe", 0}, {"/opt/q/qgis-", 0},      {"", 0},
  };
  for (const auto& [path, kind] : cases) EXPECT_EQ(tarvomenu::gis_kind(path), kind) << path;
  Menu t;
  t.m.GISFILENAME = "/usr/bin/qgis-ltr";
  tarvomenu::GISTYPECHECK(t.m);
  EXPECT_EQ(t.m.GISTYPE, tarvomenu::kGisQgis);
  EXPECT_EQ(t.text(1059), "QGIS");
  // The same menu goes from a known program to an unknown one, so a type or label left from the
  // first check would be noticed.
  t.m.GISFILENAME = "/opt/gis/tcw.exe";
  tarvomenu::GISTYPECHECK(t.m);
  EXPECT_EQ(t.m.GISTYPE, 0);
  EXPECT_EQ(t.text(1059), "No GIS Selected");
}

TEST(Qgis, ThePickerKeepsQgisAndClearsWhatItDoesNotRecognise) {
  // The script holds one answer for each of the three OPENGIS calls below, in order: a known
  // program, an unknown one and a cancelled dialog.
  Menu t("file /opt/gis/qgis-ltr\nfile /opt/gis/tcw64\ncancel\n");
  tarvomenu::OPENGIS(t.m);
  EXPECT_EQ(t.m.GISTYPE, tarvomenu::kGisQgis);
  EXPECT_EQ(t.text(1007), "/opt/gis/qgis-ltr");
  EXPECT_EQ(t.text(1059), "QGIS");
  tarvomenu::OPENGIS(t.m);
  // An unknown program isn't kept beside the warning: the stored name, the text field and the
  // label all go back to the state without a GIS.
  EXPECT_EQ(t.m.GISFILENAME, "");
  EXPECT_EQ(t.text(1007), "");
  EXPECT_EQ(t.text(1059), "No GIS Selected");
  tarvomenu::OPENGIS(t.m);  // cancelled: nothing changes
  EXPECT_EQ(t.text(1007), "");
  // Programs are listed, not "*.exe" files.
  EXPECT_EQ(t.boxes().find(".exe"), std::string::npos);
  EXPECT_NE(t.boxes().find("Open file: Programs|<executable>|All files (*.*)|*.*||\n"
                           "Warning: Warning: /opt/gis/tcw64 is not a recognized GIS so manual GIS steps will be "
                           "prompted. Hit OK to continue\n"),
            std::string::npos);
}

// Start-up without a stored GIS takes qgis from the PATH; a stored program
// of no kind is dropped, as is a blank one.
TEST(Qgis, StartUpTakesQgisFromThePathWhenTheSettingsNameNone) {
  TempFolder dir;
  // The working folder and PATH belong to the whole process, so they are saved here and put back
  // once the four runs are done, before the results are compared.
  const std::string cwd = fs::current_path().string(), path = platform::get_env("PATH");
  fs::create_directories(dir / "bin");
  write_file(dir / "bin/qgis", "#!/bin/sh\n");
  ::chmod((dir / "bin/qgis").c_str(), 0755);
  fs::current_path(dir.path);
  platform::set_env("TARVO_MENU_FOLDER", dir.path);
  // PATH is cut down to this one folder, so a QGIS installed on the machine can't be picked up
  // instead of the stub.
  platform::set_env("PATH", dir / "bin");
  // Runs the menu once and returns the first line of the settings it saves, which holds the GIS
  // program. A null settings pointer writes no file, and trailing blanks are cut before the
  // comparison.
  const auto run = [](const char* settings, TempFolder& d) {
    if (settings) write_file(d / "TARVOMENU.ctl", settings);
    ScriptedUi ui("click 2\n", "");
    std::vector<char*> argv{const_cast<char*>("TARVOMENU")};
    EXPECT_EQ(tarvomenu::run_menu(1, argv.data()), 0);
    std::istringstream saved(read_file(d / "TARVOMENU.ctl"));
    std::string gis;
    std::getline(saved, gis);
    return common::rtrim(gis);
  };
  // The run without settings must come first: each run leaves a saved TARVOMENU.ctl behind, and a
  // later null would find that file. In the second run the first line is empty, which is a stored
  // but blank GIS.
  const std::string none = run(nullptr, dir), blank = run("\n/py/python.exe\n", dir);
  const std::string other = run("/opt/gis/tcw.exe\n", dir), chosen = run("/opt/qgis-ltr/bin/qgis-ltr\n", dir);
  platform::set_env("PATH", path);
  platform::unset_env("TARVO_MENU_FOLDER");
  fs::current_path(cwd);
  EXPECT_EQ(none, dir / "bin/qgis");
  EXPECT_EQ(blank, dir / "bin/qgis");
  // A stored program that isn't recognised is dropped but not replaced by the qgis on the PATH,
  // although that one is available here.
  EXPECT_EQ(other, "");
  EXPECT_EQ(chosen, "/opt/qgis-ltr/bin/qgis-ltr");
}

// Paths and labels reach the script as Python literals that give them back
// byte for byte, whatever they hold; every script compiles.
TEST(Qgis, ScriptTextsComeBackUnchangedAndEveryScriptCompiles) {
  TempFolder dir;
  // Each text could break a naively quoted literal: by a line break or mixed quotes, by a final
  // backslash that would swallow the closing quote, by control and multi-byte characters, or by a
  // triple quote that would end the literal early and turn the rest into code.
  const std::vector<std::string> texts = {
      "/home/pl/it's \"odd\" \\ folder\nline two/Reports/map",
      "C:\\temp\\new\\",
      "tab\there, bell\a, caf\xc3\xa9",
      "\"\"\"); import os; os.system('false') #",
  };
  using tarvomenu::qgis::MapKind;
  for (MapKind kind : {MapKind::Stations, MapKind::Districts, MapKind::TimeTrips, MapKind::Benefits}) {
    tarvomenu::qgis::Parameters p;
    for (std::size_t k = 0; k < texts.size(); ++k) p.emplace_back("T" + std::to_string(k), tarvomenu::qgis::text(texts[k]));
    // L and P carry the same texts inside a list and a list of pairs, so the quoting is tested in
    // nested values as well.
    p.emplace_back("L", tarvomenu::qgis::list(texts));
    p.emplace_back("P", tarvomenu::qgis::pairs({{texts[0], texts[1]}}));
    write_file(dir / "script.py", tarvomenu::qgis::script(kind, p));
    // Compiled, not run: the values are read back from the module's syntax tree.
    write_file(dir / "read.py",
               "import ast, sys\n"
               "tree = ast.parse(open(sys.argv[1], encoding='utf-8').read())\n"
               "values = {}\n"
               "for node in tree.body:\n"
               "    if isinstance(node, ast.Assign) and isinstance(node.targets[0], ast.Name):\n"
               "        try: values[node.targets[0].id] = ast.literal_eval(node.value)\n"
               "        except ValueError: pass\n"
               "out = [values['T%d' % k] for k in range(4)] + values['L'] + list(values['P'][0])\n"
               "sys.stdout.buffer.write('\\0'.join(out).encode('utf-8'))\n");
    // The shell gets each path in single quotes, so the temporary folder's name must not hold one.
    // A script with a syntax error makes ast.parse fail, python3 exits with a non-zero status, and
    // the assertion below prints the command.
    const std::string command = "python3 '" + dir / "read.py" + "' '" + dir / "script.py" + "' > '" + dir / "out" + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // The expected bytes follow the reader's order: T0 to T3, the four entries of L, then the
    // first pair of P. That makes ten texts with nine NULs between them and none at the end.
    std::string want;
    for (const auto& t : texts) want += t + '\0';
    for (const auto& t : texts) want += t + '\0';
    want += texts[0] + '\0' + texts[1];
    EXPECT_EQ(read_file(dir / "out"), want);
  }
}

TEST(Qgis, RunsInQgisWithADisplayAndInItsPythonWithout) {
  Menu t;
  fs::create_directories(t / "bin");
  write_file(t / "bin/qgis", "#!/bin/sh\n");
  write_file(t / "bin/python3", "#!/bin/sh\n");
  ::chmod((t / "bin/qgis").c_str(), 0755);
  ::chmod((t / "bin/python3").c_str(), 0755);
  // Both programs are empty stubs. The test only compares the argument lists that command builds
  // and starts nothing.
  t.m.GISFILENAME = t / "bin/qgis";
  tarvomenu::GISTYPECHECK(t.m);
  EXPECT_TRUE(tarvomenu::qgis::usable(t.m));
  const std::string display = platform::get_env("DISPLAY"), wayland = platform::get_env("WAYLAND_DISPLAY");
  // Either variable could announce a display, so both are controlled: first DISPLAY alone is set,
  // then neither.
  platform::unset_env("WAYLAND_DISPLAY");
  platform::set_env("DISPLAY", ":7");
  const auto windowed = tarvomenu::qgis::command(t.m, "/p/Scratch/make.py");
  platform::unset_env("DISPLAY");
  const auto drawn = tarvomenu::qgis::command(t.m, "/p/Scratch/make.py");
  // A variable that was unset or blank before reads as an empty string and is left unset.
  if (!display.empty()) platform::set_env("DISPLAY", display);
  if (!wayland.empty()) platform::set_env("WAYLAND_DISPLAY", wayland);
  EXPECT_EQ(windowed, (std::vector<std::string>{t / "bin/qgis", "--nologo", "--noversioncheck", "--code",
                                                "/p/Scratch/make.py"}));
  // Without a display the script goes to the python3 beside the QGIS program, with no QGIS
  // options.
  EXPECT_EQ(drawn, (std::vector<std::string>{t / "bin/python3", "/p/Scratch/make.py"}));
  // A QGIS that is not there is no QGIS to use: the steps work by hand.
  t.m.GISFILENAME = t / "gone/qgis";
  tarvomenu::GISTYPECHECK(t.m);
  // gis_kind would accept this name, so usable also has to check that the program exists.
  EXPECT_FALSE(tarvomenu::qgis::usable(t.m));
}

TEST(Qgis, StationChangesAreCountedBySequenceNumberAndName) {
  namespace st = tarvomenu::stations;
  // Builds a station line through hold_line, with the name padded to 35 characters. The comma in
  // "Depot, North" checks that a name isn't split when the lines are compared.
  const auto line = [](double lat, double lon, int seq, const std::string& name) {
    st::StationValues v;
    v.LATITUDE = lat;
    v.LONGITUDE = lon;
    v.STATIONSEQ = seq;
    v.STATION = common::pad(name, 35);
    return st::hold_line(v);
  };
  const std::vector<std::string> before = {line(38.5, -121.5, 1, "Depot, North"), line(38.6, -121.4, 2, "Midtown"),
                                           line(38.7, -121.3, 3, "Old Town")};
  // Station 1 is unchanged, station 2 keeps its number and name but moves from 38.6 to 38.61,
  // station 3 is gone, and 4 and 5 are new. The total of 4 counts the stations after the edit.
  const std::vector<std::string> after = {line(38.5, -121.5, 1, "Depot, North"), line(38.61, -121.4, 2, "Midtown"),
                                          line(38.8, -121.2, 4, "Riverside"), line(38.9, -121.1, 5, "Airport")};
  const st::StationChanges c = st::compare_stations(before, after);
  EXPECT_EQ(c.stations, 4);
  EXPECT_EQ(c.added, 2);
  EXPECT_EQ(c.moved, 1);
  EXPECT_EQ(c.removed, 1);
  const st::StationChanges same = st::compare_stations(before, before);
  EXPECT_EQ(same.added + same.moved + same.removed, 0);
}

}  // namespace
