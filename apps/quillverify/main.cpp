// quillverify: verifies the tile files of a cache with Berkeley DB and records the
// outcomes in the verification database. Started with the worker argument, it is one
// of the run's contained workers instead.
#include <csignal>
#include <iostream>

#include "u_InterruptFlag.h"
#include "u_ProgramShell.h"
#include "u_StandardStreams.h"
#include "u_TestControl.h"
#include "u_VerifyJob.h"
#include "u_VerifyOptions.h"
#include "u_VerifyRun.h"
#include "u_WorkerProcess.h"

int main(int argc, char** argv) {
  HoldClosedStandardStreams();
  // Past the file size limit a write of the database fails (EFBIG), as a full disk does.
  std::signal(SIGXFSZ, SIG_IGN);
  const TTestControl testControl = TestControlFromEnvironment();
  const int worker = RunWorkerIfAsked(argc, argv, {{wjVerify, MakeVerifyJobHandler(testControl)}});
  if (worker != kNotAWorker) return worker;
  TVerifyOptions options;
  return RunMain(VerifyOptionReader(options), argc, argv, [&options, &testControl] {
    TInterruptFlag interrupt;
    return TVerifyRun(options, SelfExecutable(), testControl, std::cout, std::cerr,
                      interrupt.Flag())
        .Execute();
  });
}
