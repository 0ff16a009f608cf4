/*
 * Exercises the special market part of calibration: re-running the growth program on two control
 * files and summing the regrown trips, then copying, opening and updating the second base file. A
 * shell script stands in for the growth program; its mode file picks success or a kind of failure,
 * and its calls file records the control files it was given. Most growth tests go through
 * GrowthRun, whose rerun gives the message that ended the run, or an empty string. The base file
 * tests write small files, call the code and read the bytes or records back.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <tuple>

#include "common/zonepair/special_market_record.h"
#include "model/calib/special_market_base.h"
#include "platform/env.h"
#include "tests/model_calib/calib_fixture.h"

using namespace tarvo::model;
using tarvo_test::CalibFixture;
using tarvo_test::run_end;
namespace zp = common::zonepair;

namespace {

// Zone fields are 12 characters padded with blanks, not NUL-terminated: an 11-character zone gets
// one trailing blank, and anything past 12 is cut.
std::array<char, 12> key(const std::string& k) {
  std::array<char, 12> a{};
  a.fill(' ');
  for (std::size_t i = 0; i < k.size() && i < 12; ++i) a[i] = k[i];
  return a;
}

// The values are chosen so that a sum shows which records were counted. The first value is 10 in
// one record and 1 in the other, so 11 means both, 1 means only the pair special at both ends, and
// 0 means neither.
void write_grown(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  zp::SPECMKTRECORD r;
  r.P_ZONE = key("01001$00001");  // only the production end is special
  r.A_ZONE = key("01001000002");
  for (int i = 0; i < 18; ++i) r.VALUES[static_cast<std::size_t>(i)] = 10.0f;
  zp::write_record(f, r);
  r.A_ZONE = key("01001$00002");  // both ends special
  for (int i = 0; i < 18; ++i) r.VALUES[static_cast<std::size_t>(i)] = static_cast<float>(i + 1);
  zp::write_record(f, r);
  std::fclose(f);
}

// The growth program stand-in: behaves as the file "mode" in its folder says
// and lists every control file it was given in "calls".
void write_stand_in(const std::string& bin, const std::string& logs, const std::string& grown) {
  std::filesystem::create_directories(bin);
  // The script takes its output name from the control file it is given, ignoring case and dropping
  // everything up to the equals sign and the blanks after it, then adds .bin. A mode it does not
  // list exits 0 without a log or a file, so an exit code of 0 alone does not prove success.
  tarvo_test::write_file(bin + "/YEARSCALE",
                         "#!/bin/sh\n"
                         "echo \"$1\" >> '" + bin + "/calls'\n"
                         "out=$(grep -i specialmktsoutfilename \"$1\" | sed 's/^[^=]*= *//')\n"
                         "ok=' nmessage    7     7. Yearscale Successful'\n"
                         "case $(cat '" + bin + "/mode') in\n"
                         "  ok) cp '" + grown + "' \"$out.bin\"; echo \"$ok\" > '" + logs + "/yearscale.log'; exit 0;;\n"
                         "  fail) echo ' nmessage    2     2. ERROR: no zones' > '" + logs + "/yearscale.log'; exit 2;;\n"
                         "  nofile) echo \"$ok\" > '" + logs + "/yearscale.log'; exit 0;;\n"
                         "  *) exit 0;;\n"
                         "esac\n");
  ::chmod((bin + "/YEARSCALE").c_str(), 0755);
}

