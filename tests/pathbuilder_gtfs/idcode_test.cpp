#include <gtest/gtest.h>

#include "pathbuilder/gtfs/gtfs_tables.h"
#include "pathbuilder/gtfs/idcode.h"

namespace pathbuilder::gtfs {
namespace {

TEST(IdCode, Forms) {
  LongNameList names;
  EXPECT_EQ(CONVERTNAME(names, "*", 'a'), "         *");
  EXPECT_EQ(CONVERTNAME(names, "123", 'a'), "123      a");
  EXPECT_EQ(CONVERTNAME(names, "123", ' '), "123       ");
  EXPECT_EQ(CONVERTNAME(names, "123456789", 'a'), "123456789a");
  EXPECT_EQ(CONVERTNAME(names, "", 'a'), "         a");
  EXPECT_EQ(names.size(), 0);

  // Long ids go to the list once per id and suffix.
  EXPECT_EQ(CONVERTNAME(names, "ABCDEFGHIJ", 'b'), "       1b#");
  EXPECT_EQ(CONVERTNAME(names, "ABCDEFGHIJ", 'b'), "       1b#");
  EXPECT_EQ(names.size(), 1);
  EXPECT_EQ(CONVERTNAME(names, "ABCDEFGHIJ", 'c'), "       2c#");
  EXPECT_EQ(GETORIGNAME(names, "       1b#"), "ABCDEFGHIJb");
  EXPECT_EQ(GETORIGNAME(names, "123      a"), "123      a");
  EXPECT_EQ(GETORIGNAME(names, "Z0000001A>"), "Z00000001A");
  EXPECT_EQ(GETORIGNAME(names, "         *"), "         *");

  // Only the first 100 characters count.
  std::string a(100, 'x'), b = a;
  a += "1";
  b += "2";
  EXPECT_EQ(CONVERTNAME(names, a, 'b'), CONVERTNAME(names, b, 'b'));

  // A long id with a blank suffix reads back as it was.
  EXPECT_EQ(GETORIGNAME(names, CONVERTNAME(names, "LONGIDENT1", ' ')), "LONGIDENT1");
}

TEST(IdCode, FullList) {
  LongNameList names;
  names.set_capacity(2);
  EXPECT_EQ(code_id(names, "FIRSTLONGID", 'a'), "       1a#");
  EXPECT_EQ(code_id(names, "SECONDLONGID", 'a'), "       2a#");
  EXPECT_EQ(code_id(names, "THIRDLONGID", 'a'), "");
  EXPECT_TRUE(names.full_flag());
  EXPECT_EQ(names.size(), 2);
  // An id already in the list still gets its code.
  EXPECT_EQ(code_id(names, "FIRSTLONGID", 'a'), "       1a#");
  EXPECT_FALSE(names.full_flag());
}

TEST(IdCode, FrequencyTripReadsBackAsItsTemplate) {
  GtfsTables t;
  t.FREQ.resize(12);
  t.FREQ[11].trip_code = "T1       a";
  EXPECT_EQ(frequency_code(12, 3), "   12   3@");
  EXPECT_EQ(orig_name(t, "   12   3@"), "T1       a-   3");
  t.FREQ[11].trip_code = code_id(t.longnames, "TEMPLATETRIP", 'a');
  EXPECT_EQ(orig_name(t, "   12   3@"), "TEMPLATETRIPa-   3");
}

}  // namespace
}  // namespace pathbuilder::gtfs
