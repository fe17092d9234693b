/*
 * Takes a run from its checks to its exit status. Execute checks the root and the outputs, plans,
 * makes the sink and lets ReadFiles fill it: TExportLoop brings the pages in on this thread, and
 * TExportWriter passes them to TTileExport on its own. The tally and the dropped count are read
 * here only after that thread has ended. The sink is finished only when reading ended without a
 * stop.
 */
#include "u_ExportRun.h"

#include <unistd.h>

#include <algorithm>
#include <memory>

#include "u_Exceptions.h"
#include "u_ExitStatus.h"
#include "u_ExportLoop.h"
#include "u_ExportPlan.h"
#include "u_ExportSummary.h"
#include "u_ExportWriter.h"
#include "u_MbtilesWriter.h"
#include "u_OutputFileGuard.h"
#include "u_ProgramOptions.h"
#include "u_RecordReport.h"
#include "u_TileExport.h"
#include "u_TileFolderWriter.h"
#include "u_VerifyProgress.h"

namespace {

// Raises when an output may not be written (a tile file, a ".bad" file).
void CheckOutput(const std::string& AFile, const std::string& AWhat) {
  if (const std::string refused = RefusedOutputFile(AFile, "", AWhat); !refused.empty())
    throw Exception(refused);
}

// Returns the name of the root's folder: "sat" of "/srv/maps/sat/".
std::string FolderName(const std::string& ARoot) {
  // The trailing "/" goes first, so that rfind finds the one before the name. When no other slash
  // is left, npos + 1 wraps to 0 and the whole text is the name.
  const std::string folder = ARoot.substr(0, ARoot.size() - 1);
  return folder.substr(folder.rfind('/') + 1);
}

std::unique_ptr<ITileSink> MakeSink(const TExportOptions& AOptions, const std::string& ARoot) {
  if (AOptions.Format == TExportFormat::Folder)
    return std::make_unique<TTileFolderWriter>(AOptions.Out);
  return std::make_unique<TMbtilesWriter>(
      AOptions.Out, AOptions.Name.empty() ? FolderName(ARoot) : AOptions.Name);
}

// Returns whether the report went to AFileName whole; says why not on AErr.
bool WriteReport(const TRecordReport& AReport, const std::string& AFileName, std::ostream& AErr) {
  // No exception leaves this function: the tiles are already written by now, so a failed report
  // costs the exit status but not the summary.
  try {
    AReport.Write(AFileName);
    return true;
  } catch (...) {
    AErr << "quillexport: cannot write the report: " << DescribeCurrentException().Message
         << std::endl;
    return false;
  }
}

}  // namespace

bool TExportRun::ReadFiles(const TExportPlan& APlan, const std::string& ARoot, TTileExport& ATiles,
                           TExportCounts& ACounts) {
  try {
    // A file has at most one page under way, so more workers than files would stay idle: 8 jobs
    // and 3 files make 3 workers. Execute does not call this with an empty plan, which would ask
    // for none.
    TWorkerPool pool(static_cast<unsigned>(std::min<size_t>(FOptions.Jobs, APlan.Files.size())),
                     FWorker);
    TVerifyProgress progress(static_cast<int64_t>(APlan.Files.size()), stderr,
                             isatty(STDERR_FILENO) == 1);
    progress.Show(0, true);
    // Lives inside the try block, so when an exception leaves it the writer's thread is joined
    // while the caller's ATiles still exists.
    TExportWriter writer(ATiles);
    TExportLoop(APlan.Files, FOptions.Content, pool, FStop)
        .Run(
            [&](size_t AFile, TTileRecordsReply APage) {
              // The file's index in the sorted plan serves as its number, and its path is passed
              // without the root.
              writer.Push(static_cast<uint32_t>(AFile), APlan.Files[AFile].substr(ARoot.size()),
                          std::move(APage));
            },
            [&](size_t AFile, const std::string& AError) {
              // The bar is taken down first, because CountFileEnd may print a line that would
              // otherwise run into it.
              progress.Hide();
              CountFileEnd(APlan.Files[AFile], AError, ACounts);
              progress.Show(ACounts.FilesRead + ACounts.FilesSkipped);
            });
    progress.Hide();
    // Needed before the caller reads the tally, since pages may still be waiting in the queue.
    // What the output raised comes out here and passes the catch below, which takes only a worker
    // that could not start.
    writer.Finish();
    return true;
  } catch (const EWorkerStart& e) {
    FErr << "quillexport: " << e.Message() << std::endl;
    return false;
  }
}