// A complete set-up for a re-run that succeeds; the tests then spoil one setting or file at a
// time. The member initialisers of bin and logs use dir, which exists by then because the
// CalibFixture base is built first.
struct GrowthRun : CalibFixture {
  std::string bin = dir / "bin", logs = dir / "logs";
  GrowthRun() {
    std::filesystem::create_directories(logs);
    write_grown(dir / "grown-source.bin");
    write_stand_in(bin, logs, dir / "grown-source.bin");
    // The environment belongs to the whole process, so each new GrowthRun points the log folder at
    // its own. Two alive at once would share the folder of the later one.
    platform::set_env("TARVOLogfileDirectory", logs + "/");
    ControlSettings& c = mc.control;
    c.SPECIALMKTSBASEFILE1 = dir / "base1";
    c.SPECIALMKTSBASEFILE2 = dir / "base2";
    // The leading blanks are deliberate: the name must be trimmed before 2 or 3 and .ctl are
    // added, or the control files written below would not be found.
    c.GROWCTLFILENAME = "  " + (dir / "GrowCtlS");
    c.GROWEXEFILENAME = bin + "/yearscale.exe";  // only its folder counts
    // This must be the file the control files below name as their output once .bin is added;
    // otherwise the re-run is refused before it starts.
    c.SPECIALMKTSFILENAME(Scenario::NoBuild) = dir / "grown.bin";
    c.SPECIALMKTSTYPE = "SPECIAL";
    c.RUNYEAROPTION = 2;
    c.RUNYEARNAME = "2045";
    for (const char* n : {"2", "3"})
      tarvo_test::write_file(dir / (std::string("GrowCtlS") + n + ".ctl"),
                             "SPECIALMKTSONLY=TRUE\n SpecialMktsOutFilename = " + (dir / "grown") + "\n");
    set_mode("ok");
  }
  void set_mode(const std::string& m) { tarvo_test::write_file(bin + "/mode", m + "\n"); }
  std::string rerun() {
    SpecialMarketBaseFile base;
    return run_end([&] { rerun_special_market_growth(mc, base); });
  }
};

}  // namespace

TEST(GrowthRerun, RunsYearscaleTwiceAndReportsTheRegrownTotals) {
  GrowthRun g;
  ASSERT_EQ(g.rerun(), "");
  EXPECT_EQ(tarvo_test::read_lines(g.bin + "/calls"),
            (std::vector<std::string>{g.dir / "GrowCtlS2.ctl", g.dir / "GrowCtlS3.ctl"}));
  const auto& sums = g.mc.inputs.special_markets.SPECIALMARKETSSUM[0][1];
  EXPECT_EQ(sums[0], 11.0);   // 10 + 1: both records count for "SPECIAL"
  EXPECT_EQ(sums[17], 28.0);  // 10 + 18
  // The log names the program started.
  ASSERT_FALSE(g.mc.messages.empty());
  EXPECT_NE(g.mc.messages[0].find(g.bin + "/YEARSCALE"), std::string::npos);
  const auto lines = g.report();
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[1], "Summary of Special Market Trips for Application Year: 2045");
  EXPECT_EQ(lines[2], " (Updated--After Re-running Yearscale)");
  // Each purpose takes six of the 18 values and each car class two of those six. The 0-car row
  // therefore holds values 1, 2, 7, 8, 13 and 14, and each sum is 10 plus its position: 11, 12,
  // 17, 18, 23, 24. The 2+ car row starts four further on, at 15.
  EXPECT_EQ(lines[6], "0 car HH           11        12        17        18        23        24");
  EXPECT_EQ(lines[8], "2+ car HH          15        16        21        22        27        28");
}

TEST(GrowthRerun, IncrementalCountsOnlyPairsSpecialAtBothEndsAndOtherTypesNothing) {
  for (const auto& [type, first] : std::vector<std::pair<std::string, double>>{{"INCREMENTAL", 1.0}, {"NONE", 0.0}}) {
    GrowthRun g;
    g.mc.control.SPECIALMKTSTYPE = type;
    ASSERT_EQ(g.rerun(), "") << type;
    EXPECT_EQ(g.mc.inputs.special_markets.SPECIALMARKETSSUM[0][1][0], first) << type;
  }
}

TEST(GrowthRerun, EachFailureOfTheGrowthProgramEndsTheRun) {
  struct Case {
    std::string mode, expect;
  };
  // The three cases fail at successive checks: a non-zero exit code, then exit 0 without a success
  // line in the log, then a success line without an output file. The mode "nothing" reaches the
  // script's default branch.
  for (const Case& c : std::vector<Case>{{"fail", "failed (exit code 2)"},
                                         {"nothing", "did not report success"},
                                         {"nofile", "did not write its special market file"}}) {
    GrowthRun g;
    // A grown file left from an earlier run must not pass for this run's.
    write_grown(g.dir / "grown.bin");
    g.set_mode(c.mode);
    const std::string end = g.rerun();
    EXPECT_NE(end.find(c.expect), std::string::npos) << c.mode << ": " << end;
    EXPECT_NE(end.find(g.bin + "/YEARSCALE"), std::string::npos) << end;
    EXPECT_EQ(tarvo_test::read_lines(g.bin + "/calls").size(), 1u) << c.mode;  // the second run never starts
    EXPECT_TRUE(std::filesystem::exists(g.dir / "grown.bin")) << c.mode;  // a failed run keeps the earlier file
  }
}

