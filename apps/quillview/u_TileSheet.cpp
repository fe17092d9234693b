#include "u_TileSheet.h"

#include <string.h>

#include <chrono>

#include "u_RecordChecks.h"
#include "u_TileRecordsJob.h"
#include "u_WorkerPool.h"

namespace {

constexpr auto kPageWait = std::chrono::milliseconds(50);

std::string DescribeWorkerEnd(const TWorkerEnd& AEnd) {
  const std::string how =
      AEnd.Signal != 0 ? "signal " + std::to_string(AEnd.Signal) + ", " + strsignal(AEnd.Signal)
                       : "exit status " + std::to_string(AEnd.ExitCode);
  return "The worker reading the file died (" + how + ")";
}

std::optional<std::string> FaultOf(const TRecordChecks& AChecks, const TTileRecord& ARecord) {
  if (ARecord.Failure) return ARecord.Failure->Message;
  const auto* key = reinterpret_cast<const uint8_t*>(ARecord.Key.data());
  const auto* value = reinterpret_cast<const uint8_t*>(ARecord.Value.data());
  return RecordFault(AChecks, key, static_cast<int32_t>(ARecord.Key.size()), value,
                     static_cast<int32_t>(ARecord.Value.size()));
}

// Adds the page's tile records to ASheet; returns the key to go on after, "" at the end.
std::string TakePage(const TWorkerDone& ADone, const TRecordChecks& AChecks, TTileSheet& ASheet) {
  if (!ADone.Answered) {
    ASheet.Error = DescribeWorkerEnd(ADone.End);
    return {};
  }
  TTileRecordsReply page = DecodeTileRecordsReply(ADone.Reply);
  ASheet.Error = page.Error;
  for (TTileRecord& record : page.Records) {
    if (record.IsMeta) continue;
    std::optional<std::string> fault = FaultOf(AChecks, record);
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
  const TRecordChecks checks = RecordChecksOf(AFileName, true, true);
  try {
    TWorkerPool pool(1, AExecutable);
    TTileRecordsRequest request;
    request.FileName = AFileName;
    do {
      pool.Start({0, wjTileRecords, EncodeTileRecordsRequest(request)});
      std::vector<TWorkerDone> done;
      while (done.empty() && !AStop.load()) pool.Wait(done, kPageWait);
      if (done.empty()) break;
      request.After = TakePage(done.front(), checks, sheet);
    } while (!request.After.empty());
  } catch (const Exception& error) {
    sheet.Error = Describe(error).Message;
  }
  return sheet;
}

TTileSheetRead::TTileSheetRead(std::string AFileName, std::string AExecutable, TDone ADone)
    : FThread([this, file = std::move(AFileName), exe = std::move(AExecutable),
               done = std::move(ADone)] { Run(file, exe, done); }) {}

TTileSheetRead::~TTileSheetRead() {
  FStop = true;
  FThread.join();
}

void TTileSheetRead::Run(const std::string& AFileName, const std::string& AExecutable,
                         const TDone& ADone) {
  TTileSheet sheet = ReadTileSheet(AFileName, AExecutable, FStop);
  if (!FStop.load()) ADone(std::move(sheet));
}
