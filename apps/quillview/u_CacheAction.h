// TCacheAction: one of the window's long works on the files of a cache (the scan, a
// verification, a repair), run on a thread of its own so that the window answers
// throughout. The thread runs the work's body and hands what it finds to the window's
// thread, which takes it with Take: the rows a scan found with its totals after them, or
// the new record of every file a verification or a repair is done with. A verification or
// a repair opens the verify cache on the thread, which alone uses it, and its body starts
// the engine's workers and records their outcomes.
// Thread rule: made, asked and destroyed on one thread (the window's); the body runs on
// the action's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "t_CacheScan.h"
#include "u_BerkeleyDBVerifyCache.h"

// A file's record after the action was done with it, as a scan would read it; or a
// ".bad" file the action made (a repair's original), which has no record.
struct TActionUpdate {
  std::string FileName;  // full path
  bool IsNewBadFile = false;
  bool Found = false;
  bool IsChanged = false;
  TBerkeleyDBFileInfoRec Info;
};

// What an action hands the window at once.
struct TActionOutput {
  std::vector<TActionUpdate> Updates;  // a verification's or a repair's
  std::vector<TTreeNodeRec> Rows;      // a scan's, found since the last take
  std::optional<TStatRec> Totals;      // a scan's, after Rows
};

class TCacheAction {
 public:
  // The work, run on the action's thread; what it raises is its problem.
  using TBody = std::function<void(TCacheAction& AAction)>;
  // The work of an action on the files of a verify cache, run with the open cache.
  using TCacheBody = std::function<void(TCacheAction& AAction, TBerkeleyDBVerifyCache& ACache)>;

  // Starts the thread, which runs ABody; the work does not know its total (Total() is -1)
  // unless it sets it.
  explicit TCacheAction(TBody ABody);
  // Starts the thread, which opens ADbFileName for writing and runs ABody; Total() is 0
  // until the body sets it. A database that cannot be opened is the action's one problem.
  TCacheAction(const std::string& ADbFileName, TCacheBody ABody);
  // Stops the action and waits for its thread.
  ~TCacheAction();
  TCacheAction(const TCacheAction&) = delete;
  TCacheAction& operator=(const TCacheAction&) = delete;

  // The window's side.
  // Asks the action to end early: no new file is started.
  void Stop() { FStop = true; }
  // Replaces AOutput with what is ready; returns false once the action has ended and all
  // is taken.
  bool Take(TActionOutput& AOutput);
  int64_t Total() const { return FTotal; }
  int64_t Done() const { return FDone; }
  bool Stopped() const { return FStop; }
  // Returns the number of problems (files not done as asked) and the first one's text.
  int64_t ProblemCount();
  std::string FirstProblem();
  // Returns what a scan could not do, once it has ended.
  TScanProblems ScanProblems();

  // The body's side.
  const std::atomic<bool>& StopFlag() const { return FStop; }
  void SetTotal(int64_t ATotal) { FTotal = ATotal; }
  // Reads the file's record anew and hands it to the window; counts the file as done.
  void FileDone(IBerkeleyDBVerifyCache& ACache, const std::string& AFileName);
  // Hands the window a ".bad" file the action made.
  void BadFileMade(const std::string& AFileName);
  void AddProblem(const std::string& AText);
  // Hands the window the rows a scan found and the scan's totals after them; the files
  // counted in the totals are the ones done.
  void RowsFound(std::vector<TTreeNodeRec>&& ARows, const TStatRec& ATotals);
  void SetScanProblems(TScanProblems AProblems);

 private:
  TCacheAction(TBody ABody, int64_t ATotal);
  void Run(const TBody& ABody);

  std::atomic<bool> FStop{false};
  std::atomic<bool> FEnded{false};
  std::atomic<int64_t> FTotal;
  std::atomic<int64_t> FDone{0};
  std::mutex FLock;
  TActionOutput FOutput;        // guarded by FLock
  int64_t FProblems = 0;        // guarded by FLock
  std::string FFirstProblem;    // guarded by FLock
  TScanProblems FScanProblems;  // guarded by FLock
  std::thread FThread;
};