TEST(GrowthRerun, SkippedForTheCurrentYearOrWithoutBothBaseFiles) {
  GrowthRun g;
  g.mc.control.RUNYEAROPTION = 1;
  EXPECT_EQ(g.rerun(), "");
  g.mc.control.RUNYEAROPTION = 2;
  // A name of blanks counts as no file. The year option is back at 2 here, so this name alone
  // causes the skip.
  g.mc.control.SPECIALMKTSBASEFILE1 = "  ";
  EXPECT_EQ(g.rerun(), "");
  // The script creates this file the first time it starts, so its absence shows that neither
  // control file was run.
  EXPECT_FALSE(std::filesystem::exists(g.bin + "/calls"));
  EXPECT_EQ(g.report().size(), 0u);
}

TEST(GrowthRerun, AGrowthControlFileThatWritesAnotherFileThanTheModelReadsIsRefusedNamingBoth) {
  GrowthRun g;
  write_grown(g.dir / "grown.bin");  // an old file: it must never be reported as re-grown
  tarvo_test::write_file(g.dir / "GrowCtlS3.ctl", "SPECIALMKTSONLY=TRUE\nSpecialMktsOutFilename=" + (g.dir / "other") + "\n");
  // The check on its own and the re-run must both refuse. Only the second control file is wrong,
  // so both files have to be checked before the first run starts.
  for (const auto& end : {run_end([&] { check_growth_rerun_files(g.mc); }), g.rerun()}) {
    EXPECT_NE(end.find(g.dir / "other.bin"), std::string::npos) << end;
    EXPECT_NE(end.find(g.dir / "GrowCtlS3.ctl"), std::string::npos) << end;
    EXPECT_NE(end.find(g.dir / "grown.bin"), std::string::npos) << end;
    EXPECT_NE(end.find("SpecialMktsFilename2"), std::string::npos) << end;
  }
  EXPECT_FALSE(std::filesystem::exists(g.bin + "/calls"));  // refused before the growth program ran
  EXPECT_EQ(g.report().size(), 0u);
  // The same file under another spelling passes; no re-run due, no check.
  tarvo_test::write_file(g.dir / "GrowCtlS3.ctl", "SpecialMktsOutFilename=" + g.dir.path + "/./grown\n");
  EXPECT_EQ(run_end([&] { check_growth_rerun_files(g.mc); }), "");
  // The mismatch is put back, so that the pass below can come only from the year option.
  tarvo_test::write_file(g.dir / "GrowCtlS3.ctl", "SpecialMktsOutFilename=" + (g.dir / "other") + "\n");
  g.mc.control.RUNYEAROPTION = 1;
  EXPECT_EQ(run_end([&] { check_growth_rerun_files(g.mc); }), "");
}

TEST(GrowthRerun, TheGrowthControlFileIsReadThroughTheCheckedLines) {
  GrowthRun g;
  const std::string ctl = g.dir / "GrowCtlS3.ctl";
  const std::string out = "SpecialMktsOutFilename=" + (g.dir / "grown");
  // A byte-order mark and CR CR LF line ends name the same output.
  tarvo_test::write_file(ctl, "\xEF\xBB\xBF" + out + "\r\r\nSPECIALMKTSONLY=TRUE\r\r\n");
  EXPECT_EQ(run_end([&] { check_growth_rerun_files(g.mc); }), "");
  // Damage ends the run naming the file and line, not as a file naming no output.
  const std::pair<std::string, std::string> damaged[] = {
      {out + "\nSPECIALMKTSONLY=TR", "Input file cut short (line 2 has no line end): "},
      {out + "\nSPECIAL" + std::string(1, '\0') + "MKTSONLY=TRUE\n", "Input file holds a NUL byte in line 2: "},
      {"", "Input file has no records: "},
  };
  for (const auto& [bytes, error] : damaged) {
    tarvo_test::write_file(ctl, bytes);
    EXPECT_EQ(run_end([&] { check_growth_rerun_files(g.mc); }), "Growth control file: " + error + ctl);
  }
}

