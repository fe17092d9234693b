#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "u_FileAccess.h"
#include "u_Win32.h"

namespace {

// Other programs may read, write, rename and remove the file while it is open, as on POSIX.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE OpenExisting(const std::wstring& AName, DWORD AAccess, DWORD AFlags) {
  return CreateFileW(AName.c_str(), AAccess, kShareAll, nullptr, OPEN_EXISTING, AFlags, nullptr);
}

int OpenDescriptor(const std::string& AName, DWORD AAccess, DWORD AFlags, int AMode) {
  const std::wstring name = WideText(AName);
  const HANDLE handle = OpenExisting(name, AAccess, AFlags);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = ErrnoOfFailedOpen(name);
    return -1;
  }
  return DescriptorOfHandle(handle, AMode);
}

// A name in the device space (\\.\pipe\NAME and the like) is no regular file; opening
// it to ask would take one of a pipe's instances.
bool IsDeviceName(const std::string& AName) { return AName.rfind("\\\\.\\", 0) == 0; }

bool QueryHandleState(HANDLE AHandle, TFileState& AState) {
  const DWORD type = GetFileType(AHandle);
  if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) {
    errno = ErrnoOfWin32Error(GetLastError());
    return false;
  }
  AState = TFileState{};
  if (type != FILE_TYPE_DISK) return true;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(AHandle, &info)) {
    errno = ErrnoOfWin32Error(GetLastError());
    return false;
  }
  AState.Regular = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  AState.Volume = info.dwVolumeSerialNumber;
  AState.Index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

}  // namespace

int OpenFileForReading(const std::string& AName) {
  return OpenDescriptor(AName, GENERIC_READ, FILE_FLAG_SEQUENTIAL_SCAN, _O_RDONLY);
}

int OpenFileForWriting(const std::string& AName) {
  return OpenDescriptor(AName, GENERIC_WRITE, 0, _O_WRONLY);
}

int CreateNewFile(const std::string& AName) {
  // Shared for removal, so that the Ctrl-C handler of TTempFileSignalGuard may remove a
  // temporary file while it is written.
  const HANDLE handle =
      CreateFileW(WideText(AName).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = ErrnoOfWin32Error(GetLastError());
    return -1;
  }
  return DescriptorOfHandle(handle, _O_WRONLY);
}

int TakeOverOwnerAndMode(int, const struct stat&) { return 0; }

bool QueryFileState(const std::string& APath, TFileState& AState) {
  if (IsDeviceName(APath)) {
    AState = TFileState{};
    return true;
  }
  const std::wstring name = WideText(APath);
  // Backup semantics let a folder be opened too.
  const HANDLE handle = OpenExisting(name, FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = ErrnoOfFailedOpen(name);
    return false;
  }
  const bool known = QueryHandleState(handle, AState);
  CloseHandle(handle);
  return known;
}

bool QueryOpenFileState(int AFd, TFileState& AState) {
  const intptr_t handle = _get_osfhandle(AFd);
  if (handle == -1) return false;  // errno is EBADF
  return QueryHandleState(reinterpret_cast<HANDLE>(handle), AState);
}

void StartWriteBack(int, int64_t, int64_t) {}
