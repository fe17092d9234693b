// The window's verification of tile files, with quillverify's engine: its plan and skip
// rule, its loop over the contained worker processes and its recorder, run as a
// TCacheAction. Stop kills the workers; the files under way are recorded Aborted.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "u_CacheAction.h"
#include "u_TestControl.h"

struct TVerifyActionRequest {
  std::string DbFileName;
  std::string Root;                // the cache root, with its trailing "/"
  std::vector<std::string> Files;  // full paths; empty: every file under Root not settled,
                                   // or every one with Deep or Content
  unsigned Threads = 1;            // worker processes
  bool Deep = false;               // the record checks, as quillverify --deep
  bool Content = false;            // the content checks on every tile file's records
  std::string WorkerExecutable;    // a program that serves verify jobs (RunWorkerIfAsked)
  TTestControl TestControl;        // its VerifyPause: a wait before each file
};

// Starts verifying: each file's outcome is recorded, then handed to the window.
std::unique_ptr<TCacheAction> StartVerifyAction(const TVerifyActionRequest& ARequest);
