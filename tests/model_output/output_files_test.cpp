// The output pass end to end on a small fixture: three scenarios and three
// purposes of two pairs each, their scratch, project and factor files, the
// factor alignment of the later scenarios, then the total-purpose, gain and
// loss and condensed tables read back through their dictionaries.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "common/table_dictionary.h"
#include "model/output/summary_files.h"
#include "model/output/trip_records.h"
#include "tests/model_output/output_fixture.h"

namespace model_output_test {
namespace {

const std::string kP = "060010000101", kA = "060010000102";

std::vector<std::string> text_lines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

// The fields of a table line by its dictionary.
std::map<std::string, std::string> fields(const std::string& line, const common::TableDictionary& d) {
  std::map<std::string, std::string> f;
  EXPECT_EQ(static_cast<int>(line.size()), d.record_length);
  for (const auto& fld : d.fields)
    f[fld.name] = line.substr(static_cast<std::size_t>(fld.start - 1), static_cast<std::size_t>(fld.width));
  return f;
}
double num(const std::map<std::string, std::string>& f, const std::string& name) { return std::stod(f.at(name)); }

// A table read back: one field map per line.
std::vector<std::map<std::string, std::string>> table(const OutRun& run, const std::string& name) {
  const auto d = common::read_table_dictionary(run.out(name + ".dct"));
  EXPECT_TRUE(d) << name;
  std::vector<std::map<std::string, std::string>> rows;
  if (!d) return rows;
  for (const std::string& line : text_lines(run.out(name + ".asc"))) rows.push_back(fields(line, *d));
  return rows;
}

// Scenario k, purpose p: pair 1 has walk trips 2k + p on the fixed-guideway
// path for 0-car households (100 person trips); pair 2 has nothing. The
// existing scenario marks its first factor; the build scenario's walk path
// uses the project.
// The factor records of the earlier scenarios for the run's own pair.
void aligned_factors(MODELCOMMON& mc, int k) {
  read_aligned_factors(mc.control, mc.calib, mc.outputs.files.existing, mc.outputs.files.nobuild, mc.say(), k,
                       mc.market.record, mc.stations.STATIONGROUPFACTOR_, mc.stations.STATIONGROUPFLAG_);
}

void run_purpose(OutRun& run, int k, int p) {
  MODELCOMMON& mc = run.mc;
  begin_pair_outputs(step_outputs(mc), k, p, false);
  run.pair(kP, kA);
  aligned_factors(mc, k);
  if (k == 1) mc.stations.STATIONGROUPFACTOR(1, 1, 1, 1, 1, 1) = 2.5f;
  if (k == 2) {
    EXPECT_FLOAT_EQ(mc.stations.STATIONGROUPFACTOR(1, 1, 1, 1, 1, 1), 2.5f);
  }
  mc.stations.PROJECTFLAG(p, 1, 1, 1) = k == 3 ? 1 : 0;
  run.trips(1, 1, 1, static_cast<float>(2 * k + p));
  // The segments add person trips by class only; the total is the output's.
  mc.loads.PERSONTRIPSOUT(Own::Zero) = 100.0f;
  finish_pair(pair_outputs(mc), k, p);
  run.pair(kA, kP);
  aligned_factors(mc, k);
  finish_pair(pair_outputs(mc), k, p);
  end_pair_outputs(step_outputs(mc), k, p);
}

TEST(OutputFiles, ScratchFactorAndCondensedTablesOfAThreeScenarioRun) {
  OutRun run;
  for (int k = 1; k <= 3; ++k)
    for (int p = 1; p <= 3; ++p) run_purpose(run, k, p);

  // Scratch and factor files hold every pair, empty ones included. They
  // are staged: the run reads them under their temporary names.
  const auto staged = [&](const std::string& name) { return run.mc.files.staged.read_path(run.out(name)); };
  EXPECT_FALSE(std::filesystem::exists(run.out("HBWEXST.skr")));
  EXPECT_EQ(std::filesystem::file_size(staged("HBWEXST.skr")), 2u * 378u);
  EXPECT_EQ(std::filesystem::file_size(staged("NHBBLD-.skr")), 2u * 378u);
  EXPECT_EQ(std::filesystem::file_size(staged("HBOPROJ.skr")), 2u * 378u);
  EXPECT_EQ(std::filesystem::file_size(staged("HBWNOBLfactors.bin")), 2u * 567u);
  const std::string fb = bytes_of(staged("HBWEXSTfactors.bin"));
  EXPECT_EQ(fb.substr(0, 27), "BAS" + kP + kA);
  EXPECT_EQ(fb.substr(27, 4), std::string("\x00\x00\x20\x40", 4));  // 2.5
  EXPECT_EQ(bytes_of(staged("HBOBLD-factors.bin")).substr(0, 3), "BLD");

  // Project trips by district pair: the build scenario's walk trips of each purpose.
  EXPECT_FLOAT_EQ(run.mc.outputs.MODELTRIPDATAP(Purpose::HBO, Path::FGO, Access::Walk, Own::Zero, District{1}, District{2}), 8.0f);
  EXPECT_FLOAT_EQ(run.mc.outputs.MODELTOTSUMP(Purpose::NHB, Path::FGO, Access::Walk, Own::Zero), 9.0f);

  write_summary_outputs(run.mc);
  ASSERT_TRUE(run.mc.files.staged.commit_all().empty());

  // The existing scenario's HBW table: the empty pair is left out.
  auto rows = table(run, "HBWEXST");
  ASSERT_EQ(rows.size(), 1u);
  auto& r = rows[0];
  EXPECT_EQ(r["CITYCODE"], "BAS");
  EXPECT_EQ(r["Blank1"], " ");
  EXPECT_EQ(r["PZONE"], kP);
  EXPECT_EQ(r["AZONE"], kA);
  EXPECT_EQ(num(r, "PDIST"), 1);
  EXPECT_EQ(num(r, "ADIST"), 2);
  EXPECT_DOUBLE_EQ(num(r, "AutoDist"), 3.5);
  for (const char* name : {"HBWWLK0RO", "HBWALL0RO", "HBWWLKTRO", "HBWALLTTR", "HBWALLTFG"})
    EXPECT_DOUBLE_EQ(num(r, name), 3.0) << name;
  EXPECT_DOUBLE_EQ(num(r, "HBWKNR0RO"), 0.0);
  EXPECT_DOUBLE_EQ(num(r, "HBWALL1TR"), 0.0);
  EXPECT_DOUBLE_EQ(num(r, "HBW0ToTrp"), 100.0);
  EXPECT_DOUBLE_EQ(num(r, "HBWTToTrp"), 100.0);
  EXPECT_EQ(r["HBWWLK0RO"], "     3.000");

  // Totals of the purposes: 3 + 4 + 5 trips and 300 person trips.
  rows = table(run, "TOTEXST");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_DOUBLE_EQ(num(rows[0], "TOTWLK0RO"), 12.0);
  EXPECT_DOUBLE_EQ(num(rows[0], "TOTTToTrp"), 300.0);
  rows = table(run, "TOTPROJ");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["CITYCODE"], "BLD");
  EXPECT_DOUBLE_EQ(num(rows[0], "TOTWLK0RO"), 7.0 + 8.0 + 9.0);

