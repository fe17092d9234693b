// The window's cache scan as a TCacheAction: the scan's walk (WalkCacheScan) over the root
// and verify cache that OpenCacheScan gave on the window's thread, run on the action's
// thread. Its rows and totals go to the window every 50 ms and at the end; Stop ends the
// walk before the next file. The window's thread only answers and shows, where the
// scan's first design pumped the window's events once per file on that thread.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>

#include "u_CacheAction.h"
#include "u_CacheScan.h"

// The show options as the scan reads them for every file; set on the window's thread.
struct TScanShowSwitches {
  std::atomic<bool> ShowOk{true};
  std::atomic<bool> ShowUnk{true};
};

// Starts the walk; what it could not do is the action's ScanProblems, a failure that ends
// it the action's problem. APause is a wait before every file, for tests of a scan under
// way. REQUIRES: AShow outlives the action.
std::unique_ptr<TCacheAction> StartScanAction(TCacheScanSource ASource,
                                              const TScanShowSwitches& AShow,
                                              std::chrono::milliseconds APause);
