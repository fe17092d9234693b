// quillverify: verifies the tile files of a cache with Berkeley DB and records the
// outcomes in the verification database. Started with the worker argument, it is one
// of the run's contained workers instead.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>

#include "u_InterruptFlag.h"
#include "u_ProgramShell.h"
#include "u_StandardStreams.h"
#include "u_VerifyJob.h"
#include "u_VerifyOptions.h"
#include "u_VerifyRun.h"
#include "u_WorkerProcess.h"

namespace {

std::chrono::milliseconds MillisecondsOf(const char* AName) {
  const char* text = std::getenv(AName);
  return std::chrono::milliseconds(text != nullptr ? std::max(0L, std::atol(text)) : 0L);
}

// Test hooks: QUILLVERIFY_TEST_PAUSE_MS makes every verification wait that long first,
// QUILLVERIFY_TEST_WRITER_HOLD_MS every transaction of outcomes, so that a test can act
// on a run with files under way or outcomes not yet stored; QUILLVERIFY_TEST_CRASH_ON
// makes the worker abort on a file whose name ends in its text.
TVerifyTestHooks TestHooks() {
  TVerifyTestHooks hooks;
  hooks.WorkerPause = MillisecondsOf("QUILLVERIFY_TEST_PAUSE_MS");
  hooks.WriterHold = MillisecondsOf("QUILLVERIFY_TEST_WRITER_HOLD_MS");
  const char* crashOn = std::getenv("QUILLVERIFY_TEST_CRASH_ON");
  if (crashOn != nullptr) hooks.CrashOn = crashOn;
  return hooks;
}

}  // namespace

int main(int argc, char** argv) {
  HoldClosedStandardStreams();
  // Past the file size limit a write of the database fails (EFBIG), as a full disk does.
  std::signal(SIGXFSZ, SIG_IGN);
  const int worker = RunWorkerIfAsked(argc, argv, {{wjVerify, MakeVerifyJobHandler()}});
  if (worker != kNotAWorker) return worker;
  TVerifyOptions options;
  return RunMain(VerifyOptionReader(options), argc, argv, [&options] {
    TInterruptFlag interrupt;
    return TVerifyRun(options, SelfExecutable(), TestHooks(), std::cout, std::cerr,
                      interrupt.Flag())
        .Execute();
  });
}
