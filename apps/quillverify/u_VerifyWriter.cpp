/*
 * Stores verify outcomes in batches on a thread of its own. Push fills a bounded queue, Work moves
 * it into a batch, and StoreBatch writes the batch in one transaction and then reports each
 * record. FLock guards the queue and FFinishing, not the database or the report. Start must come
 * before Push, which would otherwise wait forever once the queue is full.
 */
#include "u_VerifyWriter.h"

TVerifyWriter::~TVerifyWriter() { Finish(); }

void TVerifyWriter::Start() { FThread = std::thread(&TVerifyWriter::Work, this); }

void TVerifyWriter::Push(TVerifyRecord ARecord) {
  std::unique_lock<std::mutex> lock(FLock);
  // Holds the caller back while the database is slower than the workers, which bounds the memory
  // used.
  FRoom.wait(lock, [this] { return FQueue.size() < kWriterQueueSize; });
  FQueue.push_back(std::move(ARecord));
  FArrived.notify_one();
}

void TVerifyWriter::Finish() {
  // Makes a second call, or one without Start, do nothing.
  if (!FThread.joinable()) return;
  {
    std::lock_guard<std::mutex> guard(FLock);
    FFinishing = true;
    FArrived.notify_one();
  }
  FThread.join();
}

void TVerifyWriter::Work() {
  std::vector<TVerifyRecord> batch;
  std::chrono::steady_clock::time_point due;
  std::unique_lock<std::mutex> lock(FLock);
  for (;;) {
    const auto ready = [this] { return !FQueue.empty() || FFinishing; };
    if (batch.empty()) {
      FArrived.wait(lock, ready);
    } else {
      FArrived.wait_until(lock, due, ready);
    }
    if (!FQueue.empty()) {
      // Set by the first record of a batch only, so a steady flow of later records cannot put off
      // the commit.
      if (batch.empty()) due = std::chrono::steady_clock::now() + kMaxOutcomeAge;
      for (TVerifyRecord& record : FQueue) batch.push_back(std::move(record));
      FQueue.clear();
      FRoom.notify_one();
    }
    const bool last = FFinishing && FQueue.empty();
    if (!batch.empty() && (last || std::chrono::steady_clock::now() >= due)) {
      // Released during the database work so that Push can go on filling the queue.
      lock.unlock();
      StoreBatch(batch);
      batch.clear();
      lock.lock();
    }
    // The queue is looked at again because a record may have been pushed while the lock was
    // released.
    if (last && FQueue.empty()) return;
  }
}

void TVerifyWriter::ReportUnrecorded(const std::vector<TVerifyRecord>& ABatch,
                                     const std::string& AWhy) {
  for (const TVerifyRecord& record : ABatch) FReport.Unrecorded(record, AWhy);
}

void TVerifyWriter::StoreBatch(const std::vector<TVerifyRecord>& ABatch) {
  if (FHold.count() > 0) std::this_thread::sleep_for(FHold);
  if (!FCache.BeginTransaction()) return ReportUnrecorded(ABatch, FCache.LastError());
  std::vector<std::string> refused(ABatch.size());
  std::vector<bool> stored(ABatch.size());
  // A refused record keeps its own reason and does not stop the others. Nothing is reported yet,
  // since a failed commit turns the whole batch into unrecorded outcomes.
  for (size_t i = 0; i < ABatch.size(); ++i) stored[i] = FRecorder.Store(ABatch[i], refused[i]);
  if (!FCache.Commit()) {
    // Taken before the rollback, which could leave another error in its place.
    const std::string why = FCache.LastError();
    // The batch is reported with the commit's reason. A rollback that fails finds the
    // transaction ended by SQLite already; anything else shows at the next batch's begin.
    (void)FCache.Rollback();
    return ReportUnrecorded(ABatch, why);
  }
  for (size_t i = 0; i < ABatch.size(); ++i) {
    if (stored[i]) {
      FReport.Stored(ABatch[i]);
    } else {
      FReport.Unrecorded(ABatch[i], refused[i]);
    }
  }
  FReport.ShowProgress();
}
