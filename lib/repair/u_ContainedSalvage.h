// Runs salvage jobs in a contained worker process of this program, one at a time: libdb
// may crash on a damaged file, and then only that file's repair fails. Each repair
// thread owns one; its worker is started with it and replaced after a crash.
// Thread rule: made, used and destroyed on one thread, which outlives it.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "u_SalvageJob.h"
#include "u_WorkerPool.h"

class TContainedSalvage {
 public:
  // Starts the worker from AExecutable (SelfExecutable() in quillrepair); raises
  // EWorkerStart when it cannot. REQUIRES: AStop outlives the object.
  TContainedSalvage(const std::string& AExecutable, const std::atomic<bool>& AStop)
      : FPool(1, AExecutable), FStop(AStop) {}

  // Returns the job's reply, with Error set when the worker ended without one (it
  // crashed, was killed or broke the protocol); none when AStop was set meanwhile,
  // which kills the worker at once. A job that crashed runs once more without DB->verify.
  std::optional<TSalvageReply> Run(const TSalvageRequest& ARequest);

 private:
  // Runs one job; returns how the worker ended it, none when AStop was set meanwhile.
  std::optional<TWorkerDone> Exchange(const TSalvageRequest& ARequest);

  TWorkerPool FPool;
  const std::atomic<bool>& FStop;
};
