// The control files of the batch steps: on a generated sample project they
// carry what the sample's own control files carry, key by key, and each one
// reads back through its program's reader; their rules on small cases.
#include <cstdlib>
#include <filesystem>
#include <map>

#include "censusflow/control/control_file.h"
#include "censusflow/control/namelist.h"
#include "common/control_line.h"
#include "common/fortran_format.h"
#include "common/text.h"
#include "growth/control_file.h"
#include "growth/growth_run.h"
#include "menu_fixture.h"
#include "model/control/control_file.h"
#include "pathbuilder/control/control_file.h"
#include "pathbuilder/gtfs/date_time.h"
#include "platform/paths.h"

namespace {

using namespace menu_test;
namespace fs = std::filesystem;

// The carriage return is dropped so that files with CRLF and LF line ends give the same lines.
// Blank lines are kept, and an empty text gives an empty list.
std::vector<std::string> lines_of(const std::string& path) {
  std::istringstream in(read_file(path));
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

// Key and value as the key=value readers see them: the key upper-cased
// without blanks, the value trimmed; comments left out. Numbers compare as
// numbers, so "1.50" and "1.5" are one value.
std::vector<std::pair<std::string, std::string>> keyed(const std::vector<std::string>& lines) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const std::string& l : lines) {
    const std::size_t eq = l.find('=');
    // Lines without an equals sign, such as headings and group marks, are left out here, so a
    // difference in them goes unnoticed by the key comparison.
    if (eq == std::string::npos) continue;
    std::string key;
    for (char c : l.substr(0, eq))
      if (c != ' ') key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The growth program's path is the installation's, not the project's.
    if (key.empty() || key[0] == '!' || key == "GROWEXEFILENAME") continue;
    std::string value = common::trim(l.substr(eq + 1));
    // A value counts as a number only if strtod uses it up to its end: "1.50" and "1.5" both
    // become "1.500000", while "2030x" stays text. to_string keeps six decimals, so smaller
    // differences disappear.
    char* end = nullptr;
    const double v = std::strtod(value.c_str(), &end);
    if (!value.empty() && end && *end == '\0') value = std::to_string(v);
    out.emplace_back(key, value);
  }
  return out;
}

// The comparison goes by position, so the order of the keys and repeated keys count too. Only the
// first differing pair is reported, because one missing line would shift all the pairs after it. A
// surplus at the end of the longer list shows up in the size check alone.
void expect_same_keys(const std::vector<std::string>& menu, const std::vector<std::string>& sample,
                      const std::string& what) {
  const auto a = keyed(menu), b = keyed(sample);
  std::size_t n = std::min(a.size(), b.size()), k = 0;
  for (; k < n; ++k)
    if (a[k] != b[k]) break;
  EXPECT_EQ(a.size(), b.size()) << what;
  if (k < n) ADD_FAILURE() << what << ": line " << k << " menu " << a[k].first << "=" << a[k].second << ", sample "
                           << b[k].first << "=" << b[k].second;
}

// The census extraction's groups, read by its own reader.
censusflow::ControlValues cenflow_values(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  censusflow::ControlValues c;
  // The item list points into c, so reading the group fills c directly. The second read starts at
  // first.next, where the first one stopped, which means INPUTFILES has to stand before PARMS in
  // the text.
  const auto first = censusflow::read_namelist(text, 0, "INPUTFILES", censusflow::inputfiles_items(c));
  EXPECT_EQ(first.status, 0) << first.message;
  const auto second = censusflow::read_namelist(text, first.next, "PARMS", censusflow::parms_items(c));
  EXPECT_EQ(second.status, 0) << second.message;
  return c;
}

