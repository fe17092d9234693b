/*
 * Passes pages from the run's thread to a second one that feeds TTileExport, through a queue under
 * FLock. FArrived wakes the writing thread for a page or for the end; FRoom wakes a waiting Push
 * for space or for a failure.
 */
#include "u_ExportWriter.h"

TExportWriter::TExportWriter(TTileExport& AExport)
    : FExport(AExport), FThread(&TExportWriter::Work, this) {}

TExportWriter::~TExportWriter() { Join(); }

void TExportWriter::Push(uint32_t AFile, std::string ARelativeFile, TTileRecordsReply APage) {
  std::unique_lock<std::mutex> lock(FLock);
  FRoom.wait(lock, [this] { return FQueue.size() < kWriterPages || FFailure; });
  if (FFailure) std::rethrow_exception(FFailure);
  FQueue.push_back({AFile, std::move(ARelativeFile), std::move(APage)});
  FArrived.notify_one();
}

void TExportWriter::Finish() {
  if (const std::exception_ptr failure = Join()) std::rethrow_exception(failure);
}

std::exception_ptr TExportWriter::Join() {
  // Not joinable means already joined, so the destructor can follow Finish. FFailure is read
  // without the lock because the thread has ended.
  if (FThread.joinable()) {
    {
      const std::lock_guard<std::mutex> guard(FLock);
      FFinishing = true;
      FArrived.notify_one();
    }
    FThread.join();
  }
  return FFailure;
}

void TExportWriter::Work() {
  std::unique_lock<std::mutex> lock(FLock);
  for (;;) {
    FArrived.wait(lock, [this] { return !FQueue.empty() || FFinishing; });
    // An empty queue here means FFinishing is set, so the pages that wait are written first.
    if (FQueue.empty()) return;
    TPage page = std::move(FQueue.front());
    FQueue.pop_front();
    FRoom.notify_one();
    // Released during the slow write, so that Push can go on queuing.
    lock.unlock();
    try {
      FExport.Take(page.File, page.RelativeFile, page.Page);
    } catch (...) {
      lock.lock();
      FFailure = std::current_exception();
      FQueue.clear();
      FRoom.notify_one();
      return;
    }
    lock.lock();
  }
}
