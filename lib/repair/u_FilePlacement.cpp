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

// Returns what a failed removal of the temporary file AName says, with the reason AErrno.
std::string RemovalError(const std::string& AName, int AErrno = errno) {
  return "cannot remove the temporary file " + AName + ": " + std::strerror(AErrno);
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

std::string TTemporaryFile::Remove() {
  if (FKept) return "";
  FKept = true;
  return unlink(FName.c_str()) == 0 ? "" : RemovalError(FName);
}

bool RemoveLeftOver(const std::string& APath) {
  const TFileDescriptor fd(open(APath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!fd.IsOpen()) return false;
  struct stat st;
  const bool free =
      fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode) && flock(fd.Get(), LOCK_EX | LOCK_NB) == 0;
  if (!free) return false;
  if (unlink(APath.c_str()) != 0) throw EInOutError(RemovalError(APath));
  return true;
}

TFileDescriptor LockForRepair(const std::string& AFileName) {
  TFileDescriptor fd(open(AFileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.IsOpen()) FailWithErrno("cannot read " + AFileName);
  if (flock(fd.Get(), LOCK_EX | LOCK_NB) == 0) return fd;
  if (errno != EWOULDBLOCK) FailWithErrno("cannot lock " + AFileName);
  return TFileDescriptor();
}

TFileStatus FileStateOf(const std::string& APath) {
  TFileStatus state;
  if (!QueryFile(APath, state)) FailWithErrno("cannot read " + APath);
  return state;
}

bool IsSameState(const TFileStatus& A, const TFileStatus& B) {
  return A.Size == B.Size && A.CreationTime == B.CreationTime &&
         A.LastWriteTime == B.LastWriteTime && A.Device == B.Device && A.Inode == B.Inode;
}

namespace {

// Returns whether the link error means that no hard link may be made here at all.
bool IsLinkRefused(int AErrno) {
  return AErrno == EPERM || AErrno == EMLINK || AErrno == EOPNOTSUPP;
}

// Returns whether the renameat2 error means that the file system cannot exchange names.
bool IsExchangeRefused(int AErrno) {
  return AErrno == EINVAL || AErrno == ENOSYS || AErrno == EOPNOTSUPP || AErrno == EXDEV;
}

// Returns whether the name leads to the file in state AChecked (its device and inode).
bool NamesFile(const std::string& AName, const TFileStatus& AChecked) {
  const TFileStatus state = FileStateOf(AName);
  return state.Device == AChecked.Device && state.Inode == AChecked.Inode;
}

constexpr size_t kChunk = 1 << 20;

void CopyBytes(int AFrom, int ATo, const std::string& AFromName) {
  std::vector<char> buffer(kChunk);
  ssize_t n;
  while ((n = read(AFrom, buffer.data(), buffer.size())) > 0) {
    if (write(ATo, buffer.data(), static_cast<size_t>(n)) != n) break;
  }
  if (n != 0) FailWithErrno("cannot copy " + AFromName);
}

// Reads from AFd until ABuffer is full or the file ends; returns the bytes read, or -1.
ssize_t ReadChunk(int AFd, std::vector<char>& ABuffer) {
  size_t done = 0;
  while (done < ABuffer.size()) {
    const ssize_t n = read(AFd, ABuffer.data() + done, ABuffer.size() - done);
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

bool HaveSameBytes(const std::string& A, const std::string& B) {
  const TFileDescriptor a(open(A.c_str(), O_RDONLY | O_CLOEXEC));
  const TFileDescriptor b(open(B.c_str(), O_RDONLY | O_CLOEXEC));
  if (!a.IsOpen() || !b.IsOpen()) return false;
  std::vector<char> left(kChunk);
  std::vector<char> right(kChunk);
  for (;;) {
    const ssize_t n = ReadChunk(a.Get(), left);
    if (n < 0 || ReadChunk(b.Get(), right) != n) return false;
    if (n == 0) return true;
    if (!std::equal(left.begin(), left.begin() + n, right.begin())) return false;
  }
}

// Returns whether the regular file under ABad holds the bytes of the file in state
// AChecked, the one at AFileName: a link to it, or a copy with its size and last-write
// time and the same bytes.
bool HoldsChecked(const std::string& ABad, const std::string& AFileName,
                  const TFileStatus& AChecked) {
  const TFileStatus bad = FileStateOf(ABad);
  if (bad.Device == AChecked.Device && bad.Inode == AChecked.Inode) return true;
  return bad.Size == AChecked.Size && bad.LastWriteTime == AChecked.LastWriteTime &&
         NamesFile(AFileName, AChecked) && HaveSameBytes(ABad, AFileName);
}

// What CopyToBad did.
enum class TCopy { Kept, NameTaken, Changed };

// Writes the bytes of AFrom, the file AFileName in state AOriginal, to ACopy with its
// times and permission bits, syncs it and renames it to ABad, never over another file.
TCopy WriteCopy(int AFrom, const std::string& AFileName, const struct stat& AOriginal,
                TTemporaryFile& ACopy, const std::string& ABad) {
  CopyBytes(AFrom, ACopy.Fd(), AFileName);
  // The copy keeps the original's times, so that a later run knows it for the original.
  const struct timespec times[] = {AOriginal.st_atim, AOriginal.st_mtim};
  if (futimens(ACopy.Fd(), times) != 0 || fchmod(ACopy.Fd(), AOriginal.st_mode & 07777) != 0 ||
      fsync(ACopy.Fd()) != 0) {
    FailWithErrno("cannot write " + ACopy.Name());
  }
  if (renameat2(AT_FDCWD, ACopy.Name().c_str(), AT_FDCWD, ABad.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno == EEXIST) return TCopy::NameTaken;
    FailWithErrno("cannot keep the original as " + ABad);
  }
  ACopy.Keep();
  return TCopy::Kept;
}

// Copies the file at AFileName, when it is the one in state AChecked, to a synced file
// under ABad, never over another file. A copy that does not go there is removed; where
// it cannot be, the error says so.
TCopy CopyToBad(const std::string& AFileName, const TFileStatus& AChecked,
                const std::string& ABad) {
  const TFileDescriptor from(open(AFileName.c_str(), O_RDONLY | O_CLOEXEC));
  TFileStatus state;
  struct stat access;
  if (!from.IsOpen() || !QueryOpenFile(from.Get(), state) || fstat(from.Get(), &access) != 0)
    FailWithErrno("cannot read " + AFileName);
  if (!IsSameState(state, AChecked)) return TCopy::Changed;
  TTemporaryFile copy(AFileName);
  TCopy result = TCopy::NameTaken;
  std::string error;
  try {
    result = WriteCopy(from.Get(), AFileName, access, copy, ABad);
  } catch (const EInOutError& AError) {
    error = AError.Message();
  }
  const std::string left = copy.Remove();
  if (!left.empty()) error += (error.empty() ? "" : "; ") + left;
  if (!error.empty()) throw EInOutError(error);
  return result;
}

// Returns whether the link just made under ABad leads to the file in state AChecked;
// where it does not, removes it.
bool IsCheckedLink(const std::string& ABad, const TFileStatus& AChecked) {
  if (NamesFile(ABad, AChecked)) return true;
  if (unlink(ABad.c_str()) != 0) FailWithErrno("cannot remove " + ABad);
  return false;
}

}  // namespace

std::string KeepAsBad(const std::string& AFileName, const TFileStatus& AChecked) {
  for (int i = 0; i < kMaxBadNames; ++i) {
    const std::string bad = BadName(AFileName, i);
    struct stat existing;
    if (lstat(bad.c_str(), &existing) == 0) {
      if (!S_ISREG(existing.st_mode) || !HoldsChecked(bad, AFileName, AChecked)) continue;
    } else if (link(AFileName.c_str(), bad.c_str()) == 0) {
      if (!IsCheckedLink(bad, AChecked)) return "";
    } else if (errno == EEXIST) {
      continue;
    } else if (!IsLinkRefused(errno)) {
      FailWithErrno("cannot keep the original as " + bad);
    } else if (const TCopy copy = CopyToBad(AFileName, AChecked, bad); copy != TCopy::Kept) {
      if (copy == TCopy::Changed) return "";
      continue;
    }
    SyncFolder(AFileName);
    return bad;
  }
  throw EInOutError("no free .bad name beside " + AFileName);
}

namespace {

bool Exchange(const std::string& A, const std::string& B) {
  return renameat2(AT_FDCWD, A.c_str(), AT_FDCWD, B.c_str(), RENAME_EXCHANGE) == 0;
}

// Links the file under AName to a free ".bad" name of AFileName, which no run removes;
// returns that name, "" when none could be made.
std::string LinkToFreeBadName(const std::string& AName, const std::string& AFileName) {
  for (int i = 0; i < kMaxBadNames; ++i) {
    const std::string bad = BadName(AFileName, i);
    if (link(AName.c_str(), bad.c_str()) == 0) return bad;
    if (errno != EEXIST) break;
  }
  return "";
}

// After the exchange: puts back what came out unless it is the checked file. Where it
// cannot be put back, it is kept under a free ".bad" name, else under its temporary name.
TPlacement TakeBackUnlessChecked(TTemporaryFile& ATemporary, const std::string& AFileName,
                                 const TFileStatus& AChecked) {
  TFileStatus out;
  const bool read = QueryFile(ATemporary.Name(), out);
  if (read && IsSameState(out, AChecked)) return TPlacement::Exchanged;
  const int readError = errno;
  if (!Exchange(ATemporary.Name(), AFileName)) {
    const int error = errno;
    std::string kept = LinkToFreeBadName(ATemporary.Name(), AFileName);
    if (kept.empty()) {
      ATemporary.Keep();
      kept = ATemporary.Name();
    }
    errno = error;
    FailWithErrno(AFileName + " changed during the repair, and the file put in its place could " +
                  "not be put back; it is kept as " + kept);
  }
  if (!read) {
    errno = readError;
    FailWithErrno("cannot check the file that came out of the place of " + AFileName +
                  ", which is put back");
  }
  return TPlacement::Changed;
}

// Where no exchange can be made: the rename over the file, once it is seen to be the
// checked one.
TPlacement RenameAfterLastCheck(TTemporaryFile& ATemporary, const std::string& AFileName,
                                const TFileStatus& AChecked) {
  if (!IsSameState(FileStateOf(AFileName), AChecked)) return TPlacement::Changed;
  if (rename(ATemporary.Name().c_str(), AFileName.c_str()) != 0) {
    FailWithErrno("cannot put the repaired file in place of " + AFileName);
  }
  ATemporary.Keep();
  return TPlacement::Renamed;
}

}  // namespace

TPlacement PutInPlace(TTemporaryFile& ATemporary, const std::string& AFileName,
                      const TFileStatus& AChecked) {
  TPlacement placement;
  if (Exchange(ATemporary.Name(), AFileName)) {
    placement = TakeBackUnlessChecked(ATemporary, AFileName, AChecked);
  } else if (IsExchangeRefused(errno)) {
    placement = RenameAfterLastCheck(ATemporary, AFileName, AChecked);
  } else {
    FailWithErrno("cannot put the repaired file in place of " + AFileName);
  }
  SyncFolder(AFileName);
  return placement;
}