TEST(GrowthRerun, ProgramIsYearscaleInTheKeysFolderOrBesideTheModelNeverThePath) {
  TempFolder d;
  // The script is only looked up here and never started, so the grown file x need not exist.
  write_stand_in(d / "a", d.path, d / "x");
  std::filesystem::create_directories(d / "b");
  tarvo_test::write_file(d / "b/other", "#!/bin/sh\n");
  ::chmod((d / "b/other").c_str(), 0755);
  EXPECT_EQ(growth_program(d / "a/anything.exe", d / "b"), d / "a/YEARSCALE");
  // Folder b holds an executable, but not one called YEARSCALE, so the search moves on to the
  // model's folder.
  EXPECT_EQ(growth_program(d / "b/other", d / "a"), d / "a/YEARSCALE");
  std::vector<std::string> tried;
  EXPECT_EQ(growth_program("YEARSCALE", d / "b", &tried), "");  // a bare name is not searched for
  EXPECT_EQ(tried, std::vector<std::string>{d / "b/YEARSCALE"});

  GrowthRun g;
  g.mc.control.GROWEXEFILENAME = d / "b/other";
  std::filesystem::remove(g.bin + "/YEARSCALE");
  EXPECT_NE(g.rerun().find("YEARSCALE not found"), std::string::npos);
}

TEST(SpecialMarketBase, CopyReplacesTheSecondBaseFileAndAMissingSourceEndsTheRun) {
  CalibFixture f;
  f.mc.control.SPECIALMKTSBASEFILE1 = f.dir / "b1";
  f.mc.control.SPECIALMKTSBASEFILE2 = f.dir / "b2";
  // A base file is three files sharing one stem. Each source holds "new" plus its own suffix, so a
  // copy that went to the wrong member of the set would show.
  for (const char* s : {".bin", ".dcb", "FieldStatus.txt"}) {
    tarvo_test::write_file(f.dir / (std::string("b1") + s), std::string("new") + s);
    tarvo_test::write_file(f.dir / (std::string("b2") + s), "old");
  }
  EXPECT_EQ(run_end([&] { copy_special_market_base_files(f.mc); }), "");
  // The copy is staged: the earlier file stands until the growth re-run needs it.
  EXPECT_EQ(tarvo_test::read_file(f.dir / "b2.dcb"), "old");
  EXPECT_EQ(tarvo_test::read_file(f.mc.files.staged.read_path(f.dir / "b2.bin")), "new.bin");
  commit_special_market_base_files(f.mc);
  EXPECT_EQ(tarvo_test::read_file(f.dir / "b2.dcb"), "new.dcb");
  EXPECT_EQ(tarvo_test::read_file(f.dir / "b2FieldStatus.txt"), "newFieldStatus.txt");
  std::filesystem::remove(f.dir / "b1.dcb");
  EXPECT_NE(run_end([&] { copy_special_market_base_files(f.mc); }).find("b1.dcb"), std::string::npos);
}

