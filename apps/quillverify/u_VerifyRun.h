// One run of quillverify: checks the cache root, opens the verify cache front (with the
// trace file when asked), plans the run by the skip rule, verifies the files in
// contained worker processes (TWorkerPool, job kind wjVerify) and hands every outcome to
// the writer thread, which alone talks to the database while the workers run. Prints
// the Error and Busy lines and the summary on AOut, problems on AErr, and the progress
// bar on standard error when that is a terminal; with a report file, writes the bad
// records that the workers listed to it at the end.
// The workers are AWorker started again: a program that makes a run (quillverify, the
// window) must call RunWorkerIfAsked(argc, argv, {{wjVerify, MakeVerifyJobHandler(...)}})
// at the very top of its main. Execute may run on any one thread of a program that runs
// threads; that thread must live until Execute returns.
#pragma once

#include <atomic>
#include <ostream>
#include <string>

#include "u_ExitStatus.h"
#include "u_TestControl.h"
#include "u_VerifyOptions.h"

class TVerifyRun {
 public:
  // AWorker: the program that runs the verify jobs (this one, started again). AControl: the
  // verify pause and the writer hold of the tests.
  // REQUIRES: AOut, AErr and AStop outlive the run.
  TVerifyRun(const TVerifyOptions& AOptions, std::string AWorker, const TTestControl& AControl,
             std::ostream& AOut, std::ostream& AErr, const std::atomic<bool>& AStop)
      : FOptions(AOptions), FWorker(std::move(AWorker)), FControl(AControl), FOut(AOut), FErr(AErr),
        FStop(AStop) {}

  // Returns the exit code: kExitOk when the run completed, kExitDamageFound when it
  // completed and a file it verified is Error, kExitInterrupted after Ctrl-C, kExitFailed
  // when it could not run, an outcome could not be recorded, the report could not be
  // written or standard output could not be written. Raises EInOutError when the
  // cache root is no folder or no report can be made where the report file is named.
  int Execute();

 private:
  const TVerifyOptions FOptions;
  const std::string FWorker;
  const TTestControl FControl;
  std::ostream& FOut;
  std::ostream& FErr;
  const std::atomic<bool>& FStop;
};
