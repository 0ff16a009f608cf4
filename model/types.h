// Index domains of the model and the one table type they index.
//
// Every domain is its own enum type with the model's 1-based numbering
// (Purpose::HBW is 1, District{7} is district 7), so a table indexed
// (Scenario, Purpose, District) will not accept a purpose where a scenario is
// wanted: a swapped index is a compile error, not a wrong forecast.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tarvo::model {

// ---- Index domains ------------------------------------------------------

// 1 existing, 2 no-build, 3 build; slot NCITY + 1 holds all-scenario sums
// when the application type is not 0.
enum class Scenario : std::int16_t { Existing = 1, NoBuild = 2, Build = 3 };
inline constexpr int kMaxScenarios = 3;

// 4 holds the totals and is never run.
enum class Purpose : std::int16_t { HBW = 1, HBO = 2, NHB = 3, All = 4 };
inline constexpr int kRunPurposes = 3;
inline constexpr int kPurposeSlots = 4;

// 1-3 are computed; 4 all transit and 5 all fixed guideway are sums.
enum class Path : std::int16_t { FGO = 1, FGB = 2, BUS = 3, AllTransit = 4, AllFG = 5 };
inline constexpr int kRunPaths = 3;
inline constexpr int kPathSlots = 5;

// 4 holds the totals. Some station tables also keep a slot 0.
enum class Access : std::int16_t { Walk = 1, KNR = 2, PNR = 3, All = 4 };
inline constexpr int kRunAccess = 3;
inline constexpr int kAccessSlots = 4;

// Car ownership of the household; 4 holds the totals.
enum class Own : std::int16_t { Zero = 1, One = 2, TwoPlus = 3, All = 4 };
inline constexpr int kRunOwn = 3;
inline constexpr int kOwnSlots = 4;

enum class Period : std::int16_t { Peak = 1, OffPeak = 2 };
inline constexpr int kPeriods = 2;

// Population and employment years: 0 base year, 1..3 run years.
enum class Year : std::int16_t { Base = 0 };
inline constexpr int kYears = 4;

// Districts 1..98 come from the district file; 99 is "Other". Tables along a
// district axis also keep the totals above the highest district.
enum class District : std::int16_t {};
inline constexpr int kMaxDistrict = 98;
inline constexpr int kDistrictOther = 99;

// Zones of one scenario in zone-file order.
enum class Zone : std::int32_t {};
inline constexpr int kMaxZones = 9000;

// Stations of one scenario in station-file order.
enum class Station : std::int32_t {};
inline constexpr int kMaxStations = 40000;

enum class StationSeq : std::int16_t {};
inline constexpr int kMaxStationSeq = 1000;

// Station groups for group-to-group calibration; the balancing tables keep
// three margin slots above the highest group, so groups stop at 247.
enum class StationGroup : std::int16_t {};
inline constexpr int kMaxStationGroup = 247;
inline constexpr int kStationGroupSlots = 250;

enum class RouteGroup : std::int16_t {};
inline constexpr int kMaxRouteGroups = 999;
enum class Route : std::int16_t {};
inline constexpr int kMaxRoutes = 2500;
inline constexpr int kMaxRouteCountRecords = 4000;

// Trip and stop numbers of the skim merge's lists, per scenario.
enum class TripNo : std::int32_t {};
inline constexpr int kMaxTrips = 80000;
enum class StopNo : std::int32_t {};
inline constexpr int kMaxStops = 80000;  // the stop list writer's limit

// Schedule sets of the stop and trip lists: transit (all), fixed guideway,
// bus. One mapping everywhere: TRN 1, FG 2, BS 3.
enum class SkimSet : std::int16_t { TRN = 1, FG = 2, BS = 3 };
inline constexpr int kSkimSets = 3;

inline constexpr int kMaxExcludedZones = 10000;
inline constexpr int kMaxIterNames = 50;

// The 1-based number of an index, as the tables and reports show it.
template <class E>
constexpr int number(E e) {
  if constexpr (std::is_enum_v<E>) return static_cast<int>(static_cast<std::underlying_type_t<E>>(e));
  else return static_cast<int>(e);  // plain positions (curve points, list entries)
}

// Every index from `first` to `last`, both included:
//   for (Purpose p : each(Purpose::HBW, Purpose::NHB)) ...
template <class E>
struct IndexRange {
  int first, last;
  struct iterator {
    int v;
    E operator*() const { return static_cast<E>(v); }
    iterator& operator++() { ++v; return *this; }
    bool operator!=(const iterator& o) const { return v != o.v; }
  };
  iterator begin() const { return {first}; }
  iterator end() const { return {last + 1}; }
};
template <class E>
constexpr IndexRange<E> each(E first, E last) { return {number(first), number(last)}; }
template <class E>
constexpr IndexRange<E> each(int first, int last) { return {first, last}; }

// ---- Labels --------------------------------------------------------------