  // Build gains 2 walk trips in every purpose; the loss table has no pair.
  rows = table(run, "HBOGAIN");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["CITYCODE"], "NOB");
  EXPECT_DOUBLE_EQ(num(rows[0], "HBOWLK0RO"), 2.0);
  EXPECT_DOUBLE_EQ(num(rows[0], "HBOALLTFG"), 2.0);
  EXPECT_DOUBLE_EQ(num(rows[0], "HBOTToTrp"), 200.0);
  EXPECT_TRUE(table(run, "TOTLOSS").empty());
  EXPECT_TRUE(std::filesystem::exists(run.out("TOTLOSS.asc")));

  // Change classes of the total purpose: no-build 18, build 24 (+33%) is class
  // 2; the zones are in no zone list, so both ends take the "Other" district 1
  // and the totals sit at 2.
  const auto& T = run.mc.outputs.MODELDIAGDELTA;
  for (int pd : {1, 2})
    for (int ad : {1, 2}) {
      EXPECT_DOUBLE_EQ(T(2, Purpose::All, Path::FGO, Own::Zero, Access::Walk, District(pd), District(ad)), 24.0);
      EXPECT_DOUBLE_EQ(T(2, Purpose::All, Path::AllFG, Own::Zero, Access::Walk, District(pd), District(ad)), 24.0);
    }
  EXPECT_DOUBLE_EQ(T(1, Purpose::All, Path::FGO, Own::Zero, Access::Walk, District(1), District(1)), 0.0);
  // The loss table's class of the same cells: the no-build file comes second.
  EXPECT_DOUBLE_EQ(T(7, Purpose::All, Path::AllTransit, Own::Zero, Access::Walk, District(1), District(1)), 18.0);
}

