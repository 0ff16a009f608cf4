/*
 * Fills one element of a GTFS file-set array from a parameter line whose key carries an entry
 * number. apply_feed_key tries the rows of kFeedKeys in turn; feed_index either rejects the row or
 * yields the entry number, which ends the search. The row's kind then decides whether the value is
 * just fitted to a width or turned into an identifier position by column_code.
 */
#include "common/parmfile/feed_keys.h"

#include <array>

#include "common/parmfile/code_tables.h"
#include "common/parmfile/text_fields.h"

namespace parmfile {

namespace {

enum class FeedValue { Prefix, Suffix, Column, CalendarDay };

struct FeedKey {
  std::string_view name;
  FeedTexts PARAMETERSET::*member;
  FeedValue kind;
  std::string_view default_text;  // Column only
};

const std::array<FeedKey, 9> kFeedKeys{{
    {"GTFFILEDATAPREFIX", &PARAMETERSET::PARMGTFFILEDATAPREFIX, FeedValue::Prefix, {}},
    {"GTFFILEDATASUFFIX", &PARAMETERSET::PARMGTFFILEDATASUFFIX, FeedValue::Suffix, {}},
    {"ROUTEIDCOLUMNSBEG", &PARAMETERSET::PARMROUTEIDCOLUMNSBEG, FeedValue::Column, kFirstPosition},
    {"ROUTEIDCOLUMNSEND", &PARAMETERSET::PARMROUTEIDCOLUMNSEND, FeedValue::Column, kLastPosition},
    {"TRIPIDCOLUMNSBEG", &PARAMETERSET::PARMTRIPIDCOLUMNSBEG, FeedValue::Column, kFirstPosition},
    {"TRIPIDCOLUMNSEND", &PARAMETERSET::PARMTRIPIDCOLUMNSEND, FeedValue::Column, kLastPosition},
    {"STOPIDCOLUMNSBEG", &PARAMETERSET::PARMSTOPIDCOLUMNSBEG, FeedValue::Column, kFirstPosition},
    {"STOPIDCOLUMNSEND", &PARAMETERSET::PARMSTOPIDCOLUMNSEND, FeedValue::Column, kLastPosition},
    {"GTFCALENDARDAY", &PARAMETERSET::PARMGTFCALENDARDAY, FeedValue::CalendarDay, {}},
}};

}  // namespace

std::optional<int> feed_index(std::string_view key, std::string_view name) {
  // The 3 stands for two parentheses and at least one digit, so index is not empty when front()
  // and back() are called below.
  if (key.size() < name.size() + 3 || key.substr(0, name.size()) != name) return std::nullopt;
  std::string_view index = key.substr(name.size());
  if (index.front() != '(' || index.back() != ')') return std::nullopt;
  index = index.substr(1, index.size() - 2);
  // At most two characters keep n below 100, so the sum cannot overflow; "(07)" and "(0)" fail
  // here, "(61)" at the range test.
  if (index.empty() || index.size() > 2 || index.front() == '0') return std::nullopt;
  int n = 0;
  for (char c : index) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > kFeedEntries) return std::nullopt;
  return n;
}

std::string column_code(std::string_view value, std::string_view default_text) {
  const std::optional<std::int64_t> n = read_whole_number(value.substr(0, 10));
  const auto& codes = OPTIONALCOLCODES();
  // Position n sits at element n - 1, so "7" gives "7  "; 0, 1000 or unreadable text takes the
  // default.
  if (n && *n >= 1 && *n <= static_cast<std::int64_t>(codes.size()))
    return codes[static_cast<std::size_t>(*n - 1)];
  return std::string(default_text);
}

bool apply_feed_key(PARAMETERSET& p, std::string_view key, std::string_view value, Positions positions) {
  for (const FeedKey& f : kFeedKeys) {
    const std::optional<int> n = feed_index(key, f.name);
    if (!n) continue;
    // Entry n is element n - 1; a repeated key overwrites what the earlier line stored.
    std::string& element = (p.*(f.member))[static_cast<std::size_t>(*n - 1)];
    switch (f.kind) {
      case FeedValue::Prefix: element = fit(value, kPrefixWidth); break;
      case FeedValue::Suffix: element = fit(value, kSuffixWidth); break;
      case FeedValue::CalendarDay: element = fit(value, kCalendarDayWidth); break;
      case FeedValue::Column:
        // The editor keeps a position written empty empty, so a save writes it so again.
        element = positions == Positions::AsGiven && trim_right(value).empty() ? fit("", kColumnWidth)
                                                                               : column_code(value, f.default_text);
        break;
    }
    return true;
  }
  return false;
}

}  // namespace parmfile
