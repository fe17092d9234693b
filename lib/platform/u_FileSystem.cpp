/*
 * Turns Linux system calls into file states, bounded reads, resolved links and mask-filtered
 * listings. QueryFile, QueryOpenFile and TFolderQuery all end in QueryFileAt and differ in the
 * descriptor, path and flags they pass. A TFolderSearch reads either from an open DIR or from
 * entries that an earlier search on the same thread left in gKeptListing: First chooses the
 * source, Next filters by mask, and End records why a live listing stopped and hands on a kept
 * one.
 */
#include "u_FileSystem.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "u_StrUtils.h"

namespace {

constexpr int64_t kUnixEpochInFileTime = 116444736000000000LL;  // 1970-01-01 in 100 ns ticks

// One second is 10,000,000 ticks, so 1 s and 250 ns after the Unix epoch add 10,000,002 to the
// constant; the division drops what is below 100 ns.
int64_t ToFileTime(int64_t ASeconds, int64_t ANanoseconds) {
  return kUnixEpochInFileTime + ASeconds * 10000000LL + ANanoseconds / 100;
}

bool MatchAll(std::string_view AMask) { return AMask == "*" || AMask == "*.*"; }

// Glob match on lower-cased UTF-16 texts ('?' is one code unit, as on Windows), with
// backtracking over the last '*'.
bool Glob(std::u16string_view AName, std::u16string_view AMask) {
  // starM is where the last '*' stands in the mask and starN where the text after it is being
  // tried in the name. On a mismatch the '*' takes one character more and matching resumes behind
  // it. With "abcb" and "*b", the first b matches but leaves "cb" over, so the '*' grows to "abc"
  // and the last b ends both texts.
  size_t n = 0, m = 0, starM = std::u16string_view::npos, starN = 0;
  while (n < AName.size()) {
    if (m < AMask.size() && (AMask[m] == '?' || AMask[m] == AName[n])) {
      ++n, ++m;
    } else if (m < AMask.size() && AMask[m] == '*') {
      starM = m++, starN = n;
    } else if (starM != std::u16string_view::npos) {
      m = starM + 1, n = ++starN;
    } else {
      return false;
    }
  }
  while (m < AMask.size() && AMask[m] == '*') ++m;
  return m == AMask.size();
}

}  // namespace