// A build scenario without project trips leaves no project purpose files;
// the project code still gets its total table and dictionary, empty.
TEST(OutputFiles, ACodeWithoutPurposeFilesGetsAnEmptyTotalTable) {
  OutRun run;
  for (int k = 1; k <= 3; ++k)
    for (int p = 1; p <= 3; ++p) run_purpose(run, k, p);
  for (const char* purpose : {"HBW", "HBO", "NHB"}) run.mc.outputs.scratch_written.erase(run.out(std::string(purpose) + "PROJ.skr"));
  write_summary_outputs(run.mc);
  ASSERT_TRUE(run.mc.files.staged.commit_all().empty());
  EXPECT_TRUE(std::filesystem::exists(run.out("TOTPROJ.dct")));
  ASSERT_TRUE(std::filesystem::exists(run.out("TOTPROJ.asc")));
  EXPECT_EQ(std::filesystem::file_size(run.out("TOTPROJ.asc")), 0u);
  EXPECT_TRUE(table(run, "TOTPROJ").empty());
  EXPECT_FALSE(std::filesystem::exists(run.out("HBWPROJ.asc")));  // the purposes are not made up
  EXPECT_EQ(table(run, "TOTBLD-").size(), 1u);
}

TEST(OutputFiles, LaterScenarioWithAShiftedPairEndsWithTheAlignmentMessage) {
  OutRun run;
  begin_pair_outputs(step_outputs(run.mc), 1, 1, false);
  for (const auto& [p, a] : {std::pair{kP, kA}, std::pair{kA, kP}}) {
    run.pair(p, a);
    finish_pair(pair_outputs(run.mc), 1, 1);
  }
  end_pair_outputs(step_outputs(run.mc), 1, 1);
  begin_pair_outputs(step_outputs(run.mc), 2, 1, false);
  run.pair(kA, kP);
  EXPECT_EQ(run_end([&] { aligned_factors(run.mc, 2); }),
            " factor alignment error: >BAS<" + kP + "<" + kA + "< should be >BAS" + kA + "<" + kP);
  // One pair fewer in the factor file than in the table.
  OutRun two;
  begin_pair_outputs(step_outputs(two.mc), 1, 1, false);
  two.pair(kP, kA);
  finish_pair(pair_outputs(two.mc), 1, 1);
  end_pair_outputs(step_outputs(two.mc), 1, 1);
  begin_pair_outputs(step_outputs(two.mc), 2, 1, false);
  aligned_factors(two.mc, 2);
  two.pair(kA, kP);
  EXPECT_NE(run_end([&] { aligned_factors(two.mc, 2); }).find("Factor file ended before the zone-to-zone table"),
            std::string::npos);
}

// With worker threads the pass's files and the summary tables are written
// by threads of their own: every file is the one-thread run's.
TEST(OutputFiles, WrittenInTheBackgroundEveryFileIsTheOneThreadFile) {
  const auto files_of = [](int threads) {
    OutRun run;
    run.mc.threads = threads;
    if (threads > 1) run.mc.pool = std::make_shared<common::OrderedPool>(threads);
    for (int k = 1; k <= 3; ++k)
      for (int p = 1; p <= 3; ++p) run_purpose(run, k, p);
    write_summary_outputs(run.mc);
    EXPECT_TRUE(run.mc.files.staged.commit_all().empty());
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(run.tmp.path)) {
      std::string text = bytes_of(e.path().string());
      // The dictionaries name their data files, in each run's own folder.
      for (std::size_t at; (at = text.find(run.tmp.path)) != std::string::npos;) text.replace(at, run.tmp.path.size(), "<folder>");
      files[e.path().filename().string()] = text;
    }
    return files;
  };
  const auto one = files_of(1);
  EXPECT_EQ(one.count("outHBWEXST.skr") + one.count("outTOTGAIN.asc") + one.count("outNHBBLD-factors.bin"), 3u);
  EXPECT_EQ(files_of(4), one);
}

