// The census blocks near the zones, each with the sample points that fall
// inside it, laid once when the block is read.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/shapefile/shapefile.h"
#include "common/shell.h"
#include "zonetools/walkfield/walkfield_params.h"

namespace zonetools::walkfield {

inline constexpr std::int64_t kMaxBlocks = 500000;

using Box = std::array<double, 4>;  // min x, min y, max x, max y

// Only the inside sample points are kept: the count looks at nothing else.
struct BlockStore {
  std::vector<std::array<float, 4>> BLOCKBOX;  // per block
  std::vector<std::uint32_t> first;            // per block: first inside point; plus one end entry
  std::vector<float> points;                   // x, y pairs of inside points

  std::size_t size() const { return BLOCKBOX.size(); }
  std::size_t inside_count(std::size_t b) const { return first[b + 1] - first[b]; }
  void clear();
  // Adds the current record's box and the inside points of its sample grid.
  void add(const common::shapefile::ShapeRecord& record, const common::shapefile::SampleGrid& grid);
};

// The box of all zones of the district-zone layer (opened in slot 2).
Box system_bounding_box(common::SHELLGLOBALS& g, common::shapefile::SHAPEREADER& reader,
                        const WalkfieldParams& p);

// Reads every block file (slot 1) and stores the blocks whose box meets the
// system box. Ends the run beyond 500,000 blocks.
void read_blocks(common::SHELLGLOBALS& g, common::shapefile::SHAPEREADER& reader, const WalkfieldParams& p,
                 const Box& system, BlockStore& store);

}  // namespace zonetools::walkfield
