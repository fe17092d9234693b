// Which files other processes hold open for writing, as far as /proc shows it: every
// process for root, the user's own processes otherwise. The picture is taken on the first
// lookup and again when it is older than the given age, so lookups cost one walk of
// /proc per age at most; a file opened for writing after the picture was taken is seen
// only once the picture is renewed.
// Thread rule: lookups may come from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <set>
#include <utility>

class TOpenForWritingIndex {
 public:
  explicit TOpenForWritingIndex(std::chrono::milliseconds AMaxAge) : FMaxAge(AMaxAge) {}

  // Returns whether a process other than this one had the file (ADevice, AInode) open
  // for writing or for reading and writing when the picture was taken.
  bool IsOpenForWriting(uint64_t ADevice, uint64_t AInode);

 private:
  using TFileId = std::pair<uint64_t, uint64_t>;

  // Returns the files open for writing in the processes of /proc, this one left out.
  static std::set<TFileId> TakePicture();

  const std::chrono::milliseconds FMaxAge;
  std::mutex FLock;
  bool FTaken = false;
  std::chrono::steady_clock::time_point FTakenAt;
  std::set<TFileId> FFiles;
};
