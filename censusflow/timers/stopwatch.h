// Timers that are switched on and off and add up seconds, and a stopwatch of
// named splits with a running total, reported as a small table.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace censusflow {

// The clock: ticks at 10,000 a second (a 32-bit count, as reported).
std::int32_t clock_ticks();

struct TIMER {
  double SECONDS = 0.0;
  std::int32_t STARTTICK = -1;  // -1 while off
};

void TIMER_CONSTRUCT(TIMER& t);
void SWITCH(TIMER& t);
double TIMER_TIME(const TIMER& t);
std::int32_t RESOLUTION();

struct STOPWATCH {
  int NSPLIT = 0;
  std::vector<std::string> NAME;  // slots 0..N, 10 characters each
  std::vector<TIMER> SPLIT;
  int capacity() const { return static_cast<int>(NAME.size()) - 1; }
};

void STOPWATCH_CONSTRUCT(STOPWATCH& sw, int capacity = 20);
void STOPWATCH_SPLIT(STOPWATCH& sw, std::string_view name);
// Writes the timing table, one line per call of write_line.
void STOPWATCH_REPORT(const STOPWATCH& sw, const std::function<void(std::string_view)>& write_line);
void STOPWATCH_DESTRUCT(STOPWATCH& sw);

// The clock source; tests replace it to get fixed times.
void set_clock_for_testing(std::function<std::int32_t()> clock);

}  // namespace censusflow
