// The set-up steps on a generated sample project, with the real programs of
// the build's TARVOCOMPONENTS, through the console: each step's program is
// started with the project's environment and judged by its log, the status
// labels follow the files, and the zone-to-zone query reports a pair of the
// sample.
#include <cstdlib>
#include <filesystem>

#include "common/text.h"
#include "common/zonepair/zone2zone_record.h"
#include "menu_fixture.h"
#include "platform/env.h"
#include "platform/paths.h"

namespace {

using namespace menu_test;
namespace fs = std::filesystem;

const std::string kFound = "FILES FOUND!   ", kMissing = "Files Not Found";

// Generated once for the tests of this file (a few seconds, small size).
struct SampleProject : ::testing::Test {
  static inline TempFolder* folder = nullptr;
  static inline std::string P;  // the project folder, with a blank in its path
  static void SetUpTestSuite() {
    folder = new TempFolder;
    P = folder->path + "/sample project/";
    const std::string command = "python3 '" + std::string(TARVO_SOURCE_DIR) +
                                "/examples/sample/generate.py' --size small '" + P + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }
  // A menu whose folder is the build's (its TARVOCOMPONENTS and DataTemplates),
  // with its settings kept out of it.
  std::unique_ptr<Menu> menu(const std::string& input, const std::string& answers) {
    auto t = std::make_unique<Menu>(input, answers);
    t->m.PROGRAMCWD = fs::path(TARVO_PROGRAM_DIR).parent_path().string();
    t->m.SETTINGSFOLDER = t->dir.path;
    t->window->set_text(1006, P + "SampleMetro.ctl");
    return t;
  }
  static std::string logs() { return P + "Logfiles/"; }
  static std::string last_line(const std::string& path) {
    std::istringstream in(read_file(platform::find_input(path)));
    std::string line, last;
    while (std::getline(in, line)) last = line;
    return common::rtrim(last);
  }
};

TEST_F(SampleProject, SetUpStepsRunTheirProgramsAndTheLabelsFollowTheFiles) {
  {
    auto t = menu("", "");
    tarvomenu::REFRESH(t->m);
    EXPECT_EQ(t->boxes(), "");
    for (int id : {1053, 1046, 1054, 1043, 1056, 1042}) EXPECT_EQ(t->text(id), kFound) << id;
    for (int id : {1040, 1058, 1038, 1037}) EXPECT_EQ(t->text(id), kMissing) << id;
    EXPECT_EQ(t->text(1061), "Not Complete");
    EXPECT_EQ(t->text(1104), "2020");
    EXPECT_EQ(t->text(1052), "SYNTHETIC");
    // The zone tools' environment is the one the sample was made for.
    std::istringstream env(read_file(P + "Scratch/sample_environment.txt"));
    int count = 0;
    for (std::string line; std::getline(env, line); ++count) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::string name = line.substr(0, line.find('='));
      EXPECT_EQ(name + "=" + platform::get_env(name), line);
    }
    EXPECT_EQ(count, 41);
  }
  // Steps 7, 9 and 10 in the order their inputs need, then step 8 by hand
  // (no GIS can be driven here) with AREATAB after it.
  auto t = menu("", "yes,yes,yes,yes,ok,ok");
  for (auto step : {tarvomenu::Step::StationBuffers, tarvomenu::Step::ZoneMatch, tarvomenu::Step::PrepareBlock,
                    tarvomenu::Step::DefineDistricts})
    tarvomenu::run_step_button(t->m, step);
  EXPECT_EQ(t->boxes(),
            "Question: OK to run the Station Buffer step?\n"
            "Question: OK to run the MPO-TAZ Equivalency Step?\n"
            "Question: OK to run the Pedestrian Environment step?\n"
            "Question: OK to run the Define Districts step?\n"
            "Manual User Step: Use Your GIS to edit " + P + "Districts/TR_DistrictZone.shp. Hit OK to continue\n"
            "Question: ***AFTER*** editing, Hit OK to generate the updated district.asc file used in TARVO. "
            "Otherwise click CANCEL.\n");
  EXPECT_EQ(last_line(logs() + "Catchmap.log").substr(22), "Catchmap Successful");
  EXPECT_EQ(last_line(logs() + "Zonematch.log").substr(22), "Zonematch Successful");
  EXPECT_EQ(last_line(logs() + "Walkfield.log").substr(22), "Walkfield Successful");
  EXPECT_EQ(last_line(logs() + "Areatab.log").substr(22), "Areatab Successful");
  for (int id : {1040, 1058, 1038, 1037}) EXPECT_EQ(t->text(id), kFound) << id;
  EXPECT_EQ(t->list(0), "     1. TARVO Returned to Main Menu");

  // A second run of a step replaces the log of the first.
  const auto first = fs::last_write_time(platform::find_input(logs() + "Walkfield.log"));
  tarvomenu::run_step_button(t->m, tarvomenu::Step::PrepareBlock);  // "no" by default: nothing runs
  EXPECT_EQ(fs::last_write_time(platform::find_input(logs() + "Walkfield.log")), first);
}

