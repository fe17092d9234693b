/*
 * Verifies tile files through a pool of worker processes and stores each outcome in the verify
 * cache. MakePlan takes either the files named in the request or those a walk of the root finds
 * due; Verify sizes the pool to that plan and lets the loop hand back one record at a time. Each
 * record is stored before the file is reported done.
 */
#include "u_VerifyAction.h"

#include <algorithm>

#include "u_VerifyLoop.h"
#include "u_VerifyPlan.h"
#include "u_VerifyRecorder.h"
#include "u_WorkerPool.h"

namespace {

// Returns the plan of the chosen files: each is verified, settled or not.
TVerifyPlan PlanOfFiles(const std::vector<std::string>& AFiles, TBerkeleyDBVerifyCache& ACache) {
  TVerifyPlan plan;
  for (const std::string& file : AFiles) {
    bool changed = false;
    TBerkeleyDBFileInfoRec info;
    // A file the cache cannot read gets ID 0 and is still verified; whether it changed does not
    // matter here.
    plan.Jobs.push_back({file, ACache.Read(file, changed, info) ? info.ID : 0});
  }
  return plan;
}

// Returns the plan of the request; what the walk could not take is the action's problems.
TVerifyPlan MakePlan(const TVerifyActionRequest& ARequest, TCacheAction& AAction,
                     TBerkeleyDBVerifyCache& ACache) {
  if (!ARequest.Files.empty()) return PlanOfFiles(ARequest.Files, ACache);
  // A file that passed a shallower check is settled only for that check.
  TVerifyPlan plan =
      MakeVerifyPlan(ARequest.Root, ACache, ARequest.Deep || ARequest.Content, AAction.StopFlag());
  for (const TVerifyPlanProblem& problem : plan.Problems)
    AAction.AddProblem(VerifyPlanProblemText(problem));
  return plan;
}

void Verify(const TVerifyActionRequest& ARequest, TCacheAction& AAction,
            TBerkeleyDBVerifyCache& ACache) {
  const TVerifyPlan plan = MakePlan(ARequest, AAction, ACache);
  AAction.SetTotal(static_cast<int64_t>(plan.Jobs.size()));
  if (plan.Jobs.empty()) return;
  // No more workers than jobs: 8 threads for 3 files make a pool of 3. The return above keeps an
  // empty plan from asking for a pool of 0.
  TWorkerPool pool(static_cast<unsigned>(std::min<size_t>(ARequest.Threads, plan.Jobs.size())),
                   ARequest.WorkerExecutable);
  TVerifyRecorder recorder(ACache);
  TVerifyLoop loop({ARequest.Deep, ARequest.Content, false}, ARequest.TestControl, plan, pool,
                   AAction.StopFlag());
  loop.Run([&](TVerifyRecord ARecord) {
    // A record with a problem is still stored.
    if (!ARecord.Problem.empty()) AAction.AddProblem(ARecord.Problem);
    std::string why;
    if (!recorder.Store(ARecord, why)) {
      AAction.AddProblem("cannot record the outcome of " + ARecord.Job.FileName +
                         (why.empty() ? "" : ": " + why));
    }
    // Called even if the store failed, so that the file still counts as done.
    AAction.FileDone(ACache, ARecord.Job.FileName);
  });
}

}  // namespace

std::unique_ptr<TCacheAction> StartVerifyAction(const TVerifyActionRequest& ARequest) {
  return std::make_unique<TCacheAction>(
      ARequest.DbFileName, [ARequest](TCacheAction& AAction, TBerkeleyDBVerifyCache& ACache) {
        Verify(ARequest, AAction, ACache);
      });
}
