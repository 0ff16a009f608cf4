// Pauses, elapsed time, clock time and the floating-point mode.
#pragma once

#include <chrono>
#include <ctime>

namespace platform {

void sleep_ms(long milliseconds);

// Measures elapsed wall time from construction (or restart()).
class Stopwatch {
 public:
  Stopwatch() : start_(std::chrono::steady_clock::now()) {}
  void restart() { start_ = std::chrono::steady_clock::now(); }
  double seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

// The local date and time now.
std::tm local_time_now();

// The same with the milliseconds of the current second.
struct ClockNow {
  std::tm local{};
  int milliseconds = 0;
};
ClockNow clock_now();

// Denormal results are flushed to zero and denormal operands read as zero
// from here on, in this thread.
void set_flush_denormals();

}  // namespace platform
