// Census blocks per zone and the pedestrian-environment factors (blocks per
// square mile) of each record's production and attraction zones.
#pragma once

#include <cstdint>

#include "skimmerge/run/losmerge_state.h"
#include "skimmerge/table/record_image.h"

namespace skimmerge {

// Reads and sorts the census-blocks table named BLOCKFILENAME.
void load_census_blocks(LOSMERGE& run);
// After the table is indexed: warns of its zones the census-blocks table
// gives no count.
void warn_zones_without_blocks(LOSMERGE& run);
// Fills the block counts and factors of one record. block_start is the first
// record number of the current block of 10,000 (quoted by the area errors).
void fill_block_fields(LOSMERGE& run, RecordImage& rec, std::int64_t block_start);

}  // namespace skimmerge
