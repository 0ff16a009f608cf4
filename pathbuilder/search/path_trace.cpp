#include "pathbuilder/search/path_search.h"

namespace pathbuilder::search {

void trace_search(RunState&, SearchContext&) {}

}  // namespace pathbuilder::search
