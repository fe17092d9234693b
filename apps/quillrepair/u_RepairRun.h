// One run of quillrepair: checks the cache root, opens the verify cache front over the
// database that is there (never making one), plans the run (the files recorded Error and
// unchanged), repairs them on worker threads and, on the calling thread, records each
// repaired file as OK with its new state, prints its line, and at the end writes the
// report and prints the summary. Problems go to AErr, the progress bar to standard error
// when that is a terminal.
#pragma once

#include <atomic>
#include <ostream>

#include "u_RepairOptions.h"
#include "u_TestControl.h"

class TRepairRun {
 public:
  // AControl: the repair pause of the tests.
  // REQUIRES: AOut, AErr and AStop outlive the run.
  TRepairRun(const TRepairOptions& AOptions, const TTestControl& AControl, std::ostream& AOut,
             std::ostream& AErr, const std::atomic<bool>& AStop)
      : FOptions(AOptions), FControl(AControl), FOut(AOut), FErr(AErr), FStop(AStop) {}

  // Returns the exit status: kExitOk when every file was done, kExitDamageFound when every
  // file was done and one stays unrecoverable, kExitInterrupted after Ctrl-C, kExitFailed
  // when a file failed, a repair could not be recorded, nothing was recorded for the
  // cache, a folder could not be read, a temporary file could not be removed or the report
  // could not be written, kExitUsage when the database is not there (it is never made).
  // Raises on a run-level error (root not found, database unavailable).
  int Execute();

 private:
  const TRepairOptions FOptions;
  const TTestControl FControl;
  std::ostream& FOut;
  std::ostream& FErr;
  const std::atomic<bool>& FStop;
};
