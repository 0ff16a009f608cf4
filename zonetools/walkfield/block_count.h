// Blocks per zone: each zone receives, from every block overlapping it, the
// share of the block's inside sample points that fall in the zone; zones
// sharing a key are merged and the sums rounded to whole blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/shapefile/shapefile.h"
#include "common/shell.h"
#include "zonetools/walkfield/block_store.h"
#include "zonetools/walkfield/walkfield_params.h"
#include "zonetools/zonematch/box_index.h"

namespace zonetools::walkfield {

inline constexpr std::int64_t kMaxZoneEntries = 500000;

// One zone with blocks. The sum is kept as its 3-decimal text gives it back.
struct ZoneEntry {
  std::string key;  // normalised, 12 characters
  std::int32_t sequence = 0;
  float sum = 0.0f;
};

// An index over the stored blocks' boxes.
BoxIndex index_blocks(const BlockStore& store);

// The share sum of the current record (the zone polygon) over the stored
// blocks, in storage order; `candidates` is working space.
float zone_block_sum(const common::shapefile::SHAPEREADER& reader, const BlockStore& store, const BoxIndex& index,
                     std::vector<std::uint32_t>& candidates);

// The counting pass over the district-zone layer (slot 2).
std::vector<ZoneEntry> count_blocks(common::SHELLGLOBALS& g, common::shapefile::SHAPEREADER& reader,
                                    const WalkfieldParams& p, const BlockStore& store);

// Sorts by key and sequence and moves each run's total into its last entry.
void sort_and_merge(std::vector<ZoneEntry>& entries);

// The table records (22 characters each, no line end) of the merged entries.
std::vector<std::string> block_table_records(const std::vector<ZoneEntry>& entries);

// The CensusBlocksinTAZ dictionary's text.
std::string block_table_dictionary();

}  // namespace zonetools::walkfield
