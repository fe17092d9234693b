/*
 * Feeds the planned files to idle workers in plan order and passes a record for each finished one
 * to the sink. A file's index in the plan travels as the job's tag, so that an answer, in whatever
 * order it comes, finds its file name and the state saved at its start. Run does both on one
 * thread, so the saved states need no lock.
 */
#include "u_VerifyLoop.h"

#include <sys/stat.h>

#include <chrono>

#include "u_FileSystem.h"
#include "u_VerifyJob.h"

namespace {

constexpr auto kDoneWait = std::chrono::milliseconds(100);
// How old the picture of the files open for writing may grow before it is taken again.
constexpr auto kWritersMaxAge = std::chrono::milliseconds(1000);

TBerkeleyDBFileState StateOf(const std::string& AFileName) {
  TFileStatus status;
  if (!QueryFile(AFileName, status)) return {};
  return {status.Size, status.CreationTime, status.LastWriteTime};
}

// Returns whether another process holds the regular file AFileName open for writing.
bool IsOpenForWriting(TOpenForWritingIndex& AWriters, const std::string& AFileName) {
  // Device and inode identify the file, so a writer that opened it by another name is found too. A
  // missing or non-regular file gives false and goes on to a worker, which reports it.
  struct stat st;
  return stat(AFileName.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         AWriters.IsOpenForWriting(static_cast<uint64_t>(st.st_dev),
                                   static_cast<uint64_t>(st.st_ino));
}

}  // namespace

TVerifyLoop::TVerifyLoop(const TVerifyChecks& AChecks, const TTestControl& AControl,
                         const TVerifyPlan& APlan, TWorkerPool& APool,
                         const std::atomic<bool>& AStop)
    : FChecks(AChecks), FControl(AControl), FPlan(APlan), FPool(APool), FStop(AStop),
      FWriters(kWritersMaxAge), FStateAtStart(APlan.Jobs.size()) {}

void TVerifyLoop::Run(const TSink& ASink) {
  size_t next = 0;
  std::vector<TWorkerDone> done;
  const auto handOver = [&] {
    for (const TWorkerDone& job : done) ASink(RecordOf(job));
    done.clear();
  };
  // After the last start the loop goes on until no job is running. With three files and two
  // workers, the third file waits for an idle worker, unless an earlier one was busy and took
  // none.
  while (!FStop.load() && (next < FPlan.Jobs.size() || FPool.Running() > 0)) {
    while (next < FPlan.Jobs.size() && FPool.HasIdle()) Start(next++, ASink);
    FPool.Wait(done, kDoneWait);
    handOver();
  }
  // Jobs ended here still get their records, as vsAborted; files not yet started get none.
  if (FStop.load()) FPool.Stop(done);
  handOver();
}

void TVerifyLoop::Start(size_t AIndex, const TSink& ASink) {
  const std::string& fileName = FPlan.Jobs[AIndex].FileName;
  // Kept for a file whose worker gives no answer: what it was when its check began.
  FStateAtStart[AIndex] = StateOf(fileName);
  if (IsOpenForWriting(FWriters, fileName)) {
    ASink({FPlan.Jobs[AIndex], {{vsBusy, 0}, FStateAtStart[AIndex], false}, ""});
    return;
  }
  const TVerifyRequest request{fileName, FChecks, FControl.VerifyPause.count()};
  FPool.Start({AIndex, wjVerify, EncodeVerifyRequest(request)});
}

TVerifyRecord TVerifyLoop::RecordOf(const TWorkerDone& ADone) const {
  TVerifyRecord record;
  record.Job = FPlan.Jobs[ADone.Tag];
  record.File.State = FStateAtStart[ADone.Tag];
  if (ADone.Stopped) {
    record.File.Outcome = {vsAborted, 0};
    return record;
  }
  if (ADone.Answered) {
    try {
      // Replaces the state from the start with the one the worker verified; when decoding throws,
      // nothing is assigned and the earlier state stays.
      record.File = DecodeVerifiedFile(ADone.Reply);
      if (record.File.NotRegular)
        record.Problem = "not a regular file, not verified: " + record.Job.FileName;
      return record;
    } catch (const Exception&) {
      // A broken reply counts as no answer.
    }
  }
  record.File.Outcome = {
      vsError, ADone.End.Signal != 0 ? kWorkerSignalBase + ADone.End.Signal : kWorkerExitedResult};
  record.Problem = "the worker verifying " + record.Job.FileName + " ended without an answer (" +
                   (ADone.End.Signal != 0 ? "signal " + std::to_string(ADone.End.Signal)
                                          : "exit status " + std::to_string(ADone.End.ExitCode)) +
                   ")";
  return record;
}