namespace {

bool QueryFileAt(int ADirFd, const char* APath, TFileStatus& AStatus, int AFlags = 0) {
  struct statx sx {};
  if (statx(ADirFd, APath, AFlags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  AStatus.Size = static_cast<int64_t>(sx.stx_size);
  AStatus.LastWriteTime = ToFileTime(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
  AStatus.CreationTime = (sx.stx_mask & STATX_BTIME)
                             ? ToFileTime(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec)
                             : AStatus.LastWriteTime;
  AStatus.IsFolder = S_ISDIR(sx.stx_mode);
  // Major 8 and minor 1 give 0x800000001. This layout differs from that of st_dev, so the two
  // values must not be compared with each other.
  AStatus.Device = (static_cast<uint64_t>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
  AStatus.Inode = sx.stx_ino;
  return true;
}

}  // namespace

bool QueryFile(const std::string& APath, TFileStatus& AStatus) {
  return QueryFileAt(AT_FDCWD, APath.c_str(), AStatus);
}

bool QueryOpenFile(int AFd, TFileStatus& AStatus) {
  return QueryFileAt(AFd, "", AStatus, AT_EMPTY_PATH);
}

bool TFolderQuery::Query(const std::string& APath, TFileStatus& AStatus) {
  const size_t nameStart = APath.rfind('/') + 1;
  const std::string_view folder = std::string_view(APath).substr(0, nameStart);
  // A failed open leaves FFd closed, so the next call tries the same folder again instead of
  // relying on the remembered name.
  if (folder != FFolder || !FFd.IsOpen()) {
    FFolder = folder;
    FFd.Reset(open(FFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
  if (!FFd.IsOpen()) return QueryFile(APath, AStatus);  // e.g. a path past the limit
  return QueryFileAt(FFd.Get(), APath.c_str() + nameStart, AStatus);
}

bool FileExists(const std::string& APath) {
  struct stat st {};
  return stat(APath.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool ReadWholeFile(const std::string& AFileName, std::string& ABytes, int* AErrno) {
  ABytes.clear();
  const TFileDescriptor fd(open(AFileName.c_str(), O_RDONLY | O_CLOEXEC));
  bool ok = fd.IsOpen();
  char chunk[64 * 1024];
  while (ok) {
    const ssize_t n = read(fd.Get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ABytes.append(chunk, static_cast<size_t>(n));
  }
  if (!ok && AErrno) *AErrno = errno;
  return ok;
}

namespace {

// Opens APath for reading without blocking; returns the descriptor of a regular file, else
// none with AResult saying why.
TFileDescriptor OpenRegularFile(const std::string& APath, TRegularFileRead& AResult) {
  TFileDescriptor fd(open(APath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.IsOpen()) {
    AResult = errno == ENOENT ? TRegularFileRead::Missing : TRegularFileRead::Unreadable;
    return fd;
  }
  struct stat st {};
  if (fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode)) return fd;
  AResult = S_ISREG(st.st_mode) ? TRegularFileRead::Unreadable : TRegularFileRead::NotRegular;
  return TFileDescriptor();
}

// Reads up to ABytes.size() bytes from the start of the file; returns the count read, or
// -1 on a read error.
ssize_t ReadUpTo(int AFd, std::string& ABytes) {
  size_t done = 0;
  while (done < ABytes.size()) {
    const ssize_t n = read(AFd, ABytes.data() + done, ABytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

}  // namespace

TRegularFileRead ReadRegularFile(const std::string& APath, size_t AMaxBytes, std::string& ABytes,
                                 bool AHeadOnly) {
  ABytes.clear();
  TRegularFileRead result = TRegularFileRead::Read;
  const TFileDescriptor fd = OpenRegularFile(APath, result);
  if (!fd.IsOpen()) return result;
  ABytes.resize(AMaxBytes + 1);  // one byte more tells a file past the limit
  const ssize_t done = ReadUpTo(fd.Get(), ABytes);
  if (done < 0) {
    result = TRegularFileRead::Unreadable;
  } else if (static_cast<size_t>(done) > AMaxBytes && !AHeadOnly) {
    result = TRegularFileRead::TooLarge;
  }
  // With a limit of 10, a file of 10 bytes is kept as read, while a longer one gives 11 and is
  // refused and emptied, or cut back to 10 with AHeadOnly.
  ABytes.resize(result == TRegularFileRead::Read ? std::min(static_cast<size_t>(done), AMaxBytes)
                                                 : 0);
  return result;
}

bool CanWrite(const std::string& APath) {
  return faccessat(AT_FDCWD, APath.c_str(), W_OK, AT_EACCESS) == 0;
}

int SyncFolderOf(const std::string& APath) {
  const size_t slash = APath.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : APath.substr(0, slash));
  const TFileDescriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.IsOpen()) return errno;
  return fsync(fd.Get()) == 0 ? 0 : errno;
}

std::string ReplacedPath(const std::string& APath) {
  // As many links as the system follows in one path.
  constexpr int kMaxLinks = 40;
  std::string path = APath;
  // The bound is inclusive: 40 passes may each follow a link, and one more finds that the path
  // reached is no link.
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat link {};
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    const ssize_t size = readlink(path.c_str(), target.data(), target.size());
    if (size < 0) return "";
    target.resize(static_cast<size_t>(size));
    const size_t slash = path.rfind('/');
    // A relative link counts from the folder that holds it: "/a/b/link" leading to "../c" becomes
    // "/a/b/../c".
    path = target.front() == '/' || slash == std::string::npos ? target
                                                               : path.substr(0, slash + 1) + target;
  }
  errno = ELOOP;
  return "";
}

bool MatchesMask(std::string_view AName, std::string_view AMask) {
  if (MatchAll(AMask)) return true;
  const std::u16string name = Utf8ToUtf16(LowerCase(AName));
  const std::u16string mask = Utf8ToUtf16(LowerCase(AMask));
  if (Glob(name, mask)) return true;
  // For a name without a dot the mask is tried again without its ending, so "map.*" also matches
  // "map", while "map.png" has already matched above.
  const bool endsWithDotStar = mask.size() >= 2 && mask.compare(mask.size() - 2, 2, u".*") == 0;
  return endsWithDotStar && name.find(u'.') == std::u16string::npos &&
         Glob(name, std::u16string_view(mask).substr(0, mask.size() - 2));
}

namespace {

// The listing that a sharing search kept, for the next sharing search of the same folder:
// its entries and, when an error stopped it, that error after them.
struct TKeptListing {
  std::string Folder;
  std::vector<TFolderEntry> Entries;
  int Error = 0;
};
thread_local TKeptListing gKeptListing;

}  // namespace

bool TFolderSearch::First(const std::string& AFolder, const std::string& AMask,
                          TFolderEntry& AEntry) {
  Close();
  FFolder = AFolder.empty() ? std::string("./") : AFolder;
  if (FFolder.back() != '/') FFolder += '/';
  FMask = AMask;
  FEntries.clear();
  FNext = 0;
  FError = 0;
  FFromKept = FSharing == TSharing::Take && TakeKept();
  if (FFromKept) return Next(AEntry);
  // A listing filtered by a narrower mask would lack names that the next search may want, so it is
  // not kept.
  FKeep = FSharing == TSharing::Keep && MatchAll(FMask);
  FDir = opendir(FFolder.c_str());
  if (!FDir) return End(errno);
  return Next(AEntry);
}

bool TFolderSearch::Next(TFolderEntry& AEntry) {
  if (FFromKept) {
    for (; FNext < FEntries.size(); ++FNext) {
      if (MatchesMask(FEntries[FNext].Name, FMask)) {
        AEntry = FEntries[FNext++];
        return true;
      }
    }
    // The error comes after the kept entries are used up, just as a live listing would have met
    // it.
    FError = FKeptError;
    return false;
  }
  if (!FDir) return false;
  for (;;) {
    errno = 0;  // readdir keeps errno at the end of the listing and sets it on an error
    const dirent* d = readdir(FDir);
    if (!d) break;
    if (!MatchesMask(d->d_name, FMask)) continue;
    AEntry.Name = d->d_name;
    if (d->d_type == DT_DIR) {
      AEntry.IsFolder = true;
    } else if (d->d_type == DT_LNK || d->d_type == DT_UNKNOWN) {
      // A link, or an entry whose type the file system does not tell, needs a stat; a broken link
      // fails it and counts as no folder.
      struct stat st {};
      AEntry.IsFolder = stat((FFolder + d->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    } else {
      AEntry.IsFolder = false;
    }
    if (FKeep) FEntries.push_back(AEntry);
    return true;
  }
  return End(errno);
}

bool TFolderSearch::End(int AError) {
  FError = AError;
  if (FKeep) gKeptListing = {FFolder, std::move(FEntries), FError};
  // Calling Next again after the end comes back here, and without this the kept listing would be
  // replaced by an empty one.
  FKeep = false;
  return false;
}

bool TFolderSearch::TakeKept() {
  // The slot is emptied whether or not the folder fits, so a listing serves one taking search at
  // most. Folders are compared as text, with the trailing "/" that First adds; an empty slot's
  // name therefore never matches.
  TKeptListing kept = std::move(gKeptListing);
  gKeptListing = TKeptListing();
  if (kept.Folder != FFolder) return false;
  FEntries = std::move(kept.Entries);
  FKeptError = kept.Error;
  return true;
}

void TFolderSearch::Close() {
  if (FDir) closedir(FDir);
  FDir = nullptr;
  // A listing closed before its end is incomplete, and clearing this keeps it from being handed
  // on.
  FKeep = false;
}
