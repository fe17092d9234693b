/*
 * Trusts a verification only if the file held still: Run notes the file's state, rules out a busy
 * file, verifies it and then compares the state again.
 */
#include "u_TileFileCheck.h"

#include <thread>

#include "u_FileSystem.h"

namespace {

bool IsSameState(const TFileStatus& A, const TFileStatus& B) {
  return A.Size == B.Size && A.CreationTime == B.CreationTime &&
         A.LastWriteTime == B.LastWriteTime && A.Device == B.Device && A.Inode == B.Inode;
}

}  // namespace

// Sleeps in slices of 5 ms so that a stop is noticed soon.
void TTileFileCheck::Pause() const {
  const auto until = std::chrono::steady_clock::now() + FPause;
  while (!FStop.load() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TVerifyOutcome TTileFileCheck::Run(const std::string& AFileName) const {
  TFileStatus before;
  const bool existed = QueryFile(AFileName, before);
  if (FBusyCheck.Check(AFileName) != TFileBusyReason::None) return {vsBusy, 0};
  if (FPause.count() > 0) Pause();
  const TVerifyOutcome outcome = FVerifier.Verify(AFileName);
  TFileStatus after;
  // A file that vanished or was replaced meanwhile also counts as busy; one that could not be
  // queried before is not compared.
  if (existed && !(QueryFile(AFileName, after) && IsSameState(before, after))) return {vsBusy, 0};
  return outcome;
}
