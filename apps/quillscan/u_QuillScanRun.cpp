/*
 * Runs one scan through a TQuillScanHost and turns its end into an exit status. The order of the
 * tests decides which status wins: the host's own exit code, then a failed write, then an
 * interruption, then folders or lookups that failed.
 */
#include "u_QuillScanRun.h"

#include "u_FileNameIteratorHelper.h"
#include "u_ProgramOptions.h"
#include "u_QuillScanHost.h"

namespace {

// Writes one line per folder that could not be listed and one for the failed lookups.
void WriteProblems(std::ostream& AErr, const TScanProblems& AProblems) {
  for (const TFolderError& folder : AProblems.UnreadableFolders)
    AErr << kErrorPrefix << FolderErrorText(folder.Folder, folder.Errno) << "\n";
  if (AProblems.FailedLookups > 0) {
    AErr << kErrorPrefix << AProblems.FailedLookups
         << " lookups failed: " << AProblems.FirstLookupError << "\n";
  }
}

}  // namespace

int RunQuillScan(const TQuillScanOptions& AOptions, std::ostream& AOut, std::ostream& AErr,
                 bool AShowProgress, const std::atomic<bool>& AStop) {
  CheckedCacheRoot(AOptions.CacheRoot);
  TQuillScanHost host(AOptions, AOut, AErr, AShowProgress, AStop);
  TStatRec stat;
  TScanProblems problems;
  RunCacheScan(host, stat, problems);
  // Leaves before WriteResult, so a scan ended by a message prints no totals.
  if (host.ExitCode() != kExitOk) return host.ExitCode();
  host.WriteResult(stat);
  // Flushed before the problems are written, so that they follow the result, and before the stream
  // is tested, so that a late write failure shows.
  AOut.flush();
  WriteProblems(AErr, problems);
  if (!AOut) {
    AErr << kErrorPrefix << "cannot write the result to standard output\n";
    return kExitFailed;
  }
  if (host.Interrupted()) {
    AErr << kErrorPrefix << "interrupted: only the files scanned before Ctrl-C are listed\n";
    return kExitInterrupted;
  }
  return problems.Any() ? kExitFailed : kExitOk;
}
