#include <windows.h>

#include <atomic>

#include "u_TempFileSignalGuard.h"
#include "u_Win32.h"

namespace {

// The handler runs on a thread of its own; the path is set before the guard is armed.
std::wstring gPath;
std::atomic<bool> gArmed = false;

// Removes the file (it was opened shared for removal) and leaves the event to the next
// handler, in the end the system's, which ends the process.
BOOL WINAPI RemoveTempFile(DWORD) {
  if (gArmed.exchange(false)) DeleteFileW(gPath.c_str());
  return FALSE;
}

}  // namespace

TTempFileSignalGuard::TTempFileSignalGuard(const std::string& APath) {
  gPath = WideText(APath);
  gArmed = true;
  SetConsoleCtrlHandler(RemoveTempFile, TRUE);
}

TTempFileSignalGuard::~TTempFileSignalGuard() {
  gArmed = false;
  SetConsoleCtrlHandler(RemoveTempFile, FALSE);
}
