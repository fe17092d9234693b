#include "u_RepairRun.h"

#include <unistd.h>

#include <memory>

#include "u_BerkeleyDBVerifyCache.h"
#include "u_Exceptions.h"
#include "u_ExitStatus.h"
#include "u_FileRepair.h"
#include "u_OutputFileGuard.h"
#include "u_ProgramOptions.h"
#include "u_RecordReport.h"
#include "u_RepairPlan.h"
#include "u_RepairSummary.h"
#include "u_RepairTestHook.h"
#include "u_RepairThreads.h"
#include "u_VerifyProgress.h"
#include "u_WorkerProcess.h"

namespace {

// The busy test's picture of the files open for writing is renewed once a second.
constexpr auto kWritersMaxAge = std::chrono::seconds(1);
constexpr auto kResultWait = std::chrono::milliseconds(100);

// Takes the outcomes on the run's thread: records, prints, counts and reports them. Files
// are named relative to the cache root. AQuiet: no line for a file that was repaired (or
// would be), only for one that stays unrecoverable.
class TOutcomeSink {
 public:
  TOutcomeSink(const std::string& ARoot, TBerkeleyDBVerifyCache& ACache, bool AQuiet,
               std::ostream& AOut, std::ostream& AErr)
      : FRoot(ARoot), FCache(ACache), FQuiet(AQuiet), FOut(AOut), FErr(AErr) {}

  void Take(const TRepairJob& AJob, const TRepairOutcome& AOutcome) {
    const std::string name = RelativeName(AJob);
    FCounts.Add(AOutcome);
    if (!AOutcome.TemporaryLeft.empty()) {
      FErr << "quillrepair: " << AOutcome.TemporaryLeft << std::endl;
      ++FTemporariesLeft;
    }
    if (AOutcome.Result == TRepairResult::Failed) {
      FErr << "quillrepair: cannot repair " << name << ": " << AOutcome.Message << std::endl;
      return;
    }
    if (AOutcome.Result == TRepairResult::Repaired) Record(AJob, AOutcome.NewState);
    if (AOutcome.RenamedWithoutExchange) TellRenamedWithoutExchange(name);
    TellFile(name, AOutcome);
    if (AOutcome.DroppedNotListed > 0) {
      FErr << "quillrepair: " << name << ": " << AOutcome.DroppedNotListed
           << " more dropped records are not in the report" << std::endl;
    }
  }

  TRepairCounts& Counts() { return FCounts; }
  const TRecordReport& Report() const { return FReport; }
  bool AllRecorded() const { return FUnrecorded == 0; }
  bool LeftNoTemporary() const { return FTemporariesLeft == 0; }

 private:
  std::string RelativeName(const TRepairJob& AJob) const {
    return AJob.FileName.substr(FRoot.size());
  }

  // Prints the line of a file that was salvaged, or repaired by an earlier run, and lists
  // its dropped records for the report.
  void TellFile(const std::string& AName, const TRepairOutcome& AOutcome) {
    const bool unrecoverable = AOutcome.Result == TRepairResult::Unrecoverable;
    if (AOutcome.ByEarlierRun) {
      const bool recorded = AOutcome.Result == TRepairResult::Repaired;
      if (!FQuiet)
        FOut << AName << ": repaired by an earlier run, "
             << (recorded ? "recorded now" : "not recorded yet") << std::endl;
    } else if (AOutcome.Result == TRepairResult::Repaired ||
               AOutcome.Result == TRepairResult::Checked || unrecoverable) {
      if (!FQuiet || unrecoverable) FOut << FormatFileLine(AName, AOutcome) << std::endl;
      FReport.Add(AName, AOutcome.Dropped);
    }
  }

  // Records the file as OK with the state of the repaired file as it was put in place.
  void Record(const TRepairJob& AJob, const TFileStatus& AState) {
    const TBerkeleyDBFileState state{AState.Size, AState.CreationTime, AState.LastWriteTime};
    if (FCache.UpdateFull(AJob.ID, state, vsOK, 0)) return;
    ++FUnrecorded;
    FErr << "quillrepair: cannot record the repair of " << RelativeName(AJob);
    if (!FCache.LastError().empty()) FErr << ": " << FCache.LastError();
    FErr << std::endl;
  }

  // Says once that repaired files are renamed into place, on the first file that was.
  void TellRenamedWithoutExchange(const std::string& AFileName) {
    if (FToldRenamed) return;
    FToldRenamed = true;
    FErr << "quillrepair: the file system of " << AFileName
         << " cannot exchange two names; repaired files are renamed into place after a last "
            "check that the original is unchanged"
         << std::endl;
  }

