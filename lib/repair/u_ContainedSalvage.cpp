/*
 * Runs one salvage request at a time through a pool of one worker and turns each outcome into a
 * reply. Run encodes nothing itself: Exchange sends the request and waits, watching the stop flag,
 * and Run then decodes the answer, tries again after a crash or describes the worker's end.
 */
#include "u_ContainedSalvage.h"

#include <string.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "u_WorkerMain.h"

namespace {

constexpr auto kStopCheck = std::chrono::milliseconds(100);

std::string DescribeEnd(const TWorkerEnd& AEnd) {
  if (AEnd.Signal != 0) {
    return "libdb's salvage crashed (signal " + std::to_string(AEnd.Signal) + ", " +
           strsignal(AEnd.Signal) + ")";
  }
  return "the salvage worker ended without an answer (exit status " +
         std::to_string(AEnd.ExitCode) + ")";
}

}  // namespace

std::optional<TSalvageReply> TContainedSalvage::Run(const TSalvageRequest& ARequest) {
  std::optional<TWorkerDone> done = Exchange(ARequest);
  // libdb's DB->verify crashes on some damaged files that the salvage still reads: once
  // more without it, into an empty target.
  if (done && !done->Answered && done->End.Signal != 0 && !ARequest.Aggressive &&
      !ARequest.SkipVerify &&
      (ARequest.Target.empty() || truncate(ARequest.Target.c_str(), 0) == 0)) {
    TSalvageRequest again = ARequest;
    again.SkipVerify = true;
    done = Exchange(again);
  }
  if (!done) return std::nullopt;
  if (done->Answered) return DecodeSalvageReply(done->Reply);
  TSalvageReply failed;
  failed.Error = DescribeEnd(done->End);
  return failed;
}

std::optional<TWorkerDone> TContainedSalvage::Exchange(const TSalvageRequest& ARequest) {
  FPool.Start({0, wjSalvage, EncodeSalvageRequest(ARequest)});
  std::vector<TWorkerDone> done;
  while (done.empty()) {
    // Each Wait lasts at most 100 ms, so a stop is noticed about that soon even while the worker
    // hangs.
    if (FStop.load()) {
      FPool.Stop(done);
      return std::nullopt;
    }
    FPool.Wait(done, kStopCheck);
  }
  return std::move(done.front());
}
