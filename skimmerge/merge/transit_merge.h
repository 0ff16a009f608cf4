// The transit merge: one pass over the table in record order; each record is
// cleared, gets its auto fields when the auto skim is held in memory, takes
// the look-ahead skim records that belong to it and is written back in place.
#pragma once

#include "skimmerge/merge/skim_streams.h"
#include "skimmerge/table/record_image.h"

namespace skimmerge {

// Zeroes every skim field of a record (transit, stops, trips, auto, flags).
void clear_skim_fields(RecordImage& rec);
// Writes the look-ahead of stream (a, s) (0-based) into the record's block.
void FILLTRANSITCOLUMNS(LOSMERGE& run, const LookAhead& la, int s, RecordImage& rec);
void TRANSITMERGEPASS(LOSMERGE& run, SkimStreams& streams);

}  // namespace skimmerge
