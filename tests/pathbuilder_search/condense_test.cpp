// Compaction of skim CSV lines. In the cases '~' stands for one blank.
#include <gtest/gtest.h>

#include <string>

#include "pathbuilder/search/path_search.h"

namespace {

std::string layout(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) out += (s[i] == '~') ? ' ' : s[i];
  return out;
}

struct CondenseCase {
  const char* name;
  std::string in, out;  // '~' is one blank
};

TEST(Condense, CompactsZerosAndBlanksAfterCommas) {
  const std::string head = "~1,060370001234,060370005678,";
  const CondenseCase cases[] = {
      {"worked example", head + "~~~~2.50,~~~~0.00,~~~12.00,~~~0.000000,~~40.000000,",
       head + "2.50,0.,12.00,0.,40.000000,"},
      {"quoted text keeps its inner blanks", head + "~~~~1.00,\"A B, C\",~~~~3.00", head + "1.00,\"A B, C\",3.00"},
      {"ten is not a zero", head + "~~~10.00,", head + "10.00,"},
      {"negative zero stays", head + "~~~-0.00,", head + "-0.00,"},
      {"zero at the line end", head + "~~~~1.00,$,~~~~0.00", head + "1.00,$,0."},
      {"first 27 columns untouched", "~1,~~~~~~001234,~~~~~~005678,~~~~0.00", "~1,~~~~~~001234,~~~~~~005678,0."},
      {"short line: no replacement", "~1,060370001234,0603700~0.00", "~1,060370001234,0603700~0.00"},
      // A zero is only shortened where it ends its field.
      {"small six-decimal number", head + "~~~0.005000,", head + "0.005000,"},
      {"small two-decimal number", head + "~~~~0.005,", head + "0.005,"},
      {"ten with six decimals", head + "~~10.000000,", head + "10.000000,"},
      {"zero inside a quoted name", head + "\"Stop~0.00\",~~~~0.00,", head + "\"Stop~0.00\",0.,"},
      {"quote in the first columns counts", "~1,\"6037000123,060370005678,~~~~0.00,\"", "~1,\"6037000123,060370005678,~~~~0.00,\""},
  };
  for (const auto& k : cases)
    EXPECT_EQ(pathbuilder::search::CONDENSESKIMOUT(layout(k.in)), layout(k.out)) << k.name;
}

TEST(Condense, TrailingBlanksAreDropped) {
  EXPECT_EQ(pathbuilder::search::CONDENSESKIMOUT(layout("~1,060370001234,060370005678,~~~~1.00,~~~~~~")),
            layout("~1,060370001234,060370005678,1.00,"));
}

}  // namespace
