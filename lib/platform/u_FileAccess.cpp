/*
 * Opens, creates and identifies files through POSIX calls, leaving the reason for a failed open or
 * query in errno. StateOf reduces the results of stat and fstat to the same form, so a file known
 * by name can be compared with one known by descriptor.
 */
#include "u_FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

TFileState StateOf(const struct stat& AStat) {
  return {S_ISREG(AStat.st_mode), static_cast<uint64_t>(AStat.st_dev),
          static_cast<uint64_t>(AStat.st_ino)};
}

}  // namespace

int OpenFileForReading(const std::string& AName) {
  return ::open(AName.c_str(), O_RDONLY | O_CLOEXEC);
}

int OpenFileForWriting(const std::string& AName) {
  return ::open(AName.c_str(), O_WRONLY | O_CLOEXEC);
}

int CreateNewFile(const std::string& AName) {
  // O_EXCL makes the test for an existing name and the creation one step, so a file already there
  // is never opened or changed.
  return ::open(AName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

int TakeOverOwnerAndMode(int AFd, const struct stat& AOld) {
  // Only root may give the file its old owner; for others the refusal leaves it theirs,
  // which it is anyway.
  if (::fchown(AFd, AOld.st_uid, AOld.st_gid) != 0) errno = 0;
  // Comes after fchown, because a change of owner can clear the set-user-ID and set-group-ID bits;
  // the mask keeps those and drops the file type.
  return ::fchmod(AFd, AOld.st_mode & 07777) == 0 ? 0 : errno;
}

bool QueryFileState(const std::string& APath, TFileState& AState) {
  struct stat st {};
  if (::stat(APath.c_str(), &st) != 0) return false;
  AState = StateOf(st);
  return true;
}

bool QueryOpenFileState(int AFd, TFileState& AState) {
  struct stat st {};
  if (::fstat(AFd, &st) != 0) return false;
  AState = StateOf(st);
  return true;
}

void StartWriteBack(int AFd, int64_t AOffset, int64_t ALength) {
  // The result is dropped because this only gives the write-back a head start; it does not make
  // the data durable.
  static_cast<void>(::sync_file_range(AFd, AOffset, ALength, SYNC_FILE_RANGE_WRITE));
}
