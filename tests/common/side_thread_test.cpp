// The side thread: items done one at a time in the order added, on a thread
// other than the caller's, everything added done by drain() and by the
// destructor, and a failed item's error thrown on the caller with the items
// after it skipped.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/side_thread.h"

namespace {

TEST(SideThread, DoesItemsInOrderOffTheCallingThread) {
  for (std::size_t batch : {1, 7, 64}) {
    std::vector<int> seen;
    std::thread::id where;
    common::SideThread<int> side(
        [&](const int& i) {
          seen.push_back(i);
          where = std::this_thread::get_id();
        },
        batch);
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < 100; ++i) side.add(round * 100 + i);
      side.drain();
      // Everything added so far is done, and nothing runs while the caller reads.
      ASSERT_EQ(seen.size(), static_cast<std::size_t>((round + 1) * 100)) << batch;
    }
    for (int i = 0; i < 300; ++i) EXPECT_EQ(seen[static_cast<std::size_t>(i)], i) << batch;
    EXPECT_NE(where, std::this_thread::get_id());
  }
}

// drain_to(n): the first n items added are done when it returns, whether
// or not they were handed over yet; the later ones are left to go on (done
// is told every batch of items, so n ends a batch here).
TEST(SideThread, DrainToWaitsForTheFirstItemsOnly) {
  std::atomic<int> done{0};
  std::atomic<bool> hold{true};
  common::SideThread<int> side(
      [&](const int& i) {
        while (i >= 5 && hold) std::this_thread::yield();
        ++done;
      },
      5);
  for (int i = 0; i < 10; ++i) side.add(i);
  EXPECT_EQ(side.added(), 10u);
  side.drain_to(5);  // items 5.. wait for `hold`: returns with them not done
  EXPECT_EQ(done.load(), 5);
  hold = false;
  side.drain();
  EXPECT_EQ(done.load(), 10);
}

TEST(SideThread, DestructorDoesWhatWasAdded) {
  std::vector<int> seen;
  {
    common::SideThread<int> side([&](const int& i) { seen.push_back(i); }, 16);
    for (int i = 0; i < 10; ++i) side.add(i);  // fewer than a batch: not yet handed over
  }
  ASSERT_EQ(seen.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(seen[static_cast<std::size_t>(i)], i);
}

// Item 5 fails: 0..4 are done, 6.. are skipped, drain() throws its error and
// so does every later hand-over.
TEST(SideThread, FailedItemEndsTheRunOnTheCaller) {
  std::vector<int> seen;
  common::SideThread<int> side(
      [&](const int& i) {
        if (i == 5) throw std::runtime_error("item 5");
        seen.push_back(i);
      },
      2);
  for (int i = 0; i < 10; ++i) {
    try {
      side.add(i);
    } catch (const std::runtime_error&) {
      // A later hand-over may already see the failure.
    }
  }
  try {
    side.drain();
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "item 5");
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_THROW(side.drain(), std::runtime_error);
}

}  // namespace
