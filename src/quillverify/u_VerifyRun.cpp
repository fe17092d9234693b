#include "u_VerifyRun.h"

#include <unistd.h>

#include <memory>

#include "u_BerkeleyDBVerifyCache.h"
#include "u_FileSystem.h"
#include "u_TileFileCheck.h"
#include "u_Tools.h"
#include "u_VerifyPlan.h"
#include "u_VerifyProgress.h"
#include "u_VerifyRecorder.h"
#include "u_VerifyTrace.h"
#include "u_VerifyWorkerPool.h"

namespace {

// How old the picture of the files open for writing may grow before it is taken again.
constexpr auto kWritersMaxAge = std::chrono::milliseconds(1000);
constexpr auto kResultWait = std::chrono::milliseconds(100);

bool IsFolder(const std::string& APath) {
  TFileStatus status;
  return QueryFile(APath, status) && status.IsFolder;
}

// Verifies the planned files on the worker threads and records each outcome here.
class TVerifyLoop {
 public:
  TVerifyLoop(const TVerifyOptions& AOptions, std::chrono::milliseconds APause, const TVerifyPlan& APlan,
              TVerifyRecorder& ARecorder, TVerifyTrace& ATrace, std::ostream& AOut, std::ostream& AErr,
              const std::atomic<bool>& AStop)
      : FOptions(AOptions), FPlan(APlan), FRecorder(ARecorder), FTrace(ATrace), FOut(AOut), FErr(AErr),
        FStop(AStop), FBusyCheck(std::make_shared<TOpenForWritingIndex>(kWritersMaxAge)),
        FVerifier(AOptions.Deep), FCheck(FBusyCheck, FVerifier, APause, AStop),
        FProgress(static_cast<int64_t>(APlan.Jobs.size()), stderr, isatty(STDERR_FILENO) == 1) {}

  void Run() {
    TVerifyWorkerPool pool(
        FPlan.Jobs.size(), FOptions.Jobs,
        [this](size_t AIndex) { return FCheck.Run(FPlan.Jobs[AIndex].FileName); }, FStop);
    std::vector<TVerifyWorkerPool::TResult> results;
    int64_t done = 0;
    FProgress.Show(done, true);
    while (pool.Take(results, kResultWait)) {
      for (const TVerifyWorkerPool::TResult& result : results) Record(FPlan.Jobs[result.Index], result.Outcome);
      done += static_cast<int64_t>(results.size());
      results.clear();
      FProgress.Show(done);
    }
    FProgress.Hide();
  }

 private:
  void Record(const TVerifyJob& AJob, const TVerifyOutcome& AOutcome) {
    FTrace.ForgetLastError();
    if (!FRecorder.Record(AJob, AOutcome)) {
      FProgress.Hide();
      FErr << "quillverify: cannot record the outcome of " << AJob.FileName;
      if (!FTrace.LastError().empty()) FErr << ": " << FTrace.LastError();
      FErr << std::endl;
    }
    if (AOutcome.Status == vsError || AOutcome.Status == vsBusy) {
      FProgress.Hide();
      FOut << FormatOutcomeLine(AJob.FileName, AOutcome) << std::endl;
    }
  }

  const TVerifyOptions& FOptions;
  const TVerifyPlan& FPlan;
  TVerifyRecorder& FRecorder;
  TVerifyTrace& FTrace;
  std::ostream& FOut;
  std::ostream& FErr;
  const std::atomic<bool>& FStop;
  const TFileBusyCheck FBusyCheck;
  const TTileFileVerifier FVerifier;
  const TTileFileCheck FCheck;
  TVerifyProgress FProgress;
};

}  // namespace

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
  auto cache = std::make_shared<TBerkeleyDBVerifyCache>(
      FOptions.DbFileName, [&trace](const std::string& ALine, void*) {
        trace.Write(ALine);
        return true;
      });
  if (!cache->IsAvailable()) {
    FErr << "quillverify: verification database unavailable: " << FOptions.DbFileName;
    if (!trace.LastError().empty()) FErr << ": " << trace.LastError();
    FErr << "\n";
    return kExitFailed;
  }
  const TVerifyPlan plan = MakeVerifyPlan(root, *cache, FOptions.All, FStop, FErr);
  TVerifyRecorder recorder(*cache);
  recorder.Counts().Skipped = plan.Skipped;
  TVerifyLoop(FOptions, FPause, plan, recorder, trace, FOut, FErr, FStop).Run();
  // Releasing the front closes the database before the summary.
  cache.reset();
  FOut << FormatSummary(recorder.Counts()) << std::endl;
  if (FStop.load()) return kExitInterrupted;
  return recorder.Counts().Unrecorded > 0 ? kExitFailed : kExitOk;
}
