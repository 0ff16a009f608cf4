#include "common/thread_pool.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "platform/env.h"
#include "platform/process.h"

namespace common {

ThreadSetting thread_setting(const char* value, int processors) {
  ThreadSetting s;
  const int all = std::max(1, processors);
  s.count = all;
  if (value == nullptr || *value == '\0') return s;
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(value, &end, 10);
  if (end == value || *end != '\0' || n < 0 || errno == ERANGE) {
    s.error = "TARVO_THREADS must be a whole number of threads, 0 for one per processor: \"" + std::string(value) +
              "\"";
    return s;
  }
  if (n > 0) s.count = static_cast<int>(std::min<long>(n, kMaxThreads));
  return s;
}

ThreadSetting thread_setting_from_environment() {
  const std::optional<std::string> v = platform::find_env("TARVO_THREADS");
  return thread_setting(v ? v->c_str() : nullptr, platform::processor_count());
}

OrderedPool::OrderedPool(int threads) : threads_(std::max(1, std::min(threads, kMaxThreads))) {
  if (threads_ <= 1) return;
  workers_.reserve(static_cast<std::size_t>(threads_));
  try {
    for (int w = 0; w < threads_; ++w) workers_.emplace_back([this, w] { work(w); });
  } catch (...) {
    // Fewer threads than asked: the ones made do the work.
    if (workers_.empty()) threads_ = 1;
  }
}

OrderedPool::~OrderedPool() {
  {
    std::lock_guard<std::mutex> lock(m_);
    quit_ = true;
  }
  work_cv_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void OrderedPool::start(std::size_t count, std::function<void(std::size_t, int)> compute) {
  {
    std::lock_guard<std::mutex> lock(m_);
    compute_ = std::move(compute);
    done_.assign(count, 0);
    errors_.assign(count, nullptr);
    count_ = count;
    next_ = 0;
    finished_ = 0;
    first_failed_ = count;
    running_ = true;
    runs_started_.fetch_add(1, std::memory_order_release);
  }
  // One worker is woken here, once the lock is free, and each worker woken
  // wakes the next while items are left (see work). Waking every worker
  // from here took a third of the processor time of the calling thread,
  // which applies the pair pass's records beside the run: each wake-up of a
  // sleeping processor is a system call that waits for the other processor
  // to be signalled.
  work_cv_.notify_one();
}

void OrderedPool::wait_for(std::size_t i) {
  std::exception_ptr error;
  {
    std::unique_lock<std::mutex> lock(m_);
    waiting_for_ = i;
    done_cv_.wait(lock, [&] { return done_[i] != 0; });
    waiting_for_ = kNoItem;
    error = errors_[i];
  }
  if (error) std::rethrow_exception(error);
}

void OrderedPool::wait_all() {
  std::unique_lock<std::mutex> lock(m_);
  waiting_all_ = true;
  done_cv_.wait(lock, [&] { return finished_ == count_ || first_failed_ < count_; });
  waiting_all_ = false;
}

void OrderedPool::throw_first_failed() {
  std::exception_ptr error;
  {
    std::lock_guard<std::mutex> lock(m_);
    if (first_failed_ < errors_.size()) error = errors_[first_failed_];
  }
  if (error) std::rethrow_exception(error);
}

void OrderedPool::stop() {
  std::unique_lock<std::mutex> lock(m_);
  running_ = false;
  stopping_ = true;
  done_cv_.wait(lock, [&] { return busy_ == 0; });
  stopping_ = false;
  compute_ = nullptr;
}

void OrderedPool::work(int w) {
  std::unique_lock<std::mutex> lock(m_);
  // (Under the lock.)
  const auto item_or_quit = [this] { return quit_ || (running_ && next_ < count_); };
  for (;;) {
    if (!item_or_quit()) {
      // A worker out of items first watches for the next run for half a
      // millisecond, without the lock and giving its processor to any other
      // thread that waits for one: the calling thread starts runs one after
      // the other, and a worker woken from sleep starts a tenth of a
      // millisecond or more after it is woken. (The pair pass: 7 % less
      // time, 7 % more processor time.)
      const std::uint64_t seen = runs_started_.load(std::memory_order_relaxed);
      lock.unlock();
      const auto until = std::chrono::steady_clock::now() + kWatchForRun;
      for (int n = 1; runs_started_.load(std::memory_order_acquire) == seen; ++n) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
        if (n % 64 == 0) {
          if (std::chrono::steady_clock::now() >= until) break;
          std::this_thread::yield();
        }
      }
      lock.lock();
    }
    if (!item_or_quit()) {
      ++sleeping_;
      work_cv_.wait(lock, item_or_quit);
      --sleeping_;
    }
    if (quit_) return;
    const std::size_t i = next_++;
    ++busy_;
    // Items left for a sleeping worker: this one wakes the next.
    const bool wake = next_ < count_ && sleeping_ > 0;
    lock.unlock();
    if (wake) work_cv_.notify_one();
    std::exception_ptr error;
    try {
      compute_(i, w);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    --busy_;
    done_[i] = 1;
    errors_[i] = error;
    ++finished_;
    if (error && i < first_failed_) first_failed_ = i;
    // Only the item waited for, the last item or a failure of a wait for
    // all, or the last busy worker of a stop, wakes the waiting thread: a
    // wake-up for every item cost the thread that applies the pass's records
    // more than the waiting it saved.
    if (waiting_for_ == i || (waiting_all_ && (finished_ == count_ || error)) || (stopping_ && busy_ == 0))
      done_cv_.notify_all();
  }
}

}  // namespace common
