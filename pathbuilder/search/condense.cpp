#include <string>
#include <vector>

#include "common/text.h"
#include "pathbuilder/search/path_search.h"

namespace pathbuilder::search {

namespace {

constexpr std::size_t kFirstEditable = 28;  // columns 1-27 (type and zone keys) stay as they are

// A zero is shortened only where it is a whole number: the match ends its
// field (a comma or the end of the line follows) and lies outside quoted
// text. Otherwise " 0.005" or "10.000000" and station names would change.
bool ends_field(const std::string& line, std::size_t last, std::size_t n) {
  return last == n || line[last] == ',';  // `last` is 1-based, so line[last] is the next column
}

}  // namespace

std::string CONDENSESKIMOUT(const std::string& input) {
  std::string line = common::rtrim(input);
  const std::size_t n = line.size();

  // Whether column c (1-based) lies inside quoted text: quotes before it are odd.
  std::vector<bool> quoted(n + 2, false);
  bool inside = false;
  for (std::size_t c = 1; c <= n; ++c) {
    quoted[c] = inside;
    if (line[c - 1] == '"') inside = !inside;
  }

  for (std::size_t i = kFirstEditable + 7; i <= n; ++i) {
    const std::size_t from = i - 7;
    if (line.compare(from - 1, 8, "0.000000") == 0 && line[from - 2] == ' ' && ends_field(line, i, n) &&
        !quoted[from])
      line.replace(from - 1, 8, "      0.");
  }
  for (std::size_t j = kFirstEditable + 4; j <= n; ++j) {
    const std::size_t from = j - 4;
    if (line.compare(from - 1, 5, " 0.00") == 0 && ends_field(line, j, n) && !quoted[from])
      line.replace(from - 1, 5, "   0.");
  }

  std::string out;
  out.reserve(n);
  int q = 0;
  for (std::size_t c = 1; c <= n; ++c) {
    const char ch = line[c - 1];
    if (ch == '"') ++q;
    const bool drop = c >= kFirstEditable && ch == ' ' && !out.empty() && out.back() == ',' && q != 1;
    if (!drop) out.push_back(ch);
    if (q == 2) q = 0;
  }
  return common::rtrim(out);
}

}  // namespace pathbuilder::search
