// The roll-up of a table's total classes: every total cell (purpose 4, path
// 4 all transit, path 5 fixed guideway = paths 1 and 2, ownership 4, access 4)
// rebuilt from the detailed cells it covers. Shared by the start-up inputs
// (the survey) and the outputs (the model's own tables).
#pragma once

#include <cstddef>
#include <initializer_list>

#include "model/types.h"

namespace tarvo::model {

// The class block of one table: axes purpose, path, access, ownership in this
// order (each with its lowest index and extent), then `tail` values per cell.
struct ClassBlock {
  int lo[4];
  int n[4];
  std::size_t tail;
};

// Rebuilds every total cell of a block at `base` from its detailed cells
// (purpose, path and ownership 1..3; access from the block's lowest to 3).
void roll_up_block(float* base, const ClassBlock& b);

template <class T, class... Ix>
ClassBlock block_of(const Table<T, Ix...>& t, std::size_t first_class_dim) {
  ClassBlock b{};
  for (int i = 0; i < 4; ++i) {
    b.lo[i] = t.lo(first_class_dim + static_cast<std::size_t>(i));
    b.n[i] = t.hi(first_class_dim + static_cast<std::size_t>(i)) - b.lo[i] + 1;
  }
  std::size_t tail = 1;
  for (std::size_t d = first_class_dim + 4; d < sizeof...(Ix); ++d)
    tail *= static_cast<std::size_t>(t.hi(d) - t.lo(d) + 1);
  b.tail = tail;
  return b;
}

// Base of the block of leading indices `lead` (scenario, or kind and scenario).
template <class T, class... Ix>
float* lead_base(Table<T, Ix...>& t, std::initializer_list<int> lead) {
  std::size_t off = 0, d = 0;
  for (int v : lead) {
    off = off * static_cast<std::size_t>(t.hi(d) - t.lo(d) + 1) + static_cast<std::size_t>(v - t.lo(d));
    ++d;
  }
  std::size_t rest = 1;
  for (; d < sizeof...(Ix); ++d) rest *= static_cast<std::size_t>(t.hi(d) - t.lo(d) + 1);
  return t.data() + off * rest;
}

template <class... Ix>
void roll_scenario_table(Table<float, Ix...>& t, int k) {
  if (t.empty() || k < t.lo(0) || k > t.hi(0)) return;
  roll_up_block(lead_base(t, {k}), block_of(t, 1));
}

template <class... Ix>
void roll_table(Table<float, Ix...>& t) {
  if (t.empty()) return;
  roll_up_block(t.data(), block_of(t, 0));
}

}  // namespace tarvo::model
