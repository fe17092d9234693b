/*
 * Moves a finished temporary file under its target's name, or clears it away. Create or CreateFor
 * comes first, then the caller writes through Fd, then one of the commits follows. FInPlace is set
 * right after the rename, and from then on Discard removes nothing.
 */
#include "u_FileReplacement.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "u_FileSystem.h"

bool CanWriteWhole(const std::string& AFileName) {
  // Written where a link leads; a device or named pipe as it is, else by a new file in
  // its folder.
  const std::string target = ReplacedPath(AFileName);
  if (target.empty()) return false;
  struct stat state;
  const bool direct = stat(target.c_str(), &state) == 0 && !S_ISREG(state.st_mode);
  const size_t slash = target.rfind('/');
  const std::string checked = direct                       ? target
                              : slash == std::string::npos ? "."
                                                           : target.substr(0, slash + 1);
  return access(checked.c_str(), direct ? W_OK : W_OK | X_OK) == 0;
}

int TFileReplacement::CreateFor(const std::string& ATarget, std::string_view AMark) {
  struct stat old {};
  const bool hadOld = ::stat(ATarget.c_str(), &old) == 0;
  return Create(ATarget, AMark, hadOld ? &old : nullptr);
}

int TFileReplacement::Commit() {
  // The contents must reach the disk before the rename does, or a power cut could leave the
  // target's name on an incomplete file.
  if (fsync(FFd.Get()) != 0) return errno;
  if (const int error = CommitUnsynced()) return error;
  return SyncFolderOf(FTarget);
}

int TFileReplacement::CommitUnsynced() {
  // Some file systems report a failed write at close, so this is checked while the old file still
  // stands.
  if (!FFd.Close()) return errno;
  if (rename(FName.c_str(), FTarget.c_str()) != 0) return errno;
  FInPlace = true;
  return 0;
}

int TFileReplacement::Discard() noexcept {
  FFd.Reset();
  const int error = FInPlace || FName.empty() || unlink(FName.c_str()) == 0 ? 0 : errno;
  FName.clear();
  return error;
}