TEST(SpecialMarketBase, PairRecordGetsModelledAllModeTripsWhereTheInputHadNone) {
  CalibFixture f;
  f.mc.control.SPECIALMKTSBASEFILE1 = f.dir / "b1";
  f.mc.control.SPECIALMKTSBASEFILE2 = f.dir / "b2";
  {
    std::FILE* out = std::fopen((f.dir / "b2.bin").c_str(), "wb");
    zp::SPECMKT4YRECORD r;
    for (int n = 1; n <= 3; ++n) {
      r.P_ZONE = key("01001$0000" + std::to_string(n));
      r.A_ZONE = key("01001000009");
      r.SMVAL.fill(static_cast<float>(n));
      zp::write_record(out, r);
    }
    std::fclose(out);
  }
  // The existing scenario's input gave HBO all-mode trips for 1-car households only.
  f.mc.inputs.special_markets.SPECIALMARKETSSUM[0][0][6 + 3] = 5.0;
  SpecialMarketBaseFile base;
  open_special_market_base_file(f.mc, base);
  // One figure per car class: 0, 1 and 2+ cars. The update below passes them for purpose 2, HBO,
  // and counts records from 1, so record 2 is recs[1] when read back.
  const float trips[3] = {7.5f, 8.5f, 9.5f};
  const auto update = [&](std::int64_t n, const std::string& p, const std::string& a) {
    return run_end([&] { update_special_market_base_record(f.mc.inputs.special_markets, f.mc.say(), base, n, p, a, 2, trips); });
  };
  EXPECT_EQ(update(2, "01001$00002", "01001000009"), "");
  // Record 3 holds zone 01001$00003, so the zones of record 2 do not match it. The refused updates
  // must leave their records as written, which the loops over recs[0] and recs[2] check.
  EXPECT_EQ(update(3, "01001$00002", "01001000009"),
            "Rec:      3 ProdZn mis-match in Spec Mkts Base file 01001$00003 -01001000009  vs. 01001$00002 -01001000009");
  EXPECT_NE(update(1, "01001$00001", "01001000008").find("Attr Zn mis-match"), std::string::npos);
  EXPECT_NE(update(4, "x", "y").find("record 4"), std::string::npos);
  ASSERT_TRUE(base.close());

  std::FILE* in = std::fopen((f.dir / "b2.bin").c_str(), "rb");
  std::vector<zp::SPECMKT4YRECORD> recs;
  zp::SPECMKT4YRECORD r;
  while (zp::read_record(in, r)) recs.push_back(r);
  std::fclose(in);
  ASSERT_EQ(recs.size(), 3u);
  // Each purpose has 24 values, so HBO starts at 24. Its first six are pairs for 0, 1 and 2+ cars
  // with the all-mode trips second, at 1, 3 and 5. Only those may change, and 24 + 3 stays at 2
  // because the input sum for 1-car households is 5, not 0.
  const auto& v = recs[1].SMVAL;
  EXPECT_EQ(v[24 + 1], 7.5f);  // HBO 0-car
  EXPECT_EQ(v[24 + 3], 2.0f);  // HBO 1-car: the input had trips
  EXPECT_EQ(v[24 + 5], 9.5f);  // HBO 2+car
  EXPECT_EQ(v[1], 2.0f);       // other purposes untouched
  EXPECT_EQ(v[24 + 0], 2.0f);
  for (float x : recs[0].SMVAL) EXPECT_EQ(x, 1.0f);
  for (float x : recs[2].SMVAL) EXPECT_EQ(x, 3.0f);
}

TEST(SpecialMarketBase, OnlyTheExistingScenariosApplicationPassCompletesTheBaseFile) {
  CalibFixture f;
  f.mc.control.SPECIALMKTSBASEFILE1 = f.dir / "b1";
  f.mc.control.SPECIALMKTSBASEFILE2 = f.dir / "b2";
  {
    std::FILE* out = std::fopen((f.dir / "b2.bin").c_str(), "wb");
    zp::SPECMKT4YRECORD r;
    r.P_ZONE = key("01001$00001");
    r.A_ZONE = key("01001000009");
    zp::write_record(out, r);
    std::fclose(out);
  }
  open_special_market_base_file(f.mc, f.mc.calib.district.base);
  f.mc.loads.PERSONTRIPSOUT2(Own::One) = 4.0f;
  CalibrationState& cs = f.mc.calib;
  cs.NITER = 1;
  cs.PURP = 1;
  // Reads through a second handle while the base file is still open, so an update must have
  // reached the file by the time the call returns. SMVAL[3] is the all-mode figure of 1-car
  // households for purpose 1, the class given 4 trips above.
  auto value = [&] {
    std::FILE* in = std::fopen((f.dir / "b2.bin").c_str(), "rb");
    zp::SPECMKT4YRECORD r;
    EXPECT_TRUE(zp::read_record(in, r));
    std::fclose(in);
    return r.SMVAL[3];
  };
  const auto complete = [&](std::int64_t n, const std::string& p, const std::string& a) {
    complete_special_market_base(cs.district.base, cs, f.mc.loads, f.mc.inputs.special_markets, f.mc.say(), n, p, a);
  };
  // With NITER at 1, pass 2 is the application pass and scenario 1 the existing one; only the two
  // together write. That case has to come last, because its 4 stays in the file and would spoil
  // the zero checks.
  for (const auto& [iter, k, expect] : std::vector<std::tuple<int, int, float>>{{1, 1, 0.0f}, {2, 2, 0.0f}, {2, 1, 4.0f}}) {
    cs.ITER = iter;
    cs.k = k;
    complete(1, "01001$00001", "01001000009");
    EXPECT_EQ(value(), expect) << "pass " << iter << ", scenario " << k;
  }
  ASSERT_TRUE(cs.district.base.close());
  // A pair that meets a closed base file changes nothing and ends nothing.
  EXPECT_EQ(run_end([&] { complete(7, "x", "y"); }), "");
}
