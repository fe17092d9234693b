/*
 * Repairs the chosen files on the action's thread and turns each outcome into cache records,
 * problems and tally counts. Repair first has PlanOfFiles turn the file names into jobs, then
 * hands the jobs to the repair threads and passes each outcome that comes back to Take. Take
 * records a repaired file in the cache before reporting the file done, and CountRepaired adds its
 * numbers to the caller's tally. The stop flag of the action is shared by the test hook, the file
 * repair and the threads.
 */
#include "u_RepairAction.h"

#include <chrono>

#include "u_FileBusyCheck.h"
#include "u_FileRepair.h"
#include "u_OpenForWritingIndex.h"
#include "u_RepairPlan.h"
#include "u_RepairTestHook.h"
#include "u_RepairThreads.h"

namespace {

constexpr auto kWritersMaxAge = std::chrono::milliseconds(1000);
constexpr auto kResultWait = std::chrono::milliseconds(100);

// Returns the jobs of the files recorded Error and unchanged; the others are problems.
std::vector<TRepairJob> PlanOfFiles(const std::vector<std::string>& AFiles, TCacheAction& AAction,
                                    IBerkeleyDBVerifyCache& ACache) {
  std::vector<TRepairJob> jobs;
  for (const std::string& file : AFiles) {
    bool changed = false;
    TBerkeleyDBFileInfoRec info;
    const bool found = ACache.Read(file, changed, info);
    // A file the cache does not know, one changed since it was recorded and one with another
    // status all end here as a problem, so they never reach the threads or the total.
    if (SkipReasonOf(found, changed, info.VerifyStatus)) {
      AAction.AddProblem(file + " is not recorded as Error and unchanged; verify it first");
    } else {
      jobs.push_back({file, info.ID, false, info});
    }
  }
  return jobs;
}

// Counts a repaired file's records into ATally and lists its dropped ones.
void CountRepaired(const std::string& ARoot, const TRepairJob& AJob, const TRepairOutcome& AOutcome,
                   TRepairTally& ATally) {
  ++ATally.Repaired;
  ATally.RecordsKept += AOutcome.Kept;
  // With 100 records salvaged and 97 kept, Dropped grows by 3. ReportRows grows by the length of
  // the outcome's own list instead, so the two counts may differ.
  ATally.Dropped += AOutcome.Salvaged - AOutcome.Kept;
  ATally.ReportRows += static_cast<int64_t>(AOutcome.Dropped.size());
  // ARoot has to end with "/": root "/c/" turns "/c/z5/a" into "z5/a". A file outside the root
  // keeps its full path.
  const bool inRoot = AJob.FileName.compare(0, ARoot.size(), ARoot) == 0;
  ATally.Report.Add(inRoot ? AJob.FileName.substr(ARoot.size()) : AJob.FileName, AOutcome.Dropped);
}

void Take(const TRepairJob& AJob, const TRepairOutcome& AOutcome, TCacheAction& AAction,
          IBerkeleyDBVerifyCache& ACache, const std::string& ARoot, TRepairTally& ATally) {
  if (!AOutcome.TemporaryLeft.empty()) AAction.AddProblem(AOutcome.TemporaryLeft);
  switch (AOutcome.Result) {
    case TRepairResult::Repaired:
      // A failed update is only a problem: the file on disk is already repaired, so it is still
      // counted below.
      if (!ACache.UpdateFull(AJob.ID, AJob.FileName, vsOK, 0)) {
        AAction.AddProblem("cannot record the repair of " + AJob.FileName + ": " +
                           ACache.LastError());
      }
      if (!AOutcome.BadName.empty()) AAction.BadFileMade(AOutcome.BadName);
      CountRepaired(ARoot, AJob, AOutcome, ATally);
      break;
    case TRepairResult::Unrecoverable:
      AAction.AddProblem("no record of " + AJob.FileName + " could be kept; it stays as it is");
      break;
    case TRepairResult::Failed:
      AAction.AddProblem("cannot repair " + AJob.FileName + ": " + AOutcome.Message);
      break;
    case TRepairResult::Skipped:
      AAction.AddProblem(AJob.FileName + " was left alone: it is busy or changed");
      break;
    // These two results add neither a problem nor a count, but the file is still reported done.
    case TRepairResult::Checked:
    case TRepairResult::Interrupted:
      break;
  }
  // Reached for every result, and after the cache update, so that the cache passed on already has
  // the new record.
  AAction.FileDone(ACache, AJob.FileName);
}

void Repair(const TRepairRequest& ARequest, TCacheAction& AAction, TBerkeleyDBVerifyCache& ACache,
            TRepairTally& ATally) {
  // The outcomes come back with an index into this list, so it must keep its order while the
  // threads run.
  const std::vector<TRepairJob> jobs = PlanOfFiles(ARequest.Files, AAction, ACache);
  AAction.SetTotal(static_cast<int64_t>(jobs.size()));
  if (jobs.empty()) return;
  // The objects from here on are destroyed in reverse order, so threads goes first, while the
  // repair, hook and busy check it works with still exist.
  const TFileBusyCheck busyCheck(std::make_unique<TOpenForWritingIndex>(kWritersMaxAge));
  const TRepairTestHook hook(ARequest.TestControl, AAction.StopFlag());
  const TFileRepair repair(busyCheck, {false, false, ARequest.Content}, hook, AAction.StopFlag());
  TRepairThreads threads(jobs, ARequest.Threads, repair, ARequest.WorkerExecutable,
                         AAction.StopFlag());
  std::vector<TRepairThreads::TDone> done;
  while (threads.Take(done, kResultWait)) {
    for (const auto& [index, outcome] : done) {
      Take(jobs[index], outcome, AAction, ACache, ARequest.Root, ATally);
    }
    // Emptied so that no outcome of this round is counted again in the next.
    done.clear();
  }
  const std::string startError = threads.StartError();
  if (!startError.empty()) AAction.AddProblem(startError);
}

}  // namespace

std::unique_ptr<TCacheAction> StartRepairAction(const TRepairRequest& ARequest,
                                                TRepairTally& ATally) {
  // The request is copied into the action, so the caller's may go; the tally is held by reference.
  return std::make_unique<TCacheAction>(
      ARequest.DbFileName,
      [ARequest, &ATally](TCacheAction& AAction, TBerkeleyDBVerifyCache& ACache) {
        Repair(ARequest, AAction, ACache, ATally);
      });
}
