/*
 * Carries one run from its options to its exit status. Execute checks the output files, opens the
 * trace and the database, plans the jobs, and lets the loop pass each outcome from the workers to
 * the writer thread, which stores and reports it. The report and the database are shared with that
 * thread, so this one leaves them alone until the writer has ended. Only then come the bad
 * records' file, the summary and the choice of the status.
 */
#include "u_VerifyRun.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <system_error>
#include <utility>

#include "u_BerkeleyDBVerifyCache.h"
#include "u_Exceptions.h"
#include "u_OpenForWritingIndex.h"
#include "u_OutputFileGuard.h"
#include "u_ProgramOptions.h"
#include "u_RecordReport.h"
#include "u_VerifyJob.h"
#include "u_VerifyLoop.h"
#include "u_VerifyPlan.h"
#include "u_VerifyReport.h"
#include "u_VerifyTrace.h"
#include "u_VerifyWriter.h"
#include "u_WorkerPool.h"

namespace {

// How old the busy check's picture of the files open for writing may be: this one is
// taken only to tell whether it misses some processes.
constexpr auto kWritersProbeAge = std::chrono::milliseconds(0);

// Says once, after the files are verified, when the busy check cannot see the open files
// of other users' processes.
void WarnOfHiddenWriters(TVerifyReport& AReport) {
  if (TOpenForWritingIndex(kWritersProbeAge).MissesSomeProcesses())
    AReport.Problem(std::string(kHiddenWritersWarning));
}

// Returns the checks of the options: --content and --report imply --deep.
TVerifyChecks ChecksOf(const TVerifyOptions& AOptions) {
  // With --report alone the result is {true, false, true}: deep checks, no content checks, bad
  // records listed.
  const bool report = !AOptions.ReportFile.empty();
  return {AOptions.Deep || AOptions.Content || report, AOptions.Content, report};
}

// Returns whether the report went to AFileName whole; says why not on AReport.
bool WriteRecordReport(TVerifyReport& AReport, const std::string& AFileName) {
  // A failure becomes a problem line instead of leaving Execute, so the summary is still printed;
  // the false result later gives kExitFailed.
  try {
    AReport.Records().Write(AFileName);
    return true;
  } catch (...) {
    AReport.Problem("cannot write the report: " + DescribeCurrentException().Message);
    return false;
  }
}

}  // namespace

int TVerifyRun::Execute() {
  const TCacheTarget target = CheckedCacheTarget(FOptions.CacheRoot);
  // Must come before the trace is opened, since opening truncates the file: a refused name has to
  // be caught while its contents are still there.
  for (const auto& [file, what] : {std::pair{FOptions.TraceFile, "trace file"},
                                   std::pair{FOptions.ReportFile, "report file"}}) {
    if (const std::string refused = RefusedOutputFile(file, FOptions.DbFileName, what);
        !refused.empty()) {
      FErr << "quillverify: " << refused << "\n";
      return kExitFailed;
    }
  }
  // Finds an unusable report file before the long work rather than after it; the error leaves
  // Execute as an exception.
  if (!FOptions.ReportFile.empty()) TRecordReport::CheckWritable(FOptions.ReportFile);
  TVerifyTrace trace(FOptions.TraceFile);
  if (!trace.IsOpen()) {
    FErr << "quillverify: cannot open the trace file: " << FOptions.TraceFile << "\n";
    return kExitFailed;
  }
  // The callback holds a reference to trace, so trace is declared first and outlives the front on
  // every return path.
  auto cache = std::make_unique<TBerkeleyDBVerifyCache>(FOptions.DbFileName,
                                                        [&trace](const std::string& ALine, void*) {
                                                          trace.Write(ALine);
                                                          return true;
                                                        });
  if (!cache->IsAvailable()) {
    FErr << "quillverify: verification database unavailable: " << FOptions.DbFileName;
    if (!cache->LastError().empty()) FErr << ": " << cache->LastError();
    FErr << "\n";
    return kExitFailed;
  }
  const TVerifyPlan plan = MakeVerifyPlan(target.Start, *cache, FOptions.All, FStop);
  TVerifyReport report(FOut, FErr, static_cast<int64_t>(plan.Jobs.size()),
                       !FOptions.Quiet && isatty(STDERR_FILENO) == 1, target.Root);
  for (const TVerifyPlanProblem& problem : plan.Problems)
    report.Problem(VerifyPlanProblemText(problem));
  report.Counts().Skipped = plan.Skipped;
  // Without jobs neither workers nor the writer thread are started, and the pool is never asked
  // for 0 workers.
  if (!plan.Jobs.empty()) {
    try {
      // No more workers than files: 8 jobs asked for and 3 files planned give 3 workers.
      TWorkerPool pool(static_cast<unsigned>(std::min<size_t>(FOptions.Jobs, plan.Jobs.size())),
                       FWorker);
      // Declared after the pool, so it is destroyed first. Its destructor stores what is still
      // queued and joins the thread, also when the loop raises; past this block, and in the
      // handlers below, this thread can use the report again.
      TVerifyWriter writer(*cache, report, FControl.WriterHold);
      writer.Start();
      TVerifyLoop(ChecksOf(FOptions), FControl, plan, pool, FStop)
          .Run([&writer](TVerifyRecord ARecord) { writer.Push(std::move(ARecord)); });
    } catch (const EWorkerStart& e) {
      report.Problem(e.Message());
      return kExitFailed;
    } catch (const std::system_error& e) {
      report.Problem(std::string("cannot start the writer thread: ") +
                     std::strerror(e.code().value()));
      return kExitFailed;
    }
    WarnOfHiddenWriters(report);
  }
  // Releasing the front closes the database before the summary.
  cache.reset();
  // The writer has ended, so the rows are complete for all outcomes it was given. This also runs
  // after an interrupt.
  const bool reportWritten =
      FOptions.ReportFile.empty() || WriteRecordReport(report, FOptions.ReportFile);
  report.Summary();
  // Tested after Summary so that a failed write of the summary line counts as well.
  if (report.OutputError() != 0) {
    report.Problem(std::string("cannot write to standard output: ") +
                   std::strerror(report.OutputError()));
    return kExitFailed;
  }
  // The order sets which status wins. An interrupted run with 2 Error files gives
  // kExitInterrupted; a finished one with 2 Error files and 1 unrecorded outcome gives
  // kExitFailed. Busy and Aborted files alone do not change the status.
  if (FStop.load()) return kExitInterrupted;
  if (report.Counts().Unrecorded > 0 || plan.Unreadable > 0 || !reportWritten) return kExitFailed;
  return report.Counts().Error > 0 ? kExitDamageFound : kExitOk;
}
