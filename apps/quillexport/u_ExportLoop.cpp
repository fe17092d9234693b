/*
 * Keeps the pool's workers supplied with page requests and turns their answers into page and end
 * calls. Run alternates between StartPages, which encodes the requests, and Take, which decodes a
 * reply and queues the file's next page in FNextPages. The job's tag carries the file's index
 * through the pool and back. A file's next page is asked for only after the one before it was
 * handed on, so its pages reach APages in order.
 */
#include "u_ExportLoop.h"

#include <string.h>

#include <chrono>

namespace {

// Bounds each wait for answers, so that Run looks at FStop again even while the workers are busy.
constexpr auto kDoneWait = std::chrono::milliseconds(100);

std::string DescribeEnd(const TWorkerEnd& AEnd) {
  if (AEnd.Signal != 0) {
    return "the worker ended without an answer (signal " + std::to_string(AEnd.Signal) + ", " +
           strsignal(AEnd.Signal) + ")";
  }
  return "the worker ended without an answer (exit status " + std::to_string(AEnd.ExitCode) + ")";
}

}  // namespace

void TExportLoop::Run(const TPageSink& APages, const TEndSink& AEnds) {
  std::vector<TWorkerDone> done;
  while (!FStop.load() && (FNext < FFiles.size() || !FNextPages.empty() || FPool.Running() > 0)) {
    StartPages();
    FPool.Wait(done, kDoneWait);
    for (const TWorkerDone& job : done) Take(job, APages, AEnds);
    done.clear();
  }
  if (FStop.load()) FPool.Stop(done);
}

void TExportLoop::StartPages() {
  while (FPool.HasIdle() && (!FNextPages.empty() || FNext < FFiles.size())) {
    TTileRecordsRequest request;
    size_t file = FNext;
    if (!FNextPages.empty()) {
      file = FNextPages.front().File;
      request.After = std::move(FNextPages.front().After);
      FNextPages.pop_front();
    } else {
      ++FNext;
    }
    request.FileName = FFiles[file];
    request.Content = FContent;
    FPool.Start({file, wjTileRecords, EncodeTileRecordsRequest(request)});
  }
}

void TExportLoop::Take(const TWorkerDone& ADone, const TPageSink& APages, const TEndSink& AEnds) {
  const auto file = static_cast<size_t>(ADone.Tag);
  if (!ADone.Answered) {
    AEnds(file, DescribeEnd(ADone.End));
    return;
  }
  TTileRecordsReply page;
  try {
    page = DecodeTileRecordsReply(ADone.Reply);
  } catch (const Exception&) {
    AEnds(file, "the worker's answer is broken");
    return;
  }
  const std::string error = page.Error;
  // The next page goes on after this page's last key, which must be copied before the page is
  // moved away to APages.
  std::string after = page.More ? page.Records.back().Key : std::string();
  APages(file, std::move(page));
  // Tested after the hand-over, so the records read before the error still reach APages.
  if (!error.empty()) {
    AEnds(file, error);
  } else if (!after.empty()) {
    FNextPages.push_back({file, std::move(after)});
  } else {
    AEnds(file, "");
  }
}
