// What both systems share of writing files: WriteFully (u_FileSystem.h) and
// WriteFileWhole (u_FileReplacement.h), over the file access of u_FileAccess.h and
// TFileReplacement.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "u_Exceptions.h"
#include "u_FileAccess.h"
#include "u_FileReplacement.h"
#include "u_FileSystem.h"

namespace {

[[noreturn]] void FailToWrite(const std::string& AFileName, int AErrno) {
  throw EInOutError("cannot write " + AFileName + ": " + std::strerror(AErrno));
}

// Writes ABytes into a file that is no regular file (a device, a named pipe) as it is:
// replacing it would put a regular file in its place.
void WriteThrough(const std::string& AFileName, std::string_view ABytes) {
  TFileDescriptor fd(OpenFileForWriting(AFileName));
  if (!fd.IsOpen()) FailToWrite(AFileName, errno);
  int error = WriteFully(fd.Get(), ABytes) ? 0 : errno;
  if (!fd.Close() && error == 0) error = errno;
  if (error != 0) FailToWrite(AFileName, error);
}

}  // namespace

bool WriteFully(int AFd, std::string_view ABytes) {
  while (!ABytes.empty()) {
    const ssize_t n = write(AFd, ABytes.data(), ABytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    // A write that takes nothing would repeat for ever; it says why no more.
    if (n == 0) {
      errno = EIO;
      return false;
    }
    ABytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void WriteFileWhole(const std::string& AFileName, std::string_view ABytes, std::string_view AMark) {
  const std::string target = ReplacedPath(AFileName);
  if (target.empty()) FailToWrite(AFileName, errno);
  TFileState old;
  if (QueryFileState(target, old) && !old.Regular) {
    WriteThrough(target, ABytes);
    return;
  }
  TFileReplacement replacement;
  int error = replacement.CreateFor(target, AMark);
  if (error == 0) error = WriteFully(replacement.Fd(), ABytes) ? replacement.Commit() : errno;
  if (error == 0) return;
  if (replacement.InPlace()) {
    throw EInOutError("cannot sync the folder of " + AFileName + ": " + std::strerror(error) +
                      "; " + std::string(kUnsyncedNewFileText));
  }
  std::string what = "cannot write " + AFileName + ": " + std::strerror(error);
  const std::string temporary = replacement.TemporaryName();
  if (const int left = replacement.Discard(); left != 0)
    what += "; cannot remove the temporary file " + temporary + ": " + std::strerror(left);
  throw EInOutError(what);
}
