/*
 * Gives the Windows sources POSIX-like names and errors. Text is converted through UTF-16 code
 * units, and a Win32 error code is folded into an errno value by a fixed table. For a failed open
 * the code alone is too coarse, so in two cases the file system is asked about the path before the
 * table is used.
 */
#include "u_Win32.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>

#include "u_StrUtils.h"

std::wstring WideText(std::string_view AText) {
  const std::u16string text = Utf8ToUtf16(AText);
  // wchar_t is 16 bits on Windows, so each code unit carries over unchanged, surrogates included.
  return std::wstring(text.begin(), text.end());
}

std::string Utf8Text(std::wstring_view AText) {
  return Utf16ToUtf8(std::u16string(AText.begin(), AText.end()));
}

int ErrnoOfWin32Error(unsigned long AError) {
  switch (AError) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_PRIVILEGE_NOT_HELD:
      return EACCES;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    default:
      return EIO;
  }
}

namespace {

bool IsFolder(DWORD AAttributes) { return (AAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// Returns whether the nearest folder above AName that is there is a file instead.
bool LeadsThroughFile(const std::wstring& AName) {
  for (size_t end = AName.find_last_of(L"\\/"); end != 0 && end != std::wstring::npos;
       end = AName.find_last_of(L"\\/", end - 1)) {
    // For "C:\a\f.txt\x\y" the missing "C:\a\f.txt\x" is passed over, then "C:\a\f.txt" is found
    // to be a file.
    const DWORD attributes = GetFileAttributesW(AName.substr(0, end).c_str());
    // The invalid value has all bits set and would pass for a folder, so it is ruled out before
    // IsFolder.
    if (attributes != INVALID_FILE_ATTRIBUTES) return !IsFolder(attributes);
  }
  return false;
}

}  // namespace

int ErrnoOfFailedOpen(const std::wstring& AName) {
  // Must come first, since the attribute queries below can replace the last error.
  const DWORD error = GetLastError();
  if (error == ERROR_ACCESS_DENIED) {
    const DWORD attributes = GetFileAttributesW(AName.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && IsFolder(attributes)) return EISDIR;
  }
  if (error == ERROR_PATH_NOT_FOUND && LeadsThroughFile(AName)) return ENOTDIR;
  return ErrnoOfWin32Error(error);
}

int DescriptorOfHandle(void* AHandle, int AMode) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(AHandle), AMode | _O_BINARY);
  // A failed _open_osfhandle does not take the handle over, so it is closed here; after success,
  // closing the descriptor closes it.
  if (fd < 0) CloseHandle(AHandle);
  return fd;
}
