/*
 * Hands one salvage request to a worker pool and polls until the job ends or a stop is asked for.
 * An answered job is decoded, and a worker that ended without an answer becomes a reply whose
 * Error tells how it ended. A stop gives nullopt.
 */
#include "u_ContainedSalvage.h"

#include <string.h>

#include <chrono>
#include <vector>

#include "u_WorkerMain.h"

namespace {

// FStop is read again between waits of this length.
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
  FPool.Start({0, wjSalvage, EncodeSalvageRequest(ARequest)});
  std::vector<TWorkerDone> done;
  while (done.empty()) {
    if (FStop.load()) {
      FPool.Stop(done);
      return std::nullopt;
    }
    FPool.Wait(done, kStopCheck);
  }
  if (done.front().Answered) return DecodeSalvageReply(done.front().Reply);
  TSalvageReply failed;
  failed.Error = DescribeEnd(done.front().End);
  return failed;
}
