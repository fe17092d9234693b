// Removes a temporary file when a signal ends the process: while a guard lives, SIGINT,
// SIGTERM and SIGHUP (those not ignored) unlink its file first and then end the process
// by the same signal, so the exit status still tells which. On Windows a console control
// handler does it for Ctrl-C, Ctrl-Break and the console's closing, and the system then
// ends the process as it would have. One guard at a time.
#pragma once

#include <string>

class TTempFileSignalGuard {
 public:
  // A path too long for the guard's fixed buffer is not guarded.
  explicit TTempFileSignalGuard(const std::string& APath);
  // Puts the earlier signal actions back.
  ~TTempFileSignalGuard();
  TTempFileSignalGuard(const TTempFileSignalGuard&) = delete;
  TTempFileSignalGuard& operator=(const TTempFileSignalGuard&) = delete;
};
