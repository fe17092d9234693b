/*
 * Reads the tile records of one file page by page through a worker process. ReadTileSheet sends
 * one request at a time, and TakePage adds the reply to the sheet and returns the key that the
 * next request continues after; an empty key ends the loop. TTileSheetRead runs this on its own
 * thread, and its FStop flag is what ends the wait for a page early.
 */
#include "u_TileSheet.h"

#include <string.h>

#include <chrono>

#include "u_TileRecordsJob.h"
#include "u_WorkerPool.h"

namespace {

constexpr auto kPageWait = std::chrono::milliseconds(50);

// A nonzero signal takes precedence over the exit code: signal 11 reads "signal 11, Segmentation
// fault" on Linux, a plain exit with 3 reads "exit status 3".
std::string DescribeWorkerEnd(const TWorkerEnd& AEnd) {
  const std::string how =
      AEnd.Signal != 0 ? "signal " + std::to_string(AEnd.Signal) + ", " + strsignal(AEnd.Signal)
                       : "exit status " + std::to_string(AEnd.ExitCode);
  return "The worker reading the file died (" + how + ")";
}

// Adds the page's tile records to ASheet; returns the key to go on after, "" at the end.
std::string TakePage(const TWorkerDone& ADone, TTileSheet& ASheet) {
  // The empty key ends the read, and the tiles of earlier pages stay in the sheet.
  if (!ADone.Answered) {
    ASheet.Error = DescribeWorkerEnd(ADone.End);
    return {};
  }
  TTileRecordsReply page = DecodeTileRecordsReply(ADone.Reply);
  ASheet.Error = page.Error;
  for (TTileRecord& record : page.Records) {
    if (record.IsMeta) continue;
    std::optional<std::string> fault;
    // Copied before the record is moved into the sheet.
    if (record.Failure) fault = record.Failure->Message;
    ASheet.Tiles.push_back({std::move(record), std::move(fault)});
  }
  if (!page.Error.empty() || !page.More || ASheet.Tiles.empty()) return {};
  return ASheet.Tiles.back().Record.Key;
}

}  // namespace

TTileSheet ReadTileSheet(const std::string& AFileName, const std::string& AExecutable,
                         const std::atomic<bool>& AStop) {
  TTileSheet sheet;
  sheet.FileName = AFileName;
  try {
    TWorkerPool pool(1, AExecutable);
    TTileRecordsRequest request;
    request.FileName = AFileName;
    // The worker puts every record through the record and content checks.
    request.Content = true;
    do {
      pool.Start({0, wjTileRecords, EncodeTileRecordsRequest(request)});
      std::vector<TWorkerDone> done;
      while (done.empty() && !AStop.load()) pool.Wait(done, kPageWait);
      // Still empty only after a stop. The sheet is then partial without an Error, so a caller
      // must look at its stop flag, as Run does.
      if (done.empty()) break;
      request.After = TakePage(done.front(), sheet);
    } while (!request.After.empty());
  } catch (const Exception& error) {
    sheet.Error = Describe(error).Message;
  }
  return sheet;
}

// FStop is declared before FThread, so it is initialised before the thread can read it.
TTileSheetRead::TTileSheetRead(std::string AFileName, std::string AExecutable, TDone ADone)
    : FThread([this, file = std::move(AFileName), exe = std::move(AExecutable),
               done = std::move(ADone)] { Run(file, exe, done); }) {}

// The flag must be set before the join, which would otherwise last until the whole file is read.
// This must not run on the read's own thread, which cannot join itself.
TTileSheetRead::~TTileSheetRead() {
  FStop = true;
  FThread.join();
}

void TTileSheetRead::Run(const std::string& AFileName, const std::string& AExecutable,
                         const TDone& ADone) {
  TTileSheet sheet = ReadTileSheet(AFileName, AExecutable, FStop);
  // A stop may come just after this test, so ADone can still be running while the destructor
  // waits; what it uses must outlive the read.
  if (!FStop.load()) ADone(std::move(sheet));
}
