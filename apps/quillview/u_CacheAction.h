// TCacheAction: one of the window's actions on the files of a cache (verification,
// repair), run on a thread of its own so that the window stays responsive. The thread
// opens the verify cache, which it alone uses, runs the action's body (which starts the
// engine's workers and records their outcomes), and hands the new record of every file
// it is done with to the window's thread, which takes them with Take.
// Thread rule: made, asked and destroyed on one thread (the window's); the body runs on
// the action's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

class TCacheAction {
 public:
  // The action's work, run on its thread with the open verify cache.
  using TBody = std::function<void(TCacheAction& AAction, TBerkeleyDBVerifyCache& ACache)>;

  // Starts the thread, which opens ADbFileName for writing and runs ABody. A database
  // that cannot be opened is the action's one problem.
  TCacheAction(const std::string& ADbFileName, TBody ABody);
  // Stops the action and waits for its thread.
  ~TCacheAction();
  TCacheAction(const TCacheAction&) = delete;
  TCacheAction& operator=(const TCacheAction&) = delete;

  // The window's side.
  // Asks the action to end early: no new file is started.
  void Stop() { FStop = true; }
  // Moves the updates that are ready to AUpdates; returns false once the action has
  // ended and every update is taken.
  bool Take(std::vector<TActionUpdate>& AUpdates);
  int64_t Total() const { return FTotal; }
  int64_t Done() const { return FDone; }
  bool Stopped() const { return FStop; }
  // Returns the number of problems (files not done as asked) and the first one's text.
  int64_t ProblemCount();
  std::string FirstProblem();

  // The body's side.
  const std::atomic<bool>& StopFlag() const { return FStop; }
  void SetTotal(int64_t ATotal) { FTotal = ATotal; }
  // Reads the file's record anew and hands it to the window; counts the file as done.
  void FileDone(IBerkeleyDBVerifyCache& ACache, const std::string& AFileName);
  // Hands the window a ".bad" file the action made.
  void BadFileMade(const std::string& AFileName);
  void AddProblem(const std::string& AText);

 private:
  void Run(const std::string& ADbFileName, const TBody& ABody);

  std::atomic<bool> FStop{false};
  std::atomic<bool> FEnded{false};
  std::atomic<int64_t> FTotal{0};
  std::atomic<int64_t> FDone{0};
  std::mutex FLock;
  std::vector<TActionUpdate> FUpdates;  // guarded by FLock
  int64_t FProblems = 0;                // guarded by FLock
  std::string FFirstProblem;            // guarded by FLock
  std::thread FThread;
};