// PURPNAME, PATHNAME, OWNNAME, ACCNAME and their short output forms.
std::string_view PURPNAME(Purpose p);
std::string_view OUTPURPNAME(Purpose p);  // "HBW", "HBO", "NHB", "TOT"
std::string_view PATHNAME(Path p);
std::string_view OUTPATHNAME(Path p);
std::string_view OWNNAME(Own o);
std::string_view OUTOWNNAME(Own o);
std::string_view ACCNAME(Access a);
std::string_view OUTACCNAME(Access a);
std::string_view PERIODNAME(Period p);
// 3-character report code ("BAS", "NOB", "BLD", "ALL" for the sum slot) and
// 4-character file-name code ("EXST", "NOBL", "BLD-").
std::string_view CITYFILECODE(Scenario s);

// ---- Tables ----------------------------------------------------------------

// One axis of a table: its index domain and its lowest and highest index.
template <class E>
struct Axis {
  int lo = 1;
  int hi = 0;
  constexpr std::size_t size() const { return hi >= lo ? static_cast<std::size_t>(hi - lo + 1) : 0; }
};
template <class E>
constexpr Axis<E> axis(int lo, int hi) { return {lo, hi}; }
template <class E>
constexpr Axis<E> axis(int hi) { return {1, hi}; }

// An index outside its table: a fault of the program, never of an input
// (every index read from a file is checked where it is read). Thrown, so
// the run ends with the message naming the table, from a worker thread as
// from the run's own.
struct TableIndexError : std::out_of_range {
  using std::out_of_range::out_of_range;
};
[[noreturn]] void table_index_fault(const char* table, int dim, int value, int lo, int hi);
[[noreturn]] void table_shape_fault(const char* table, const char* other);

// A many-dimensional table held as one flat array, indexed by its domains
// in order: Table<float, Scenario, Purpose, District> t("NAME", ...); t(s, p, d).
// The element order is the last index fastest. No index reaches past the
// table's cells in any build, and debug builds hold each index to its axis;
// a fault names the table. (On the whole model, each index held to its axis
// in every build costs 8 % more instructions; the cell check 1.9 %, within
// the run-to-run spread of its time.)
template <class T, class... Ix>
class Table {
 public:
  static constexpr std::size_t kRank = sizeof...(Ix);

  Table() = default;
  explicit Table(const char* name) : name_(name) {}
  explicit Table(Axis<Ix>... axes) { resize(axes...); }
  Table(const char* name, Axis<Ix>... axes) : name_(name) { resize(axes...); }
  const char* name() const { return name_; }

  void resize(Axis<Ix>... axes) {
    lo_ = {axes.lo...};
    ext_ = {static_cast<int>(axes.size())...};
    std::size_t n = 1;
    base_ = 0;
    for (std::size_t d = kRank; d-- > 0;) {
      stride_[d] = static_cast<std::ptrdiff_t>(n);
      base_ += static_cast<std::ptrdiff_t>(lo_[d]) * stride_[d];
      n *= static_cast<std::size_t>(ext_[d]);
    }
    data_.assign(n, T{});
    cells_ = n;
  }
  void clear() { std::fill(data_.begin(), data_.end(), T{}); }

  T& operator()(Ix... ix) { return data_[offset(ix...)]; }
  const T& operator()(Ix... ix) const { return data_[offset(ix...)]; }

