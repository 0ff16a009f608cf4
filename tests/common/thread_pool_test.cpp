// The worker pool: results applied on the calling thread in item order
// whatever order the workers finish in, a failed item ending the run in its
// turn with no worker left running, and the TARVO_THREADS values.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/thread_pool.h"

namespace {

TEST(ThreadSetting, ValuesAndRefusals) {
  struct Case {
    const char* value;
    int count;  // 0: refused
  } cases[] = {{nullptr, 6}, {"", 6}, {"0", 6}, {"1", 1}, {"3", 3}, {"100000", common::kMaxThreads},
               {"abc", 0}, {"-1", 0}, {"2x", 0}, {"1.5", 0}};
  for (const Case& c : cases) {
    const common::ThreadSetting t = common::thread_setting(c.value, 6);
    const std::string v = c.value ? c.value : "(unset)";
    if (c.count == 0) {
      EXPECT_NE(t.error.find(std::string("\"") + c.value + "\""), std::string::npos) << v << ": " << t.error;
      EXPECT_NE(t.error.find("TARVO_THREADS"), std::string::npos) << v;
    } else {
      EXPECT_EQ(t.error, "") << v;
      EXPECT_EQ(t.count, c.count) << v;
    }
  }
}

// Later items finish first; each item is applied once, in order, on the
// caller, and after its own computation.
TEST(OrderedPool, AppliesInItemOrderOnTheCallingThread) {
  for (int threads : {1, 3, 8}) {
    common::OrderedPool pool(threads);
    for (int round = 0; round < 3; ++round) {
      const std::size_t n = 40;
      std::vector<int> computed(n, 0);
      std::vector<std::size_t> applied;
      std::atomic<bool> worker_out_of_range{false};
      const auto caller = std::this_thread::get_id();
      bool applied_elsewhere = false;
      pool.run(
          n,
          [&](std::size_t i, int w) {
            if (w < 0 || w >= threads) worker_out_of_range = true;
            std::this_thread::sleep_for(std::chrono::microseconds(((n - i) % 5) * 200));
            computed[i] = static_cast<int>(i) + 1;
          },
          [&](std::size_t i) {
            if (std::this_thread::get_id() != caller) applied_elsewhere = true;
            EXPECT_EQ(computed[i], static_cast<int>(i) + 1) << i;
            applied.push_back(i);
          });
      ASSERT_EQ(applied.size(), n) << threads;
      for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(applied[i], i);
      EXPECT_FALSE(applied_elsewhere);
      EXPECT_FALSE(worker_out_of_range);
    }
  }
}

// An exception in a worker's item is thrown by run when that item's turn
// comes: every earlier item applied, none after, no worker still computing;
// the pool then serves the next run. An exception in apply ends the run the
// same way.
TEST(OrderedPool, AFailedItemEndsTheRunInItsTurn) {
  for (int threads : {1, 4}) {
    common::OrderedPool pool(threads);
    for (bool in_apply : {false, true}) {
      std::vector<std::size_t> applied;
      std::atomic<int> busy{0}, busy_after_end{0};
      try {
        pool.run(
            50,
            [&](std::size_t i, int) {
              ++busy;
              std::this_thread::sleep_for(std::chrono::microseconds(300));
              --busy;
              if (!in_apply && i == 7) throw std::runtime_error("item 7 failed");
            },
            [&](std::size_t i) {
              if (in_apply && i == 7) throw std::runtime_error("item 7 failed");
              applied.push_back(i);
            });
        ADD_FAILURE() << "no exception";
      } catch (const std::runtime_error& e) {
        busy_after_end = busy.load();
        EXPECT_STREQ(e.what(), "item 7 failed");
      }
      EXPECT_EQ(busy_after_end, 0) << threads;
      ASSERT_EQ(applied.size(), 7u) << threads << in_apply;
      for (std::size_t i = 0; i < applied.size(); ++i) EXPECT_EQ(applied[i], i);

      std::size_t next = 0;
      pool.run(
          10, [](std::size_t, int) {}, [&](std::size_t i) { EXPECT_EQ(i, next++); });
      EXPECT_EQ(next, 10u);
    }
  }
}

// Items computed beside the calling thread's own work: beside() runs while
// the workers compute (it sees items finish under it), every item is done
// when run_beside returns, a failed item is thrown after beside() with no
// worker still computing, and a failure in beside() ends the run the same
// way; the pool then serves the next run.
TEST(OrderedPool, ComputesItemsBesideTheCallingThreadsWork) {
  for (int threads : {1, 4}) {
    common::OrderedPool pool(threads);
    std::vector<std::atomic<int>> done(64);
    std::atomic<int> seen_during{0};
    const std::thread::id caller = std::this_thread::get_id();
    bool beside_on_caller = false;
    pool.run_beside(
        done.size(),
        [&](std::size_t i, int) {
          std::this_thread::sleep_for(std::chrono::microseconds(200));
          done[i] = 1;
        },
        [&] {
          beside_on_caller = std::this_thread::get_id() == caller;
          const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
          while (seen_during == 0 && std::chrono::steady_clock::now() < until)
            for (auto& d : done) seen_during += d.load();
        });
    EXPECT_TRUE(beside_on_caller);
    for (auto& d : done) {
      EXPECT_EQ(d.load(), 1) << threads;
    }
    if (threads > 1) {
      EXPECT_GT(seen_during.load(), 0);
    }

    for (bool in_beside : {false, true}) {
      std::atomic<int> busy{0};
      bool beside_ran = false;
      try {
        pool.run_beside(
            50,
            [&](std::size_t i, int) {
              ++busy;
              std::this_thread::sleep_for(std::chrono::microseconds(300));
              --busy;
              if (!in_beside && i == 7) throw std::runtime_error("item 7 failed");
            },
            [&] {
              beside_ran = true;
              if (in_beside) throw std::runtime_error("beside failed");
            });
        ADD_FAILURE() << "no exception";
      } catch (const std::runtime_error& e) {
        EXPECT_EQ(busy.load(), 0) << threads;
        EXPECT_STREQ(e.what(), in_beside ? "beside failed" : "item 7 failed");
      }
      EXPECT_TRUE(beside_ran);
      std::size_t next = 0;
      pool.run(
          10, [](std::size_t, int) {}, [&](std::size_t i) { EXPECT_EQ(i, next++); });
      EXPECT_EQ(next, 10u);
    }
  }
}

// Of several failed items, the first in item order is thrown, even when a
// later one fails first and wakes the waiting thread.
TEST(OrderedPool, RunBesideThrowsTheFirstFailedItem) {
  common::OrderedPool pool(4);
  for (int round = 0; round < 20; ++round) {
    try {
      pool.run_beside(
          40,
          [&](std::size_t i, int) {
            if (i == 5) {
              std::this_thread::sleep_for(std::chrono::milliseconds(2));
              throw std::runtime_error("item 5 failed");
            }
            if (i == 20 || i == 30) throw std::runtime_error("a later item failed");
          },
          [] {});
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "item 5 failed") << round;
    }
  }
}

