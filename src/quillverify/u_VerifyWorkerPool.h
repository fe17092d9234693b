// Runs a file check over the items 0..N-1 of a list on worker threads and hands the
// outcomes to one consumer thread. Workers take the items in order; once the stop flag is
// set they take no more, and an item whose check ends after that is reported vsAborted:
// it was under way when the run was interrupted.
// Thread rule: Take is called from one thread, the one that made the pool.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "u_VerifyOutcome.h"

class TVerifyWorkerPool {
 public:
  using TCheck = std::function<TVerifyOutcome(size_t AIndex)>;

  struct TResult {
    size_t Index = 0;
    TVerifyOutcome Outcome;
  };

  // Starts min(AThreads, ACount) workers at once. A check that raises reports vsAborted.
  // REQUIRES: AThreads > 0; ACheck may run on several threads at once; AStop outlives
  // the pool.
  TVerifyWorkerPool(size_t ACount, unsigned AThreads, TCheck ACheck, const std::atomic<bool>& AStop);
  // Waits for the workers to end.
  ~TVerifyWorkerPool();
  TVerifyWorkerPool(const TVerifyWorkerPool&) = delete;
  TVerifyWorkerPool& operator=(const TVerifyWorkerPool&) = delete;

  // Appends the outcomes that are ready to AResults, waiting up to ATimeout for the
  // first; returns false once every worker has ended and every outcome is handed out.
  bool Take(std::vector<TResult>& AResults, std::chrono::milliseconds ATimeout);

 private:
  void Work();
  TVerifyOutcome CheckItem(size_t AIndex);

  const size_t FCount;
  const TCheck FCheck;
  const std::atomic<bool>& FStop;
  std::atomic<size_t> FNext{0};
  std::mutex FLock;
  std::condition_variable FReady;
  std::vector<TResult> FDone;  // guarded by FLock
  size_t FRunning = 0;         // guarded by FLock
  std::vector<std::thread> FThreads;
};
