// Step 12 (the results report), step 13a (the user-benefit map) and the
// GIS scripts of both map steps, checked byte for byte against listings.
#include "mainmenu/menu/results.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "common/text.h"
#include "menu_fixture.h"
#include "model/benefits/zone_map.h"
#include "model/report/text_file.h"
#include "platform/env.h"
#include "zonetools/shared/polygon_shapefile_writer.h"

namespace {

using namespace menu_test;
namespace fs = std::filesystem;

// Expected texts live under the source tree, found through TARVO_SOURCE_DIR, so the tests don't
// depend on the folder they are started in.
std::string golden(const std::string& name) {
  return read_file(std::string(TARVO_SOURCE_DIR) + "/tests/mainmenu/data/" + name);
}

// Splits at CR LF and drops whatever follows the last pair: "a\r\nb" gives just "a". A lone line
// feed doesn't split and stays inside its line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    out.push_back(text.substr(at, end - at));
  return out;
}

// The project folder ends in a backslash and the menu folder does not, so the scripts are built
// from both forms. The labels mix texts in the report's style with worded ones.
tarvomenu::BenefitScriptInputs benefit_inputs(bool production) {
  tarvomenu::BenefitScriptInputs in;
  in.menu_folder = "C:\\TARVO";
  in.project_folder = "C:\\Work\\Run1\\";
  in.title = "Build-Project 2028";
  in.production = production;
  const char* labels[7] = {"-3: <    -150.00 minutes",
                           "-2:     -150.00 to      -75.00 minutes",
                           "Slightly Negative",
                           "Negligible",
                           "Slightly Postitive",
                           "Moderately Positive",
                           "Most Postitive"};
  // Pads to 40 columns, the width the label tests below expect of labels read from a report.
  for (std::size_t k = 0; k < 7; ++k) in.labels[k] = common::pad(labels[k], 40);
  return in;
}

tarvomenu::TimeTripScriptInputs time_trip_inputs() {
  return {"C:\\TARVO", "C:\\Work\\Run1\\", "PROJ-HBW-AllHH-Walk-TotalFG Trips to Downtown"};
}

TEST(MapScripts, AreWrittenAsListed) {
  using tarvomenu::kGisArcGisPro;
  using tarvomenu::kGisArcMap;
  // The listings pair ArcMap with the production end and ArcGIS Pro with the attraction end. The
  // two opposite pairings have no listing and are covered by the line comparison below.
  EXPECT_EQ(tarvomenu::benefit_map_script(kGisArcMap, benefit_inputs(true)), golden("ub_makemxd_production.py.golden"));
  EXPECT_EQ(tarvomenu::benefit_map_script(kGisArcGisPro, benefit_inputs(false)),
            golden("ub_makeUBMapaprx_attraction.py.golden"));
  EXPECT_EQ(tarvomenu::time_trip_map_script(kGisArcMap, time_trip_inputs()), golden("tt_makemxd.py.golden"));
  EXPECT_EQ(tarvomenu::time_trip_map_script(kGisArcGisPro, time_trip_inputs()),
            golden("tt_makeTimeTripaprx.py.golden"));

  // The other end changes only the lines that name it.
  for (int kind : {kGisArcMap, kGisArcGisPro}) {
    const auto p = lines_of(tarvomenu::benefit_map_script(kind, benefit_inputs(true)));
    const auto a = lines_of(tarvomenu::benefit_map_script(kind, benefit_inputs(false)));
    // Has to stop the test on a mismatch, because the loop below indexes the second script with
    // the line numbers of the first.
    ASSERT_EQ(p.size(), a.size());
    std::vector<std::size_t> differ;
    for (std::size_t k = 0; k < p.size(); ++k)
      if (p[k] != a[k]) differ.push_back(k + 1);
    const std::vector<std::size_t> want =
        kind == kGisArcMap ? std::vector<std::size_t>{4} : std::vector<std::size_t>{19, 20, 21};
    EXPECT_EQ(differ, want);
  }

  // Written whole, and the same twice.
  TempFolder dir;
  const std::string path = dir / "makemxd.py";
  const std::string text = tarvomenu::time_trip_map_script(kGisArcMap, time_trip_inputs());
  ASSERT_TRUE(tarvomenu::write_script(path, text));
  // The second write goes over an existing file. If it appended instead of replacing, the file
  // would hold the text twice and the comparison below would fail.
  ASSERT_TRUE(tarvomenu::write_script(path, text));
  EXPECT_EQ(read_file(path), text);
  // The parent folder doesn't exist: the writer reports failure by its result and is not expected
  // to create the folder.
  EXPECT_FALSE(tarvomenu::write_script(dir / "missing/makemxd.py", text));
}

