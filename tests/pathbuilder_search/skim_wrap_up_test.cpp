// The end of a run: time line, release of the work arrays, completion line,
// and no completion line over skims that did not reach the disk.
#include <gtest/gtest.h>

#include <string>

#include "trace_harness.h"

namespace trace_test {
namespace {

TEST(SkimWrapUp, EndsWithTheCompletionLine) {
  BasicTree t;
  t.r.settings.OUTPUTPATH = 1;
  t.c.pathprint.allocate();
  wrap_up(t.r, t.c);
  ASSERT_EQ(t.report.size(), 3u);
  // "*** time at end of centroid loop hh:mm:ss:cc"
  const std::string head = "*** time at end of centroid loop ";
  ASSERT_EQ(t.report[0].size(), head.size() + 11);
  EXPECT_EQ(t.report[0].substr(0, head.size()), head);
  for (std::size_t i : {2u, 5u, 8u}) EXPECT_EQ(t.report[0][head.size() + i], ':');
  EXPECT_EQ(t.report[1], "Wrapup Deallocations");
  EXPECT_EQ(t.report[2], "Skednet Successful");
  ASSERT_EQ(t.messages.size(), 2u);
  EXPECT_EQ(t.messages[0], t.report[0]);
  EXPECT_EQ(t.messages.back(), "Skednet Successful");
  EXPECT_EQ(t.g.RUNSTATUS, 0);
  EXPECT_TRUE(t.c.link.empty());
  EXPECT_FALSE(t.c.pathprint.allocated());
}

TEST(SkimWrapUp, UnwrittenSkimsAreNoSuccess) {
  for (int format : {1, 2}) {
    BasicTree t;
    t.r.settings.SKIMFORMAT = format;
    if (format == 1) {
      ASSERT_TRUE(t.r.units.skimcsv.open("/dev/full"));
      t.r.units.skimcsv.line("header");
    } else {
      ASSERT_TRUE(t.r.units.skimbin[0].open("/dev/full"));
      ASSERT_TRUE(t.r.units.skimbin[0].write("12345678", 8));  // buffered: fails on the flush
    }
    EXPECT_THROW(wrap_up(t.r, t.c), gtfs::RunError);
    EXPECT_EQ(t.messages.back(), "***Error: unable to write skim file /dev/full");
    for (const auto& l : t.report) EXPECT_NE(l, "Skednet Successful");
    EXPECT_NE(t.g.RUNSTATUS, 0);
  }
}

}  // namespace
}  // namespace trace_test
