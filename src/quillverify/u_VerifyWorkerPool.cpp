/*
 * Each worker claims the next index from an atomic counter, runs the check unlocked and queues the
 * result under FLock, where Take collects it.
 */
#include "u_VerifyWorkerPool.h"

#include <algorithm>

TVerifyWorkerPool::TVerifyWorkerPool(size_t ACount, unsigned AThreads, TCheck ACheck,
                                     const std::atomic<bool>& AStop)
    : FCount(ACount), FCheck(std::move(ACheck)), FStop(AStop) {
  const size_t threads = std::min<size_t>(AThreads, ACount);
  // Set before the first thread starts, since an ending worker decrements it.
  FRunning = threads;
  FThreads.reserve(threads);
  for (size_t i = 0; i < threads; ++i) FThreads.emplace_back(&TVerifyWorkerPool::Work, this);
}

// Does not set the stop flag: unless the owner does, the remaining items are checked first.
TVerifyWorkerPool::~TVerifyWorkerPool() {
  for (std::thread& thread : FThreads) thread.join();
}

TVerifyOutcome TVerifyWorkerPool::CheckItem(size_t AIndex) {
  try {
    return FCheck(AIndex);
  } catch (...) {
    // The check did not come to an end; the file keeps its unsettled state.
    return {vsAborted, 0};
  }
}

void TVerifyWorkerPool::Work() {
  while (!FStop.load()) {
    const size_t index = FNext.fetch_add(1);
    if (index >= FCount) break;
    TResult result{index, CheckItem(index)};
    if (FStop.load()) result.Outcome = {vsAborted, 0};
    std::lock_guard<std::mutex> guard(FLock);
    FDone.push_back(result);
    FReady.notify_one();
  }
  std::lock_guard<std::mutex> guard(FLock);
  --FRunning;
  FReady.notify_one();
}

bool TVerifyWorkerPool::Take(std::vector<TResult>& AResults, std::chrono::milliseconds ATimeout) {
  std::unique_lock<std::mutex> lock(FLock);
  FReady.wait_for(lock, ATimeout, [this] { return !FDone.empty() || FRunning == 0; });
  // Still true when this call hands out the last outcomes, so a loop on Take handles them; the
  // next call returns false and adds nothing.
  const bool more = !FDone.empty() || FRunning > 0;
  AResults.insert(AResults.end(), FDone.begin(), FDone.end());
  FDone.clear();
  return more;
}
