// The GTFS id behind a code as the listings write it: the plain form, or
// the suffixed form "id&S" that tells feeds apart.
#pragma once

#include <string>
#include <string_view>

#include "pathbuilder/gtfs/gtfs_tables.h"

namespace pathbuilder::listings {

// The id cut or blank-padded to 25 characters.
std::string plain_id(const gtfs::GtfsTables& t, std::string_view code);
// The id without its feed suffix, at most 23 characters, then "&" and the
// suffix; blank-padded to 25.
std::string suffixed_id(const gtfs::GtfsTables& t, std::string_view code, char suffix);
// The route id of the trip listings: suffixed when the route's feed has a suffix.
std::string route_id(const gtfs::GtfsTables& t, const gtfs::RouteRecord& r);

}  // namespace pathbuilder::listings
