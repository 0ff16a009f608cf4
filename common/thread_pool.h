// The worker threads of the batch programs. TARVO_THREADS sets how many: a
// whole number, 0 or unset for one per processor, 1 for the one-thread run.
//
// `OrderedPool` computes a run of items on worker threads and hands each
// result back to the calling thread in item order, so whatever the caller
// does with them (tables, files, messages) happens as in a one-thread run.
// Workers only compute; an exception in a worker is held with its item and
// thrown on the calling thread when that item's turn comes, after every
// earlier item has been applied and with every worker stopped.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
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

// Worker threads kept for many runs of items: items 0 .. count - 1 are
// computed by compute(i, worker) on the workers (worker 0 .. threads - 1)
// and applied by apply(i) on the calling thread in item order. With one
// thread everything runs on the calling thread, item after item.
class OrderedPool {
 public:
  explicit OrderedPool(int threads);
  ~OrderedPool();
  OrderedPool(const OrderedPool&) = delete;
  OrderedPool& operator=(const OrderedPool&) = delete;

  int threads() const { return threads_; }

  template <class Compute, class Apply>
  void run(std::size_t count, Compute&& compute, Apply&& apply) {
    if (threads_ <= 1 || count <= 1) {
      for (std::size_t i = 0; i < count; ++i) {
        compute(i, 0);
        apply(i);
      }
      return;
    }
    start(count, [&compute](std::size_t i, int w) { compute(i, w); });
    try {
      for (std::size_t i = 0; i < count; ++i) {
        wait_for(i);
        apply(i);
      }
    } catch (...) {
      stop();
      throw;
    }
    stop();
  }

  // Items 0 .. count - 1 computed on the workers while beside() runs on the
  // calling thread (it must not read what they compute); then waits for every
  // item and throws what the first item that failed threw. With one thread
  // the items are computed first, beside() all the same.
  template <class Compute, class Beside>
  void run_beside(std::size_t count, Compute&& compute, Beside&& beside) {
    if (threads_ <= 1 || count == 0) {
      std::exception_ptr failed;
      for (std::size_t i = 0; i < count; ++i) {
        try {
          compute(i, 0);
        } catch (...) {
          if (!failed) failed = std::current_exception();
        }
      }
      beside();
      if (failed) std::rethrow_exception(failed);
      return;
    }
    start(count, [&compute](std::size_t i, int w) { compute(i, w); });
    try {
      beside();
      wait_all();
    } catch (...) {
      stop();
      throw;
    }
    stop();
    throw_first_failed();
  }

 private:
  void start(std::size_t count, std::function<void(std::size_t, int)> compute);
  // Waits until item i is computed; throws what its computation threw.
  void wait_for(std::size_t i);
  // Waits until every item is computed or one has failed, woken once: a
  // wake-up for each item in turn was most of the pair pass's context
  // switches.
  void wait_all();
  // After stop(): throws what the first failed item threw, if one did. (Items
  // start in order, so every item before it is done by then, as a wait for
  // each in turn would have found.)
  void throw_first_failed();
  // Stops the run: no further item starts; returns once no worker is busy.
  void stop();
  void work(int w);

  int threads_;
  std::vector<std::thread> workers_;
  std::mutex m_;
  std::condition_variable work_cv_, done_cv_;
  std::function<void(std::size_t, int)> compute_;
  std::vector<char> done_;
  std::vector<std::exception_ptr> errors_;
  std::size_t count_ = 0, next_ = 0, finished_ = 0;
  std::size_t first_failed_ = 0;  // the lowest failed item; count_ none
  int busy_ = 0;
  int sleeping_ = 0;  // workers waiting for items (under the lock)
  std::atomic<std::uint64_t> runs_started_{0};  // runs started so far
  static constexpr std::chrono::microseconds kWatchForRun{500};
  bool running_ = false, quit_ = false;
  // The item wait_for waits for, and whether stop waits for the workers.
  static constexpr std::size_t kNoItem = static_cast<std::size_t>(-1);
  std::size_t waiting_for_ = kNoItem;
  bool waiting_all_ = false, stopping_ = false;
};

}  // namespace common
