#include "u_FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "u_Exceptions.h"
#include "u_FileSystem.h"

namespace {

[[noreturn]] void FailToWrite(const std::string& AFileName, int AErrno) {
  throw EInOutError("cannot write " + AFileName + ": " + std::strerror(AErrno));
}

// Writes ABytes into a file that is no regular file (a device, a named pipe) as it is:
// replacing it would put a regular file in its place.
void WriteThrough(const std::string& AFileName, std::string_view ABytes) {
  TFileDescriptor fd(open(AFileName.c_str(), O_WRONLY | O_CLOEXEC));
  if (!fd.IsOpen()) FailToWrite(AFileName, errno);
  int error = WriteFully(fd.Get(), ABytes) ? 0 : errno;
  if (!fd.Close() && error == 0) error = errno;
  if (error != 0) FailToWrite(AFileName, error);
}

}  // namespace

void WriteFileWhole(const std::string& AFileName, std::string_view ABytes, std::string_view AMark) {
  const std::string target = ReplacedPath(AFileName);
  if (target.empty()) FailToWrite(AFileName, errno);
  struct stat old;
  const bool hadOld = stat(target.c_str(), &old) == 0;
  if (hadOld && !S_ISREG(old.st_mode)) {
    WriteThrough(target, ABytes);
    return;
  }
  TFileReplacement replacement;
  int error = replacement.Create(target, AMark, hadOld ? &old : nullptr);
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

int TFileReplacement::CreateFor(const std::string& ATarget, std::string_view AMark) {
  struct stat old {};
  const bool hadOld = ::stat(ATarget.c_str(), &old) == 0;
  return Create(ATarget, AMark, hadOld ? &old : nullptr);
}

int TFileReplacement::Commit() {
  if (fsync(FFd.Get()) != 0) return errno;
  if (const int error = CommitUnsynced()) return error;
  return SyncFolderOf(FTarget);
}

int TFileReplacement::CommitUnsynced() {
  if (!FFd.Close()) return errno;
  if (rename(FName.c_str(), FTarget.c_str()) != 0) return errno;
  FInPlace = true;
  return 0;
}

int TFileReplacement::Discard() noexcept {
  FFd.Reset();
  const int error = FInPlace || FName.empty() || unlink(FName.c_str()) == 0 ? 0 : errno;
  FName.clear();
  return error;
}
