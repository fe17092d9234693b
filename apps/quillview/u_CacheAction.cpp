#include "u_CacheAction.h"

#include "u_Exceptions.h"
#include "u_Tools.h"

TCacheAction::TCacheAction(const std::string& ADbFileName, TBody ABody)
    : FThread([this, ADbFileName, body = std::move(ABody)] { Run(ADbFileName, body); }) {}

TCacheAction::~TCacheAction() {
  Stop();
  FThread.join();
}

void TCacheAction::Run(const std::string& ADbFileName, const TBody& ABody) {
  try {
    TBerkeleyDBVerifyCache cache(ADbFileName, nullptr, omWrite);
    if (cache.IsAvailable()) {
      ABody(*this, cache);
    } else {
      AddProblem("the verification database " + ADbFileName +
                 " is unavailable: " + cache.LastError());
    }
  } catch (...) {
    AddProblem(DescribeCurrentException().Message);
  }
  FEnded = true;
}

bool TCacheAction::Take(std::vector<TActionUpdate>& AUpdates) {
  const bool ended = FEnded;  // read first: updates made before the end are all queued
  std::lock_guard<std::mutex> lock(FLock);
  for (TActionUpdate& update : FUpdates) AUpdates.push_back(std::move(update));
  FUpdates.clear();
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

void TCacheAction::FileDone(IBerkeleyDBVerifyCache& ACache, const std::string& AFileName) {
  TActionUpdate update;
  update.FileName = AFileName;
  update.Found = ACache.Read(AFileName, update.IsChanged, update.Info);
  std::lock_guard<std::mutex> lock(FLock);
  FUpdates.push_back(std::move(update));
  ++FDone;
}

void TCacheAction::BadFileMade(const std::string& AFileName) {
  TActionUpdate update;
  update.FileName = AFileName;
  update.IsNewBadFile = true;
  update.Info.Size = GetFileSizeByName(AFileName);
  std::lock_guard<std::mutex> lock(FLock);
  FUpdates.push_back(std::move(update));
}

void TCacheAction::AddProblem(const std::string& AText) {
  std::lock_guard<std::mutex> lock(FLock);
  if (FProblems++ == 0) FFirstProblem = AText;
}