void expect_same_cenflow(const censusflow::ControlValues& a_in, const censusflow::ControlValues& b_in) {
  // The item lists hold pointers into the structures they are made from, so the comparison works
  // on local copies that outlive both lists.
  censusflow::ControlValues a = a_in, b = b_in;
  for (auto items : {std::pair{censusflow::inputfiles_items(a), censusflow::inputfiles_items(b)},
                     std::pair{censusflow::parms_items(a), censusflow::parms_items(b)}}) {
    ASSERT_EQ(items.first.size(), items.second.size());
    for (std::size_t i = 0; i < items.first.size(); ++i) {
      const auto& x = items.first[i];
      const auto& y = items.second[i];
      for (int e = 0; e < x.count; ++e)
        std::visit(
            [&](auto* p) {
              using T = std::remove_pointer_t<decltype(p)>;
              // Both lists come from the same function, so position i has the same name and type
              // on each side and the std::get finds its pointer type. The index in the message
              // counts from 1, as in the control file.
              EXPECT_EQ(p[e], std::get<T*>(y.target)[e]) << x.name << "(" << e + 1 << ")";
            },
            x.target);
    }
  }
}

// The control-line reader takes its date packing as a function; a date from the file is packed
// here as midnight of that day.
std::int64_t pack(int y, int mo, int d) { return pathbuilder::gtfs::PACKTIMEQQ8(y, mo, d, 0, 0, 0); }

// Lines are applied in file order onto default settings, so a later line for the same key wins,
// which is how an override takes effect. The finishing step runs once after the last line, with
// one fixed scratch folder, so that two results can be compared.
pathbuilder::RUNSETTINGS skednet_settings(const std::vector<std::string>& lines) {
  pathbuilder::RUNSETTINGS s;
  for (const auto& l : lines) pathbuilder::apply_control_line(s, l, pack);
  pathbuilder::finish_control_file(s, "/p/Scratch/");
  return s;
}

// The lines go through the menu's own writer to a real file, because the growth reader takes a
// file name. Each call overwrites the same grow.ctl, so the settings are returned by value before
// the next call.
growth::ControlValues growth_settings(const TempFolder& dir, const std::vector<std::string>& lines) {
  const std::string path = dir / "grow.ctl";
  EXPECT_TRUE(tarvomenu::write_control_file(path, lines));
  growth::GrowthRun run;
  run.PARMFILENAME = path;
  growth::read_control_file(run);
  return run.c;
}

// Both configurations of the sample: the planner's start, and comma-separated
// skims with special markets.
struct SampleControls : ::testing::TestWithParam<const char*> {};

