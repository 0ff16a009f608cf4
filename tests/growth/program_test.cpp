// YEARSCALE as the menu runs it: one argument, the log in the folder named
// by TARVOLogfileDirectory, the completion line last.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "fixture.h"

namespace {

const std::string Z1 = "170310000001", Z2 = "170310000002";

int run_yearscale(const growth_test::Project& p, const std::string& arg, const std::string& shell_first = "") {
  std::string cmd = "cd '" + p.dir.string() + "' && " + shell_first + "TARVO_UI=console TARVOLogfileDirectory='" + p.dir.string() +
                    "/' '" TARVO_PROGRAM_DIR "/YEARSCALE' " + arg + " </dev/null >out.txt 2>err.txt";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void write_project(growth_test::Project& p) {
  std::vector<growth_test::ZoneRow> zones = {{Z1, 100, 100, 150, 100, 100, 120, 1, 41.9f, -87.6f, ""},
                                            {Z2, 100, 100, 150, 100, 100, 120, 2, 41.8f, -87.7f, ""}};
  p.write_factors(zones);
  p.write_districts(zones);
  p.write_binary_table({growth_test::pair(Z1, Z2, 10, 10, 10), growth_test::pair(Z2, Z1, 5, 5, 5)});
}

}  // namespace

TEST(YearscaleProgram, SucceedsThenAFailedRunKeepsTheLastGoodTable) {
  growth_test::Project p;
  write_project(p);
  // A blank in the control file's name reaches the program as '?'.
  p.write_control("z2z.asc", "grown.asc", {}, "grow ctl.ctl");
  ASSERT_EQ(run_yearscale(p, "'" + p.path("grow?ctl.ctl") + "'"), 0) << growth_test::read_file(p.path("err.txt"));
  auto log = growth_test::read_lines(p.path("yearscale.log"));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "Started");
  ASSERT_GE(log.back().size(), 22u);
  EXPECT_EQ(log.back().substr(22, 20), "Yearscale Successful");
  const std::string grown = growth_test::read_file(p.path("grown.bin"));
  ASSERT_EQ(grown.size(), 2 * 1756u);

  // The factor table goes missing: the run stops with its message, exits
  // non-zero, and the grown table of the last run stays as it was.
  std::filesystem::remove(p.path("factors.asc"));
  EXPECT_NE(run_yearscale(p, "'" + p.path("grow?ctl.ctl") + "'"), 0);
  log = growth_test::read_lines(p.path("yearscale.log"));
  bool logged = false;
  for (const auto& l : log) logged |= l.find(" input factor file not found :" + p.path("factors.asc")) != std::string::npos;
  EXPECT_TRUE(logged);
  EXPECT_NE(log.back().find("not found"), std::string::npos);
  EXPECT_EQ(growth_test::read_file(p.path("grown.bin")), grown);
  for (const auto& e : std::filesystem::directory_iterator(p.dir))
    EXPECT_EQ(e.path().string().find(".tmp-"), std::string::npos) << e.path();

  // No argument: the usage boxes, and a non-zero exit.
  EXPECT_NE(run_yearscale(p, ""), 0);
  std::string err = growth_test::read_file(p.path("err.txt"));
  EXPECT_NE(err.find(" Need 2 arguments, got    1"), std::string::npos) << err;
  EXPECT_NE(err.find("Usage: Yearscale.exe ctlfilename"), std::string::npos) << err;
}

// A disk that fills up while the grown table is written: the run stops with
// the table's message and the cause after it, and the table of the last
// good run stays. A file-size limit stands in for the full disk (it needs no
// privileges): writes past it fail as they would on a full disk.
TEST(YearscaleProgram, AWriteThatFailsNamesItsCause) {
  growth_test::Project p;
  std::vector<growth_test::ZoneRow> zones;
  std::vector<growth_test::PairRow> pairs;
  for (int i = 1; i <= 30; ++i) {
    const std::string key = "1703100000" + std::string(i < 10 ? "0" : "") + std::to_string(i);
    zones.push_back({key, 100, 100, 150, 100, 100, 120, 1 + i % 3, 41.5f + 0.01f * static_cast<float>(i), -87.6f, ""});
  }
  for (const auto& a : zones)
    for (const auto& b : zones) pairs.push_back(growth_test::pair(a.key, b.key, 1, 2, 3));
  p.write_factors(zones);
  p.write_districts(zones);
  p.write_binary_table(pairs);
  p.write_control("z2z.asc", "grown.asc", {});
  std::filesystem::copy_file(p.path("z2z.bin"), p.path("grown.bin"));
  const std::string before = growth_test::read_file(p.path("grown.bin"));
  // The table is 900 records of 1756 bytes, 1.5 MB; the log and the report
  // stay well below the limit of 1000 blocks of 512 bytes (the shell's unit).
  ASSERT_GT(before.size(), 1000u * 512u);
  EXPECT_NE(run_yearscale(p, "'" + p.path("grow.ctl") + "'", "trap '' XFSZ; ulimit -f 1000; "), 0);
  const std::string log = growth_test::read_file(p.path("yearscale.log"));
  EXPECT_NE(log.find(p.path("grown.bin") + ": file too large"), std::string::npos) << log;
  EXPECT_EQ(growth_test::read_file(p.path("grown.bin")), before);
}
