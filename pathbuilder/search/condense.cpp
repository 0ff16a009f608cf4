#include "pathbuilder/search/path_search.h"

namespace pathbuilder::search {

std::string CONDENSESKIMOUT(const std::string& line) { return line; }

}  // namespace pathbuilder::search
