// The worker threads of the batch programs. TARVO_THREADS sets how many: a
// whole number, 0 or unset for one per processor, 1 for the one-thread run.
//
// `run_in_order` computes a run of items on worker threads and hands each
// result back to the calling thread in item order, so whatever the caller
// does with them (tables, files, messages) happens as in a one-thread run.
// Workers only compute; an exception in a worker is held with its item and
// thrown on the calling thread when that item's turn comes, after every
// earlier item has been applied and with every worker stopped.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace common {

inline constexpr int kMaxThreads = 256;

// The thread count a TARVO_THREADS value asks for (nullptr: unset), or the
// message that says why the value is refused.
struct ThreadSetting {
  int count = 1;
  std::string error;  // empty when the value is good
};
ThreadSetting thread_setting(const char* value, int processors);
// TARVO_THREADS of this process, with the processors of this machine.
ThreadSetting thread_setting_from_environment();

// Items 0 .. count - 1: compute(i, worker) on `threads` workers (worker
// 0 .. threads - 1; with one thread on the calling thread itself), then
// apply(i) on the calling thread in order. At most `window` items are
// computed ahead of the one being applied.
template <class Compute, class Apply>
void run_in_order(int threads, std::size_t count, std::size_t window, Compute&& compute, Apply&& apply) {
  if (threads <= 1 || count <= 1) {
    for (std::size_t i = 0; i < count; ++i) {
      compute(i, 0);
      apply(i);
    }
    return;
  }
  window = std::max<std::size_t>(window, 1);
  struct Slot {
    bool done = false;
    std::exception_ptr error;
  };
  std::vector<Slot> slots(count);
  std::mutex m;
  std::condition_variable done_cv, space_cv;
  std::size_t next = 0, applied = 0;
  bool stop = false;
  const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(threads), count));
  std::vector<std::thread> workers;
  auto work = [&](int w) {
    for (;;) {
      std::size_t i = 0;
      {
        std::unique_lock<std::mutex> lock(m);
        space_cv.wait(lock, [&] { return stop || next >= count || next < applied + window; });
        if (stop || next >= count) return;
        i = next++;
      }
      std::exception_ptr error;
      try {
        compute(i, w);
      } catch (...) {
        error = std::current_exception();
      }
      std::lock_guard<std::mutex> lock(m);
      slots[i].done = true;
      slots[i].error = error;
      done_cv.notify_all();
    }
  };
  auto finish = [&] {
    {
      std::lock_guard<std::mutex> lock(m);
      stop = true;
    }
    space_cv.notify_all();
    for (std::thread& t : workers)
      if (t.joinable()) t.join();
  };
  try {
    for (int w = 0; w < n; ++w) workers.emplace_back(work, w);
    for (std::size_t i = 0; i < count; ++i) {
      std::exception_ptr error;
      {
        std::unique_lock<std::mutex> lock(m);
        done_cv.wait(lock, [&] { return slots[i].done; });
        error = slots[i].error;
      }
      if (error) std::rethrow_exception(error);
      apply(i);
      {
        std::lock_guard<std::mutex> lock(m);
        applied = i + 1;
      }
      space_cv.notify_all();
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

}  // namespace common
