/*
 * Measures elapsed seconds from a tick clock and collects them in named splits beside a running
 * total. SWITCH both starts and stops a timer, so a split is timed by naming it twice, once at
 * each end of the work. STOPWATCH_CONSTRUCT must come first, as it makes the slots and starts the
 * total in slot 0; the report reads those slots and so must come before STOPWATCH_DESTRUCT.
 */
#include "censusflow/timers/stopwatch.h"

#include <chrono>
#include <cstdio>

#include "common/text.h"

namespace censusflow {

namespace {

std::function<std::int32_t()>& clock_source() {
  static std::function<std::int32_t()> source;
  return source;
}

// A real in a 15-column field with 7 significant digits.
std::string real15(float v) {
  // The # flag keeps trailing zeros, so 2.5 prints as 2.500000 with seven blanks in front.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%#15.7G", static_cast<double>(v));
  return buf;
}

}  // namespace

void set_clock_for_testing(std::function<std::int32_t()> clock) { clock_source() = std::move(clock); }

std::int32_t clock_ticks() {
  // A replaced clock must give ticks of 0 or more, since a negative STARTTICK means the timer is
  // off.
  if (clock_source()) return clock_source()();
  using namespace std::chrono;
  const auto ticks =
      duration_cast<duration<std::int64_t, std::ratio<1, 10000>>>(steady_clock::now().time_since_epoch())
          .count();
  // The count wraps like the 32-bit system clock it stands for.
  return static_cast<std::int32_t>(ticks % 2147483647LL);
}

std::int32_t RESOLUTION() { return 10000; }

void TIMER_CONSTRUCT(TIMER& t) {
  t.SECONDS = 0.0;
  t.STARTTICK = -1;
}

void SWITCH(TIMER& t) {
  const std::int32_t c = clock_ticks();
  if (t.STARTTICK < 0) {
    t.STARTTICK = c;
  } else {
    // A start at tick 5000 and a stop at 30000 add 25000 / 10000 = 2.5 seconds to what earlier
    // runs left.
    t.SECONDS += static_cast<double>(c - t.STARTTICK) / static_cast<double>(RESOLUTION());
    t.STARTTICK = -1;
  }
}

double TIMER_TIME(const TIMER& t) {
  // A running timer is read without being stopped, so a report can be taken while splits and the
  // total go on.
  if (t.STARTTICK < 0) return t.SECONDS;
  return t.SECONDS + static_cast<double>(clock_ticks() - t.STARTTICK) / static_cast<double>(RESOLUTION());
}

void STOPWATCH_CONSTRUCT(STOPWATCH& sw, int capacity) {
  // One slot more than the capacity, because slot 0 holds the total and splits count from 1.
  sw.NAME.assign(static_cast<std::size_t>(capacity) + 1, std::string(10, ' '));
  sw.SPLIT.assign(static_cast<std::size_t>(capacity) + 1, TIMER{});
  for (TIMER& t : sw.SPLIT) TIMER_CONSTRUCT(t);
  sw.NSPLIT = 0;
  sw.NAME[0] = common::pad("total", 10);
  SWITCH(sw.SPLIT[0]);
}

void STOPWATCH_SPLIT(STOPWATCH& sw, std::string_view name) {
  for (int i = 1; i <= sw.NSPLIT; ++i) {
    if (common::same_text(sw.NAME[i], name)) {
      SWITCH(sw.SPLIT[i]);
      return;
    }
  }
  // With every slot taken a new name is dropped silently, while names already held still switch.
  if (sw.NSPLIT >= sw.capacity()) return;
  ++sw.NSPLIT;
  sw.NAME[sw.NSPLIT] = common::pad(name, 10);
  SWITCH(sw.SPLIT[sw.NSPLIT]);
}

void STOPWATCH_REPORT(const STOPWATCH& sw, const std::function<void(std::string_view)>& write_line) {
  const float total = static_cast<float>(TIMER_TIME(sw.SPLIT[0]));
  write_line("       TIMER STATISTICS (sec)");
  for (int i = 1; i <= sw.NSPLIT; ++i) {
    const float t = static_cast<float>(TIMER_TIME(sw.SPLIT[i]));
    // A run too short for the clock to see has no shares.
    const float share = total > 0.0f ? 100.0f * t / total : 0.0f;
    write_line(" " + sw.NAME[i] + real15(t) + " ( " + real15(share) + " %)");
  }
  write_line(" " + sw.NAME[0] + real15(total));
  char res[32];
  std::snprintf(res, sizeof res, "%12d", RESOLUTION());
  write_line(std::string(" timer resolution = 1 /") + res);
}

void STOPWATCH_DESTRUCT(STOPWATCH& sw) {
  sw.NAME.clear();
  sw.SPLIT.clear();
  sw.NSPLIT = 0;
}

}  // namespace censusflow