  // For a step that adds to several cells at once: the flat position of
  // t(ix...), checked as operator() checks it; step() moves a position
  // along one dimension (0-based) from one index to another, checking the
  // index it reaches; at() is the cell at a position. A table of the same
  // shape (same_shape) holds the same cell at the same position.
  std::size_t index(Ix... ix) const { return offset(ix...); }
  std::size_t step(std::size_t i, std::size_t dim, int from, int to) const {
    if (to < lo_[dim] || to >= lo_[dim] + ext_[dim]) [[unlikely]]
      table_index_fault(name_, static_cast<int>(dim) + 1, to, lo_[dim], lo_[dim] + ext_[dim] - 1);
    return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i) +
                                    static_cast<std::ptrdiff_t>(to - from) * stride_[dim]);
  }
  T& at(std::size_t i) { return data_[i]; }
  const T& at(std::size_t i) const { return data_[i]; }
  bool same_shape(const Table& o) const { return lo_ == o.lo_ && ext_ == o.ext_; }

  int lo(std::size_t dim) const { return lo_[dim]; }
  int hi(std::size_t dim) const { return lo_[dim] + ext_[dim] - 1; }
  std::size_t size() const { return data_.size(); }
  bool empty() const { return data_.empty(); }
  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }

 private:
  // Inline and free of a dependent chain: each index times its dimension's
  // stride, less the lowest cell's. Debug builds check every index against
  // its axis (one unsigned compare a dimension, joined without a branch);
  // every build checks the position against the table, one compare, so no
  // index reaches past the table's cells. The fault finds the dimension out
  // of line.
  [[gnu::always_inline]] std::size_t offset(Ix... ix) const {
    const std::array<int, kRank> v{number(ix)...};
#ifndef NDEBUG
    bool outside = false;
    for (std::size_t d = 0; d < kRank; ++d)
      outside |= static_cast<unsigned>(v[d] - lo_[d]) >= static_cast<unsigned>(ext_[d]);
    if (outside) [[unlikely]]
      fault(ix...);
#endif
    const std::size_t at = flat(v, std::make_index_sequence<kRank>{});
    if (at >= cells_) [[unlikely]]
      fault(ix...);
    return at;
  }
  // The indices by value: the hot path sets nothing up for the fault.
  [[gnu::cold, gnu::noinline, noreturn]] void fault(Ix... ix) const {
    const std::array<int, kRank> v{number(ix)...};
    // The first index outside its axis (one exists: a position past the
    // cells needs one).
    std::size_t d = 0;
    while (d + 1 < kRank && static_cast<unsigned>(v[d] - lo_[d]) < static_cast<unsigned>(ext_[d])) ++d;
    table_index_fault(name_, static_cast<int>(d) + 1, v[d], lo_[d], lo_[d] + ext_[d] - 1);
  }
  template <std::size_t... D>
  [[gnu::always_inline]] std::size_t flat(const std::array<int, kRank>& v, std::index_sequence<D...>) const {
    return static_cast<std::size_t>(((static_cast<std::ptrdiff_t>(v[D]) * stride_[D]) + ...) - base_);
  }

  const char* name_ = "(unnamed)";
  std::array<int, kRank> lo_{};
  std::array<int, kRank> ext_{};
  std::array<std::ptrdiff_t, kRank> stride_{};  // cells between neighbours of each dimension
  std::ptrdiff_t base_ = 0;                      // sum of lo_ x stride_: the lowest cell's
  std::size_t cells_ = 0;                        // data_.size(), kept beside the strides
  std::vector<T> data_;
};

// Tables that take cells at the positions one of them gives (index(),
// step()) must share its shape. Every build holds them to its size, so no
// position falls outside another table; debug builds to the whole shape.
template <class Tab, class... More>
void expect_same_shape(const Tab& a, const More&... more) {
  const char* other = nullptr;
#ifdef NDEBUG
  ((other = other || a.size() == more.size() ? other : more.name()), ...);
#else
  ((other = other || a.same_shape(more) ? other : more.name()), ...);
#endif
  if (other) [[unlikely]]
    table_shape_fault(a.name(), other);
}

// A small fixed table of control settings along one or two domains, with
// the domain's own numbering: Fixed<double, Purpose, 1, 3> PURPOSERATIOA;
// PURPOSERATIOA(Purpose::HBW). A plain int domain is allowed for positions
// that are no model index (curve points 1..6 and 99, list entries).
template <class T, class E, int Lo, int Hi>
struct Fixed {
  std::array<T, static_cast<std::size_t>(Hi - Lo + 1)> v{};
  static constexpr int lo = Lo, hi = Hi;
  static constexpr bool in_range(int n) { return n >= Lo && n <= Hi; }
  T& operator()(E e) { return v[at(number(e))]; }
  const T& operator()(E e) const { return v[at(number(e))]; }
  void fill(const T& x) { v.fill(x); }

 private:
  static std::size_t at(int n) {
    if (static_cast<unsigned>(n - Lo) > static_cast<unsigned>(Hi - Lo)) [[unlikely]]
      table_index_fault("of settings", 1, n, Lo, Hi);
    return static_cast<std::size_t>(n - Lo);
  }
};

template <class T, class E1, int Lo1, int Hi1, class E2, int Lo2, int Hi2>
struct Fixed2 {
  static constexpr int n2 = Hi2 - Lo2 + 1;
  std::array<T, static_cast<std::size_t>((Hi1 - Lo1 + 1) * n2)> v{};
  static constexpr bool in_range(int a, int b) { return a >= Lo1 && a <= Hi1 && b >= Lo2 && b <= Hi2; }
  T& operator()(E1 a, E2 b) { return v[at(number(a), number(b))]; }
  const T& operator()(E1 a, E2 b) const { return v[at(number(a), number(b))]; }
  void fill(const T& x) { v.fill(x); }

 private:
  // As Table's: debug builds check each index, every build the cell.
  static std::size_t at(int a, int b) {
    const auto cell = static_cast<std::size_t>((a - Lo1) * n2 + (b - Lo2));
#ifdef NDEBUG
    if (cell >= static_cast<std::size_t>((Hi1 - Lo1 + 1) * n2)) [[unlikely]]
      fault(a, b);
#else
    if (!in_range(a, b)) [[unlikely]]
      fault(a, b);
#endif
    return cell;
  }
  [[gnu::cold, gnu::noinline, noreturn]] static void fault(int a, int b) {
    if (a < Lo1 || a > Hi1) table_index_fault("of settings", 1, a, Lo1, Hi1);
    table_index_fault("of settings", 2, b, Lo2, Hi2);
  }
};

}  // namespace tarvo::model
