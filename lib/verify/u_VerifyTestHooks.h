// The test hooks of a verification, and the results recorded for a file whose worker
// ended without an answer.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// The result of a file whose worker ended without an answer: 128 + the signal that ended
// it (134 for SIGABRT, 139 for SIGSEGV), or kWorkerExitedResult when it exited.
inline constexpr int32_t kWorkerSignalBase = 128;
inline constexpr int32_t kWorkerExitedResult = 255;

// The test hooks of a run; all off in normal use.
struct TVerifyTestHooks {
  std::chrono::milliseconds WorkerPause{0};  // each verification waits this long first
  std::chrono::milliseconds WriterHold{0};   // each transaction waits this long first
  std::string CrashOn;                       // the worker aborts on a file ending in this
};