// Checks the quoting twice: first single literals against a table, then whole scripts built from
// hostile texts. Python's ast module parses those scripts without running them, so neither the GIS
// nor its Python modules are needed.
TEST(MapScripts, PlannerTextStaysInsideItsLiteral) {
  struct Case {
    const char* text;
    bool raw;
    const char* literal;
  };
  // The flag asks for a raw literal but doesn't guarantee one. A text holding a double quote, or
  // ending in an odd backslash as "C:\Work\" does, comes back as an ordinary literal with its
  // backslashes doubled and its quotes escaped. A line feed is written as \x0a.
  const Case cases[] = {
      {"C:\\Work\\Run1\\UBMap.mxd", true, "r\"C:\\Work\\Run1\\UBMap.mxd\""},
      {"Downtown 2028", false, "\"Downtown 2028\""},
      {"C:\\Work\\", true, "\"C:\\\\Work\\\\\""},  // a raw literal cannot end in a backslash
      {"C:\\a\\\\", true, "r\"C:\\a\\\\\""},       // two can
      {"say \"hi\"", true, "\"say \\\"hi\\\"\""},
      {"a\\b\"\n", false, "\"a\\\\b\\\"\\x0a\""},
  };
  for (const Case& c : cases) EXPECT_EQ(tarvomenu::python_literal(c.text, c.raw), c.literal) << c.text;

  // A title and folders that would end a literal early still give a script
  // Python reads, with the texts as they were.
  if (std::system("command -v python3 > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3 to read the scripts";
  // The rest needs python3. The table above has already been checked when the test is skipped for
  // want of it.
  TempFolder dir;
  tarvomenu::BenefitScriptInputs in = benefit_inputs(true);
  // Three ways to break a literal in one title: a quote that closes it early, a line feed in the
  // middle, and a last backslash that would escape the closing quote.
  in.title = "A\"); import os; os.system(\"x\") #\nB\\";
  in.project_folder = "/home/p\"q/";
  in.menu_folder = "/opt/menu\\";
  // Unescaped, this label would close both its own string and the list around it.
  in.labels[0] = common::pad("\"]; del x #", 40);
  const std::string out = dir / "out.txt";
  std::string scripts;
  for (int kind : {tarvomenu::kGisArcMap, tarvomenu::kGisArcGisPro}) {
    const std::string script = dir / ("s" + std::to_string(kind) + ".py");
    write_file(script, tarvomenu::benefit_map_script(kind, in));
    scripts += " '" + script + "'";
  }
  // Each script: the kinds of statement Python finds outside the expected
  // ones (none), then every text constant.
  const std::string command =
      "python3 -c \"import ast,sys\nfor f in sys.argv[1:]:\n t=ast.parse(open(f).read())\n"
      " print([n.__class__.__name__ for n in t.body if not isinstance(n,(ast.Import,ast.Assign,"
      "ast.Expr,ast.For,ast.Delete))])\n for n in ast.walk(t):\n"
      "  if isinstance(n,ast.Constant) and isinstance(n.value,str): print(repr(n.value))\"" +
      scripts + " > '" + out + "'";
  // A script with broken syntax makes ast.parse raise, python3 then exits with a non-zero status,
  // and the test stops here.
  ASSERT_EQ(std::system(command.c_str()), 0) << read_file(out);
  const std::string seen = read_file(out);
  EXPECT_EQ(seen.substr(0, 3), "[]\n") << seen;
  // Written as Python's repr prints it: in single quotes because the text holds double ones, with
  // the line feed as \n and the backslash doubled. The script adds the words after the title.
  const std::string title = "'A\"); import os; os.system(\"x\") #\\nB\\\\ Production-End User Benefits'";
  const std::size_t first = seen.find(title);
  EXPECT_NE(first, std::string::npos) << seen;
  // Starts after the first script's "[]" line, which takes three characters, so a match here comes
  // from the second script.
  EXPECT_NE(seen.find("[]\n", 3), std::string::npos) << seen;
  EXPECT_NE(seen.find(title, first + 1), std::string::npos) << seen;
}

// The results report's class section as the model writes it, between lines
// that look like class lines but stand outside it.
std::string write_report(const std::string& path) {
  tarvo::model::benefits::BenefitClasses p, a;
  // Three breaks make seven classes, -3 to 3, mirrored about zero: 25, 75, 150 puts 75 to 150 in
  // class 2 and everything below -150 in class -3. The attraction end gets other breaks, so labels
  // taken from the wrong end show up.
  p.UBBREAK = {25, 75, 150};
  a.UBBREAK = {12, 32, 60};
  tarvo::model::TextFile out;
  // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns a
  // value.
  EXPECT_TRUE(out.open(path));
  out.line("    2     Before the heading");
  tarvo::model::benefits::write_class_table(out, p, a);
  out.line("    1     After the note");
  // Closed before the path is returned, because the callers read the file straight away.
  out.close();
  return path;
}

// Entry k of the array holds class k - 3: entry 0 is class -3, entry 4 is class 1 and entry 5 is
// class 2.
TEST(BenefitLabels, AreReadFromTheClassSectionOfTheChosenEnd) {
  TempFolder dir;
  const std::string report = write_report(dir / "r.prn");
  std::array<std::string, 7> labels;
  ASSERT_TRUE(tarvomenu::read_benefit_class_labels(report, true, labels));
  EXPECT_EQ(labels[0], common::pad("-3: <    -150.00 minutes", 40));
  EXPECT_EQ(labels[5], common::pad(" 2:       75.00 to      150.00 minutes", 40));
  EXPECT_EQ(labels[4], common::pad(" 1:       25.00 to       75.00 minutes", 40));
  // Reads into the array still filled from the production end, so labels that were not replaced
  // would fail the checks below.
  ASSERT_TRUE(tarvomenu::read_benefit_class_labels(report, false, labels));
  EXPECT_EQ(labels[5], common::pad(" 2:       32.00 to       60.00 minutes", 40));
  EXPECT_EQ(labels[1], common::pad("-2:      -60.00 to      -32.00 minutes", 40));

  // Without a section the labels stay; without a report nothing is read.
  write_file(dir / "none.prn", "    2     Not in a section\r\n");
  std::array<std::string, 7> kept = labels;
  // True means that the report could be read, not that labels were found. A caller that needs to
  // know whether there was a class section has to look at the labels.
  ASSERT_TRUE(tarvomenu::read_benefit_class_labels(dir / "none.prn", true, kept));
  EXPECT_EQ(kept, labels);
  EXPECT_FALSE(tarvomenu::read_benefit_class_labels(dir / "missing.prn", true, kept));
}

// Holds a menu on a scripted console. A test may call start several times for fresh state; P then
// names the new menu's folder, so paths built from an earlier P are stale.
struct ReportSteps : ::testing::Test {
  std::unique_ptr<Menu> t;
  std::string P;
  void start(const std::string& input, const std::string& answers) {
    // Destroys the old menu before the new one is built. Assignment alone would construct the new
    // one first, and two would exist at once.
    t.reset();
    t = std::make_unique<Menu>(input, answers);
    P = t->dir.path + "/";
    t->m.TARVOOUTPUTREPORT = P + "Reports/TR_A#B#C_TARVOY2028Results.prn";
    t->m.TARVOOUTPUTDATANAME = P + "OutputData/TR_A#B#C_TARVOY2028Results";
    // Marks the results as present although no report is written here. Tests of the refusal clear
    // this flag, and tests that need a report's contents write one.
    t->m.RESULTSOK = true;
    fs::create_directories(P + "Reports");
  }
  std::string list_out() const { return tarvo_test::ScriptedUi::text(t->ui_.out); }
};

TEST_F(ReportSteps, TheReportIsShownOnlyWhenTheResultsAreThere) {
  start("", "");
  t->m.RESULTSOK = false;
  tarvomenu::step_results_report(t->m);
  EXPECT_EQ(t->boxes(), "Error: Not ready to display report, Hit OK to return to main menu\n");
  EXPECT_FALSE(t->m.REFRESHFLAG);
  EXPECT_EQ(list_out().find("VIEW"), std::string::npos);
  // The box is followed by what is missing; before any status pass of
  // the session, nothing is known.
  EXPECT_EQ(t->list(1), "     2. The files have not been looked at since the menu started: press \"Update File Status\" "
                        "(1022)");

  // After a status pass that found nothing: every batch output.
  start("", "");
  t->m.RESULTSOK = false;
  // With the status pass marked as done and the other flags left as they were, the list names what
  // is missing instead of asking for an update.
  t->m.status_checked = true;
  tarvomenu::step_results_report(t->m);
  EXPECT_EQ(t->list(1), "     2. Missing: the census extraction's zone-to-zone tables (batch step Cenflow)");
  EXPECT_EQ(t->list(2), "     3. Missing: the path builder's skims of all 18 parts (batch step Skednet)");
  EXPECT_EQ(t->list(3), "     4. Missing: the model's results of the year ticked, Current Year:");

  // Every batch step ran, for the opening year, but the current year is ticked.
  start("", "");
  t->m.RESULTSOK = false;
  t->m.EXTRACTOK = t->m.PATHSOK = t->m.SKIMMERGEOK = t->m.status_checked = true;
  t->m.RUNYEAROPTION = 1;
  t->m.TARVOOUTPUTREPORT = P + "Reports/TR_A#B#C_TARVOY2020Results.prn";
  tarvomenu::step_results_report(t->m);
  // The exact count shows that the finished extraction and skims add no lines of their own.
  ASSERT_EQ(t->list_count(), 4);
  EXPECT_EQ(t->list(1), "     2. Missing: the model's results of the year ticked, Current Year:");
  EXPECT_EQ(t->list(2), "     3.   TR_A#B#C_TARVOY2020Results.prn and its tables");
  EXPECT_EQ(t->list(3), "     4. Tick the forecast year the model ran, or run batch step TARVO for this year");

  start("", "");
  tarvomenu::step_results_report(t->m);
  EXPECT_EQ(t->boxes(), "");
  EXPECT_EQ(t->list(0), "     1. Opening report file");
  // No report file was written in this case: the step hands the path to the viewer, going by the
  // flag.
  EXPECT_NE(list_out().find("VIEW " + t->m.TARVOOUTPUTREPORT + "\n"), std::string::npos) << list_out();
  EXPECT_TRUE(t->m.REFRESHFLAG);
}

TEST_F(ReportSteps, TheBenefitMapTakesItsLabelsAndAsksForTheMapByHand) {
  // Captures P by reference, so the text follows the folder of the latest start.
  const auto manual = [&] {
    return "Manual User Step: Use Your GIS to thematically plot User Benefits from: " + P +
           "OutputData/TR_A#B#C_TARVOY2028ResultsZONEMAP.shp. Hit OK to continue\n";
  };
  start("", "");
  t->m.RESULTSOK = false;
  tarvomenu::step_benefit_map(t->m);
  EXPECT_EQ(t->boxes(), "Error: Not ready to create User Benefits map, Hit OK to return to main menu\n");

  // Cancelled: nothing read, nothing shown, no refresh.
  start("click 2\n", "");
  write_report(t->m.TARVOOUTPUTREPORT);
  tarvomenu::step_benefit_map(t->m);
  EXPECT_EQ(t->boxes(), "");
  EXPECT_FALSE(t->m.REFRESHFLAG);
  EXPECT_EQ(t->m.UBCLASSLABEL[0], "");

  // Attraction end from the report; then a report without the section keeps them.
  start("check 1134 on\nclick 1\nclick 1\n", "");
  write_report(t->m.TARVOOUTPUTREPORT);
  tarvomenu::step_benefit_map(t->m);
  EXPECT_EQ(t->boxes(), manual());
  EXPECT_TRUE(t->m.REFRESHFLAG);
  EXPECT_FALSE(t->m.UBMAPPA);
  // The highest attraction break is 60; the production end would have given 150 here.
  EXPECT_EQ(t->m.UBCLASSLABEL[6], common::pad(" 3: >      60.00 minutes", 40));
  EXPECT_NE(list_out().find("Map field UBCLASS_A (attraction end) of "), std::string::npos);
  write_file(t->m.TARVOOUTPUTREPORT, "no classes here\r\n");
  tarvomenu::step_benefit_map(t->m);
  EXPECT_EQ(t->m.UBCLASSLABEL[6], common::pad(" 3: >      60.00 minutes", 40));

  // Without a report: the defaults, misspellings included.
  start("click 1\n", "");
  tarvomenu::step_benefit_map(t->m);
  EXPECT_EQ(t->boxes(), manual());
  for (std::size_t k = 0; k < 7; ++k)
    EXPECT_EQ(common::rtrim(t->m.UBCLASSLABEL[k]), tarvomenu::kDefaultBenefitClassLabels[k]);
  EXPECT_EQ(common::rtrim(t->m.UBCLASSLABEL[6]), "Most Postitive");
}

// With QGIS the model's benefit map is drawn as it stands: a map whose shapes
// or table are missing ends the step with a box before QGIS starts.
TEST_F(ReportSteps, TheBenefitMapInQgisNeedsTheModelsMap) {
  const std::string display = platform::get_env("DISPLAY"), wayland = platform::get_env("WAYLAND_DISPLAY");
  platform::unset_env("DISPLAY");
  platform::unset_env("WAYLAND_DISPLAY");
  // First pass: no map files, so the box names the .shp. Second pass: the .shp exists, so it names
  // the .dbf.
  for (const char* present : {"", ".shp"}) {
    SCOPED_TRACE(present);
    start("click 1\n", "");
    fs::create_directories(P + "bin");
    fs::create_directories(P + "OutputData");
    write_file(P + "bin/qgis", "#!/bin/sh\n");
    write_file(P + "bin/python3", "#!/bin/sh\necho ran > '" + P + "ran'\n");
    fs::permissions(P + "bin/qgis", fs::perms::owner_all);
    fs::permissions(P + "bin/python3", fs::perms::owner_all);
    t->m.PROJECTFOLDER = P;
    tarvomenu::resolve_project_folders(t->m, true);
    t->m.GISFILENAME = P + "bin/qgis";
    tarvomenu::GISTYPECHECK(t->m);
    const std::string stem = t->m.TARVOOUTPUTDATANAME + "ZONEMAP";
    if (*present) write_file(stem + present, "x");
    tarvomenu::step_benefit_map(t->m);
    EXPECT_EQ(t->boxes(), "Error: User Benefit Map File " + stem + (*present ? ".dbf" : ".shp") +
                              " Not Found, Hit OK to return to main menu\n");
    EXPECT_FALSE(fs::exists(P + "ran"));
    EXPECT_FALSE(t->m.REFRESHFLAG);
  }
  // The environment belongs to the whole process, so later tests would otherwise run without the
  // display.
  if (!display.empty()) platform::set_env("DISPLAY", display);
  if (!wayland.empty()) platform::set_env("WAYLAND_DISPLAY", wayland);
}

// Builds a one-polygon map, makes the working copy for both ends and compares the tables byte by
// byte. The copy may differ from the model's table in two bytes of one field name.
TEST(BenefitWorkingCopy, NamesTheChosenEndsClassUbclassAndChangesNothingElse) {
  TempFolder dir;
  const std::vector<zonetools::DbfFieldSpec> fields = {
      {"ST-CO-TAZ", 'C', 12, 0},  {"DISTRICT", 'N', 3, 0},    {"DIST_NAME", 'C', 5, 0},   {"NOB_TRAN_P", 'F', 10, 2},
      {"BLD_TRAN_P", 'F', 10, 2}, {"DEL_TRAN_P", 'F', 10, 2}, {"USERBEN_P", 'F', 10, 2},  {"UBCLASS_P", 'N', 3, 0},
      {"UBCLASS2_P", 'C', 40, 0}, {"NOB_TRAN_A", 'F', 10, 2}, {"BLD_TRAN_A", 'F', 10, 2}, {"DEL_TRAN_A", 'F', 10, 2},
      {"USERBEN_A", 'F', 10, 2},  {"UBCLASS_A", 'N', 3, 0},   {"UBCLASS2_A", 'C', 40, 0}};
  std::tm date{};
  zonetools::PolygonShapefileWriter w(dir / "runZONEMAP", fields, date);
  common::shapefile::ShapeRecord s;
  // Type 5 is a polygon. Its ring is closed, with the fourth point equal to the first, and the
  // part index counts points from 1.
  s.SHAPERECTYPE = 5, s.SHAPERECNPARTS = 1, s.SHAPERECNPOINTS = 4, s.SHAPERECPARTINDEX = {1};
  s.SHAPERECPOINTS = {{-74, 40}, {-74, 40.1}, {-73.9, 40}, {-74, 40}};
  s.SHAPERECBOX = {-74, 40, -73.9, 40.1};
  w.write(s, std::string(static_cast<std::size_t>(w.dbf_record_length()), ' '));
  ASSERT_EQ(w.commit(), zonetools::PolygonShapefileWriter::Part::None);
  const std::string model = read_file(dir / "runZONEMAP.dbf");
  // A DBF header has 32 bytes and then 32 for each field, so the eighth field's name starts at 32
  // + 7 * 32 = 256. The positions expected below rest on this.
  ASSERT_EQ(model.substr(256, 9), "UBCLASS_P");
  for (bool production : {true, false}) {
    // An empty result means success; otherwise it is the message. The second pass writes over the
    // first copy, so it must start again from the model's table or the production name would stay
    // shortened.
    EXPECT_EQ(tarvomenu::make_benefit_working_copy(dir / "runZONEMAP", dir / "ActiveZoneMap", production), "");
    const std::string copy = read_file(dir / "ActiveZoneMap.dbf");
    ASSERT_EQ(copy.size(), model.size());
    std::vector<std::size_t> differ;  // counted from 1
    for (std::size_t k = 0; k < copy.size(); ++k)
      if (copy[k] != model[k]) {
        differ.push_back(k + 1);
        // The suffix is overwritten with NUL bytes, which end a DBF field name, so "UBCLASS_P"
        // reads as "UBCLASS" and no later byte moves.
        EXPECT_EQ(copy[k], '\0');
      }
    // Counted from 1: "_P" is at 256 + 7 + 1 = 264 and 265. UBCLASS_A is the fourteenth field, its
    // name starts at 32 + 13 * 32 = 448, and "_A" is at 456 and 457.
    const std::vector<std::size_t> want =
        production ? std::vector<std::size_t>{264, 265} : std::vector<std::size_t>{456, 457};
    EXPECT_EQ(differ, want);
    EXPECT_EQ(read_file(dir / "ActiveZoneMap.shp"), read_file(dir / "runZONEMAP.shp"));
    EXPECT_FALSE(fs::exists(dir / "ActiveZoneMap.prj"));  // the model's map had none
  }
  // Takes away the table but leaves the shapes, so the message has to name the .dbf.
  fs::remove(dir / "runZONEMAP.dbf");
  EXPECT_EQ(tarvomenu::make_benefit_working_copy(dir / "runZONEMAP", dir / "ActiveZoneMap", true),
            "The user benefit map table " + dir / "runZONEMAP.dbf cannot be read");
}

}  // namespace
