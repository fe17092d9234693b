/*
 * Carries out a verification run from the checked options to the exit code. Execute opens the
 * trace and the database, has MakeVerifyPlan choose the files and passes the plan to TVerifyLoop.
 * The loop keeps the worker pool busy, turns each finished job into a TVerifyRecord and pushes it
 * to the writer. A job's index in the plan travels as its tag and ties the answer to the file and
 * to its state at the start.
 */
#include "u_VerifyRun.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <system_error>

#include "u_BerkeleyDBVerifyCache.h"
#include "u_FileSystem.h"
#include "u_OpenForWritingIndex.h"
#include "u_Tools.h"
#include "u_VerifyJob.h"
#include "u_VerifyPlan.h"
#include "u_VerifyReport.h"
#include "u_VerifyTrace.h"
#include "u_VerifyWriter.h"
#include "u_WorkerPool.h"

namespace {

// Bounds a wait for workers, so the loop looks at the stop flag about ten times a second even when
// no file finishes.
constexpr auto kDoneWait = std::chrono::milliseconds(100);
// How old the picture of the files open for writing may grow before it is taken again.
constexpr auto kWritersMaxAge = std::chrono::milliseconds(1000);

bool IsFolder(const std::string& APath) {
  TFileStatus status;
  return QueryFile(APath, status) && status.IsFolder;
}

// A file that cannot be queried gives a default state instead of an error.
TBerkeleyDBFileState StateOf(const std::string& AFileName) {
  TFileStatus status;
  if (!QueryFile(AFileName, status)) return {};
  return {status.Size, status.CreationTime, status.LastWriteTime};
}

// Returns whether another process holds the regular file AFileName open for writing.
bool IsOpenForWriting(TOpenForWritingIndex& AWriters, const std::string& AFileName) {
  struct stat st;
  return stat(AFileName.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         AWriters.IsOpenForWriting(static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino));
}

// Verifies the planned files in the workers and hands each outcome to the writer.
class TVerifyLoop {
 public:
  // FStateAtStart gets one slot for each job here, so Start and RecordOf can index it by the job's
  // tag.
  TVerifyLoop(const TVerifyOptions& AOptions, const TVerifyTestHooks& AHooks, const TVerifyPlan& APlan,
              TWorkerPool& APool, TVerifyWriter& AWriter, const std::atomic<bool>& AStop)
      : FOptions(AOptions), FHooks(AHooks), FPlan(APlan), FPool(APool), FWriter(AWriter), FStop(AStop),
        FWriters(kWritersMaxAge), FStateAtStart(APlan.Jobs.size()) {}

  // With 5 files and 2 workers, files 0 and 1 start at once and each later one when a worker is
  // idle. After the last start the loop goes on until no worker is running.
  void Run() {
    size_t next = 0;
    std::vector<TWorkerDone> done;
    while (!FStop.load() && (next < FPlan.Jobs.size() || FPool.Running() > 0)) {
      while (next < FPlan.Jobs.size() && FPool.HasIdle()) Start(next++);
      FPool.Wait(done, kDoneWait);
      HandOver(done);
    }
    // On a stop, files not yet started get no outcome and stay as they were in the database. What
    // Stop leaves in done is handed over below.
    if (FStop.load()) FPool.Stop(done);
    HandOver(done);
  }

 private:
  void Start(size_t AIndex) {
    const std::string& fileName = FPlan.Jobs[AIndex].FileName;
    // Kept for a file whose worker gives no answer: what it was when its check began.
    FStateAtStart[AIndex] = StateOf(fileName);
    // A busy file is recorded without using a worker, so the loop can try the next file at once.
    if (IsOpenForWriting(FWriters, fileName)) {
      FWriter.Push({FPlan.Jobs[AIndex], {{vsBusy, 0}, FStateAtStart[AIndex], false}, ""});
      return;
    }
    const TVerifyRequest request{fileName, FOptions.Deep, FHooks.WorkerPause.count(), FHooks.CrashOn};
    FPool.Start({AIndex, wjVerify, EncodeVerifyRequest(request)});
  }

  // Emptied after the push, so that no result is handed over twice and Run can use the vector
  // again.
  void HandOver(std::vector<TWorkerDone>& ADone) {
    for (const TWorkerDone& done : ADone) FWriter.Push(RecordOf(done));
    ADone.clear();
  }

