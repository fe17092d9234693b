// The window's repair of tile files, with quillrepair's engine: its skip rule, busy check,
// file repair in contained salvage workers and repair threads, run as a TCacheAction. A
// repaired file is recorded OK with its new state; its original is kept as ".bad".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "u_CacheAction.h"
#include "u_TestControl.h"

struct TRepairRequest {
  std::string DbFileName;
  std::vector<std::string> Files;  // full paths; only those recorded Error and unchanged
  unsigned Threads = 1;
  bool Content = false;          // drop the records whose tile fails the content checks too
  std::string WorkerExecutable;  // a program that serves salvage jobs (RunWorkerIfAsked)
  TTestControl TestControl;      // its RepairPause: the step every repair stops at
};

// Starts repairing: a file that is not to be repaired, cannot be, or fails is a problem.
std::unique_ptr<TCacheAction> StartRepairAction(const TRepairRequest& ARequest);
