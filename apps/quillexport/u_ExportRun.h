// One run of quillexport: checks the cache root and the outputs, plans the run (the tile
// files of the zoom levels asked), reads their records page by page in contained worker
// processes (TWorkerPool, job kind wjTileRecords) and puts the tiles chosen into the
// MBTiles file or the folder; then writes the report and prints the summary on AOut.
// Problems go to AErr, the progress bar to standard error when that is a terminal. A run
// stopped by Ctrl-C leaves an MBTiles OUT as it was.
// The workers are AWorker started again: the program must call
// RunWorkerIfAsked(argc, argv, {{wjTileRecords, MakeTileRecordsJobHandler(...)}}) at the
// very top of its main.
#pragma once

#include <atomic>
#include <ostream>
#include <string>

#include "u_ExportOptions.h"
#include "u_ExportPlan.h"
#include "u_ExportSummary.h"
#include "u_TileExport.h"

class TExportRun {
 public:
  // REQUIRES: AOut, AErr and AStop outlive the run.
  TExportRun(const TExportOptions& AOptions, std::string AWorker, std::ostream& AOut,
             std::ostream& AErr, const std::atomic<bool>& AStop)
      : FOptions(AOptions), FWorker(std::move(AWorker)), FOut(AOut), FErr(AErr), FStop(AStop) {}

  // Returns the exit status: kExitOk when every file was read and the output written,
  // kExitInterrupted after Ctrl-C, kExitFailed when a file or folder could not be read,
  // the report not written or a worker not started. Raises on a run-level error (cache
  // root not found, an output refused, the output not written).
  int Execute();

 private:
  // Reads the planned files into ATiles, counting their ends; returns false when a worker
  // could not be started (said on AErr).
  bool ReadFiles(const TExportPlan& APlan, const std::string& ARoot, TTileExport& ATiles,
                 TExportCounts& ACounts);
  // Counts the end of a file, and names a file that could not be read to its end.
  void CountFileEnd(const std::string& AFileName, const std::string& AError,
                    TExportCounts& ACounts) const;
  // Warns of tiles of mixed formats in an MBTiles file.
  void TellMixture(const TExportTally& ATally) const;
  // Says what a stopped run left and returns kExitInterrupted.
  int Stopped() const;

  const TExportOptions FOptions;
  const std::string FWorker;
  std::ostream& FOut;
  std::ostream& FErr;
  const std::atomic<bool>& FStop;
};
