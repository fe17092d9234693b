// Removes a temporary file when a signal ends the process: while a guard lives, SIGINT,
// SIGTERM and SIGHUP (those not ignored) unlink its file first and then end the process
// by the same signal, so the exit status still tells which. One guard at a time.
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
