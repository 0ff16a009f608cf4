// Compaction of skim CSV lines. In the cases '~' stands for one blank.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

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

// The compaction as first written, column by column in two passes, against
// which the one that tries only the field ends is compared.
std::string condense_by_columns(const std::string& input) {
  std::string line = input;
  while (!line.empty() && line.back() == ' ') line.pop_back();
  const std::size_t n = line.size();
  const auto ends = [&](std::size_t last) { return last == n || line[last] == ','; };
  std::vector<bool> quoted(n + 2, false);
  bool inside = false;
  for (std::size_t c = 1; c <= n; ++c) {
    quoted[c] = inside;
    if (line[c - 1] == '"') inside = !inside;
  }
  for (std::size_t i = 35; i <= n; ++i)
    if (line.compare(i - 8, 8, "0.000000") == 0 && line[i - 9] == ' ' && ends(i) && !quoted[i - 7])
      line.replace(i - 8, 8, "      0.");
  for (std::size_t j = 32; j <= n; ++j)
    if (line.compare(j - 5, 5, " 0.00") == 0 && ends(j) && !quoted[j - 4]) line.replace(j - 5, 5, "   0.");
  std::string out;
  int q = 0;
  for (std::size_t c = 1; c <= n; ++c) {
    const char ch = line[c - 1];
    if (ch == '"') ++q;
    if (!(c >= 28 && ch == ' ' && !out.empty() && out.back() == ',' && q != 1)) out.push_back(ch);
    if (q == 2) q = 0;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Random lines built from the pieces skim lines are made of (blank-padded
// zeros and numbers of both widths, quotes, commas, blanks) give the same
// text both ways.
TEST(Condense, SameAsColumnByColumn) {
  const char* pieces[] = {"   0.00", "    0.00", "  0.000000", "   0.000000", " 10.00", "  10.000000", "-0.00",
                          "0.005", "  12.50", ",", ",", ",", "\"", "\"A B, 0.00\"", " ", "  ", "$", "0.00", "0.000000"};
  std::mt19937 rng(20261217);
  for (int t = 0; t < 20000; ++t) {
    std::string line = " 1,060370001234,060370005678,";
    const int count = static_cast<int>(rng() % 40);
    for (int k = 0; k < count; ++k) line += pieces[rng() % std::size(pieces)];
    ASSERT_EQ(pathbuilder::search::CONDENSESKIMOUT(line), condense_by_columns(line)) << "[" << line << "]";
  }
}

}  // namespace
