/*
 * Stateless wrappers over the system clock, the thread sleep and the processor's floating-point
 * control register.
 */
#include "platform/timing.h"

#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace platform {

void sleep_ms(long milliseconds) {
  // Zero or a negative count returns at once, without yielding.
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::tm local_time_now() {
  const std::time_t t = std::time(nullptr);
  std::tm out{};
  ::localtime_r(&t, &out);
  return out;
}

ClockNow clock_now() {
  // One reading feeds both fields: with two, 12.999 could come out as 12.000.
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  ClockNow out;
  ::localtime_r(&t, &out.local);
  out.milliseconds =
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  return out;
}

void set_flush_denormals() {
#if defined(__x86_64__) || defined(__i386__)
  // FTZ (bit 15) and DAZ (bit 6) of MXCSR.
  _mm_setcsr(_mm_getcsr() | 0x8040u);
#elif defined(__aarch64__)
  unsigned long fpcr;
  __asm__ __volatile__("mrs %0, fpcr" : "=r"(fpcr));
  // Or-ing into the value just read keeps the thread's rounding mode and other control bits.
  fpcr |= (1ul << 24);  // FZ
  __asm__ __volatile__("msr fpcr, %0" : : "r"(fpcr));
#endif
}

}  // namespace platform
