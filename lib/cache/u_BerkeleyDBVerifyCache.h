// TBerkeleyDBVerifyCache, the verify cache front: owns one verify store and wraps every
// call. It never lets an exception out (a failed call returns 0 or false), times each store
// call with the high-resolution timer and, given a callback, writes a trace of requests,
// answers, durations and exceptions. When the store cannot be made, the front stays
// usable and reports itself unavailable. Single-threaded, like the store.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "i_BerkeleyDBVerifyCache.h"
#include "i_Timer.h"

class TBerkeleyDBVerifyCacheImplDirect;

// The trace callback: one finished line per call; the front passes nullptr as AUserData
// and ignores the result.
using TOnOutputString = std::function<bool(const std::string& ABuffer, void* AUserData)>;

class TBerkeleyDBVerifyCache final : public IBerkeleyDBVerifyCache {
 public:
  // REQUIRES: AFileName not empty (else EAssertionFailed, the only failure that leaves).
  // AMode says how the store opens the database.
  explicit TBerkeleyDBVerifyCache(const std::string& AFileName,
                                  TOnOutputString AOnOutputString = nullptr,
                                  TVerifyCacheOpenMode AMode = omWrite);
  ~TBerkeleyDBVerifyCache() override;
  TBerkeleyDBVerifyCache(const TBerkeleyDBVerifyCache&) = delete;
  TBerkeleyDBVerifyCache& operator=(const TBerkeleyDBVerifyCache&) = delete;

  [[nodiscard]] int64_t Add(const std::string& AFileName, TBerkeleyDBVerifyStatus AVerifyStatus,
                            int32_t AVerifyResult) override;
  [[nodiscard]] bool Delete(int64_t AID) override;
  [[nodiscard]] bool Read(const std::string& AFileName, bool& AIsChanged,
                          TBerkeleyDBFileInfoRec& AFileInfo) override;
  // Traced as Read.
  [[nodiscard]] bool ReadWithStatus(const std::string& AFileName, const TFileStatus* AStatus,
                                    bool& AIsChanged, TBerkeleyDBFileOutcomeRec& AOutcome) override;
  [[nodiscard]] bool Update(int64_t AID, TBerkeleyDBVerifyStatus AVerifyStatus,
                            int32_t AVerifyResult) override;
  [[nodiscard]] bool UpdateFull(int64_t AID, const std::string& AFileName,
                                TBerkeleyDBVerifyStatus AVerifyStatus,
                                int32_t AVerifyResult) override;
  // Returns whether the store was made and its database is open.
  bool IsAvailable() override;
  // Returns the message of the last failed call ("" after one that succeeded); on a
  // disabled front, why the store could not be made.
  std::string LastError() override { return FLastError; }

  // Add and UpdateFull with the file state the caller saw (the store's forms of the same
  // name), traced and guarded as the others.
  [[nodiscard]] int64_t Add(const std::string& AFileName, const TBerkeleyDBFileState& AState,
                            TBerkeleyDBVerifyStatus AVerifyStatus, int32_t AVerifyResult);
  [[nodiscard]] bool UpdateFull(int64_t AID, const TBerkeleyDBFileState& AState,
                                TBerkeleyDBVerifyStatus AVerifyStatus, int32_t AVerifyResult);
  // The store's write transaction; each returns whether it succeeded.
  [[nodiscard]] bool BeginTransaction();
  [[nodiscard]] bool Commit();
  [[nodiscard]] bool Rollback();
  // The store's StoredCachePath; "" also when it fails (traced).
  std::string StoredCachePath(const std::string& AFileName);

 private:
  void Output(const std::string& ALine) const;
  // Keeps the current exception's message as the last error and traces it.
  void LogException();
  std::string Duration() const;
  std::string UpdateAnswer(bool AUpdated, TBerkeleyDBVerifyStatus AVerifyStatus,
                           int32_t AVerifyResult) const;
  // Writes the request line ">> VerifyCache.<operation>: <argument>".
  void Request(const std::string& AOperation, const std::string& AArgument) const;
  // Add's checks, trace and timing around the store call ACall.
  template <typename TCall>
  int64_t TracedAdd(const std::string& AFileName, TBerkeleyDBVerifyStatus AVerifyStatus,
                    int32_t AVerifyResult, TCall ACall);
  // UpdateFull's trace and timing around ACall, after the checks.
  template <typename TCall>
  bool TracedUpdateFull(TBerkeleyDBVerifyStatus AVerifyStatus, int32_t AVerifyResult, TCall ACall);
  // A transaction step: ">> VerifyCache.<AOperation>", then "<< Done <duration>".
  template <typename TCall>
  bool TracedStep(const std::string& AOperation, TCall ACall);
  // Runs a Read of the store (AStoreRead) with its trace and checks; AVerifiedAt gives
  // the found record's local verify time, asked only for the trace.
  template <typename TStoreRead, typename TVerifiedAt>
  bool TracedRead(const std::string& AFileName, const bool& AIsChanged, TStoreRead AStoreRead,
                  TVerifiedAt AVerifiedAt);
  // Returns ACall's result and keeps the ticks it took in FDuration, while tracing.
  template <typename TCall>
  auto Timed(TCall ACall);
  // Returns ABody's result; AFailed when the front is disabled or ABody raised (traced).
  template <typename TResult, typename TBody>
  TResult Guarded(TResult AFailed, TBody ABody);

  std::unique_ptr<TBerkeleyDBVerifyCacheImplDirect> FImpl;  // none when it could not be made
  TOnOutputString FOnOutputString;
  std::string FLogPrefix;
  ITimerPtr FTimer;
  int64_t FDuration = 0;
  bool FEnabled = false;
  std::string FLastError;
};

// Returns the name of a verify status, e.g. "OK"; "Unknown" for a value outside 0..4.
const char* VerifyStatusName(int AValue);
// Returns "<name> (<value>)" for a verify status, e.g. "OK (1)"; raises EAssertionFailed
// "Unknown Verify Status value: <value>" for a value outside 0..4.
std::string VerifyStatusToStr(int AValue);
// Returns "0x%08X (%u)" of the result as unsigned, e.g. -1 gives "0xFFFFFFFF (4294967295)".
std::string VerifyResultToStr(int32_t AValue);
// Returns the duration of ADuration ticks at AFrequency ticks per second: "[500.0000 ms]"
// under a second, "[12.34 sec]" under a minute, else "[1 min 16 sec]". Decimals use ".".
std::string FormatDuration(int64_t ADuration, int64_t AFrequency);
