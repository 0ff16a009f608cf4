/*
 * Gives each zone pair its cell number on first request and finds it again through a dense index;
 * reset must size that index before cell_for is used.
 */
#include "censusflow/matrix/flow_matrix.h"

#include <new>

namespace censusflow {

void FlowMatrix::reset(int nzone) {
  blocks_.clear();
  NCELLS = 0;
  index_.reset();
  nzone_ = nzone;
  if (nzone <= 0) return;
  const std::size_t n = static_cast<std::size_t>(nzone) * static_cast<std::size_t>(nzone);
  auto* p = static_cast<std::int32_t*>(std::calloc(n, sizeof(std::int32_t)));
  if (!p) throw std::bad_alloc();
  index_.reset(p);
}

std::int32_t FlowMatrix::cell_for(int p, int a) {
  std::int32_t& slot = index_.get()[static_cast<std::size_t>(p - 1) * nzone_ + (a - 1)];
  if (slot != 0) return slot;
  if (NCELLS >= MAXCELLS) return 0;
  const std::size_t i = static_cast<std::size_t>(NCELLS);
  // The block comes before the count and slot change, so a failed allocation leaves both as they
  // were.
  if (i / kBlockCells >= blocks_.size())
    blocks_.push_back(std::unique_ptr<float[]>(new float[kBlockCells * kColumns]()));
  ++NCELLS;
  slot = static_cast<std::int32_t>(NCELLS);
  return slot;
}

}  // namespace censusflow