TEST_P(SampleControls, EveryControlFileCarriesTheSamplesValuesAndReadsBack) {
  TempFolder folder;
  // The project folder has a blank in its name, so the paths in the shell command below need their
  // quotes.
  const std::string P = folder.path + "/sample project/";
  const std::string command = "python3 '" + std::string(TARVO_SOURCE_DIR) + "/examples/sample/generate.py' --size small --config " +
                              GetParam() + " '" + P + "' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  Menu t;
  t.m.PROGRAMCWD = fs::path(TARVO_PROGRAM_DIR).parent_path().string();
  t.m.SETTINGSFOLDER = t.dir.path;
  // The parameter file's name must be in the window before REFRESH, which reads the file and fills
  // the state that all the control-line functions below draw on. An unexpected box ends the test
  // there.
  t.window->set_text(1006, P + "SampleMetro.ctl");
  t.window->set_checked(1101, true);  // the sample grows to the opening year
  tarvomenu::REFRESH(t.m);
  ASSERT_EQ(t.boxes(), "");
  auto& m = t.m;
  // All three scenarios of every step are switched on, to match the sample's full set of control
  // files.
  m.SELEXTRACT = m.SELPATHS = m.SELSKIMMERGE = m.SELGROW = {true, true, true};
  tarvomenu::read_value_of_time(m);
  EXPECT_EQ(m.FAREFILEFOUND, 1);
  const std::string S = P + "Scratch/";

  const auto cen = tarvomenu::cenflow_control_lines(m);
  expect_same_keys(cen, lines_of(S + "Cenflow.ctl"), "Cenflow.ctl");
  expect_same_cenflow(cenflow_values(cen), cenflow_values(lines_of(S + "Cenflow.ctl")));

  for (int part = 1; part <= 18; ++part) {
    // The flag starts as true, so the check below shows that the call itself cleared it, which
    // means the district table was found.
    bool missing = true;
    const auto sk = tarvomenu::skednet_control_lines(m, part, &missing);
    EXPECT_FALSE(missing);
    char name[16];
    std::snprintf(name, sizeof name, "Skednet%02d.ctl", part);
    expect_same_keys(sk, lines_of(S + name), name);
    // Equal text is not enough: both versions also go through the path builder's reader, and the
    // feed count and the resulting file roots have to agree.
    const auto a = skednet_settings(sk), b = skednet_settings(lines_of(S + name));
    EXPECT_EQ(a.NFEEDS, b.NFEEDS) << name;
    EXPECT_EQ(a.OUTPUTROOT, b.OUTPUTROOT) << name;
    EXPECT_EQ(a.GTFEXPORTROOT, b.GTFEXPORTROOT) << name;
    EXPECT_EQ(a.PATHNAME, b.PATHNAME) << name;
  }

  // The special-market lines need the extraction's special tables; their
  // growth files are compared by key only (the reader wants those tables).
  const bool markets = m.IMPORTMODE > 1;
  // An empty file is enough here: the menu looks for the table's presence before it writes the
  // special-market lines, while the growth reader would want its contents.
  if (markets) write_file(m.IMPORTOUTPUTNAME + ".bin", "");
  for (int s = 0; s < 3; ++s)
    for (bool special : {false, true}) {
      // Scenario index s counts from 0 and the file names from 1, so s = 0 gives GrowCtl1.ctl and,
      // for the special markets, GrowCtlS1.ctl.
      const std::string name = std::string(special ? "GrowCtlS" : "GrowCtl") + std::to_string(s + 1) + ".ctl";
      const auto g = tarvomenu::grow_control_lines(m, s, special);
      expect_same_keys(g, lines_of(S + name), name);
      if (markets) continue;
      const auto a = growth_settings(t.dir, g);
      const auto b = growth_settings(t.dir, lines_of(S + name));
      EXPECT_EQ(a.OUTPUTZONE2ZONEFILENAME, b.OUTPUTZONE2ZONEFILENAME) << name;
      EXPECT_EQ(a.RUNYEAROPTION, b.RUNYEAROPTION) << name;
      EXPECT_EQ(a.SPECIALMKTSONLY, special) << name;
    }

  const auto model = tarvomenu::model_control_lines(m);
  expect_same_keys(model, lines_of(S + "TARVOCtl.ctl"), "TARVOCtl.ctl");
  // The model's reader lists the keys it does not know. An empty list catches a key misspelled in
  // the menu, which would otherwise be a setting without effect.
  EXPECT_EQ(tarvo::model::unknown_control_keys(model), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Configs, SampleControls, ::testing::Values("sample", "special-csv"));

// ------------------------------------------------------------- small cases
// A menu state with names built on a folder, without a parameter file.
struct Bare {
  Menu t;
  // The reference is bound to the member above it, so t must stay declared first.
  tarvomenu::TARVOMENUGLOBALS& m = t.m;
  Bare() {
    // The folders and the geography type have to be set before build_second_names, which makes the
    // file names from them. Folder names end in a slash because file names are simply appended.
    m.PROJECTFOLDER = t.dir.path + "/";
    for (const char* f : {"Inputs", "OutputData", "Scratch", "Logfiles", "Skims", "Reports", "GTFOutput"}) {
      fs::create_directories(t.dir / f);
      m.FOLDER[f] = t.dir / f + "/";
    }
    m.parms.PARMGEOGRAPHYTYPE = "TR";
    tarvomenu::build_second_names(m);
    m.RUNYEARNAME = "2030";
    m.BASEYEARNAME = "2020";
  }
};

TEST(BatchControls, CensusExtractionFile) {
  Bare b;
  auto& m = b.m;
  m.parms.PARMRUNTITLE = "Jo's line";
  m.CTPPFILENAME2[0] = {"a1", "", "c1"};
  m.CTPPFILENAME2[1] = {"a2", "", ""};
  // The selection's first entry is the current scenario, although the control file lists the build
  // one first: {true, false, false} gives ExtractCurrent=1 and 0 for the other two.
  m.SELEXTRACT = {true, false, false};
  m.parms.PARMTARVOHBWLINK4 = "";
  m.YRDEFVAR[24] = "5000";
  m.parms.PARMSUBURBCBDFLAG = 1;
  const auto l = tarvomenu::cenflow_control_lines(m);
  const std::string text = [&] {
    std::string s;
    for (const auto& x : l) s += x + "\n";
    return s;
  }();
  // The file numbers run on without gaps: c1 is the third entry of its row but becomes
  // ctpp1file(2). Numbering starts again at 1 for the next part.
  EXPECT_NE(text.find("  ctpp1file(1)='a1'\n  ctpp1file(2)='c1'\n  ctpp2file(1)='a2'\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  SuburbCBDFlag=1.0\n"), std::string::npos);
  EXPECT_NE(text.find("  TargHBWTrnTrp(4)=5000\n"), std::string::npos);
  EXPECT_NE(text.find("ExtractBuild=0\nExtractCurrent=1\nExtractNoBuild=0\n"), std::string::npos);
  const auto c = cenflow_values(l);
  EXPECT_EQ(common::rtrim(c.RUNTITLE), "Jo's line");  // doubled in the file, one again in the reader
  // Index 3 is the file's TargHBWTrnTrp(4); its 5000 comes from YRDEFVAR[24].
  EXPECT_EQ(c.TARGHBWTRNTRP[3], 5000.0f);
  EXPECT_EQ(c.SPECIALMKTSTYPE, "None");
}

TEST(BatchControls, PathBuilderBlocksWeightsAndOverride) {
  Bare b;
  auto& m = b.m;
  m.parms.PARMFGTYPE0FACTOR = "0.5";
  m.parms.PARMFGOTHERFACTOR = "1";
  m.parms.PARM251FGPATHTYPE = 1;
  m.parms.PARM2510BUSBIASMINUTES = "20";
  m.parms.PARM2511BUSBIASMINUTES = "15";
  m.parms.PARM2512BUSBIASMINUTES = "25";
  // The zone of the first row, Z12, is the one that part 1 prints as PrintICentroid; Z13 of the
  // second row is not used for it.
  write_file(m.DISTRICTFILENAME, "Downtown          Z12         1\n                  Z13         2\n");
  // The number in the override's name is the part it belongs to, so this one reaches part 2 only.
  // Its leading blanks are gone in the line the menu writes.
  write_file(b.t.dir / "Inputs/Skednetoverride02.ctl", "   WalkSpeed=2.5\n");
  const auto key_lines = [](const std::vector<std::string>& l, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& x : l)
      if (x.rfind(prefix, 0) == 0) out.push_back(x);
    return out;
  };
  const auto pk = tarvomenu::skednet_control_lines(m, 1, nullptr);
  EXPECT_EQ(key_lines(pk, "ConstMode0="), std::vector<std::string>{"ConstMode0=   7.50000"});  // 15 * (1 - 0.5)
  EXPECT_EQ(key_lines(pk, "ConstMode3="), std::vector<std::string>{"ConstMode3=  15.00000"});
  EXPECT_EQ(key_lines(pk, "PrintICentroid="), std::vector<std::string>{"PrintICentroid=Z12         "});
  // Part 2 is an off-peak part. It writes nine mode constants, and a reader of the file by
  // position must expect 4 ahead of 3 there.
  const auto op = tarvomenu::skednet_control_lines(m, 2, nullptr);
  const auto modes = key_lines(op, "ConstMode");
  ASSERT_EQ(modes.size(), 9u);
  EXPECT_EQ(modes[3].substr(0, 11), "ConstMode4=");  // off-peak: 4 before 3
  // The override comes last but for the end line that closes every file.
  ASSERT_GE(op.size(), 3u);
  EXPECT_EQ(op.front(), common::kMenuControlHeading);
  EXPECT_EQ(op[op.size() - 2], "WalkSpeed=2.5");
  EXPECT_EQ(op.back(), common::kMenuControlEnd);
  EXPECT_EQ(skednet_settings(op).WALKSPEED, 2.5f);
  // In part 4 mode 3 is shut out: it has no constant, its in-vehicle weight is 100000.0, and the
  // path builder's reader turns that into a use flag of 0. Part 17 writes no mode constants at
  // all.
  const auto fg = tarvomenu::skednet_control_lines(m, 4, nullptr);
  EXPECT_TRUE(key_lines(fg, "ConstMode3=").empty());
  EXPECT_EQ(key_lines(fg, "IVTTMode3="), std::vector<std::string>{"IVTTMode3=100000.0"});
  EXPECT_TRUE(key_lines(tarvomenu::skednet_control_lines(m, 17, nullptr), "ConstMode").empty());
  EXPECT_EQ(skednet_settings(fg).MODEUSEFLAG[3], 0);

  // A GTFS test without paths: no band buffer, the scratch zones, "_TEST".
  m.BATCHTESTSCEN = 3;
  m.TESTPATHSFLAG = false;
  const auto test = tarvomenu::skednet_control_lines(m, 13, nullptr);
  EXPECT_TRUE(key_lines(test, "BandBufferDistance").empty());
  EXPECT_TRUE(key_lines(test, "PrintICentroid").empty());
  EXPECT_EQ(key_lines(test, "TAZRoot="), std::vector<std::string>{"TAZRoot=" + m.SCRATCHROOTNAME});
  EXPECT_EQ(key_lines(test, "WarnSpeed(").size(), 7u);
  // Parts count from 1 and the output names from 0, so part 13 takes entry 12. The suffix keeps a
  // test's results apart from those of a full run.
  EXPECT_EQ(skednet_settings(test).OUTPUTROOT, m.SKEDNETOUTPUTFILENAME[12] + "_TEST");

  // A full batch without the district table stops at once.
  m.BATCHTESTSCEN = 0;
  fs::remove(m.DISTRICTFILENAME);
  bool missing = false;
  tarvomenu::skednet_control_lines(m, 1, &missing);
  EXPECT_TRUE(missing);
}

