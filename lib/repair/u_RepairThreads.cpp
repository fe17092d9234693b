/*
 * Runs the repair jobs on worker threads and hands the outcomes to the caller. Workers draw job
 * indexes from a shared counter and append to FDone under FLock; Take empties that list until the
 * last worker has gone. Outcomes arrive in the order they finish, so each carries its job's index.
 */
#include "u_RepairThreads.h"

#include <algorithm>

#include "u_ContainedSalvage.h"
#include "u_Exceptions.h"

TRepairThreads::TRepairThreads(const std::vector<TRepairJob>& AJobs, unsigned AThreads,
                               const TFileRepair& ARepair, const std::string& AWorkerExecutable,
                               const std::atomic<bool>& AStop)
    : FJobs(AJobs), FRepair(ARepair), FWorkerExecutable(AWorkerExecutable), FStop(AStop) {
  const size_t threads = std::min<size_t>(AThreads, AJobs.size());
  // Set before the first thread starts, since each worker lowers it when it ends.
  FRunning = threads;
  FThreads.reserve(threads);
  for (size_t i = 0; i < threads; ++i) FThreads.emplace_back(&TRepairThreads::Work, this);
}

TRepairThreads::~TRepairThreads() {
  for (std::thread& thread : FThreads) thread.join();
}

void TRepairThreads::Work() {
  try {
    Serve();
  } catch (...) {
    const TCaughtError error = DescribeCurrentException();
    // Ends with the catch block, so FLock is free again for the guard below; locking it twice
    // would deadlock.
    std::lock_guard<std::mutex> guard(FLock);
    if (FStartError.empty()) FStartError = error.Message;
  }
  std::lock_guard<std::mutex> guard(FLock);
  --FRunning;
  FReady.notify_one();
}

void TRepairThreads::Serve() {
  TContainedSalvage salvage(FWorkerExecutable, FStop);
  const TSalvageRunner runner = [&salvage](const TSalvageRequest& ARequest) {
    return salvage.Run(ARequest);
  };
  // Each index is given out once. A stop is seen between jobs here; a job already begun still
  // delivers its outcome.
  for (size_t index = FNext.fetch_add(1); index < FJobs.size() && !FStop.load();
       index = FNext.fetch_add(1)) {
    TRepairOutcome outcome = FRepair.Run(FJobs[index], runner);
    std::lock_guard<std::mutex> guard(FLock);
    FDone.emplace_back(index, std::move(outcome));
    FReady.notify_one();
  }
}

bool TRepairThreads::Take(std::vector<TDone>& ADone, std::chrono::milliseconds ATimeout) {
  std::unique_lock<std::mutex> lock(FLock);
  FReady.wait_for(lock, ATimeout, [this] { return !FDone.empty() || FRunning == 0; });
  // Read before FDone is cleared: the last outcomes come with true, and the next call returns
  // false. A timeout with workers still running gives true and adds nothing.
  const bool more = !FDone.empty() || FRunning > 0;
  std::move(FDone.begin(), FDone.end(), std::back_inserter(ADone));
  FDone.clear();
  return more;
}

std::string TRepairThreads::StartError() {
  std::lock_guard<std::mutex> guard(FLock);
  return FStartError;
}
