// The writer of a run: a thread that puts the tiles of the pages handed to it into the
// output (TTileExport), while the run's thread takes the next replies from the workers,
// so that reading and writing overlap. The queue in front of it is bounded: Push waits
// while kWriterPages pages wait, so a writer that falls behind holds up the hand-over,
// never memory. What the output raises ends the writer and is raised again on the run's
// thread by the next Push, and by Finish.
// Thread rule: Push and Finish come from one thread, the one that made the writer.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "u_TileExport.h"

inline constexpr size_t kWriterPages = 8;

class TExportWriter {
 public:
  // Starts the thread; raises std::system_error when the system refuses it.
  // REQUIRES: AExport outlives the writer and is left to it until Finish.
  explicit TExportWriter(TTileExport& AExport);
  // Ends the thread after the pages that wait, raising nothing.
  ~TExportWriter();
  TExportWriter(const TExportWriter&) = delete;
  TExportWriter& operator=(const TExportWriter&) = delete;

  // Hands a page of the file AFile over (TTileExport::Take's arguments).
  void Push(uint32_t AFile, std::string ARelativeFile, TTileRecordsReply APage);
  // Writes the pages that wait, ends the thread and raises what the output raised.
  void Finish();

 private:
  struct TPage {
    uint32_t File;
    std::string RelativeFile;
    TTileRecordsReply Page;
  };

  void Work();
  // Ends the thread; returns what the output raised, none if nothing.
  std::exception_ptr Join();

  TTileExport& FExport;
  std::mutex FLock;
  std::condition_variable FArrived;
  std::condition_variable FRoom;
  std::deque<TPage> FQueue;     // guarded by FLock
  bool FFinishing = false;      // guarded by FLock
  std::exception_ptr FFailure;  // guarded by FLock
  std::thread FThread;          // last: starts once the rest is made
};
