/*
 * Turns table codes into 25-character ids by way of their original names, with the suffixed form
 * for routes whose suffix is not blank.
 */
#include "pathbuilder/listings/orig_id.h"

namespace pathbuilder::listings {

namespace {

std::string rtrim_copy(std::string s) {
  const std::size_t e = s.find_last_not_of(' ');
  s.resize(e == std::string::npos ? 0 : e + 1);
  return s;
}

}  // namespace

std::string plain_id(const gtfs::GtfsTables& t, std::string_view code) {
  return gtfs::orig_name_padded(t, code, 25);
}

std::string suffixed_id(const gtfs::GtfsTables& t, std::string_view code, char suffix) {
  std::string id = rtrim_copy(gtfs::orig_name(t, code));
  if (!id.empty()) id.back() = ' ';  // the feed suffix the code ends with
  for (std::size_t k = 0; k < id.size() && k < 100; ++k)
    if (id[k] == '\0') id[k] = ' ';
  // 23 characters, "&" and the suffix make 25. With suffix B, "1234A" has lost its last character
  // and becomes "1234&B"; an empty name gives "&B".
  id = rtrim_copy(id).substr(0, 23) + "&" + suffix;
  id.resize(25, ' ');
  return id;
}

std::string route_id(const gtfs::GtfsTables& t, const gtfs::RouteRecord& r) {
  return r.suffix != ' ' ? suffixed_id(t, r.code, r.suffix) : plain_id(t, r.code);
}

}  // namespace pathbuilder::listings
