// Repairs the planned files on worker threads and hands their outcomes to the thread that
// made the object, which alone talks to the verify cache. Each thread owns a contained
// salvage worker process, started with the thread. Threads take the files in order;
// once the stop flag is set they take no more.
// Thread rule: Take is called from one thread, the one that made the object.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "u_FileRepair.h"
#include "u_RepairPlan.h"

class TRepairThreads {
 public:
  using TDone = std::pair<size_t, TRepairOutcome>;  // the job's index and its outcome

  // Starts min(AThreads, jobs) threads. A thread that cannot start its salvage worker
  // ends at once and leaves the message in StartError.
  // REQUIRES: AThreads > 0; AJobs, ARepair and AStop outlive the object.
  TRepairThreads(const std::vector<TRepairJob>& AJobs, unsigned AThreads,
                 const TFileRepair& ARepair, const std::string& AWorkerExecutable,
                 const std::atomic<bool>& AStop);
  // Waits for the threads to end.
  ~TRepairThreads();
  TRepairThreads(const TRepairThreads&) = delete;
  TRepairThreads& operator=(const TRepairThreads&) = delete;

  // Appends the outcomes that are ready to ADone, waiting up to ATimeout for the first;
  // returns false once every thread has ended and every outcome is handed out.
  [[nodiscard]] bool Take(std::vector<TDone>& ADone, std::chrono::milliseconds ATimeout);
  // Returns the message of the first thread that could not start its worker, "" if none.
  std::string StartError();

 private:
  void Work();
  void Serve();

  const std::vector<TRepairJob>& FJobs;
  const TFileRepair& FRepair;
  const std::string FWorkerExecutable;
  const std::atomic<bool>& FStop;
  std::atomic<size_t> FNext{0};
  std::mutex FLock;
  std::condition_variable FReady;
  std::vector<TDone> FDone;  // guarded by FLock
  size_t FRunning = 0;       // guarded by FLock
  std::string FStartError;   // guarded by FLock
  std::vector<std::thread> FThreads;
};