TEST(BatchControls, GrowthFiles) {
  Bare b;
  auto& m = b.m;
  m.RUNYEAROPTION = 4;
  struct Case {
    const char* yrdist;
    bool district;
  };
  // The district switch accepts "TRUE" and "True" but not "true", so the comparison is
  // case-sensitive beyond these two spellings.
  for (const Case& c : {Case{"TRUE", true}, Case{"True", true}, Case{"true", false}, Case{"F", false}, Case{"", false}}) {
    m.YRDEFVAR[22] = c.yrdist;
    const auto l = tarvomenu::grow_control_lines(m, 0, false);
    EXPECT_EQ(std::count(l.begin(), l.end(), "FactorLevel=District"), c.district ? 1 : 0) << c.yrdist;
  }
  // RUNYEAROPTION is 4, yet scenario 0 writes 1; the chosen option reaches the file from scenario
  // 1 on. With no override and no special-market lines, this is the last line of the file.
  EXPECT_EQ(tarvomenu::grow_control_lines(m, 0, false).back(), "RunYearOption= 1");
  EXPECT_EQ(tarvomenu::grow_control_lines(m, 1, false).back(), "RunYearOption= 4");
  // Synthetic mode: no special-market lines even with the base file present.
  write_file(m.IMPORTOUTPUTNAME + ".bin", "x");
  for (const auto& l : tarvomenu::grow_control_lines(m, 1, true)) EXPECT_EQ(l.find("SpecialMkts"), std::string::npos);
  // With mode 2 the special lines appear, since the base table written above is still there. For
  // scenario 2 the input name gets the suffix S and the output name the run year, 2030.
  m.IMPORTMODE = 2;
  const auto special = tarvomenu::grow_control_lines(m, 2, true);
  EXPECT_EQ(special.front(), "SPECIALMKTSONLY=TRUE");
  EXPECT_NE(std::find(special.begin(), special.end(), "SpecialMktsInFilename=" + m.IMPORTOUTPUTNAME + "S"), special.end());
  EXPECT_NE(std::find(special.begin(), special.end(), "SpecialMktsOutFilename=" + m.IMPORTOUTPUTNAME + "2030"),
            special.end());
  // The planner's override follows the menu's line and wins in the reader.
  m.IMPORTMODE = 1;
  write_file(b.t.dir / "Inputs/GrowOverride.ctl", "  Balance=Both\n");
  const auto over = tarvomenu::grow_control_lines(m, 1, false);
  // The override line is shifted left with its length kept, so its two leading blanks move to the
  // end. The reader takes the later Balance line, and Both is stored as 3.
  EXPECT_EQ(over.back(), "Balance=Both  ");
  EXPECT_EQ(growth_settings(b.t.dir, over).BALANCE, 3);
}

