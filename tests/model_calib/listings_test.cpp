/*
 * Checks two writers of calibration output: one lists route counts, group sums and schedule routes
 * and names the route groups, the other writes a density line per zone to a CSV and the maxima to
 * the report. The tests fill the model inside a CalibFixture by hand, call the writer and read the
 * text back. Report lines are compared whole, blanks included, so a changed column width fails
 * here. The CSV reaches its final name only once the staged files are committed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/text.h"
#include "model/calib/calibration_listings.h"
#include "tests/model_calib/calib_fixture.h"

using namespace tarvo::model;
using tarvo_test::CalibFixture;
using tarvo_test::run_end;

namespace {

// An empty rc_name also empties ROUTE_IDRC, which gives a route without a matching count route.
// Only group 1 gets a count, 1200, to agree with the count the first test sets for route 10.
RouteKey route(const std::string& id, const std::string& name, int group, const std::string& rc_name) {
  RouteKey r;
  r.ROUTE_KEY = id;
  r.ROUTE_NAME = name;
  r.ROUTE_GROUP = static_cast<std::int16_t>(group);
  r.ROUTE_NAMERC = rc_name;
  r.ROUTE_IDRC = rc_name.empty() ? "" : id;
  r.ROUTE_COUNT = group == 1 ? 1200.0f : 0.0f;
  return r;
}

}  // namespace

TEST(RouteCountListings, ListCountsAndRoutesAndNameTheGroups) {
  CalibFixture f;
  RouteInputs& R = f.mc.inputs.routes;
  R.counts = {{"10", 1, 1200.0f, "Main Street Line"}, {"20", 2, 300.5f, "Crosstown"}};
  R.RCGRPCOUNT[1] = 1200.0f;
  R.RCGRPCOUNT[2] = 300.5f;
  R.RCGRPNAME[1] = "Main";
  R.RCGRPNAME[2] = "Cross";
  R.NRCGROUP = 2;
  // Four cases: group 1 is a count group, group 3 lies above NRCGROUP and has no count route,
  // group 0 stands for an unmatched route, and group 4 lies above NRCGROUP but brings a count
  // name.
  R.routes = {route("10", "Main Street Line", 1, "Main Street Line"),
              route("77", "A route name longer than forty characters, cut", 3, ""),
              route("88", "Unmatched", 0, ""), route("99", "Counted elsewhere", 4, "Count name")};
  write_route_count_listings(f.mc);
  const auto& names = f.mc.calib.district.ROUTE_GROUP_NAME;
  EXPECT_EQ(common::trim(names[1]), "Main");        // the count group's name
  EXPECT_EQ(names[3].substr(0, 20), "A route name longer ");  // the route's own name, 20 characters
  EXPECT_EQ(common::trim(names[4]), "Count name");  // the matched count route's name
  EXPECT_EQ(common::trim(names[2]), "");            // no schedule route in the group: nothing to name
  const auto lines = f.report();
  auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  EXPECT_TRUE(has("10                        Main Street Line                             1      1200.00"));
  EXPECT_TRUE(has("Group Sum                      Cross                                   2       300.50"));
  EXPECT_TRUE(has("Grand total                                                            2      1500.50"));
  // The listing keeps 40 characters of the route name, where the group name above keeps 20.
  EXPECT_TRUE(has("    2 77                        A route name longer than forty character     3       0." +
                  std::string(67, ' ')));
  EXPECT_TRUE(has("         Total                                                                    1200."));
}

TEST(RouteCountListings, NothingWithoutCounts) {
  CalibFixture f;
  f.mc.inputs.routes.routes = {route("10", "x", 1, "")};
  write_route_count_listings(f.mc);
  EXPECT_TRUE(f.report().empty());
}

TEST(DensityDetail, OneLinePerZoneOnceAndAnUnwritableFileEndsTheRun) {
  CalibFixture f;
  f.mc.control.OUTPUTDATA = f.dir / "out_";
  f.mc.inputs.zones.city[0].TAZNAME = {"01001000001", "01001000002"};
  TransitTables& t = f.mc.choice.transit;
  t.RDENSITYSTATS.resize(axis<int>(9000), axis<int>(9));
  // Only zone 2 gets values, v + 0.5, so its first two columns must read 1.5 and 2.5; a row taken
  // from another zone would show.
  for (int v = 1; v <= 9; ++v) t.RDENSITYSTATS(2, v) = static_cast<float>(v) + 0.5f;
  t.max_density = 1234.5f;
  t.max_share = 0.25f;
  EXPECT_EQ(run_end([&] { write_density_detail(f.mc); }), "");
  // Staged with the run's outputs until the run completes.
  EXPECT_FALSE(std::filesystem::exists(f.dir / "out_DensityDetail.csv"));
  ASSERT_TRUE(f.mc.files.staged.commit_all().empty());
  const auto csv = tarvo_test::read_lines(f.dir / "out_DensityDetail.csv");
  ASSERT_EQ(csv.size(), 3u);
  EXPECT_EQ(csv[0], "Sequence,Zone,TrnTrips,TotTrips,TrnShare,AttrRDensity,Area,CTPPempl,CTPPEmpDen,MPOemployCTPPyr,MPOemployCurYr");
  EXPECT_EQ(csv[1].substr(0, 26), "   1,01001000001         ,");
  // Position 25 follows the 4-character sequence, a comma and the 20-character zone; two commas
  // with two 15-character fields make 32.
  EXPECT_EQ(csv[2].substr(25, 32), ",         1.5000,         2.5000");
  const auto report = f.report();
  EXPECT_NE(std::find(report.begin(), report.end(), " Maximum zonal density in database:         1234.50"), report.end());
  EXPECT_NE(std::find(report.begin(), report.end(), " Maximum work transit share used for PNR computations 0.250"), report.end());

  CalibFixture g;
  // The folder is never created, so the file cannot be opened and the run must end naming its
  // path.
  g.mc.control.OUTPUTDATA = g.dir / "missing/out_";
  EXPECT_NE(run_end([&] { write_density_detail(g.mc); }).find("missing/out_DensityDetail.csv"), std::string::npos);
  CalibFixture h;
  h.mc.control.OUTPUTDATA = h.dir / "none_";
  write_density_detail(h.mc);
  EXPECT_EQ(tarvo_test::read_lines(h.mc.files.staged.read_path(h.dir / "none_DensityDetail.csv")).size(), 1u);  // zones none: the header alone
}
