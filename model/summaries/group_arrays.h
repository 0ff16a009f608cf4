// Small fixed-shape tables of the station-group calibration, indexed from 1
// as the model's tables are, with the index checked in debug builds. The
// capacities are the model's station-group and route-count-group limits.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <functional>
#include <string_view>

namespace tarvo::model::summaries {

inline constexpr int kScenarios = 3;
// Station groups the model accepts on its station file ...
inline constexpr int kStationGroups = 250;
// ... of which a scenario's highest group leaves room for the three slots
// (total, goal, count) that follow it in the group matrix.
inline constexpr int kHighestBalancedGroup = kStationGroups - 3;
inline constexpr int kRouteCountGroups = 999;

// Where the routines send a line for the model's log (the model passes a
// callback to its WRITEMESSAGE).
using MessageSink = std::function<void(std::string_view)>;

template <class T, int N>
struct Array1 {
  std::array<T, N> v{};
  T& operator()(int i) {
    assert(i >= 1 && i <= N);
    return v[static_cast<std::size_t>(i - 1)];
  }
  const T& operator()(int i) const {
    assert(i >= 1 && i <= N);
    return v[static_cast<std::size_t>(i - 1)];
  }
  void fill(T x) { v.fill(x); }
};

template <class T, int R, int C>
struct Array2 {
  std::array<T, static_cast<std::size_t>(R) * C> v{};
  T& operator()(int i, int j) {
    assert(i >= 1 && i <= R && j >= 1 && j <= C);
    return v[static_cast<std::size_t>(i - 1) * C + static_cast<std::size_t>(j - 1)];
  }
  const T& operator()(int i, int j) const {
    assert(i >= 1 && i <= R && j >= 1 && j <= C);
    return v[static_cast<std::size_t>(i - 1) * C + static_cast<std::size_t>(j - 1)];
  }
  void fill(T x) { v.fill(x); }
};

}  // namespace tarvo::model::summaries
