/*
 * Checks the fixed code lists that parmfile hands out as blank-padded strings. One test holds the
 * shape of each list: its number of entries, their common width and the uniqueness of the code at
 * the front. The other pins the text and position of chosen entries, padding the shorter expected
 * texts to the list's width with parmfile::fit.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/parmfile/parmfile.h"

namespace {

TEST(CodeTables, SizesWidthsAndUniqueCodes) {
  struct Table {
    const std::vector<std::string>& entries;
    std::size_t count, width, code_length;
  };
  for (const Table& t : {Table{parmfile::OPTIONALGEOGRAPHYTYPES(), 5, 15, 2},
                         Table{parmfile::OPTIONALOPMODES(), 4, 19, 1},
                         Table{parmfile::OPTIONALSTATECODES(), 51, 28, 2},
                         Table{parmfile::OPTIONALMPOCODES(), 358, 94, 4},
                         Table{parmfile::OPTIONALCOLCODES(), 999, 3, 3}}) {
    ASSERT_EQ(t.entries.size(), t.count);
    std::set<std::string> codes;
    for (const std::string& e : t.entries) {
      EXPECT_EQ(e.size(), t.width) << e;
      codes.insert(e.substr(0, t.code_length));
    }
    // The set drops repeats, so two entries with the same leading code leave it smaller than the
    // count.
    EXPECT_EQ(codes.size(), t.count);
  }
}

TEST(CodeTables, EntriesOfFixedText) {
  const auto& mpo = parmfile::OPTIONALMPOCODES();
  EXPECT_EQ(mpo[0], parmfile::fit("0    (Not Located in an MPO (Cannot use TZ or BG for Geography Type)", 94));
  EXPECT_EQ(mpo[1], parmfile::fit("381  (AK-Anchorage [Anchorage MATS])", 94));
  EXPECT_EQ(mpo[264],
            "6161 (PA-Philadelphia-Wilmington-Atlantic City [Delaware Valley Regional Planning "
            "Commission])");
  EXPECT_EQ(mpo[216].substr(0, 9), "0561 (NJ-");
  EXPECT_EQ(mpo[357].substr(0, 9), "1581 (WY-");
  const auto& states = parmfile::OPTIONALSTATECODES();
  EXPECT_EQ(states[0], parmfile::fit("AK (02-Alaska)", 28));
  EXPECT_EQ(states[7], "DC (11-District of Columbia)");
  EXPECT_EQ(states[50], parmfile::fit("WY (56-Wyoming)", 28));
  const auto& columns = parmfile::OPTIONALCOLCODES();
  // Position n holds the number n + 1, left-aligned in three characters, so index 9 is "10 ".
  EXPECT_EQ(columns[0], "1  ");
  EXPECT_EQ(columns[9], "10 ");
  EXPECT_EQ(columns[998], "999");
}

}  // namespace
