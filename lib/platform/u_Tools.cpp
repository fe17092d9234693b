/*
 * Answers small questions about paths, files and sizes. The file queries go through QueryFile, and
 * IsSameFileInfo builds on GetFileInfo to tell whether a file still matches given values. The
 * cache root is normalised as text, without resolving symbolic links.
 */
#include "u_Tools.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "u_FileSystem.h"
#include "u_StrUtils.h"
#include "u_Version.h"

std::string_view ExtractFileExt(std::string_view AFileName) {
  // Separators are searched along with the dot, so the last one found decides: "a.b/c" stops at
  // the slash and has no extension, "x.tar.gz" gives ".gz".
  const size_t pos = AFileName.find_last_of(".\\/:");
  if (pos == std::string_view::npos || AFileName[pos] != '.') return {};
  return AFileName.substr(pos);
}

std::string CacheRootFromText(std::string_view AText) {
  const std::string_view text = TrimView(AText);
  if (text.empty()) return std::string();
  std::error_code ec;  // without a current folder the root stays as written
  std::filesystem::path root = std::filesystem::absolute(std::filesystem::path(text), ec);
  if (ec) root = std::filesystem::path(text);
  std::string result = root.lexically_normal().string();
  // The normal form of a path such as "/srv/cache/." already ends in a slash, so one is added only
  // where it is absent.
  if (result.back() != '/') result += '/';
  return result;
}

int64_t GetFileSizeByName(const std::string& AFileName) {
  TFileStatus st;
  return QueryFile(AFileName, st) ? st.Size : -1;
}

bool GetFileInfo(const std::string& AFileName, int64_t& ASize, int64_t& ACreationTime,
                 int64_t& ALastWriteTime) {
  TFileStatus st;
  if (!QueryFile(AFileName, st)) return false;
  ASize = st.Size;
  ACreationTime = st.CreationTime;
  ALastWriteTime = st.LastWriteTime;
  return true;
}

bool IsSameFileInfo(const std::string& AFileName, int64_t ASize, int64_t ACreationTime,
                    int64_t ALastWriteTime) {
  int64_t size, creation, lastWrite;
  // The locals are set only when GetFileInfo succeeds, so its call must stay first in the chain.
  return GetFileInfo(AFileName, size, creation, lastWrite) && size == ASize &&
         creation == ACreationTime && lastWrite == ALastWriteTime;
}

std::string SizeToText(int64_t ASize, char ADecimalSeparator) {
  double value = static_cast<double>(ASize) / 1024;
  const char* unit = " kB";
  // The value is in kB, so 1048576 means 1 GB. Both limits are exclusive: 1048576 bytes show as
  // "1024.0 kB", and 1572864 bytes as "1.5 MB".
  if (value > 1048576) {
    value /= 1048576, unit = " GB";
  } else if (value > 1024) {
    value /= 1024, unit = " MB";
  }
  char buf[64];
  // One decimal, halves rounded away from zero (1.25 kB shows as 1.3 kB); to_chars writes
  // what "%.1f" writes, without the cost of a format.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::round(value * 10) / 10,
                                       std::chars_format::fixed, 1);
  std::string text(buf, ec == std::errc() ? end : buf);
  if (const size_t dot = text.find('.'); dot != std::string::npos) text[dot] = ADecimalSeparator;
  return text + unit;
}

std::string GetVersionText() { return std::string("v") + kQuillVersion; }
