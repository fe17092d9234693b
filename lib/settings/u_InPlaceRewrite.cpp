#include "u_InPlaceRewrite.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Returns a blank in the encoding that the byte-order mark at the start of ABytes names.
std::string_view Blank(std::string_view ABytes) {
  if (ABytes.starts_with("\xFF\xFE")) return std::string_view(" \0", 2);
  if (ABytes.starts_with("\xFE\xFF")) return std::string_view("\0 ", 2);
  return " ";
}

// Returns ABytes followed by blanks up to ASize bytes.
std::string Padded(std::string_view ABytes, size_t ASize) {
  std::string padded(ABytes);
  const std::string_view blank = Blank(ABytes);
  while (padded.size() < ASize) padded += blank[(padded.size() - ABytes.size()) % blank.size()];
  return padded;
}

// Reserves the file's first ASize bytes, keeping its size; returns 0 or errno. A file
// system that reserves nothing ahead is written without.
int Reserve(int AFd, size_t ASize, const TRewriteCalls& ACalls) {
  if (ASize == 0) return 0;
  for (;;) {
    if (ACalls.FAllocate(AFd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(ASize)) == 0) return 0;
    if (errno == EOPNOTSUPP || errno == ENOSYS) return 0;
    if (errno != EINTR) return errno;
  }
}

// Writes ABytes at the start of the file, again after an interruption, and syncs it;
// returns 0 or errno. AWritten gets the count of bytes written.
int WriteAtStart(int AFd, std::string_view ABytes, size_t& AWritten, const TRewriteCalls& ACalls) {
  AWritten = 0;
  while (AWritten < ABytes.size()) {
    const ssize_t n = ACalls.PWrite(AFd, ABytes.data() + AWritten, ABytes.size() - AWritten,
                                    static_cast<off_t>(AWritten));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // A write that takes no byte would be tried for ever.
    if (n == 0) return EIO;
    AWritten += static_cast<size_t>(n);
  }
  return ACalls.FSync(AFd) == 0 ? 0 : errno;
}

// Cuts the padding after the text's ASize bytes off. A file system that refuses leaves it,
// which the reader drops.
void CutPadding(int AFd, size_t ASize, size_t APaddedSize, const TRewriteCalls& ACalls) {
  if (APaddedSize > ASize) static_cast<void>(ACalls.FTruncate(AFd, static_cast<off_t>(ASize)));
}

}  // namespace

TRewriteResult RewriteInPlace(int AFd, std::string_view AOld, std::string_view ANew,
                              const TRewriteCalls& ACalls) {
  TRewriteResult result;
  const size_t size = std::max(AOld.size(), ANew.size());
  result.Error = Reserve(AFd, size, ACalls);
  if (result.Error != 0) return result;
  size_t written = 0;
  result.Error = WriteAtStart(AFd, Padded(ANew, size), written, ACalls);
  if (result.Error == 0) {
    CutPadding(AFd, ANew.size(), size, ACalls);
    return result;
  }
  if (written == 0) return result;
  // The file holds the old bytes and some new ones up to the larger of their ends.
  const size_t reached = std::max(AOld.size(), written);
  size_t putBack = 0;
  result.PutBackError = WriteAtStart(AFd, Padded(AOld, reached), putBack, ACalls);
  result.PutBack = result.PutBackError == 0;
  if (result.PutBack) CutPadding(AFd, AOld.size(), reached, ACalls);
  return result;
}

std::string RewriteFailureText(const TRewriteResult& AResult) {
  if (AResult.Error == 0) return "";
  std::string text = std::strerror(AResult.Error);
  if (AResult.PutBack) return text + "; the old text is put back";
  if (AResult.PutBackError != 0) {
    text += "; the old text could not be put back either (";
    text += std::strerror(AResult.PutBackError);
    text += "): the file may hold parts of both";
  }
  return text;
}