TEST_F(SampleProject, EditorLineFileAndForecastYears) {
  const std::string years = P + "Inputs/TARVOYearDef.ctl";
  const std::string before = read_file(years);
  // Step 4: Cancel first, then OK with the 20-year calendar year changed.
  auto t = menu("click 2\nset 1013 2050\nclick 1\n", "");
  tarvomenu::run_step_button(t->m, tarvomenu::Step::DefineYears);
  EXPECT_EQ(read_file(years), before);  // byte for byte
  tarvomenu::run_step_button(t->m, tarvomenu::Step::DefineYears);
  const std::string after = read_file(years);
  EXPECT_EQ(after.substr(0, 63), "* note year00=ctpp year whatever it may be e.g., 2000 or 2008\r\n");
  // the boarding target is the sample's route counts' sum: the step keeps it as it was
  const auto at = before.find("YRRIDERS=");
  ASSERT_NE(at, std::string::npos);
  const std::string riders = before.substr(at, before.find('\n', at) + 1 - at);
  EXPECT_NE(riders, "YRRIDERS=\r\n");
  for (const std::string& line : {std::string("YRTAZ=TAZ\r\n"), std::string("YR00POP=POP00\r\n"),
                                  std::string("YRFREMPLOY4=EMP48\r\n"), std::string("YR00YEAR=2000\r\n"),
                                  std::string("YRFRYEAR4=2050\r\n"), std::string("YRZONE=T\r\n"),
                                  std::string("YRDIST=F\r\n"), riders, std::string("YRSKIPSMOOTH=F\r\n"),
                                  std::string("YRFRCLONE4=\r\n")})
    EXPECT_NE(after.find(line), std::string::npos) << line;
  EXPECT_EQ(t->text(1107), "2050");
  write_file(years, before);

  // Step 2 starts the editor on the parameter file; the line file opens in the viewer.
  fs::remove(platform::find_input(logs() + "parmpad.log"));
  tarvomenu::run_step_button(t->m, tarvomenu::Step::EditParm);
  EXPECT_TRUE(fs::exists(platform::find_input(logs() + "parmpad.log")));
  tarvomenu::run_step_button(t->m, tarvomenu::Step::GenServPlan);
  const std::string out = ScriptedUi::text(t->ui_.out);
  EXPECT_NE(out.find("VIEW " + P + "Scratch/TARVOLineData.asc\n"), std::string::npos);
  EXPECT_EQ(t->boxes(), "");
}

TEST_F(SampleProject, TheZoneToZoneQueryReportsAPairOfTheSample) {
  auto t = menu("", "yes");
  tarvomenu::run_step_button(t->m, tarvomenu::Step::StationBuffers);  // the zone and station tables it needs
  // The census extraction writes the scenarios' zone-to-zone tables.
  ASSERT_EQ(tarvomenu::run_component(t->m, "CENFLOW", {tarvomenu::no_blank_form(P)}, "cenflow.log"),
            tarvomenu::Launch::Done);
  ASSERT_TRUE(tarvomenu::log_completed(t->m, "cenflow.log", "End  :"));
  tarvomenu::REFRESH(t->m);
  EXPECT_EQ(t->text(1061), "COMPLETE!   ");
  // The grown tables of the current year stand in here as copies of the
  // extracted ones (growing them needs the path builder's results).
  for (int s = 0; s < 3; ++s) {
    const std::string z2z = platform::find_input(t->m.ZONE2ZONEFILENAME[s]);
    const std::string grown = t->m.GROWNZ2ZFILENAME[s];
    fs::copy_file(z2z, grown, fs::copy_options::overwrite_existing);
    fs::copy_file(z2z.substr(0, z2z.size() - 4) + ".bin", grown.substr(0, grown.size() - 4) + ".bin",
                  fs::copy_options::overwrite_existing);
  }
  tarvomenu::REFRESH(t->m);
  EXPECT_EQ(t->text(1055), "COMPLETE!   ");

  // The first pair of the existing table.
  std::FILE* f = std::fopen((t->m.GROWNZ2ZFILENAME[0].substr(0, t->m.GROWNZ2ZFILENAME[0].size() - 4) + ".bin").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  common::zonepair::ZONE2ZONERECORD rec;
  ASSERT_TRUE(common::zonepair::read_binary(f, rec));
  std::fclose(f);
  const std::string from = common::trim(rec.p_zone()), to = common::trim(rec.a_zone());
  t->window->set_text(1011, from);
  t->window->set_text(1012, to);
  tarvomenu::Z2ZQUERYRUN(t->m);
  const std::string report = read_file(P + "Reports/TR_Exist#NoBuild#Build-Project_TARVOY2020Query.prn");
  EXPECT_EQ(report.substr(0, 27), "TARVO Query File - Year2020");
  for (const char* heading : {"Z2Z information-- Existing", "Z2Z information-- No-Build", "Z2Z information-- Build"})
    EXPECT_NE(report.find(heading), std::string::npos) << heading;
  EXPECT_NE(report.find(from), std::string::npos);
  EXPECT_NE(report.find(to), std::string::npos);
  EXPECT_NE(ScriptedUi::text(t->ui_.out).find("VIEW " + P + "Reports/TR_Exist#NoBuild#Build-Project_TARVOY2020Query.prn"),
            std::string::npos);
}

}  // namespace
