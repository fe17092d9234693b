// The worker pool: every item checked once across threads, and the stop rule.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "u_VerifyWorkerPool.h"

namespace {

using namespace std::chrono_literals;

// Drains the pool into one vector by calling Take until it returns false. The same vector goes
// into every call, so the callers' size checks count on results adding up across calls.
std::vector<TVerifyWorkerPool::TResult> TakeAll(TVerifyWorkerPool& APool) {
  std::vector<TVerifyWorkerPool::TResult> results;
  while (APool.Take(results, 50ms)) {
  }
  return results;
}

TEST(VerifyWorkerPool, ChecksEveryItemOnceOnEveryThreadCount) {
  for (unsigned threads : {1u, 3u, 8u, 64u}) {
    constexpr size_t kCount = 500;
    // Declared before the pool, as is calls, so both outlive it: the check holds references to
    // them.
    std::atomic<bool> stop{false};
    std::vector<std::atomic<int>> calls(kCount);
    TVerifyWorkerPool pool(
        kCount, threads,
        [&](size_t AIndex) {
          ++calls[AIndex];
          // The outcome encodes its index, so a result paired with the wrong item shows: item 7
          // gives vsOK and 7, item 8 vsError and 8.
          return TVerifyOutcome{AIndex % 2 ? vsOK : vsError, static_cast<int32_t>(AIndex)};
        },
        stop);
    const auto results = TakeAll(pool);
    ASSERT_EQ(results.size(), kCount) << threads << " threads";
    for (const auto& r : results) {
      EXPECT_EQ(r.Outcome.Result, static_cast<int32_t>(r.Index));
      EXPECT_EQ(r.Outcome.Status, r.Index % 2 ? vsOK : vsError);
    }
    // Counts the calls themselves, since the number of results alone would not show an item
    // checked twice but reported once.
    for (size_t i = 0; i < kCount; ++i) EXPECT_EQ(calls[i].load(), 1) << "item " << i;
  }
}

TEST(VerifyWorkerPool, NoItemsEndsAtOnce) {
  std::atomic<bool> stop{false};
  TVerifyWorkerPool pool(0, 4, [](size_t) { return TVerifyOutcome{vsOK, 0}; }, stop);
  EXPECT_TRUE(TakeAll(pool).empty());
}

TEST(VerifyWorkerPool, StopReportsItemsUnderWayAbortedAndTakesNoMore) {
  constexpr unsigned kThreads = 3;
  std::atomic<bool> stop{false};
  std::atomic<int> started{0};
  TVerifyWorkerPool pool(
      100, kThreads,
      [&](size_t AIndex) {
        if (AIndex < 2) return TVerifyOutcome{vsOK, 0};  // done before the stop
        // Counted before the wait, so started reaches 3 only when three checks are held here at
        // once.
        ++started;
        while (!stop.load()) std::this_thread::sleep_for(1ms);
        return TVerifyOutcome{vsError, 7};
      },
      stop);
  std::vector<TVerifyWorkerPool::TResult> results;
  while (started.load() < static_cast<int>(kThreads)) pool.Take(results, 5ms);
  // Set only once all three threads are inside a check, which fixes the expected total at 2
  // finished + 3 under way = 5 of the 100 items.
  stop = true;
  while (pool.Take(results, 50ms)) {
  }
  ASSERT_EQ(results.size(), 2 + kThreads);
  int aborted = 0;
  for (const auto& r : results) {
    if (r.Index < 2) {
      EXPECT_EQ(r.Outcome.Status, vsOK);
    } else {
      // The check itself returned vsError and 7 after the stop; the pool must report vsAborted in
      // its place.
      EXPECT_EQ(r.Outcome.Status, vsAborted);
      ++aborted;
    }
  }
  EXPECT_EQ(aborted, static_cast<int>(kThreads));
}

TEST(VerifyWorkerPool, CheckThatRaisesIsReportedAborted) {
  std::atomic<bool> stop{false};
  TVerifyWorkerPool pool(
      2, 2,
      [](size_t AIndex) -> TVerifyOutcome {
        if (AIndex == 1) throw std::bad_alloc();
        return {vsOK, 0};
      },
      stop);
  auto results = TakeAll(pool);
  ASSERT_EQ(results.size(), 2u);
  // Two threads may deliver in either order, so item 0 is put first.
  if (results[0].Index == 1) std::swap(results[0], results[1]);
  EXPECT_EQ(results[0].Outcome.Status, vsOK);
  EXPECT_EQ(results[1].Outcome.Status, vsAborted);
}

}  // namespace
