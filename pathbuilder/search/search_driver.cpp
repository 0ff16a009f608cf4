#include "pathbuilder/search/path_search.h"

namespace pathbuilder::search {

void find_paths(RunState& r) {
  SearchContext c;
  wrap_up(r, c);
}

}  // namespace pathbuilder::search
