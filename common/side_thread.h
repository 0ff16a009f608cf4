// One thread beside the calling one that does a run of items in the order
// they are added, so that what it writes (tables of its own) receives them
// as a one-thread run would. Items are handed over in batches; drain() waits
// until every item added so far is done, which is when the caller may read
// what the items wrote or reuse what they point to; drain_to() waits only for
// the first items, so that the caller can reuse what they point to while
// the later ones go on.
//
// An exception in an item is held, the items after it are skipped, and it
// is thrown on the calling thread by the next add() that hands a batch over
// or by drain(). The destructor does every item added before it, then ends
// the thread, so that an error elsewhere ends the run with the items before
// it done.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace common {

template <class Item>
class SideThread {
 public:
  // Throws std::system_error when the thread cannot be made.
  explicit SideThread(std::function<void(const Item&)> work, std::size_t batch = 32)
      : work_(std::move(work)), batch_(batch == 0 ? 1 : batch), thread_([this] { loop(); }) {}

  ~SideThread() {
    try {
      hand_over();
    } catch (...) {
      // Already failed: what was handed over before still ends in order.
    }
    {
      std::lock_guard<std::mutex> lock(m_);
      quit_ = true;
    }
    work_cv_.notify_all();
    thread_.join();
  }
  SideThread(const SideThread&) = delete;
  SideThread& operator=(const SideThread&) = delete;

  void add(Item item) {
    pending_.push_back(std::move(item));
    if (pending_.size() >= batch_) hand_over();
  }

  // Hands over what is added so far without waiting for a full batch.
  void flush() { hand_over(); }

  // Waits until every item added is done; throws what an item threw.
  void drain() { drain_to(added()); }
  // Items added so far (the caller's count, for drain_to).
  std::size_t added() const { return handed_ + pending_.size(); }
  // Waits until the first `count` items added are done (the later ones go on
  // meanwhile); throws what an item threw.
  void drain_to(std::size_t count) {
    hand_over();
    std::unique_lock<std::mutex> lock(m_);
    idle_cv_.wait(lock, [&] { return done_ >= count || error_; });
    if (error_) std::rethrow_exception(error_);
  }

 private:
  void hand_over() {
    {
      std::lock_guard<std::mutex> lock(m_);
      if (error_) std::rethrow_exception(error_);
      if (pending_.empty()) return;
      handed_ += pending_.size();
      if (queue_.empty()) {
        queue_.swap(pending_);
      } else {
        for (Item& it : pending_) queue_.push_back(std::move(it));
        pending_.clear();
      }
    }
    work_cv_.notify_one();
  }

  void loop() {
    std::vector<Item> batch;
    bool failed = false;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(m_);
        work_cv_.wait(lock, [&] { return quit_ || !queue_.empty(); });
        if (queue_.empty()) return;
        batch.swap(queue_);
      }
      std::exception_ptr error;
      // Items of the batch counted done so far: a batch can hold many
      // hand-overs, so progress is told every batch_ items for drain_to().
      std::size_t counted = 0;
      if (!failed) {
        for (std::size_t i = 0; i < batch.size(); ++i) {
          try {
            work_(batch[i]);
          } catch (...) {
            error = std::current_exception();
            failed = true;
            break;
          }
          if ((i + 1) % batch_ == 0 && i + 1 < batch.size()) {
            {
              std::lock_guard<std::mutex> lock(m_);
              done_ += i + 1 - counted;
            }
            counted = i + 1;
            idle_cv_.notify_all();
          }
        }
      }
      const std::size_t n = batch.size();
      batch.clear();
      {
        std::lock_guard<std::mutex> lock(m_);
        done_ += n - counted;
        if (error) error_ = error;
      }
      idle_cv_.notify_all();
    }
  }

  std::function<void(const Item&)> work_;
  std::size_t batch_;
  std::vector<Item> pending_;  // added, not yet handed over (the caller's)
  std::mutex m_;
  std::condition_variable work_cv_, idle_cv_;
  std::vector<Item> queue_;  // handed over, not yet taken
  std::size_t handed_ = 0, done_ = 0;
  std::exception_ptr error_;
  bool quit_ = false;
  std::thread thread_;  // last: it starts once the rest is made
};

}  // namespace common
