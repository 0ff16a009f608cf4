#include "common/parmfile/index_families.h"

#include <cstdio>
#include <string>

#include "common/parmfile/text_fields.h"

namespace parmfile {

namespace {

struct Family {
  std::string_view prefix;
  std::string_view unreadable;    // message head when the indices are not digits
  std::string_view out_of_range;  // message head when they lie outside the table
};

constexpr Family kDensity{"251PNRDENSITY", "PNR density indices not readable as integers ",
                          "PNR density indices out of range "};
constexpr Family kShort{"251PNRSHORTPEN", "PNR short trip indices not readable as integers ",
                        "PNR short trip indices out of range "};

// A one-character whole-number field: a blank reads as 0.
bool read_index(char c, int& out) {
  if (c == ' ') {
    out = 0;
    return true;
  }
  if (c < '0' || c > '9') return false;
  out = c - '0';
  return true;
}

template <std::size_t Rows>
void apply(const Family& f, std::array<std::array<Number, 2>, Rows>& table, std::string_view key,
           std::string_view value, const ReaderReporter& report) {
  // The two characters after the prefix, blank beyond the end of the key;
  // anything after them does not count.
  std::string indices = fit(key.substr(f.prefix.size()), 2);
  int i = 0, j = 0;
  if (!read_index(indices[0], i) || !read_index(indices[1], j)) {
    if (report) report({"Status", std::string(f.unreadable) + ">" + indices + "<", false});
    return;
  }
  if (i < 1 || i > static_cast<int>(Rows) || j < 1 || j > 2) {
    char numbers[16];
    std::snprintf(numbers, sizeof numbers, "%3d%3d", i, j);
    if (report)
      report({"Status", std::string(f.out_of_range) + numbers + ">" + indices + "<", false});
    return;
  }
  table[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)] =
      fit(value, kNumberWidth);
}

}  // namespace

bool apply_index_family(PARAMETERSET& p, std::string_view key, std::string_view value,
                        const ReaderReporter& report) {
  if (key.substr(0, kDensity.prefix.size()) == kDensity.prefix) {
    apply(kDensity, p.PARM251PNRDENSITY, key, value, report);
    return true;
  }
  if (key.substr(0, kShort.prefix.size()) == kShort.prefix) {
    apply(kShort, p.PARM251PNRSHORTIVTT, key, value, report);
    return true;
  }
  return false;
}

}  // namespace parmfile
