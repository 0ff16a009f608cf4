/*
 * Checks that SHAPEERROR in console mode prints the message to stderr behind "Error: ", keeps it
 * without that prefix in the globals' TEXTMESSAGE, and leaves by throwing ProgramEnd with a
 * nonzero exit code.
 */
#include "common/shapefile/shape_error.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace common::shapefile {
namespace {

TEST(ShapeErrorEnd, ShowsTheMessageAndEndsTheProgram) {
  ::setenv("TARVO_UI", "console", 1);
  SHELLGLOBALS g;
  testing::internal::CaptureStderr();
  try {
    SHAPEERROR(g, ShapeError("Error opening: zones.shp"));
    FAIL() << "SHAPEERROR returned";
  } catch (const ProgramEnd& end) {
    EXPECT_NE(end.exit_code, 0);
  }
  const std::string box = testing::internal::GetCapturedStderr();
  EXPECT_NE(box.find("Error: Error opening: zones.shp"), std::string::npos) << box;
  EXPECT_EQ(g.TEXTMESSAGE, "Error opening: zones.shp");
}

}  // namespace
}  // namespace common::shapefile