TEST(OutputFiles, CondensingSkipsScratchFilesNeverWrittenAndChecksItsWrites) {
  OutRun run(1);
  TripFile f;
  ASSERT_TRUE(f.create(run.out("HBWEXST.skr")));
  TRIPRECORD r;
  r.head = trip_record_head("BAS", kP, kA, 1, 2, 1.0f);
  for (float total : {0.0f, 999999.9f, 1000000.0f, 10000000.0f}) {
    r.persons[3] = total;
    r.trips[0] = 1.23456f;
    ASSERT_TRUE(f.write(r));
  }
  ASSERT_TRUE(f.close());
  // A scratch file an earlier run left is not this run's: nothing is made of it.
  condense_output_files(run.mc);
  EXPECT_FALSE(std::filesystem::exists(run.out("HBWEXST.asc")));
  run.mc.outputs.scratch_written.insert(run.out("HBWEXST.skr"));
  condense_output_files(run.mc);
  ASSERT_TRUE(run.mc.files.staged.commit_all().empty());
  const auto lines = text_lines(run.out("HBWEXST.asc"));
  ASSERT_EQ(lines.size(), 3u);  // the pair with no person trips is left out
  EXPECT_EQ(lines[0].size(), 882u);
  EXPECT_EQ(lines[0].substr(42, 10), "     1.235");
  EXPECT_EQ(lines[1].substr(42, 10), "      1.23");
  EXPECT_EQ(lines[2].substr(42, 10), "       1.2");
  // Only the scratch file that exists was condensed; nothing else was created.
  EXPECT_FALSE(std::filesystem::exists(run.out("HBOEXST.asc")));
  EXPECT_FALSE(std::filesystem::exists(run.out("HBWNOBL.asc")));
  EXPECT_FALSE(std::filesystem::exists(run.out("HBWNOBL.skr")));

  // A table that cannot be put in place is named when the run puts its outputs in place.
  std::filesystem::remove(run.out("HBWEXST.asc"));
  std::filesystem::create_directory(run.out("HBWEXST.asc"));
  std::filesystem::create_directory(run.out("HBWEXST.asc/keep"));
  EXPECT_EQ(run_end([&] { condense_output_files(run.mc); }), "");
  EXPECT_EQ(run.mc.files.staged.commit_all(), std::vector<std::string>{run.out("HBWEXST.asc")});
}

// With worker threads the lines are formatted on them: the table, and the
// end of a scratch file cut short, are those of one thread, over several
// runs of records.
TEST(OutputFiles, CondensingOnWorkerThreadsGivesTheOneThreadTable) {
  OutRun run(1);
  const std::string skr = run.out("HBWEXST.skr");
  {
    TripFile f;
    ASSERT_TRUE(f.create(skr));
    TRIPRECORD r;
    r.head = trip_record_head("BAS", kP, kA, 1, 2, 1.0f);
    for (int i = 0; i < 9000; ++i) {
      r.persons[3] = i % 7 == 0 ? 0.0f : static_cast<float>(i) * 300.5f;  // every 7th left out; all decimals
      r.trips[static_cast<std::size_t>(i % 20)] = static_cast<float>(i) / 3.0f;
      ASSERT_TRUE(f.write(r));
    }
    ASSERT_TRUE(f.close());
  }
  run.mc.outputs.scratch_written.insert(skr);
  const auto condensed = [&] {
    condense_output_files(run.mc);
    EXPECT_TRUE(run.mc.files.staged.commit_all().empty());
    return text_lines(run.out("HBWEXST.asc"));
  };
  const auto one = condensed();
  ASSERT_EQ(one.size(), 9000u - 1286u);
  run.mc.pool = std::make_shared<common::OrderedPool>(4);
  EXPECT_EQ(condensed(), one);

  // Cut inside the last record but one: both end naming the same record.
  const auto size = std::filesystem::file_size(skr);
  std::filesystem::resize_file(skr, size - size / 9000 - 10);
  const std::string threaded = run_end([&] { condense_output_files(run.mc); });
  run.mc.pool.reset();
  const std::string plain = run_end([&] { condense_output_files(run.mc); });
  EXPECT_NE(plain.find("Output data file cut short: " + skr + " record 8999"), std::string::npos) << plain;
  EXPECT_EQ(threaded, plain);
}

TEST(OutputFiles, LineDecimalsAndChangeClasses) {
  EXPECT_EQ(condensed_decimals(999999.9), 3);
  EXPECT_EQ(condensed_decimals(1000000.0), 2);
  EXPECT_EQ(condensed_decimals(10000000.0), 1);
  EXPECT_EQ(condensed_decimals(1e12), 1);
  EXPECT_EQ(gain_loss_decimals(99999999.0), 1);
  EXPECT_EQ(gain_loss_decimals(100000000.0), 0);
  const float v[2] = {123456789.0f, 0.5f};
  EXPECT_EQ(table_line("H", v, 2, 0), "H123456792.        1.");  // fewer decimals, never a wider line
  struct Case {
    bool gain;
    double N, B;
    int cls;
  };
  for (const Case& c : {Case{true, 0, 5, 1}, Case{true, 100, 106, 2}, Case{true, 100, 105, 4}, Case{true, 100, 90, 3},
                        Case{true, 0, 0, 4}, Case{false, 100, 0, 5}, Case{false, 100, 94, 6}, Case{false, 100, 95, 8},
                        Case{false, 100, 120, 7}, Case{false, 0, 0, 7}})
    EXPECT_EQ(change_class(c.gain, c.N, c.B), c.cls) << c.gain << " " << c.N << " " << c.B;
}

}  // namespace
}  // namespace model_output_test
