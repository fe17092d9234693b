// Tells whether another process is busy with a tile file, as far as Linux shows it: a
// write lock held on the file through fcntl (a POSIX record lock or an open file
// description lock, on any byte range), an exclusive flock, or, through
// TOpenForWritingIndex, the file being open for writing in another process.
// Thread rule: Check may run on several threads at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "u_OpenForWritingIndex.h"

enum class TFileBusyReason { None, RecordLock, Flock, OpenForWriting };

class TFileBusyCheck {
 public:
  // AWriters: where to look up open-for-writing files; none leaves that test out.
  explicit TFileBusyCheck(std::unique_ptr<TOpenForWritingIndex> AWriters)
      : FWriters(std::move(AWriters)) {}

  // Returns why the file is busy, None when it is not or cannot be opened for reading
  // (the verification then reports what is wrong with it).
  TFileBusyReason Check(const std::string& AFileName) const;
  // As Check, on a file the caller has open; None when it is no regular file.
  TFileBusyReason CheckOpenFile(int AFd) const;

 private:
  TFileBusyReason ReasonOfOpenFile(int AFd, uint64_t ADevice, uint64_t AInode) const;

  std::unique_ptr<TOpenForWritingIndex> FWriters;
};