  // Three cases: a stopped job is aborted, a readable answer is taken as it is, and anything else
  // is an error of the worker. The state from the start stays in the record unless an answer
  // replaces it.
  TVerifyRecord RecordOf(const TWorkerDone& ADone) const {
    TVerifyRecord record;
    record.Job = FPlan.Jobs[ADone.Tag];
    record.File.State = FStateAtStart[ADone.Tag];
    if (ADone.Stopped) {
      record.File.Outcome = {vsAborted, 0};
      return record;
    }
    if (ADone.Answered) {
      try {
        // If decoding throws, the assignment does not happen, and the code below still finds the
        // state from the start.
        record.File = DecodeVerifiedFile(ADone.Reply);
        if (record.File.NotRegular) record.Problem = "not a regular file, not verified: " + record.Job.FileName;
        return record;
      } catch (const Exception&) {
        // A broken reply counts as no answer.
      }
    }
    // The result tells how the worker ended: signal 11 gives kWorkerSignalBase + 11, an exit
    // without a signal gives kWorkerExitedResult.
    record.File.Outcome = {vsError, ADone.End.Signal != 0 ? kWorkerSignalBase + ADone.End.Signal : kWorkerExitedResult};
    record.Problem = "the worker verifying " + record.Job.FileName + " ended without an answer (" +
                     (ADone.End.Signal != 0 ? "signal " + std::to_string(ADone.End.Signal)
                                            : "exit status " + std::to_string(ADone.End.ExitCode)) +
                     ")";
    return record;
  }

  const TVerifyOptions& FOptions;
  const TVerifyTestHooks& FHooks;
  const TVerifyPlan& FPlan;
  TWorkerPool& FPool;
  TVerifyWriter& FWriter;
  const std::atomic<bool>& FStop;
  TOpenForWritingIndex FWriters;
  std::vector<TBerkeleyDBFileState> FStateAtStart;
};

}  // namespace

// The root, the trace file and the database are tested in this order before any file is looked at,
// and each failure ends the run with its own message.
int TVerifyRun::Execute() {
  const std::string root = CacheRootFromText(FOptions.CacheRoot);
  if (root.empty() || !IsFolder(root)) {
    FErr << "quillverify: cache root not found: " << FOptions.CacheRoot << "\n";
    return kExitFailed;
  }
  TVerifyTrace trace(FOptions.TraceFile);
  if (!trace.IsOpen()) {
    FErr << "quillverify: cannot open the trace file: " << FOptions.TraceFile << "\n";
    return kExitFailed;
  }
  // The callback holds a reference to trace, which is declared earlier and so outlives the cache.
  auto cache = std::make_shared<TBerkeleyDBVerifyCache>(
      FOptions.DbFileName, [&trace](const std::string& ALine, void*) {
        trace.Write(ALine);
        return true;
      });
  if (!cache->IsAvailable()) {
    FErr << "quillverify: verification database unavailable: " << FOptions.DbFileName;
    if (!cache->LastError().empty()) FErr << ": " << cache->LastError();
    FErr << "\n";
    return kExitFailed;
  }
  const TVerifyPlan plan = MakeVerifyPlan(root, *cache, FOptions.All, FStop, FErr);
  TVerifyReport report(FOut, FErr, static_cast<int64_t>(plan.Jobs.size()));
  report.Counts().Skipped = plan.Skipped;
  if (!plan.Jobs.empty()) {
    try {
      // No more workers than files: with 8 jobs allowed and 3 files planned, 3 are asked for.
      TWorkerPool pool(static_cast<unsigned>(std::min<size_t>(FOptions.Jobs, plan.Jobs.size())), FWorker);
      // The writer uses the cache and the report. It and the pool end with this block, before the
      // cache is released and the summary is written.
      TVerifyWriter writer(*cache, report, FHooks.WriterHold);
      writer.Start();
      TVerifyLoop(FOptions, FHooks, plan, pool, writer, FStop).Run();
    } catch (const EWorkerStart& e) {
      report.Problem(e.Message());
      return kExitFailed;
    } catch (const std::system_error& e) {
      report.Problem(std::string("cannot start the writer thread: ") + std::strerror(e.code().value()));
      return kExitFailed;
    }
  }
  // Releasing the front closes the database before the summary.
  cache.reset();
  report.Summary();
  // Asked after the summary, the last regular output. An output error gives kExitFailed even when
  // the run was also interrupted.
  if (report.OutputError() != 0) {
    report.Problem(std::string("cannot write to standard output: ") + std::strerror(report.OutputError()));
    return kExitFailed;
  }
  // An interrupted run still prints its summary, and this code takes precedence over unrecorded
  // outcomes.
  if (FStop.load()) return kExitInterrupted;
  // Files found to be in error do not change the exit code.
  return report.Counts().Unrecorded > 0 || plan.Unreadable > 0 ? kExitFailed : kExitOk;
}
