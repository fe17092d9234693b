// Files opened and made by their UTF-8 names, and what a name or an open descriptor
// stands for: a regular file or not, and which file, so that one file under two names (a
// link, a hard link, "./X") is told as one. Descriptors are the C library's; on Windows
// the C runtime's, in binary mode, over handles opened by the wide name.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

// Opens an existing file for reading; returns the descriptor, or -1 with errno set.
int OpenFileForReading(const std::string& AName);
// Opens an existing file (a device, a pipe) for writing; returns the descriptor, or -1
// with errno set.
int OpenFileForWriting(const std::string& AName);
// Makes a new file, open for writing; returns the descriptor, or -1 with errno set
// (EEXIST: the name is taken). It is made with 0666, so that the umask applies as to any
// new file; on Windows it may be removed while it is open.
int CreateNewFile(const std::string& AName);
// Gives the file that AFd is open on the permission bits of AOld and, where the system
// allows, its owner; returns 0 or the errno of the step that failed. Windows keeps the
// security that the new file got from its folder.
[[nodiscard]] int TakeOverOwnerAndMode(int AFd, const struct stat& AOld);

// What a file is, and which one.
struct TFileState {
  bool Regular = false;  // a regular file, not a folder, device or pipe
  // With Index, which file it is: the device and inode; on Windows the volume serial
  // number and the file index.
  uint64_t Volume = 0;
  uint64_t Index = 0;
};

// Returns whether APath names a file or folder (links followed) and fills AState; else
// errno tells why (ENOENT: there is none).
[[nodiscard]] bool QueryFileState(const std::string& APath, TFileState& AState);
// The same of the file that AFd is open on.
[[nodiscard]] bool QueryOpenFileState(int AFd, TFileState& AState);
// Returns whether the two states are of one file.
inline bool IsSameFile(const TFileState& A, const TFileState& B) {
  return A.Volume == B.Volume && A.Index == B.Index;
}
// Returns whether AFd is open on the regular file that APath names (links followed).
inline bool IsOpenFileNamed(int AFd, const std::string& APath) {
  TFileState open;
  TFileState named;
  return QueryOpenFileState(AFd, open) && open.Regular && QueryFileState(APath, named) &&
         IsSameFile(open, named);
}

// Starts writing back the ALength bytes at AOffset of the file AFd is open on, without
// waiting, so that a later sync waits for little. Windows writes back on its own; the
// flush before the file is put in place waits for the rest.
void StartWriteBack(int AFd, int64_t AOffset, int64_t ALength);