// The waiting thread is woken only for the item it waits for and for the
// last worker of a stop: many short runs, whose items finish in every order
// before, while and after it waits, each end with every item done and
// applied in order (a lost wake-up would hang here).
TEST(OrderedPool, ShortRunsEndWhateverOrderTheirItemsFinishIn) {
  common::OrderedPool pool(4);
  for (int run = 0; run < 500; ++run) {
    const std::size_t n = 1 + static_cast<std::size_t>(run % 9);
    std::vector<std::atomic<int>> done(n);
    std::size_t next = 0;
    pool.run(
        n,
        [&](std::size_t i, int) {
          if ((i + static_cast<std::size_t>(run)) % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
          done[i] = 1;
        },
        [&](std::size_t i) {
          EXPECT_EQ(done[i].load(), 1);
          EXPECT_EQ(i, next++);
        });
    EXPECT_EQ(next, n);
    std::atomic<int> computed{0};
    pool.run_beside(
        n, [&](std::size_t, int) { ++computed; },
        [&] {
          if (run % 2 == 0) std::this_thread::sleep_for(std::chrono::microseconds(30));
        });
    EXPECT_EQ(computed.load(), static_cast<int>(n));
  }
}

// Every worker joins a run, whether it slept since the run before or was
// still watching for it: the caller wakes one and each wakes the next while
// items are left. Each item waits until all of them have started, which only
// every worker at once can do (a worker left asleep fails the wait).
TEST(OrderedPool, EveryWorkerJoinsARunAfterSleepingOrWatching) {
  constexpr int kThreads = 4;
  common::OrderedPool pool(kThreads);
  for (int pause_ms : {0, 30, 0, 30, 0}) {
    std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
    std::mutex m;
    std::condition_variable cv;
    int started = 0;
    std::atomic<bool> together{true};
    pool.run_beside(
        kThreads,
        [&](std::size_t, int) {
          std::unique_lock<std::mutex> lock(m);
          ++started;
          cv.notify_all();
          if (!cv.wait_for(lock, std::chrono::seconds(5), [&] { return started == kThreads; })) together = false;
        },
        [] {});
    EXPECT_TRUE(together.load()) << "after a pause of " << pause_ms << " ms";
  }
}

}  // namespace
