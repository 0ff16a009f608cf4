#include <gtest/gtest.h>

#include <algorithm>

#include "growth/zone_inputs.h"

namespace {

growth::GrowthRun& with_zones(growth::GrowthRun& run, const std::vector<std::string>& ids) {
  run.z.resize(static_cast<int>(ids.size()));
  for (int i = 1; i <= run.z.ZoneCount; ++i) {
    run.z.ZoneID[i] = ids[static_cast<std::size_t>(i - 1)];
    run.z.keys.emplace_back(ids[static_cast<std::size_t>(i - 1)], i);
  }
  std::sort(run.z.keys.begin(), run.z.keys.end());
  return run;
}

}  // namespace

TEST(CloneGroups, DonorAndUserFromTheCloneText) {
  growth::GrowthRun run;
  with_zones(run, {"170310000001", "170310000002", "170310000003", "999999999999"});
  run.clones = {
      {"170310000001", "170310000003"},  // no comma: zone 1 donates to its own group, zone 3 uses it
      {"NORTH ,SOUTH", "170310000002"},  // zone 2 gives to NORTH and uses SOUTH
      {",NORTH      ", "170310000001"},  // blank first half: zone 1 only uses NORTH
      {"NOZONEHERE  ", "170310000099"},  // a group whose zones are not in the table still forms
  };
  growth::form_clone_groups(run);
  ASSERT_EQ(run.NCloneGroups(), 4);
  EXPECT_EQ(run.CloneGroupName[1], "170310000001");
  EXPECT_EQ(run.CloneGroupName[2], "NORTH       ");
  EXPECT_EQ(run.CloneGroupName[3], "SOUTH       ");
  EXPECT_EQ(run.CloneGroupName[4], "NOZONEHERE  ");
  using G = std::array<std::int16_t, 2>;
  EXPECT_EQ(run.z.ZoneCloneGroup[1], (G{1, 2}));
  EXPECT_EQ(run.z.ZoneCloneGroup[2], (G{2, 3}));
  EXPECT_EQ(run.z.ZoneCloneGroup[3], (G{0, 1}));
  EXPECT_EQ(run.z.ZoneCloneGroup[4], (G{0, 0}));
}
