#include <gtest/gtest.h>

#include "model/report/route_report.h"

using tarvo::model::report::trip_in_window;

TEST(RouteOperatingStatistics, TripsThatServeThePeakWindow) {
  struct Case {
    double begin, end;
    bool peak;
  };
  for (const Case& c : {Case{250, 300, true},    // ends exactly at 5:00
                        Case{280, 600, true},    // spans the whole window
                        Case{555, 700, true},    // begins at its last minute
                        Case{200, 299, false}, Case{556, 700, false}})
    EXPECT_EQ(trip_in_window(c.begin, c.end, 300, 555), c.peak) << c.begin << "-" << c.end;
}
