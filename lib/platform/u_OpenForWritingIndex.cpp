#include "u_OpenForWritingIndex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "u_FileSystem.h"

namespace {

bool IsNumber(const std::string& AText) {
  return !AText.empty() && AText.find_first_not_of("0123456789") == std::string::npos;
}

// Returns whether the descriptor's fdinfo shows an access mode that writes.
bool IsOpenedForWriting(const std::string& AFdInfoFile) {
  std::string text;
  if (!ReadWholeFile(AFdInfoFile, text)) return false;
  const size_t at = text.find("flags:");
  if (at == std::string::npos) return false;
  const long flags = std::strtol(text.c_str() + at + 6, nullptr, 8);
  return (flags & O_ACCMODE) != O_RDONLY;
}

// Adds the regular files that process APid holds open for writing to AFiles.
void AddFilesOfProcess(const std::string& APid, std::set<std::pair<uint64_t, uint64_t>>& AFiles) {
  const std::string base = "/proc/" + APid;
  TFolderSearch search;
  TFolderEntry entry;
  for (bool found = search.First(base + "/fd", "*", entry); found; found = search.Next(entry)) {
    if (!IsNumber(entry.Name)) continue;
    struct stat st;
    if (stat((base + "/fd/" + entry.Name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (IsOpenedForWriting(base + "/fdinfo/" + entry.Name)) {
      AFiles.insert({static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)});
    }
  }
}

}  // namespace

std::set<TOpenForWritingIndex::TFileId> TOpenForWritingIndex::TakePicture() {
  std::set<TFileId> files;
  const std::string self = std::to_string(getpid());
  TFolderSearch search;
  TFolderEntry entry;
  for (bool found = search.First("/proc", "*", entry); found; found = search.Next(entry)) {
    if (IsNumber(entry.Name) && entry.Name != self) AddFilesOfProcess(entry.Name, files);
  }
  return files;
}

bool TOpenForWritingIndex::IsOpenForWriting(uint64_t ADevice, uint64_t AInode) {
  std::lock_guard<std::mutex> guard(FLock);
  const auto now = std::chrono::steady_clock::now();
  if (!FTaken || now - FTakenAt > FMaxAge) {
    FFiles = TakePicture();
    FTaken = true;
    FTakenAt = now;
  }
  return FFiles.count({ADevice, AInode}) != 0;
}
