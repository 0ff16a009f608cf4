// The path listings behind the skims: the stored listing of a traced zone
// pair (copied to path.prn when the origin's skims are written) and the
// readable itinerary of the test pair in the run report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pathbuilder/search/path_search.h"
#include "pathbuilder/search/path_trace.h"

namespace pathbuilder::search {

// Reserves the listing store when path output is asked for; a failed
// allocation ends the run with a message.
void allocate_path_listings(RunState& r, SearchContext& c);

// The traced-destination number t (1..100) of the pair (origin o,
// destination j) when its paths are listed, else 0. A print number above
// 100 ends the run.
int listed_destination(RunState& r, const SearchContext& c, std::int64_t j);

// The lines of one listing (header, one line per link, closing lines).
std::vector<std::string> path_listing_lines(const RunState& r, const SearchContext& c, int k, std::int64_t j,
                                            const TracedPath& p, const SkimElement& e);

// Whether (origin, j) is the run's test pair.
bool is_test_pair(const RunState& r, const SearchContext& c, std::int64_t j);

// The report block of the test pair.
std::vector<std::string> report_path_block(const RunState& r, const SearchContext& c, std::int64_t j,
                                           const TracedPath& p, const SkimElement& e);

// After the trace of (k, j): stores the listing and writes the report block
// when the pair asks for them.
void list_traced_path(RunState& r, SearchContext& c, int k, std::int64_t j, const TracedPath& p,
                      const SkimElement& e);

// In the skim output loop: the stored lines of the chosen sample to path.prn.
void copy_listing(RunState& r, SearchContext& c, int sample, int k, std::int64_t j);

}  // namespace pathbuilder::search
