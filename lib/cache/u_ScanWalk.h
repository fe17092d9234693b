// TScanWalk: the walk of a cache scan, run ahead on a thread of its own. It lists the names
// under the root as the iterator gives them (breadth first, files only), tells a tile file
// and a ".bad" file by its extension and queries each of those once, so that the system's
// work on the next files overlaps the lookups and the output of the files before them. The
// names, the folders that could not be listed and a failure of the walk come out in the
// order the walk met them; the walk runs at most 4096 names ahead.
// Thread rule: made, asked and destroyed on one thread; the walk has a thread of its own.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "u_FileSystem.h"

// What a name from the iterator is, by its extension alone.
enum class TFileKind { Other, Tile, Bad };
TFileKind KindByName(std::string_view AName);

// One step of the walk: a name, or a folder that could not be listed.
struct TWalkStep {
  std::string Name;     // relative to the root; for a folder error the folder's path
  int FolderErrno = 0;  // not 0: the folder Name could not be listed, with this error
  TFileKind Kind = TFileKind::Other;
  bool Queried = false;  // a tile or ".bad" file that was there, and no folder, when queried
  TFileStatus Status;    // when Queried
};

class TScanWalk {
 public:
  // Starts the walk of ARoot (with its trailing "/"). Raises std::system_error when the
  // system gives no thread.
  explicit TScanWalk(std::string ARoot);
  // Stops the walk and waits for its thread.
  ~TScanWalk();
  TScanWalk(const TScanWalk&) = delete;
  TScanWalk& operator=(const TScanWalk&) = delete;

  // Returns whether AStep got the next step, false after the last. Raises what the walk
  // raised, once the steps before it are taken.
  [[nodiscard]] bool Next(TWalkStep& AStep);

 private:
  void Run();
  // Adds a step to the batch being filled, handing the batch over when it is full.
  void Put(TWalkStep&& AStep);
  // Hands the batch being filled over, waiting while the taker is far behind; ALast ends
  // the walk.
  void HandOver(bool ALast);

  const std::string FRoot;
  std::mutex FLock;
  std::condition_variable FChanged;
  std::deque<std::vector<TWalkStep>> FReady;  // handed over, oldest first
  bool FEnded = false;
  std::exception_ptr FError;  // what ended the walk early
  std::atomic<bool> FStop{false};
  std::vector<TWalkStep> FFilling;  // the walk's thread only
  std::vector<TWalkStep> FTaking;   // the taker's only
  size_t FTaken = 0;
  std::thread FThread;  // last: starts once the rest is made
};
