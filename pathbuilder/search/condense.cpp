#include <cstring>
#include <string>
#include <vector>

#include "common/text.h"
#include "pathbuilder/search/path_search.h"

namespace pathbuilder::search {

namespace {

constexpr std::size_t kFirstEditable = 28;  // columns 1-27 (type and zone keys) stay as they are

}  // namespace

// A zero is shortened only where it is a whole number: the match ends its
// field (a comma or the end of the line follows) and lies outside quoted
// text. Otherwise " 0.005" or "10.000000" and station names would change.
std::string CONDENSESKIMOUT(const std::string& input) {
  std::string line = common::rtrim(input);
  const std::size_t n = line.size();

  // A zero can only be shortened where its field ends, so only the field
  // ends are tried (testing every column was a third of a part's time). The
  // windows tried hold no comma, so shortening one field never changes what
  // another reads: each end is tried for the six-decimal zero and then the
  // two-decimal one, as two passes over the line would. The windows that
  // match lie one after another, so the quote state is read once, left to
  // right, up to each.
  bool inside = false;  // quoted text is open before column `known` + 1
  std::size_t known = 0;
  const auto quoted_at = [&](std::size_t col) {  // inside quoted text at column col (1-based)
    for (; known + 1 < col; ++known)
      if (line[known] == '"') inside = !inside;
    return inside;
  };
  const auto try_end = [&](std::size_t i) {  // i: the field's last column (1-based)
    if (i >= kFirstEditable + 7) {
      const std::size_t from = i - 7;
      if (std::memcmp(line.data() + from - 1, "0.000000", 8) == 0 && line[from - 2] == ' ' && !quoted_at(from)) {
        line.replace(from - 1, 8, "      0.");
        return;
      }
    }
    if (i >= kFirstEditable + 4) {
      const std::size_t from = i - 4;
      if (std::memcmp(line.data() + from - 1, " 0.00", 5) == 0 && !quoted_at(from)) line.replace(from - 1, 5, "   0.");
    }
  };
  for (std::size_t at = 0; at < n; ++at) {
    const void* comma = std::memchr(line.data() + at, ',', n - at);
    if (!comma) break;
    at = static_cast<std::size_t>(static_cast<const char*>(comma) - line.data());
    try_end(at);  // the comma's 0-based index is the 1-based last column of its field
  }
  if (n > 0) try_end(n);

  std::string out(n, ' ');
  char* o = out.data();
  std::size_t len = 0;
  int q = 0;
  for (std::size_t col = 1; col <= n; ++col) {
    const char ch = line[col - 1];
    if (ch == '"') ++q;
    const bool drop = col >= kFirstEditable && ch == ' ' && len > 0 && o[len - 1] == ',' && q != 1;
    if (!drop) o[len++] = ch;
    if (q == 2) q = 0;
  }
  while (len > 0 && o[len - 1] == ' ') --len;
  out.resize(len);
  return out;
}

void append_condensed_field(std::string& line, std::string_view field) {
  // The zero at the field's end is shortened as try_end does (to a text of
  // the same length), then the blanks after the comma are dropped.
  std::string_view zero;
  if (field.size() >= 9 && field.ends_with("0.000000") && field[field.size() - 9] == ' ')
    zero = "      0.";
  else if (field.ends_with(" 0.00"))
    zero = "   0.";
  const std::string_view head = field.substr(0, field.size() - zero.size());
  const std::size_t first = head.find_first_not_of(' ');
  if (first != std::string_view::npos) {
    line += head.substr(first);
    line += zero;
  } else if (!zero.empty()) {
    line += "0.";
  }
}

}  // namespace pathbuilder::search
