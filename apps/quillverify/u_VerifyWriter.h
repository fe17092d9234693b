// The writer of a run: a thread that owns the verify cache front while the workers run
// and stores the outcomes handed to it in transactions of many. An outcome waits at most
// about kMaxOutcomeAge before its transaction commits, so a kill loses at most that
// much; the queue in front of it is bounded, so a writer that falls behind holds up the
// hand-over, never memory. Every outcome goes to the report once its transaction ended:
// stored, or named as not recorded with the database's reason.
// Thread rule: Push and Finish come from one thread, the one that made the writer.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "u_BerkeleyDBVerifyCache.h"
#include "u_VerifyRecorder.h"
#include "u_VerifyReport.h"

inline constexpr auto kMaxOutcomeAge = std::chrono::milliseconds(250);
inline constexpr size_t kWriterQueueSize = 1024;

class TVerifyWriter {
 public:
  // AHold: test hook, a wait before each transaction (zero in normal use).
  // REQUIRES: ACache and AReport outlive the writer and are left to it between Start and
  // Finish.
  TVerifyWriter(TBerkeleyDBVerifyCache& ACache, TVerifyReport& AReport,
                std::chrono::milliseconds AHold)
      : FCache(ACache), FRecorder(ACache), FReport(AReport), FHold(AHold) {}
  // Finishes.
  ~TVerifyWriter();
  TVerifyWriter(const TVerifyWriter&) = delete;
  TVerifyWriter& operator=(const TVerifyWriter&) = delete;

  // Starts the thread; raises std::system_error when the system refuses it.
  void Start();
  // Hands one outcome over, waiting while the queue is full.
  void Push(TVerifyRecord ARecord);
  // Stores what is left and ends the thread.
  void Finish();

 private:
  void Work();
  // Stores ABatch in one transaction and reports every outcome of it.
  void StoreBatch(const std::vector<TVerifyRecord>& ABatch);
  void ReportUnrecorded(const std::vector<TVerifyRecord>& ABatch, const std::string& AWhy);

  TBerkeleyDBVerifyCache& FCache;
  TVerifyRecorder FRecorder;
  TVerifyReport& FReport;
  const std::chrono::milliseconds FHold;
  std::mutex FLock;
  std::condition_variable FArrived;
  std::condition_variable FRoom;
  std::vector<TVerifyRecord> FQueue;  // guarded by FLock
  bool FFinishing = false;            // guarded by FLock
  std::thread FThread;
};
