#include "u_InPlaceRewrite.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "u_FileDescriptor.h"

namespace {

// Writes all of ABytes at the start of the file, again after an interruption; returns
// whether it could, else errno tells why.
bool WriteAllAtStart(int AFd, std::string_view ABytes, const TRewriteCalls& ACalls) {
  off_t at = 0;
  while (!ABytes.empty()) {
    const ssize_t n = ACalls.PWrite(AFd, ABytes.data(), ABytes.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    // A write that takes no byte would be tried for ever.
    if (n == 0) {
      errno = EIO;
      return false;
    }
    ABytes.remove_prefix(static_cast<size_t>(n));
    at += n;
  }
  return true;
}

}  // namespace

int RewriteInPlace(const std::string& APath, std::string_view ABytes, const TRewriteCalls& ACalls) {
  TFileDescriptor fd(open(APath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.IsOpen()) return errno;
  struct stat st {};
  int err = 0;
  if (fstat(fd.Get(), &st) != 0) {
    err = errno;
  } else if (!S_ISREG(st.st_mode)) {
    err = EINVAL;
  } else if (!WriteAllAtStart(fd.Get(), ABytes, ACalls) ||
             ACalls.FTruncate(fd.Get(), static_cast<off_t>(ABytes.size())) != 0 ||
             ACalls.FSync(fd.Get()) != 0) {
    err = errno;
  }
  if (!fd.Close() && err == 0) err = errno;
  return err;
}
