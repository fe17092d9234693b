// The Windows side of u_FileSystem.h, as far as quillscrub uses it: the path a whole-file
// write replaces and the write test.
#include <windows.h>

#include <cerrno>

#include "u_FileSystem.h"
#include "u_Win32.h"

bool CanWrite(const std::string& APath) {
  const DWORD attributes = GetFileAttributesW(WideText(APath).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    errno = ErrnoOfWin32Error(GetLastError());
    return false;
  }
  // A folder's read-only attribute only marks it for Explorer.
  if ((attributes & FILE_ATTRIBUTE_READONLY) && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    errno = EACCES;
    return false;
  }
  return true;
}

std::string ReplacedPath(const std::string& APath) { return APath; }
