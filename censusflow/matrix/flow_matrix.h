// The sparse zone-pair flow matrix: a pool of 16-value cells handed out in the
// order pairs are first met, and a dense pair index giving a pair's cell in
// one step. Storage is taken as pairs arrive; nothing is zero-filled up front
// (the pair index comes from calloc, whose pages the system supplies zeroed
// on first touch).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "censusflow/run/limits.h"

namespace censusflow {

class FlowMatrix {
 public:
  static constexpr int kColumns = 16;

  explicit FlowMatrix(std::int64_t max_cells = kMaxCells) : MAXCELLS(max_cells) {}

  // Sizes the pair index for zones 1..nzone and empties the matrix.
  // Throws std::bad_alloc when the index cannot be had.
  void reset(int nzone);

  int zone_count() const { return nzone_; }

  // ZONE(p).MATRIXLOC(a): the cell of the pair, 0 while it has none.
  std::int32_t MATRIXLOC(int p, int a) const {
    return index_ ? index_.get()[static_cast<std::size_t>(p - 1) * nzone_ + (a - 1)] : 0;
  }
  // The pair's cell, handed out when the pair is new; 0 when the pool is full.
  // Throws std::bad_alloc when memory for a new block of cells runs out.
  std::int32_t cell_for(int p, int a);

  // Columns 1..16 of a cell are at [0..15].
  float* cell(std::int32_t c) {
    const std::size_t i = static_cast<std::size_t>(c - 1);
    return blocks_[i / kBlockCells].get() + (i % kBlockCells) * kColumns;
  }
  const float* cell(std::int32_t c) const {
    return const_cast<FlowMatrix*>(this)->cell(c);
  }
  float MATRIX(std::int32_t c, int column) const { return cell(c)[column - 1]; }

  std::int64_t MAXCELLS;
  std::int64_t NCELLS = 0;

 private:
  static constexpr std::size_t kBlockCells = 1 << 16;
  struct FreeDeleter {
    void operator()(std::int32_t* p) const { std::free(p); }
  };
  int nzone_ = 0;
  std::unique_ptr<std::int32_t, FreeDeleter> index_;
  std::vector<std::unique_ptr<float[]>> blocks_;
};

}  // namespace censusflow
