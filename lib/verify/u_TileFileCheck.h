// The check a worker runs on one tile file. Only a regular file is opened (without
// blocking), and libdb reads it through that open descriptor, so a file swapped for a
// FIFO on the way cannot stall it. The busy test comes first; the file's size, times
// and inode are taken before and after libdb's verification, so that a file written to
// while it was read is reported busy instead of with an outcome that fits no version of
// it. The state taken before goes with the outcome into the record.
#pragma once

#include <cerrno>
#include <chrono>
#include <string>

#include "u_FileBusyCheck.h"
#include "u_TileFileVerifier.h"
#include "u_VerifyOutcome.h"
#include "u_VerifyResult.h"

// The result of a file that is not a regular file (a FIFO, socket or device): EINVAL.
inline constexpr int32_t kNotRegularFileResult = SystemErrorResult(EINVAL);

class TTileFileCheck {
 public:
  // APause: a wait before each verification; zero but in tests, which use it to catch a
  // run with files under way.
  // REQUIRES: ABusyCheck and AVerifier outlive the object.
  TTileFileCheck(const TFileBusyCheck& ABusyCheck, const TTileFileVerifier& AVerifier,
                 std::chrono::milliseconds APause)
      : FBusyCheck(ABusyCheck), FVerifier(AVerifier), FPause(APause) {}

  // Returns vsError with kNotRegularFileResult for a file that is not a regular file,
  // vsError with the system's error (SystemErrorResult) when it cannot be opened, vsBusy
  // with 0 when another process is busy with it or it changed while it was verified, else
  // the verifier's outcome and the bad records it lists; with the state the file had
  // before.
  TVerifiedFile Run(const std::string& AFileName) const;

 private:
  TVerifiedFile RunOnOpenFile(const std::string& AFileName, int AFd) const;

  const TFileBusyCheck& FBusyCheck;
  const TTileFileVerifier& FVerifier;
  const std::chrono::milliseconds FPause;
};