  const std::string& FRoot;
  TBerkeleyDBVerifyCache& FCache;
  const bool FQuiet;
  std::ostream& FOut;
  std::ostream& FErr;
  TRepairCounts FCounts;
  TRecordReport FReport{"quillrepair"};
  int64_t FUnrecorded = 0;
  int64_t FTemporariesLeft = 0;
  bool FToldRenamed = false;
};

// Repairs the planned files on the worker threads and hands each outcome to ASink here,
// with the progress bar on standard error when AShowProgress is set. Returns the message
// of a worker that could not be started, "" if none.
std::string RepairAll(const TRepairPlan& APlan, const TFileRepair& ARepair, TOutcomeSink& ASink,
                      unsigned AJobs, bool AShowProgress, const std::atomic<bool>& AStop) {
  TVerifyProgress progress(static_cast<int64_t>(APlan.Jobs.size()), stderr, AShowProgress);
  TRepairThreads threads(APlan.Jobs, AJobs, ARepair, SelfExecutable(), AStop);
  std::vector<TRepairThreads::TDone> done;
  int64_t count = 0;
  progress.Show(count, true);
  while (threads.Take(done, kResultWait)) {
    progress.Hide();
    for (const auto& [index, outcome] : done) ASink.Take(APlan.Jobs[index], outcome);
    count += static_cast<int64_t>(done.size());
    done.clear();
    progress.Show(count);
  }
  progress.Hide();
  return threads.StartError();
}

// Returns the open verify cache front over AFileName, which is never made: none, after
// saying so on AErr, when the database is not there; raises when it is there but
// unavailable.
std::unique_ptr<TBerkeleyDBVerifyCache> OpenVerifyCache(const std::string& AFileName,
                                                        std::ostream& AErr) {
  auto cache = std::make_unique<TBerkeleyDBVerifyCache>(AFileName, nullptr, omWriteExisting);
  if (cache->IsAvailable()) return cache;
  const std::string why = cache->LastError();
  if (UnopenedDatabaseStatus(AFileName) == kExitUsage) {
    AErr << "quillrepair: " << why << std::endl;
    return nullptr;
  }
  throw Exception("verification database unavailable: " + AFileName +
                  (why.empty() ? "" : ": " + why));
}

// Returns whether the report went to AFileName whole; says why not on AErr.
bool WriteReport(const TRecordReport& AReport, const std::string& AFileName, std::ostream& AErr) {
  try {
    AReport.Write(AFileName);
    return true;
  } catch (...) {
    AErr << "quillrepair: cannot write the report: " << DescribeCurrentException().Message
         << std::endl;
    return false;
  }
}

void PrintSummary(const TRepairCounts& ACounts, bool ADryRun, bool AInterrupted,
                  std::ostream& AOut) {
  AOut << FormatSummary(ACounts, ADryRun) << "\n";
  if (AInterrupted) AOut << FormatInterruption(ACounts) << "\n";
  const std::string reasons = FormatSkipReasons(ACounts.Skipped);
  if (!reasons.empty()) AOut << reasons << "\n";
  if (ADryRun) AOut << "Dry run: no file and no record was changed\n";
  AOut.flush();
}

}  // namespace

int TRepairRun::Execute() {
  const TCacheTarget target = CheckedCacheTarget(FOptions.CacheRoot);
  // Writing the report replaces the file's bytes, a dry run's too.
  if (const std::string refused =
          RefusedOutputFile(FOptions.ReportFile, FOptions.DbFileName, "report file");
      !refused.empty()) {
    throw Exception(refused);
  }
  if (!FOptions.ReportFile.empty()) TRecordReport::CheckWritable(FOptions.ReportFile);
  std::unique_ptr<TBerkeleyDBVerifyCache> cache = OpenVerifyCache(FOptions.DbFileName, FErr);
  if (!cache) return kExitUsage;
  const TRepairPlan plan = MakeRepairPlan(target.Start, *cache, !FOptions.DryRun, FStop, FErr);
  const bool nothingRecorded =
      plan.Recorded == 0 && plan.Skipped[static_cast<size_t>(TSkipReason::NotVerified)] > 0;
  if (nothingRecorded) {
    FErr << "quillrepair: no tile file under " << target.Start << " has a record in "
         << FOptions.DbFileName << "; run quillverify first" << std::endl;
  }
  TOutcomeSink sink(target.Root, *cache, FOptions.Quiet, FOut, FErr);
  sink.Counts().Skipped = plan.Skipped;
  sink.Counts().Planned = static_cast<int64_t>(plan.Jobs.size());
  auto writers = std::make_unique<TOpenForWritingIndex>(kWritersMaxAge);
  if (!plan.Jobs.empty() && writers->MissesSomeProcesses())
    FErr << "quillrepair: " << kHiddenWritersWarning << std::endl;
  const TFileBusyCheck busyCheck(std::move(writers));
  const TRepairTestHook hook(FControl, FStop);
  const TFileRepair repair(busyCheck, {FOptions.DryRun, FOptions.Aggressive, FOptions.Content},
                           hook, FStop);
  const std::string startError = RepairAll(plan, repair, sink, FOptions.Jobs,
                                           !FOptions.Quiet && isatty(STDERR_FILENO) == 1, FStop);
  // Releasing the front closes the database before the summary.
  cache.reset();
  const bool reportWritten =
      FOptions.ReportFile.empty() || WriteReport(sink.Report(), FOptions.ReportFile, FErr);
  if (!startError.empty()) FErr << "quillrepair: " << startError << std::endl;
  const bool interrupted = FStop.load();
  PrintSummary(sink.Counts(), FOptions.DryRun, interrupted, FOut);
  if (FOut.fail()) FErr << "quillrepair: cannot write to standard output" << std::endl;
  if (interrupted) return kExitInterrupted;
  const bool complete = sink.Counts().Failed == 0 && sink.AllRecorded() && !nothingRecorded &&
                        reportWritten && startError.empty() && !FOut.fail() &&
                        plan.Unreadable == 0 && plan.TemporariesLeft == 0 && sink.LeftNoTemporary();
  if (!complete) return kExitFailed;
  return sink.Counts().Unrecoverable > 0 ? kExitDamageFound : kExitOk;
}
