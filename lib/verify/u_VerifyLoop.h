// The heart of a verification: starts the planned files' checks in the contained workers
// (a file another process has open for writing is Busy without a check) and turns every
// job's end into the record to store: the worker's outcome with the state it verified,
// Aborted for a job that Stop ended, Error for a worker that ended without an answer.
// quillverify hands the records to its writer; the window stores them on its action's
// thread.
// Thread rule: runs on the thread that made the pool; ASink is called there.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "u_OpenForWritingIndex.h"
#include "u_TestControl.h"
#include "u_TileFileVerifier.h"
#include "u_VerifyPlan.h"
#include "u_VerifyRecorder.h"
#include "u_WorkerPool.h"

class TVerifyLoop {
 public:
  using TSink = std::function<void(TVerifyRecord ARecord)>;

  // AControl's VerifyPause makes every verification wait that long first.
  // REQUIRES: AControl, APlan, APool and AStop outlive the loop.
  TVerifyLoop(const TVerifyChecks& AChecks, const TTestControl& AControl, const TVerifyPlan& APlan,
              TWorkerPool& APool, const std::atomic<bool>& AStop);

  // Verifies the planned files until all are done or AStop is set, which kills the
  // workers; hands each file's record to ASink.
  void Run(const TSink& ASink);

 private:
  void Start(size_t AIndex, const TSink& ASink);
  TVerifyRecord RecordOf(const TWorkerDone& ADone) const;

  const TVerifyChecks FChecks;
  const TTestControl& FControl;
  const TVerifyPlan& FPlan;
  TWorkerPool& FPool;
  const std::atomic<bool>& FStop;
  TOpenForWritingIndex FWriters;
  std::vector<TBerkeleyDBFileState> FStateAtStart;
};