void TExportRun::CountFileEnd(const std::string& AFileName, const std::string& AError,
                              TExportCounts& ACounts) const {
  if (AError.empty()) {
    ++ACounts.FilesRead;
    return;
  }
  // Pages are handed on before the end is known, so a file counted as skipped may still have given
  // tiles to the export.
  ++ACounts.FilesSkipped;
  FErr << "quillexport: cannot read " << AFileName << ": " << AError << std::endl;
}

void TExportRun::TellMixture(const TExportTally& ATally) const {
  const std::string mixture = ATally.Mixture();
  // Only MBTiles metadata has a single format entry for all the tiles, so a folder needs no
  // warning.
  if (mixture.empty() || FOptions.Format != TExportFormat::Mbtiles) return;
  FErr << "quillexport: the tiles are of mixed formats (" << mixture << "); the metadata says "
       << MbtilesFormat(ATally.Majority()) << std::endl;
}

int TExportRun::Stopped() const {
  FErr << "quillexport: stopped; "
       << (FOptions.Format == TExportFormat::Mbtiles
               ? FOptions.Out + " is as it was"
               : "the tiles written so far stay in " + FOptions.Out)
       << std::endl;
  return kExitInterrupted;
}

int TExportRun::Execute() {
  const std::string root = CheckedCacheRoot(FOptions.CacheRoot);
  CheckOutput(FOptions.Out, "output");
  CheckOutput(FOptions.ReportFile, "report file");
  // Tried before the walk, so that a report that cannot be written stops the run at once and not
  // after a long export.
  if (!FOptions.ReportFile.empty()) TRecordReport::CheckWritable(FOptions.ReportFile);
  const TTileSelection selection(FOptions);
  const TExportPlan plan = MakeExportPlan(root, selection, FStop);
  for (const std::string& problem : plan.Problems) FErr << "quillexport: " << problem << "\n";
  const std::unique_ptr<ITileSink> sink = MakeSink(FOptions, root);
  TRecordReport report("quillexport");
  TTileExport tiles(selection, *sink, report);
  TExportCounts counts;
  // With nothing planned no worker is started, yet the sink is still finished and the summary
  // tells of 0 tiles. When a worker cannot be started, the run ends without finishing the sink.
  if (!plan.Files.empty() && !ReadFiles(plan, root, tiles, counts)) return kExitFailed;
  // Must stay ahead of sink->Finish: returning here is what leaves a stopped run's output
  // unfinished.
  if (FStop.load()) return Stopped();
  sink->Finish(tiles.Tally());
  TellMixture(tiles.Tally());
  const bool reportWritten =
      FOptions.ReportFile.empty() || WriteReport(report, FOptions.ReportFile, FErr);
  counts.Tiles = tiles.Tally().Tiles();
  counts.Dropped = tiles.Dropped();
  counts.Zooms = tiles.Tally().Zooms();
  FOut << FormatExportSummary(counts) << std::endl;
  // std::endl has flushed the stream, so a failed write shows by now; it also counts against the
  // exit status below.
  if (FOut.fail()) FErr << "quillexport: cannot write to standard output" << std::endl;
  // Dropped records and files outside the cache layout are left out on purpose: they are reported,
  // but the run still counts as complete.
  const bool complete =
      counts.FilesSkipped == 0 && plan.UnreadableFolders == 0 && reportWritten && !FOut.fail();
  return complete ? kExitOk : kExitFailed;
}
