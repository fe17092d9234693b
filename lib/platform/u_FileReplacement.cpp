#include "u_FileReplacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string_view>

#include "u_Exceptions.h"
#include "u_FileSystem.h"

namespace {

constexpr std::string_view kPlaceholder = "XXXXXX";
constexpr std::string_view kLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kAttempts = 100;

// Makes a new file from the template, created with 0666 so that the umask applies as to
// any new file. Returns the descriptor or -1.
int CreateFromTemplate(std::string& AName) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    FillNameTemplate(AName);
    const int fd = open(AName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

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

void FillNameTemplate(std::string& ATemplate) {
  thread_local std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<size_t> pick(0, kLetters.size() - 1);
  for (size_t i = ATemplate.size() - kPlaceholder.size(); i < ATemplate.size(); ++i)
    ATemplate[i] = kLetters[pick(random)];
}

int TFileReplacement::Create(const std::string& ATarget, std::string_view AMark,
                             const struct stat* AOld) {
  std::string name = ATarget;
  name.append(AMark).append(kPlaceholder);
  const int fd = CreateFromTemplate(name);
  if (fd < 0) return errno;
  FFd.Reset(fd);
  FName = std::move(name);
  FTarget = ATarget;
  if (AOld == nullptr) return 0;
  // Only root may give the file its old owner; for others the refusal leaves it theirs,
  // which it is anyway.
  if (fchown(fd, AOld->st_uid, AOld->st_gid) != 0) errno = 0;
  return fchmod(fd, AOld->st_mode & 07777) == 0 ? 0 : errno;
}

int TFileReplacement::Commit() {
  if (fsync(FFd.Get()) != 0) return errno;
  if (!FFd.Close()) return errno;
  if (rename(FName.c_str(), FTarget.c_str()) != 0) return errno;
  FInPlace = true;
  return SyncFolderOf(FTarget);
}

int TFileReplacement::Discard() noexcept {
  FFd.Reset();
  const int error = FInPlace || FName.empty() || unlink(FName.c_str()) == 0 ? 0 : errno;
  FName.clear();
  return error;
}
