// The window's repair of tile files, with quillrepair's engine: its skip rule, busy check,
// file repair in contained salvage workers and repair threads, run as a TCacheAction. A
// repaired file is recorded OK with its new state; its original is kept as ".bad".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "u_CacheAction.h"
#include "u_RecordReport.h"
#include "u_TestControl.h"

// What a repair kept and dropped, as quillrepair counts it, with the report of the
// dropped records that have a tile key. Filled on the action's thread; read by the
// window's once the action has ended.
struct TRepairTally {
  int64_t Repaired = 0;
  int64_t RecordsKept = 0;
  int64_t Dropped = 0;     // records salvaged but not kept, unreadable ones and copies too
  int64_t ReportRows = 0;  // the dropped records listed in Report
  TRecordReport Report{"quillview"};
};

struct TRepairRequest {
  std::string DbFileName;
  std::string Root;                // the cache root, with its trailing "/": the report's
                                   // file names are relative to it
  std::vector<std::string> Files;  // full paths; only those recorded Error and unchanged
  unsigned Threads = 1;
  bool Content = false;          // drop the records whose tile fails the content checks too
  std::string WorkerExecutable;  // a program that serves salvage jobs (RunWorkerIfAsked)
  TTestControl TestControl;      // its RepairPause: the step every repair stops at
};

// Starts repairing: a file that is not to be repaired, cannot be, or fails is a problem;
// what the repaired files kept and dropped goes into ATally.
// REQUIRES: ATally outlives the action.
std::unique_ptr<TCacheAction> StartRepairAction(const TRepairRequest& ARequest,
                                                TRepairTally& ATally);
