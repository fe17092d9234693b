// One run of quillverify: checks the cache root, opens the verify cache front (with the
// trace file when asked), plans the run by the skip rule, verifies the files on worker
// threads and records every outcome on the calling thread, which alone talks to the
// database. Prints the Error and Busy lines and the summary on AOut, problems on AErr,
// and the progress bar on standard error when that is a terminal.
#pragma once

#include <atomic>
#include <chrono>
#include <ostream>

#include "u_ExitStatus.h"
#include "u_VerifyOptions.h"

class TVerifyRun {
 public:
  // APause: the test hook's wait before each verification (zero in normal use).
  // REQUIRES: AOut, AErr and AStop outlive the run.
  TVerifyRun(const TVerifyOptions& AOptions, std::chrono::milliseconds APause, std::ostream& AOut,
             std::ostream& AErr, const std::atomic<bool>& AStop)
      : FOptions(AOptions), FPause(APause), FOut(AOut), FErr(AErr), FStop(AStop) {}

  // Returns the exit code: kExitOk when the run completed, kExitInterrupted after Ctrl-C,
  // kExitFailed when it could not run or an outcome could not be recorded.
  int Execute();

 private:
  const TVerifyOptions FOptions;
  const std::chrono::milliseconds FPause;
  std::ostream& FOut;
  std::ostream& FErr;
  const std::atomic<bool>& FStop;
};