TEST(BatchControls, ModelFileTailSwitchesAndOverride) {
  Bare b;
  auto& m = b.m;
  // The preset fills the whole parameter set, so the geography type is set again after it and the
  // names are rebuilt from the result.
  parmfile::preset_parameter_set(m.parms);
  m.parms.PARMGEOGRAPHYTYPE = "TR";
  m.parms.PARM251PNRDENSITY[6][0] = "99.00";
  m.parms.PARM251PNRSHORTIVTT[3][0] = "99.00";
  tarvomenu::build_second_names(m);
  const std::string kFixedTail = "Quorix_OUTPUT=TRUE";
  auto l = tarvomenu::model_control_lines(m);
  auto at = std::find(l.begin(), l.end(), kFixedTail);
  // The test has to stop here if the line is missing, because the range below starts at at + 1,
  // which would lie past the end.
  ASSERT_NE(at, l.end());
  // Nothing advanced set: only the two rows 99 of the first column follow.
  EXPECT_EQ(std::vector<std::string>(at + 1, l.end()),
            (std::vector<std::string>{"PCTdensityconstantpnracc(99,1)=-99.99", "PNRTransitShortIVTT(99,1)=-99.99"}));
  // No XFRBALANCE: -495 does not fit F8.4; the access weight of -148.5 not F4.2.
  EXPECT_NE(std::find(l.begin(), l.end(), "GTFBoardCost=********"), l.end());
  // In full, -495.0000 takes nine characters in a field of eight and -148.50 seven in a field of
  // four. As in Fortran output, a number that does not fit fills its field with asterisks.
  EXPECT_NE(std::find(l.begin(), l.end(), "AccessWeight=****"), l.end());

  m.parms.PARM251FGPATHTYPE = 1;
  m.parms.PARM2510BUSBIASMINUTES = "12";
  m.parms.PARM2511BUSBIASMINUTES = "8";
  m.parms.PARM2512BUSBIASMINUTES = "15";
  m.parms.PARMFGTYPE0FACTOR = "0.25";
  m.parms.PARM251FGRULE = 1;
  m.parms.PARM251AUTOTIMEPNRRULE = 1;
  m.parms.PARM251FUTUREAUTOPNRRULE = 1;
  m.parms.PARM251SHORTPNRAUTORULE = 1;
  m.parms.PARMTARVOHBWGEN1 = "    1.6400";
  write_file(b.t.dir / "Inputs/TARVOOverride.ctl", "IVTTCoefficient=-0.020\n");
  l = tarvomenu::model_control_lines(m);
  // The part weight is the bus weight reduced by the factor: 8 * (1 - 0.25) = 6. The bus weight is
  // the 8 minutes of PARM2511BUSBIASMINUTES.
  EXPECT_NE(std::find(l.begin(), l.end(), "AltKNRFGpartweight=   6.00000"), l.end());
  EXPECT_NE(std::find(l.begin(), l.end(), "AltKNRFGbusweight=   8.00000"), l.end());
  // The value is shifted left within its ten characters, so its four leading blanks follow the
  // number.
  EXPECT_NE(std::find(l.begin(), l.end(), "HBWGen-0Car=1.6400    "), l.end());
  EXPECT_EQ(l.back(), "IVTTCoefficient=-0.020");
  // Every key the menu writes is one the model reads (the keys of the
  // menu's own that no model setting takes are the reader's known extras).
  EXPECT_EQ(tarvo::model::unknown_control_keys(l), std::vector<std::string>{});
}

}  // namespace

