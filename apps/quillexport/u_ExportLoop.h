// The reading of a run: starts the pages of the planned files in the contained workers
// (job kind wjTileRecords), with or without the content checks, the next page of a file as soon as
// the one before it came, and hands every page on, on this thread, as it comes; then the end of
// each file: "" when it was read to its end, else why not (libdb's reason, or how its worker ended
// without an answer). A page in a reply is bounded (kTileRecordsPageBytes), so the loop
// holds at most one page per worker.
// Thread rule: runs on the thread that made the pool.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "u_TileRecordsJob.h"
#include "u_WorkerPool.h"

class TExportLoop {
 public:
  using TPageSink = std::function<void(size_t AFile, TTileRecordsReply APage)>;
  using TEndSink = std::function<void(size_t AFile, const std::string& AError)>;

  // AContent: the workers put the records through the content checks too.
  // REQUIRES: AFiles, APool and AStop outlive the loop.
  TExportLoop(const std::vector<std::string>& AFiles, bool AContent, TWorkerPool& APool,
              const std::atomic<bool>& AStop)
      : FFiles(AFiles), FContent(AContent), FPool(APool), FStop(AStop) {}

  // Reads the files until all are done or AStop is set, which kills the workers (the
  // files under way then have no end).
  void Run(const TPageSink& APages, const TEndSink& AEnds);

 private:
  // Starts pages on the idle workers: the next pages of files under way first.
  void StartPages();
  // Hands on what a job came to and plans the file's next page.
  void Take(const TWorkerDone& ADone, const TPageSink& APages, const TEndSink& AEnds);

  const std::vector<std::string>& FFiles;
  const bool FContent;
  TWorkerPool& FPool;
  const std::atomic<bool>& FStop;
  size_t FNext = 0;  // the next file to start
  struct TNextPage {
    size_t File;
    std::string After;
  };
  std::deque<TNextPage> FNextPages;
};
