/*
 * Starts a thread that runs the given body and queues what it hands over in FOutput, under FLock,
 * until the owner's Take swaps the queue for an empty one. Both public constructors go through the
 * private one; the one for a cache wraps its body so that the database is opened on the thread
 * first. An exception from the body becomes a problem, and the end flag is set after that.
 */
#include "u_CacheAction.h"

#include <utility>

#include "u_Exceptions.h"
#include "u_Tools.h"

namespace {

// Opens ADbFileName for writing and runs ABody with it.
void RunWithCache(TCacheAction& AAction, const std::string& ADbFileName,
                  const TCacheAction::TCacheBody& ABody) {
  // The cache is local to this call, so it is destroyed on the action's thread before FEnded is
  // set.
  TBerkeleyDBVerifyCache cache(ADbFileName, nullptr, omWrite);
  if (cache.IsAvailable()) {
    ABody(AAction, cache);
  } else {
    AAction.AddProblem("the verification database " + ADbFileName +
                       " is unavailable: " + cache.LastError());
  }
}

}  // namespace

TCacheAction::TCacheAction(TBody ABody) : TCacheAction(std::move(ABody), -1) {}

TCacheAction::TCacheAction(const std::string& ADbFileName, TCacheBody ABody)
    : TCacheAction([ADbFileName, body = std::move(ABody)](
                       TCacheAction& AAction) { RunWithCache(AAction, ADbFileName, body); },
                   0) {}

// FThread is declared last, so every field the body may touch exists before the thread starts.
TCacheAction::TCacheAction(TBody ABody, int64_t ATotal)
    : FTotal(ATotal), FThread([this, body = std::move(ABody)] { Run(body); }) {}

TCacheAction::~TCacheAction() {
  Stop();
  FThread.join();
}

void TCacheAction::Run(const TBody& ABody) {
  try {
    ABody(*this);
  } catch (...) {
    AddProblem(DescribeCurrentException().Message);
  }
  FEnded = true;
}

bool TCacheAction::Take(TActionOutput& AOutput) {
  const bool ended = FEnded;  // read first: what was handed before the end is all queued
  std::lock_guard<std::mutex> lock(FLock);
  AOutput = std::exchange(FOutput, TActionOutput());
  return !ended;
}

int64_t TCacheAction::ProblemCount() {
  std::lock_guard<std::mutex> lock(FLock);
  return FProblems;
}

std::string TCacheAction::FirstProblem() {
  std::lock_guard<std::mutex> lock(FLock);
  return FFirstProblem;
}

TScanProblems TCacheAction::ScanProblems() {
  std::lock_guard<std::mutex> lock(FLock);
  return FScanProblems;
}

void TCacheAction::FileDone(IBerkeleyDBVerifyCache& ACache, const std::string& AFileName) {
  TActionUpdate update;
  update.FileName = AFileName;
  // The record is read before the lock is taken, so a slow read does not hold up Take.
  update.Found = ACache.Read(AFileName, update.IsChanged, update.Info);
  std::lock_guard<std::mutex> lock(FLock);
  FOutput.Updates.push_back(std::move(update));
  ++FDone;
}

void TCacheAction::BadFileMade(const std::string& AFileName) {
  TActionUpdate update;
  update.FileName = AFileName;
  update.IsNewBadFile = true;
  update.Info.Size = GetFileSizeByName(AFileName);
  std::lock_guard<std::mutex> lock(FLock);
  FOutput.Updates.push_back(std::move(update));
}

void TCacheAction::AddProblem(const std::string& AText) {
  std::lock_guard<std::mutex> lock(FLock);
  if (FProblems++ == 0) FFirstProblem = AText;
}

void TCacheAction::RowsFound(std::vector<TTreeNodeRec>&& ARows, const TStatRec& ATotals) {
  std::lock_guard<std::mutex> lock(FLock);
  for (TTreeNodeRec& row : ARows) FOutput.Rows.push_back(std::move(row));
  FOutput.Totals = ATotals;
  // The totals are running ones, so the count is set, not added: 500 and then 800 counted files
  // give 800 done.
  FDone = ATotals.FCountTotal;
}

void TCacheAction::SetScanProblems(TScanProblems AProblems) {
  std::lock_guard<std::mutex> lock(FLock);
  FScanProblems = std::move(AProblems);
}