namespace {

TEST(BatchSteps, ValueOfTimeFromTheFareStructure) {
  struct Case {
    const char* file;
    double vot;
    const char* boxes;
  };
  // The key is matched without regard to case or blanks, and the last number wins: 12.5, then 14.
  // Lines that begin with ! or *, a line without a key and the longer key VOTE are passed over. A
  // value that is no number ends the reading with a warning, so 8 stays and the 20 after it is
  // never reached.
  const Case cases[] = {
      {"", -1.0, ""},
      {"VOT=12.5\nvot = 14\n", 14.0, ""},
      {"!VOT=9\n*VOT=9\n=9\nVOTE=9\nVOT=7\n", 7.0, ""},
      {"VOT=8\nVOT=cheap\nVOT=20\n", 8.0, "Warning: Fare Structure has a non-numeric VOT:cheap\n"},
  };
  for (const Case& c : cases) {
    Bare b;
    // An empty text writes no file and points the name at one that does not exist; otherwise the
    // name is set in the same call that writes the file.
    if (*c.file) write_file(b.m.FARESTRUCTUREFILENAME = b.t.dir / "Inputs/TARVO_fare_structure.ctl", c.file);
    else b.m.FARESTRUCTUREFILENAME = b.t.dir / "Inputs/none.ctl";
    tarvomenu::read_value_of_time(b.m);
    EXPECT_EQ(b.m.VOT, c.vot) << c.file;
    EXPECT_EQ(b.m.FAREFILEFOUND, *c.file ? 1 : 0) << c.file;
    EXPECT_EQ(b.t.boxes(), c.boxes) << c.file;
  }
}

TEST(BatchSteps, ResultsTakenOverReplaceTheTargetSetAndItsLog) {
  Bare b;
  auto& m = b.m;
  const std::string L = b.t.dir / "Logfiles/";
  write_file(L + "skednet01.log", " 00000 nmessage     12. Skednet Successful   \n");
  for (const char* suffix : {"skim.csv", "SKIMstops.txt", "trip_groups.txt"})
    write_file(m.SKEDNETOUTPUTFILENAME[0] + suffix, std::string("new ") + suffix);
  // The target has an old file the source lacks, and an old copy of one it has.
  write_file(m.SKEDNETOUTPUTFILENAME[6] + "PNRskim.bin", "old");
  write_file(m.SKEDNETOUTPUTFILENAME[6] + "skim.csv", "old");
  // Part 1's results replace those of part 7. PNRskim.bin must go because part 1 has none: left
  // behind, it would mix an old run's table into the new set.
  tarvomenu::copy_part_results(m, 1, 7);
  EXPECT_EQ(read_file(m.SKEDNETOUTPUTFILENAME[6] + "skim.csv"), "new skim.csv");
  EXPECT_EQ(read_file(m.SKEDNETOUTPUTFILENAME[6] + "trip_groups.txt"), "new trip_groups.txt");
  EXPECT_FALSE(fs::exists(m.SKEDNETOUTPUTFILENAME[6] + "PNRskim.bin"));
  // The copied log holds the success text from column 22, which the test accepts.
  EXPECT_EQ(read_file(L + "skednet07.log"), "00000 nmessage     12. Skednet Successful\r\n");
  // Part 1 has no trip_group_stops.txt, but the list still shows it, so a progress line does not
  // mean that a file was copied.
  EXPECT_EQ(b.t.list(b.t.list_count() - 1), "     1. +Copying ..trip_group_stops.txt from 1 to  7");
}

TEST(BatchSteps, ProjectPenaltyFileFromThePlannersFileAndTheStations) {
  Bare b;
  auto& m = b.m;
  write_file(b.t.dir / "Inputs/STOP_Project_Penalty.txt",
             "GTF File Number,Stop_ID,Project_Flag,MinLongitude,MinLatitude,MaxLongitude,MaxLatitude,WalkXtraTime,"
             "KNRXtraTime,PNRXtraTime,InternalXferXtraTime,ExternalXferXtraTime,FareZone\n"
             "2,S9,1.7,-1,-2,3,4,0.5,0,0,0,0,3\n");
  // Station lines: columns 71-76 use type and new flag, 77-111 extra times, 289-388 stop ids.
  const auto station = [](int use, int news, double walk, const std::vector<std::string>& ids, double other = 0) {
    std::string l(394, ' ');
    const std::string u = common::format_i(use, 3) + common::format_i(news, 3) + common::format_f(walk, 7, 2);
    l.replace(70, u.size(), u);
    l.replace(104, 7, common::format_f(other, 7, 2));
    for (std::size_t k = 0; k < ids.size(); ++k) l.replace(288 + 25 * k, ids[k].size(), ids[k]);
    return l + "\n";
  };
  write_file(m.STATIONDATAFILENAME, station(0, 1, 0, {"A", "B", "C"}) + station(5, 0, 0, {"D"}) +
                                        station(0, 0, 0, {"E"}) + station(0, 0, 0, {"F"}, -1.0));
  ASSERT_TRUE(tarvomenu::write_project_penalty_file(m));
  const auto out = lines_of(b.t.dir / "OutputData/STOP_Project_Penalty.txt");
  // Six lines are the header, the planner's S9, three for the new station's ids A, B and C, and
  // one for D.
  ASSERT_EQ(out.size(), 6u);
  // The project flag 1.7 is cut to 1, not rounded to 2, and the coordinates are written with six
  // decimals.
  EXPECT_EQ(out[1], "  2,S9,  1,  -1.000000,  -2.000000,   3.000000,   4.000000,  0.50,  0.00,  0.00,  0.00,  0.00,    3.");
  EXPECT_EQ(out[2].substr(0, 34), "  0,A                        ,  1.");
  EXPECT_EQ(out[4].substr(0, 5), "  0,C");  // E has nothing, F only a negative other-feed time: neither written
  EXPECT_EQ(out[5].substr(0, 30), "  0,D                        ,");
  // D's station has use type 5 and gives no extra times, yet all five are written as 1.00, with
  // fare zone 0.
  EXPECT_EQ(out[5].substr(out[5].size() - 41), "  1.00,  1.00,  1.00,  1.00,  1.00,    0.");

  // A header without a column: one message for it, then the box.
  write_file(b.t.dir / "Inputs/STOP_Project_Penalty.txt", "GTFFileNumber,Stop_ID\n");
  EXPECT_FALSE(tarvomenu::write_project_penalty_file(m));
  EXPECT_EQ(b.t.boxes(), "Error: Errors found in Project-Penalty file, check field definition\n");
}

}  // namespace
