/*
 * Puts Linux file calls behind Windows-like results: times in 100 ns ticks, and folder listings
 * filtered by a mask. TFolderSearch holds one open directory; First opens it and takes its first
 * match through Next, which reads on until nothing is left. Failures come back as false rather
 * than as exceptions.
 */
#include "u_FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "u_StrUtils.h"

namespace {

constexpr int64_t kUnixEpochInFileTime = 116444736000000000LL;  // 1970-01-01 in 100 ns ticks

int64_t ToFileTime(int64_t ASeconds, int64_t ANanoseconds) {
  // One second and 250 ns after 1970 gives the epoch plus 10000002 ticks; what is below 100 ns is
  // dropped.
  return kUnixEpochInFileTime + ASeconds * 10000000LL + ANanoseconds / 100;
}

bool MatchAll(std::string_view AMask) { return AMask == "*" || AMask == "*.*"; }

// Glob match on lower-cased UTF-16 texts ('?' is one code unit, as on Windows), with
// backtracking over the last '*'.
bool Glob(std::u16string_view AName, std::u16string_view AMask) {
  size_t n = 0, m = 0, starM = std::u16string_view::npos, starN = 0;
  while (n < AName.size()) {
    if (m < AMask.size() && (AMask[m] == '?' || AMask[m] == AName[n])) {
      ++n, ++m;
    } else if (m < AMask.size() && AMask[m] == '*') {
      // The '*' first stands for nothing; its place and the current name position are kept for a
      // retry.
      starM = m++, starN = n;
    } else if (starM != std::u16string_view::npos) {
      // On a mismatch the last '*' takes one more unit and matching resumes after it. For "aab"
      // and "*ab", 'b' fails against the second 'a', so the '*' takes the first 'a' and "ab" then
      // fits.
      m = starM + 1, n = ++starN;
    } else {
      return false;
    }
  }
  while (m < AMask.size() && AMask[m] == '*') ++m;
  return m == AMask.size();
}

}  // namespace

bool QueryFile(const std::string& APath, TFileStatus& AStatus) {
  struct statx sx {};
  if (statx(AT_FDCWD, APath.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  AStatus.Size = static_cast<int64_t>(sx.stx_size);
  AStatus.LastWriteTime = ToFileTime(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
  // Not every file system records a creation time; the last write time stands in for it then.
  AStatus.CreationTime = (sx.stx_mask & STATX_BTIME)
                             ? ToFileTime(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec)
                             : AStatus.LastWriteTime;
  AStatus.IsFolder = S_ISDIR(sx.stx_mode);
  AStatus.Device = (static_cast<uint64_t>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
  AStatus.Inode = sx.stx_ino;
  return true;
}

bool FileExists(const std::string& APath) {
  struct stat st {};
  return stat(APath.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool ReadWholeFile(const std::string& AFileName, std::string& ABytes, int* AErrno) {
  ABytes.clear();
  const int fd = open(AFileName.c_str(), O_RDONLY | O_CLOEXEC);
  bool ok = fd >= 0;
  char chunk[64 * 1024];
  while (ok) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    // A signal can interrupt the read before any data came; that is a retry, not a failure.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ABytes.append(chunk, static_cast<size_t>(n));
  }
  // Saved before close, which may overwrite errno. On failure ABytes keeps what was read so far.
  const int err = errno;
  if (fd >= 0) close(fd);
  if (!ok && AErrno) *AErrno = err;
  return ok;
}

bool MatchesMask(std::string_view AName, std::string_view AMask) {
  if (MatchAll(AMask)) return true;
  const std::u16string name = Utf8ToUtf16(LowerCase(AName));
  const std::u16string mask = Utf8ToUtf16(LowerCase(AMask));
  if (Glob(name, mask)) return true;
  // A trailing ".*" also fits names without a dot: "read*.*" accepts "readme" because "read*"
  // does.
  const bool endsWithDotStar = mask.size() >= 2 && mask.compare(mask.size() - 2, 2, u".*") == 0;
  return endsWithDotStar && name.find(u'.') == std::u16string::npos &&
         Glob(name, std::u16string_view(mask).substr(0, mask.size() - 2));
}

bool TFolderSearch::First(const std::string& AFolder, const std::string& AMask,
                          TFolderEntry& AEntry) {
  Close();
  FFolder = AFolder.empty() ? std::string("./") : AFolder;
  if (FFolder.back() != '/') FFolder += '/';
  FMask = AMask;
  // A folder that cannot be opened leaves FDir null, so it looks like one without matches.
  FDir = opendir(FFolder.c_str());
  return Next(AEntry);
}

bool TFolderSearch::Next(TFolderEntry& AEntry) {
  if (!FDir) return false;
  while (const dirent* d = readdir(FDir)) {
    if (!MatchesMask(d->d_name, FMask)) continue;
    AEntry.Name = d->d_name;
    if (d->d_type == DT_DIR) {
      AEntry.IsFolder = true;
    } else if (d->d_type == DT_LNK || d->d_type == DT_UNKNOWN) {
      // The entry type does not settle these cases, so stat follows the link; a dangling link
      // counts as a file.
      struct stat st {};
      AEntry.IsFolder = stat((FFolder + d->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    } else {
      AEntry.IsFolder = false;
    }
    return true;
  }
  return false;
}

void TFolderSearch::Close() {
  if (FDir) closedir(FDir);
  FDir = nullptr;
}
