// The check a worker runs on one tile file: the busy test, then libdb's verification,
// with the file's size and times taken before and after, so that a file written to while
// it was read is reported busy instead of with an outcome that fits no version of it.
// Thread rule: Run may be called on several threads at once.
#pragma once

#include <atomic>
#include <chrono>
#include <string>

#include "u_FileBusyCheck.h"
#include "u_TileFileVerifier.h"
#include "u_VerifyOutcome.h"

class TTileFileCheck {
 public:
  // APause: a wait before each verification that ends early when AStop is set; zero but
  // in tests, which use it to catch a run with files under way.
  // REQUIRES: ABusyCheck, AVerifier and AStop outlive the object.
  TTileFileCheck(const TFileBusyCheck& ABusyCheck, const TTileFileVerifier& AVerifier,
                 std::chrono::milliseconds APause, const std::atomic<bool>& AStop)
      : FBusyCheck(ABusyCheck), FVerifier(AVerifier), FPause(APause), FStop(AStop) {}

  // Returns vsBusy with 0 when another process is busy with the file, else the
  // verifier's outcome.
  TVerifyOutcome Run(const std::string& AFileName) const;

 private:
  void Pause() const;

  const TFileBusyCheck& FBusyCheck;
  const TTileFileVerifier& FVerifier;
  const std::chrono::milliseconds FPause;
  const std::atomic<bool>& FStop;
};
