/*
 * Builds the shared command-line options and turns the user's path text into a checked root or
 * target. Option values are written through references, so the caller's variables must outlive the
 * option specs. The path checks normalise the text first, then query the disk, and raise one
 * common error when the path does not fit.
 */
#include "u_ProgramOptions.h"

#include <algorithm>
#include <charconv>
#include <thread>

#include "u_BerkeleyDBTools.h"
#include "u_CacheScan.h"
#include "u_Exceptions.h"
#include "u_ExitStatus.h"
#include "u_FileSystem.h"
#include "u_StrUtils.h"
#include "u_Tools.h"

namespace {

constexpr unsigned kMaxJobs = 1024;

[[noreturn]] void RaiseRootNotFound(const std::string& AText) {
  throw EInOutError("cache root not found: " + Trim(AText));
}

// Returns whether AFolder holds a folder z<N>, as a cache root does.
bool HoldsZoomFolder(const std::string& AFolder) {
  TFolderSearch search;
  TFolderEntry entry;
  for (bool found = search.First(AFolder, "z*", entry); found; found = search.Next(entry)) {
    const std::string& name = entry.Name;
    // The mask also lets through "z" and "z1a"; only a "z" followed by digits alone, such as
    // "z12", counts.
    if (entry.IsFolder && name.size() > 1 &&
        name.find_first_not_of("0123456789", 1) == std::string::npos)
      return true;
  }
  return false;
}

// Returns the cache root that the folder AFolder (with its trailing "/") lies in.
std::string CacheRootOfFolder(const std::string& AFolder) {
  // This test comes first, so a cache that itself lies below a folder like "z5/" is not taken for
  // part of the cache above it.
  if (HoldsZoomFolder(AFolder)) return AFolder;
  const std::string above = CacheRootAboveFolder(AFolder);
  return above.empty() ? AFolder : above;
}

bool ParseJobs(const std::string& AText, unsigned& AJobs) {
  unsigned jobs = 0;
  const auto [end, ec] = std::from_chars(AText.data(), AText.data() + AText.size(), jobs);
  // The whole text must be the number: "8x" stops before the end, "0" and "1025" are out of range,
  // and a huge number sets ec. AJobs changes only on success.
  if (ec != std::errc() || end != AText.data() + AText.size() || jobs == 0 || jobs > kMaxJobs)
    return false;
  AJobs = jobs;
  return true;
}

}  // namespace

// hardware_concurrency may return 0 when the number is unknown.
unsigned DefaultJobs() { return std::max(1u, std::thread::hardware_concurrency()); }

TOptionSpec DbFileOption(std::string& ADbFileName) {
  return TextOption(
      "--db", "FILE",
      std::string("the verification database (default: ") + kVerifyCacheFileName + ")",
      ADbFileName);
}

TOptionSpec JobsOption(std::string AHelp, unsigned& AJobs) {
  return WithShort(
      "-j", ValueOption("--jobs", "N", std::move(AHelp), [&AJobs](const std::string& AValue) {
        // An empty result means that the value was accepted; otherwise it is the message.
        return ParseJobs(AValue, AJobs)
                   ? std::string()
                   : "--jobs needs a number from 1 to " + std::to_string(kMaxJobs);
      }));
}

TOptionSpec QuietOption(std::string AHelp, bool& AQuiet) {
  return WithShort("-q", FlagOption("--quiet", std::move(AHelp), AQuiet));
}

std::string CheckedCacheRoot(const std::string& AText) {
  const std::string root = CacheRootFromText(AText);
  TFileStatus status;
  if (root.empty() || !QueryFile(root, status) || !status.IsFolder) RaiseRootNotFound(AText);
  return root;
}

int UnopenedDatabaseStatus(const std::string& AFileName) {
  return FileExists(AFileName) ? kExitFailed : kExitUsage;
}

TCacheTarget CheckedCacheTarget(const std::string& AText) {
  std::string path = CacheRootFromText(AText);
  TFileStatus status;
  // "/" alone is kept, as removing its only character would leave no path.
  if (path.size() > 1) path.pop_back();  // a file's name takes no trailing "/"
  if (path.empty() || !QueryFile(path, status)) RaiseRootNotFound(AText);
  if (status.IsFolder) {
    if (path.back() != '/') path += '/';
    return {CacheRootOfFolder(path), path};
  }
  // A file that exists but lies outside the cache layout raises the same error as a missing one.
  std::string root = CacheRootOfTileFile(path);
  if (root.empty()) RaiseRootNotFound(AText);
  return {std::move(root), path};
}
