// The leg loads of a threaded zone-pair pass on a thread of their own.
//
// Only the legs' table additions move there (routes, trip-group stops and
// their exceptions, station-to-station, modes of arrival, station groups and
// project trips: tables nothing else touches while a table is read), with
// the segments' own tables that nothing reads while a table is read (the
// district mode split, the cells' district and scenario tables and the
// district trip tables). What orders against the other steps stays with the
// caller in record order: the project-flag marking the pair's outputs read,
// the mis-matched group lines of the log, the group-for-group trips and the
// fatal errors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/side_thread.h"
#include "model/types.h"

namespace tarvo::model {

struct SegmentContext;
struct CellAmounts;
struct SegmentAmounts;
struct StationInputs;
struct TripGroupInputs;
struct ControlSettings;
struct CalibrationState;
struct LoadTableSizes;
struct LoadTables;
struct WorkArrays;
struct MODELCOMMON;

// What a cell's legs read of the run: the scenarios' stations and trip
// groups, the settings that choose their tables and the tables' sizes.
// None of it changes while a table is read.
struct LegReads {
  const StationInputs& stations;
  const TripGroupInputs& trip_groups;
  const ControlSettings& control;
  const CalibrationState& calib;
  const LoadTableSizes& sizes;
};
// The run's, for the pass to hand to its steps.
LegReads leg_reads(const MODELCOMMON& mc);
// What the legs add to: the load tables and the work arrays' station-to-
// station tables and group-for-group trips.
struct LegTables {
  LoadTables& loads;
  WorkArrays& work;
};

// The checks of the loaded cells' legs of a segment whose amounts are worked
// out and whose view of path stations is held (reads only: any thread).
void leg_checks(const LegReads& in, SegmentAmounts& a);

// A loaded transit cell handed to the legs thread: its segment and amounts
// (held in the pass's block, with the view of path stations the legs read)
// and the project flag as the cell's loads start from it.
// Or a segment whose own tables are added there (segment set).
struct LegCell {
  const SegmentContext* c = nullptr;
  const CellAmounts* a = nullptr;
  Path path{1};
  Access acc{1};
  std::int8_t flag = 0;
  const SegmentAmounts* segment = nullptr;
};

class LegLoadsThread {
 public:
  LegLoadsThread(const LegReads& in, const LegTables& out);
  void add(const LegCell& cell) { thread_.add(cell); }
  // The segment's tables that nothing reads while a table is read
  // (segment_tables), in order with the cells.
  void add(const SegmentAmounts& segment) {
    LegCell x;
    x.segment = &segment;
    thread_.add(x);
  }
  // Every cell added is loaded; throws what a cell's loads threw.
  void drain() { thread_.drain(); }
  // Hands over the cells added so far.
  void flush() { thread_.flush(); }
  // Cells added so far, and the first `count` of them loaded.
  std::size_t added() const { return thread_.added(); }
  void drain_to(std::size_t count) { thread_.drain_to(count); }

 private:
  LegReads in_;
  LegTables out_;
  common::SideThread<LegCell> thread_;
};

// The legs thread of one table read, in `slot` (the run's) while it lives.
// drain() before the cells' blocks are reused and before anything reads the
// legs' tables; the destructor loads every cell added, so that an error that
// ends the pass leaves the loads of the records before it.
class LegLoadsScope {
 public:
  LegLoadsScope(const LegReads& in, const LegTables& out, LegLoadsThread*& slot);
  ~LegLoadsScope();
  LegLoadsScope(const LegLoadsScope&) = delete;
  LegLoadsScope& operator=(const LegLoadsScope&) = delete;
  void drain() {
    if (thread_) thread_->drain();
  }
  // Hands over the cells added so far.
  void flush() {
    if (thread_) thread_->flush();
  }
  // Cells added so far; waits until the first `count` of them are loaded.
  std::size_t added() const { return thread_ ? thread_->added() : 0; }
  void drain_to(std::size_t count) {
    if (thread_) thread_->drain_to(count);
  }

 private:
  LegLoadsThread*& slot_;
  std::unique_ptr<LegLoadsThread> thread_;  // null: no thread could be made
};

}  // namespace tarvo::model
