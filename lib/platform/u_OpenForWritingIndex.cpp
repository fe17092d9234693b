#include "u_OpenForWritingIndex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "u_FileSystem.h"

namespace {

bool IsNumber(const std::string& AText) {
  return !AText.empty() && AText.find_first_not_of("0123456789") == std::string::npos;
}

// Returns whether a read of /proc failed for another reason than the process or the
// descriptor being gone: what it holds open cannot be seen.
bool IsHidden(int AErrno) { return AErrno != 0 && AErrno != ENOENT && AErrno != ESRCH; }

// Returns whether the descriptor's fdinfo shows an access mode that writes; clears
// AAllRead when the fdinfo cannot be read.
bool IsOpenedForWriting(const std::string& AFdInfoFile, bool& AAllRead) {
  std::string text;
  int error = 0;
  if (!ReadWholeFile(AFdInfoFile, text, &error)) {
    AAllRead = AAllRead && !IsHidden(error);
    return false;
  }
  const size_t at = text.find("flags:");
  if (at == std::string::npos) return false;
  const long flags = std::strtol(text.c_str() + at + 6, nullptr, 8);
  return (flags & O_ACCMODE) != O_RDONLY;
}

// Adds the regular files that process APid holds open for writing to AFiles; returns
// whether all its descriptors could be read.
bool AddFilesOfProcess(const std::string& APid, std::set<std::pair<uint64_t, uint64_t>>& AFiles) {
  const std::string base = "/proc/" + APid;
  bool allRead = true;
  TFolderSearch search;
  TFolderEntry entry;
  for (bool found = search.First(base + "/fd", "*", entry); found; found = search.Next(entry)) {
    if (!IsNumber(entry.Name)) continue;
    struct stat st;
    if (stat((base + "/fd/" + entry.Name).c_str(), &st) != 0) {
      allRead = allRead && !IsHidden(errno);
      continue;
    }
    if (S_ISREG(st.st_mode) && IsOpenedForWriting(base + "/fdinfo/" + entry.Name, allRead)) {
      AFiles.insert({static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)});
    }
  }
  return allRead && !IsHidden(search.Error());
}

// Returns whether process APid runs as another user than this one (a process that may
// not be inspected shows as root's).
bool IsOtherUsers(const std::string& APid) {
  struct stat st;
  return stat(("/proc/" + APid).c_str(), &st) == 0 && st.st_uid != geteuid();
}

}  // namespace

TOpenForWritingIndex::TPicture TOpenForWritingIndex::TakePicture() {
  TPicture picture;
  const std::string self = std::to_string(getpid());
  TFolderSearch search;
  TFolderEntry entry;
  for (bool found = search.First("/proc", "*", entry); found; found = search.Next(entry)) {
    if (!IsNumber(entry.Name) || entry.Name == self) continue;
    if (!AddFilesOfProcess(entry.Name, picture.Files) && IsOtherUsers(entry.Name))
      picture.Missed = true;
  }
  picture.Missed = picture.Missed || IsHidden(search.Error());
  return picture;
}

void TOpenForWritingIndex::Renew() {
  const auto now = std::chrono::steady_clock::now();
  if (FTaken && now - FTakenAt <= FMaxAge) return;
  TPicture picture = TakePicture();
  FFiles = std::move(picture.Files);
  FMissed = FMissed || picture.Missed;
  FTaken = true;
  FTakenAt = now;
}

bool TOpenForWritingIndex::IsOpenForWriting(uint64_t ADevice, uint64_t AInode) {
  std::lock_guard<std::mutex> guard(FLock);
  Renew();
  return FFiles.count({ADevice, AInode}) != 0;
}

bool TOpenForWritingIndex::MissesSomeProcesses() {
  std::lock_guard<std::mutex> guard(FLock);
  Renew();
  return FMissed;
}
