#include "u_FilePlacement.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "u_Exceptions.h"
#include "u_FileDescriptor.h"
#include "u_FileReplacement.h"
#include "u_FileSystem.h"

namespace {

constexpr std::string_view kTemporaryMark = ".quillrepair-";
constexpr std::string_view kRandomPart = "XXXXXX";
constexpr int kMaxBadNames = 10000;

[[noreturn]] void FailWithErrno(const std::string& AWhat) {
  throw EInOutError(AWhat + ": " + std::strerror(errno));
}

void SyncFolder(const std::string& AFileName) {
  if (const int error = SyncFolderOf(AFileName)) {
    errno = error;
    FailWithErrno("cannot sync the folder of " + AFileName);
  }
}

}  // namespace

std::string BadName(const std::string& AFileName, int AIndex) {
  return AIndex == 0 ? AFileName + ".bad" : AFileName + "." + std::to_string(AIndex) + ".bad";
}

std::string TemporaryNameFor(const std::string& AFileName) {
  const size_t slash = AFileName.rfind('/');
  std::string name = AFileName.substr(0, slash + 1) + "." + AFileName.substr(slash + 1) +
                     std::string(kTemporaryMark) + std::string(kRandomPart);
  FillNameTemplate(name);
  return name;
}

bool IsTemporaryName(std::string_view AName) {
  const size_t mark = AName.rfind(kTemporaryMark);
  if (AName.size() < 2 || AName[0] != '.' || mark == std::string_view::npos || mark < 2)
    return false;
  const std::string_view letters = AName.substr(mark + kTemporaryMark.size());
  return letters.size() == kRandomPart.size() &&
         std::all_of(letters.begin(), letters.end(), [](char ALetter) {
           return std::isalnum(static_cast<unsigned char>(ALetter));
         });
}

TTemporaryFile::TTemporaryFile(const std::string& AFileName)
    : FName(TemporaryNameFor(AFileName)),
      FFd(open(FName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600)) {
  if (!FFd.IsOpen()) FailWithErrno("cannot create " + FName);
  // A new file nobody else has open: the lock is there at once.
  flock(FFd.Get(), LOCK_EX | LOCK_NB);
}

// The descriptor closes after the unlink, so that the lock holds until the name is gone.
TTemporaryFile::~TTemporaryFile() {
  if (!FKept) unlink(FName.c_str());
}

bool RemoveLeftOver(const std::string& APath) {
  const TFileDescriptor fd(open(APath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!fd.IsOpen()) return false;
  struct stat st;
  const bool free =
      fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode) && flock(fd.Get(), LOCK_EX | LOCK_NB) == 0;
  return free && unlink(APath.c_str()) == 0;
}

namespace {

// Returns whether the link error means that no hard link may be made here at all.
bool IsLinkRefused(int AErrno) {
  return AErrno == EPERM || AErrno == EMLINK || AErrno == EOPNOTSUPP;
}

void CopyBytes(const std::string& AFrom, int ATo) {
  const TFileDescriptor from(open(AFrom.c_str(), O_RDONLY | O_CLOEXEC));
  if (!from.IsOpen()) FailWithErrno("cannot read " + AFrom);
  std::vector<char> buffer(1 << 20);
  ssize_t n;
  while ((n = read(from.Get(), buffer.data(), buffer.size())) > 0) {
    if (write(ATo, buffer.data(), static_cast<size_t>(n)) != n) break;
  }
  if (n != 0) FailWithErrno("cannot copy " + AFrom);
}

// Returns whether a synced copy of the file now stands under ABad; false when ABad was
// taken meanwhile.
bool CopyToBad(const std::string& AFileName, const struct stat& AOriginal,
               const std::string& ABad) {
  TTemporaryFile copy(AFileName);
  CopyBytes(AFileName, copy.Fd());
  if (fchmod(copy.Fd(), AOriginal.st_mode & 07777) != 0 || fsync(copy.Fd()) != 0) {
    FailWithErrno("cannot write " + copy.Name());
  }
  if (renameat2(AT_FDCWD, copy.Name().c_str(), AT_FDCWD, ABad.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno == EEXIST) return false;
    FailWithErrno("cannot keep the original as " + ABad);
  }
  copy.Keep();
  return true;
}

}  // namespace

std::string KeepAsBad(const std::string& AFileName) {
  struct stat original;
  if (stat(AFileName.c_str(), &original) != 0) FailWithErrno("cannot read " + AFileName);
  for (int i = 0; i < kMaxBadNames; ++i) {
    const std::string bad = BadName(AFileName, i);
    struct stat existing;
    const bool taken = lstat(bad.c_str(), &existing) == 0;
    if (taken && !IsSameFile(existing, original)) continue;
    if (!taken && link(AFileName.c_str(), bad.c_str()) != 0) {
      if (errno == EEXIST) continue;
      if (!IsLinkRefused(errno)) FailWithErrno("cannot keep the original as " + bad);
      if (!CopyToBad(AFileName, original, bad)) continue;
    }
    SyncFolder(AFileName);
    return bad;
  }
  throw EInOutError("no free .bad name beside " + AFileName);
}

void PutInPlace(const std::string& ATemporary, const std::string& AFileName) {
  if (rename(ATemporary.c_str(), AFileName.c_str()) != 0) {
    FailWithErrno("cannot put the repaired file in place of " + AFileName);
  }
  SyncFolder(AFileName);
}
