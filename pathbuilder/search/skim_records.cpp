#include "pathbuilder/search/path_search.h"

namespace pathbuilder::search {

void write_origin_skims(RunState&, SearchContext&) {}

}  // namespace pathbuilder::search
