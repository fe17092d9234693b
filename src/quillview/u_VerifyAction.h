// The window's verification of tile files, with quillverify's engine: its plan and skip
// rule, busy check, verifier, worker threads and recorder, run as a TCacheAction.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "u_CacheAction.h"

struct TVerifyRequest {
  std::string DbFileName;
  std::string Root;                // the cache root, with its trailing "/"
  std::vector<std::string> Files;  // full paths; empty: every file under Root not settled
  unsigned Threads = 1;
  std::chrono::milliseconds Pause{0};  // a wait before each file, for tests
};

// Starts verifying: each file's outcome is recorded, then handed to the window.
std::unique_ptr<TCacheAction> StartVerifyAction(const TVerifyRequest& ARequest);
