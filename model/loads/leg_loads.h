// The leg loads of a threaded zone-pair pass on a thread of their own.
//
// Only the legs' table additions move there (routes, trip-group stops and
// their exceptions, station-to-station, modes of arrival, station groups and
// project trips: tables nothing else touches while a table is read). What
// orders against the other steps stays with the caller in record order: the
// project-flag marking the pair's outputs read, the mis-matched group lines
// of the log, the group-for-group trips and the fatal errors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/side_thread.h"
#include "model/types.h"

namespace tarvo::model {

struct MODELCOMMON;
struct SegmentContext;
struct CellAmounts;

struct SegmentAmounts;

// The checks of the loaded cells' legs of a segment whose amounts are worked
// out and whose view of path stations is held (reads only: any thread).
void leg_checks(MODELCOMMON& mc, SegmentAmounts& a);

// A loaded transit cell handed to the legs thread: its segment and amounts
// (held in the pass's block, with the view of path stations the legs read)
// and the project flag as the cell's loads start from it.
struct LegCell {
  const SegmentContext* c = nullptr;
  const CellAmounts* a = nullptr;
  Path path{1};
  Access acc{1};
  std::int8_t flag = 0;
};

class LegLoadsThread {
 public:
  explicit LegLoadsThread(MODELCOMMON& mc);
  void add(const LegCell& cell) { thread_.add(cell); }
  // Every cell added is loaded; throws what a cell's loads threw.
  void drain() { thread_.drain(); }
  // Cells added so far, and the first `count` of them loaded.
  std::size_t added() const { return thread_.added(); }
  void drain_to(std::size_t count) { thread_.drain_to(count); }

 private:
  common::SideThread<LegCell> thread_;
};

// The legs thread of one table read: mc.legs while it lives. drain() before
// the cells' blocks are reused and before anything reads the legs' tables;
// the destructor loads every cell added, so that an error that ends the pass
// leaves the loads of the records before it.
class LegLoadsScope {
 public:
  explicit LegLoadsScope(MODELCOMMON& mc);
  ~LegLoadsScope();
  LegLoadsScope(const LegLoadsScope&) = delete;
  LegLoadsScope& operator=(const LegLoadsScope&) = delete;
  void drain() {
    if (thread_) thread_->drain();
  }
  // Cells added so far; waits until the first `count` of them are loaded.
  std::size_t added() const { return thread_ ? thread_->added() : 0; }
  void drain_to(std::size_t count) {
    if (thread_) thread_->drain_to(count);
  }

 private:
  MODELCOMMON& mc_;
  std::unique_ptr<LegLoadsThread> thread_;  // null: no thread could be made
};

}  // namespace tarvo::model
