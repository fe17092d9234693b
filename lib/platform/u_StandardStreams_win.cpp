#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "u_StandardStreams.h"
#include "u_Win32.h"

void HoldClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (_get_osfhandle(fd) != -1) continue;
    // The runtime gives the lowest free number, which is fd, as the lower ones are held.
    const HANDLE held = CreateFileW(L"NUL", 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (held == INVALID_HANDLE_VALUE) continue;
    const int got = DescriptorOfHandle(held, _O_RDONLY);
    if (got >= 0 && got != fd) _close(got);
  }
}

void UseBinaryStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) _setmode(fd, _O_BINARY);
}

bool IsTerminal(int AFd) {
  // _isatty also holds for NUL and other character devices; only a console has a mode.
  const intptr_t handle = _get_osfhandle(AFd);
  DWORD mode = 0;
  return handle != -1 && GetConsoleMode(reinterpret_cast<HANDLE>(handle), &mode);
}
