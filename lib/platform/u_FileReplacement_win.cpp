#include <io.h>
#include <windows.h>

#include <cerrno>

#include "u_FileReplacement.h"
#include "u_Win32.h"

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
