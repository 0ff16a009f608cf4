#include "pathbuilder/search/path_search.h"

namespace pathbuilder::search {

void wrap_up(RunState& r, SearchContext&) {
  r.io.to_report("Skednet Successful");
  r.io.message("Skednet Successful");
  r.g.RUNSTATUS = 0;
}

}  // namespace pathbuilder::search
