/*
 * Commits by flushing the temporary file, closing it and moving it over the target. A successful
 * move sets FInPlace, which keeps Discard from deleting anything; Win32 errors are turned into
 * errno values for the callers.
 */
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "u_FileAccess.h"
#include "u_FileReplacement.h"
#include "u_FileSystem.h"
#include "u_Win32.h"

bool CanWriteWhole(const std::string& AFileName) {
  // A device is written as it is; a read-only file is not replaced by the move.
  TFileState state;
  if (QueryFileState(AFileName, state)) return !state.Regular || CanWrite(AFileName);
  // A missing file leads on to the folder test; any other query error is already the answer.
  if (errno != ENOENT) return false;
  const size_t slash = AFileName.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? "." : AFileName.substr(0, slash + 1);
  if (!QueryFileState(folder, state)) return false;
  if (state.Regular) {
    // The query succeeded and so left no reason in errno; one is set here for the caller.
    errno = ENOTDIR;
    return false;
  }
  return true;
}

int TFileReplacement::CreateFor(const std::string& ATarget, std::string_view AMark) {
  return Create(ATarget, AMark, nullptr);
}

int TFileReplacement::Commit() {
  if (!FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(FFd.Get())))) {
    return ErrnoOfWin32Error(GetLastError());
  }
  if (!FFd.Close()) return errno;
  if (!MoveFileExW(WideText(FName).c_str(), WideText(FTarget).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return ErrnoOfWin32Error(GetLastError());
  }
  FInPlace = true;
  return 0;
}

int TFileReplacement::Discard() noexcept {
  FFd.Reset();
  int error = 0;
  if (!FInPlace && !FName.empty() && !DeleteFileW(WideText(FName).c_str()))
    error = ErrnoOfWin32Error(GetLastError());
  FName.clear();
  return error;
}
