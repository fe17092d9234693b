// Which files other processes hold open for writing, as far as /proc shows it: every
// process for root, the user's own processes otherwise (MissesSomeProcesses tells a run
// that the others were hidden). The picture is taken on the first lookup and again when
// it is older than the given age, so lookups cost one walk of /proc per age at most; a
// file opened for writing after the picture was taken is seen only once the picture is
// renewed.
// Thread rule: lookups may come from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

// The warning of a run whose picture misses some processes' open files.
inline constexpr std::string_view kHiddenWritersWarning =
    "warning: the open files of other users' processes cannot be read, so busy files of other "
    "users may be missed";

class TOpenForWritingIndex {
 public:
  explicit TOpenForWritingIndex(std::chrono::milliseconds AMaxAge) : FMaxAge(AMaxAge) {}

  // Returns whether a process other than this one had the file (ADevice, AInode) open
  // for writing or for reading and writing when the picture was taken.
  bool IsOpenForWriting(uint64_t ADevice, uint64_t AInode);
  // Returns whether a picture so far missed the open files of some process of another
  // user, whose descriptors in /proc could not be read (for any user but root), or of
  // every process (no /proc to read). Takes the picture as a lookup does.
  bool MissesSomeProcesses();

 private:
  using TFileId = std::pair<uint64_t, uint64_t>;
  struct TPicture {
    std::set<TFileId> Files;
    bool Missed = false;  // the open files of another user's process could not be read
  };

  // Returns the files open for writing in the processes of /proc, this one left out.
  static TPicture TakePicture();
  // Takes the picture when there is none or it is older than the age. REQUIRES: FLock held.
  void Renew();

  const std::chrono::milliseconds FMaxAge;
  std::mutex FLock;
  bool FTaken = false;
  std::chrono::steady_clock::time_point FTakenAt;
  std::set<TFileId> FFiles;
  bool FMissed = false;
};
