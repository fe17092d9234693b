/*
 * Runs a verification as the work of a TCacheAction. A plan of jobs is made first, worker threads
 * then check the files, and the thread that runs Verify takes the outcomes, records them and
 * reports each file to the action. The workers use only the check, the constant plan and the stop
 * flag; cache and recorder stay with the consuming thread.
 */
#include "u_VerifyAction.h"

#include <sstream>

#include "u_FileBusyCheck.h"
#include "u_OpenForWritingIndex.h"
#include "u_TileFileCheck.h"
#include "u_TileFileVerifier.h"
#include "u_VerifyPlan.h"
#include "u_VerifyRecorder.h"
#include "u_VerifyWorkerPool.h"

namespace {

constexpr auto kWritersMaxAge = std::chrono::milliseconds(1000);
constexpr auto kResultWait = std::chrono::milliseconds(100);

// Returns the plan of the chosen files: each is verified, settled or not.
TVerifyPlan PlanOfFiles(const std::vector<std::string>& AFiles, IBerkeleyDBVerifyCache& ACache) {
  TVerifyPlan plan;
  for (const std::string& file : AFiles) {
    bool changed = false;
    TBerkeleyDBFileInfoRec info;
    // ID 0 marks a file without a record. The changed flag is not used, as the file is verified
    // anyway.
    plan.Jobs.push_back({file, ACache.Read(file, changed, info) ? info.ID : 0});
  }
  return plan;
}

// Returns the plan of the request; files the walk cannot record are the action's problems.
TVerifyPlan MakePlan(const TVerifyRequest& ARequest, TCacheAction& AAction,
                     IBerkeleyDBVerifyCache& ACache) {
  if (!ARequest.Files.empty()) return PlanOfFiles(ARequest.Files, ACache);
  std::ostringstream skipped;
  // The plan reports skipped files as text, so the text is caught here and split: two lines become
  // two problems.
  TVerifyPlan plan = MakeVerifyPlan(ARequest.Root, ACache, false, AAction.StopFlag(), skipped);
  std::istringstream lines(skipped.str());
  for (std::string line; std::getline(lines, line);) AAction.AddProblem(line);
  return plan;
}

void Verify(const TVerifyRequest& ARequest, TCacheAction& AAction, IBerkeleyDBVerifyCache& ACache) {
  const TVerifyPlan plan = MakePlan(ARequest, AAction, ACache);
  AAction.SetTotal(static_cast<int64_t>(plan.Jobs.size()));
  const TFileBusyCheck busyCheck(std::make_shared<TOpenForWritingIndex>(kWritersMaxAge));
  const TTileFileVerifier verifier(false);
  const TTileFileCheck check(busyCheck, verifier, ARequest.Pause, AAction.StopFlag());
  TVerifyRecorder recorder(ACache);
  // Declared after the plan and the check, so that it is destroyed first: its destructor joins the
  // workers, which still refer to both.
  TVerifyWorkerPool pool(
      plan.Jobs.size(), ARequest.Threads,
      [&](size_t AIndex) { return check.Run(plan.Jobs[AIndex].FileName); }, AAction.StopFlag());
  std::vector<TVerifyWorkerPool::TResult> results;
  while (pool.Take(results, kResultWait)) {
    for (const TVerifyWorkerPool::TResult& result : results) {
      const TVerifyJob& job = plan.Jobs[result.Index];
      if (!recorder.Record(job, result.Outcome)) {
        AAction.AddProblem("cannot record the outcome of " + job.FileName + ": " +
                           ACache.LastError());
      }
      // Called even when recording failed, so that the file still counts as done.
      AAction.FileDone(ACache, job.FileName);
    }
    // Take appends, so outcomes left here would be recorded again.
    results.clear();
  }
}

}  // namespace

std::unique_ptr<TCacheAction> StartVerifyAction(const TVerifyRequest& ARequest) {
  // The lambda holds its own copy of the request and does not need the caller's object to live on.
  return std::make_unique<TCacheAction>(
      ARequest.DbFileName, [ARequest](TCacheAction& AAction, IBerkeleyDBVerifyCache& ACache) {
        Verify(ARequest, AAction, ACache);
      });
}
