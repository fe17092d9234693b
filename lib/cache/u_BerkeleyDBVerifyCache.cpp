/*
 * Puts one verify store behind calls that report failure by return value, with an optional text
 * trace. A public call hands its work as a lambda to Guarded, which turns it away on a disabled
 * front and catches what it raises; inside, the arguments are checked, the request is traced,
 * Timed runs the store call and the answer line is written. Calls that differ only in the store
 * method they reach share a Traced helper. FDuration and FLastError belong to the latest call, so
 * an answer line has to be built after its own Timed call and before the next one.
 */
#include "u_BerkeleyDBVerifyCache.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "u_BerkeleyDBVerifyCacheImplDirect.h"
#include "u_DateTime.h"
#include "u_Exceptions.h"
#include "u_TimerByQueryPerformanceCounter.h"

namespace {

constexpr const char* kUnit = "u_BerkeleyDBVerifyCache";
// Ends the entry and adds a blank line between it and the next.
constexpr const char* kLineEnd = "\r\n\r\n";

// The lines the assertion failures name, a fixed part of their messages.
constexpr int kUnknownStatusLine = 91;
constexpr int kEmptyFileNameLine = 110;
constexpr int kAddFileNameLine = 171;
constexpr int kReadFileNameLine = 214;
constexpr int kUpdateIdLine = 257;
constexpr int kUpdateFullFileNameLine = 297;
constexpr int kUpdateFullIdLine = 298;
constexpr int kDeleteIdLine = 333;

std::string BoolToStr(bool AValue) { return AValue ? "True" : "False"; }

// Returns AValue with ADecimals decimals and "." whatever the process locale says.
std::string FixedText(double AValue, int ADecimals) {
  // A number too long for the buffer gives "?"; the durations formatted here, under 1000 ms or 60
  // sec, need only a few characters.
  char buf[64];
  const auto [end, ec] =
      std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::fixed, ADecimals);
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

void CheckFileName(const std::string& AFileName, int ALine) {
  if (AFileName.empty())
    Assert(false, "FileName is empty!", kUnit, ALine);  // no message made per call
}

// 0 is what Add returns on failure, so an ID kept from a failed Add stops here instead of reaching
// the store. Negative values pass.
void CheckID(int64_t AID, int ALine) {
  Assert(AID != 0, "Invalid ID value: " + std::to_string(AID), kUnit, ALine);
}

}  // namespace

// The value is the index into the names, so their order must follow TBerkeleyDBVerifyStatus.
const char* VerifyStatusName(int AValue) {
  static constexpr const char* kNames[] = {"None", "OK", "Error", "Aborted", "Busy"};
  const bool known = AValue >= 0 && AValue < static_cast<int>(std::size(kNames));
  return known ? kNames[AValue] : "Unknown";
}

std::string VerifyStatusToStr(int AValue) {
  const bool known = AValue >= vsNone && AValue <= vsBusy;
  Assert(known, "Unknown Verify Status value: " + std::to_string(AValue), kUnit,
         kUnknownStatusLine);
  return std::string(VerifyStatusName(AValue)) + " (" + std::to_string(AValue) + ")";
}

std::string VerifyResultToStr(int32_t AValue) {
  // The conversion wraps modulo 2^32, so a negative result prints as its bit pattern. The longest
  // text is 23 characters and its terminator, within the buffer.
  const auto value = static_cast<uint32_t>(AValue);
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%08X (%u)", value, value);
  return buf;
}

// The unit is chosen on the unrounded seconds. At 10,000,000 ticks per second, 5,000,000 ticks are
// 0.5 s and print as milliseconds, 123,400,000 are 12.34 s, and 760,000,000 are 76 s: one whole
// minute and 16 left over. AFrequency must not be 0.
std::string FormatDuration(int64_t ADuration, int64_t AFrequency) {
  const double seconds = static_cast<double>(ADuration) / static_cast<double>(AFrequency);
  if (seconds < 1) return "[" + FixedText(seconds * 1000, 4) + " ms]";
  if (seconds < 60) return "[" + FixedText(seconds, 2) + " sec]";
  const double minutes = std::floor(seconds / 60);
  const double rest = std::nearbyint(seconds - minutes * 60);  // halves to even
  return "[" + std::to_string(static_cast<int64_t>(minutes)) + " min " +
         std::to_string(static_cast<int64_t>(rest)) + " sec]";
}

TBerkeleyDBVerifyCache::TBerkeleyDBVerifyCache(const std::string& AFileName,
                                               TOnOutputString AOnOutputString,
                                               TVerifyCacheOpenMode AMode)
    : FOnOutputString(std::move(AOnOutputString)), FLogPrefix("VerifyCache") {
  // Stands outside the try block, so an empty name reaches the caller as an exception instead of
  // making a disabled front.
  Assert(!AFileName.empty(), kUnit, kEmptyFileNameLine);
  FTimer = CreatePerformanceCounterTimer();
  try {
    FImpl = std::make_unique<TBerkeleyDBVerifyCacheImplDirect>(AFileName, AMode);
    // Set only once the store exists, so an enabled front has an FImpl to call. The store may
    // still have no open database, which IsAvailable asks it.
    FEnabled = true;
  } catch (...) {
    LogException();
  }
}

// Destroying the store ends its folder read, frees its statements and closes the connection. The
// destructor is defined here because the header only forward-declares the store's type, which the
// unique_ptr needs complete.
TBerkeleyDBVerifyCache::~TBerkeleyDBVerifyCache() {
  FImpl.reset();
  FTimer.reset();
}

void TBerkeleyDBVerifyCache::Output(const std::string& ALine) const {
  if (FOnOutputString) FOnOutputString(ALine, nullptr);
}

// Call it only from a catch block, since it describes the exception being handled. The message is
// kept before it is traced, so a callback that raises does not lose it.
void TBerkeleyDBVerifyCache::LogException() {
  try {
    FLastError = DescribeCurrentException().Message;
    if (FOnOutputString) Output("<< !!! EXCEPTION: " + FLastError + kLineEnd);
  } catch (...) {
    // A trace callback that fails here too is given up on: the front never raises.
  }
}

template <typename TCall>
auto TBerkeleyDBVerifyCache::Timed(TCall ACall) {
  const bool timed = FTimer && FOnOutputString;  // only the trace shows the duration
  // Holds the start count until the call returns, then the difference: 1000 before and 1500 after
  // leave 500. If the call raises, the start count stays, but no answer line is written from it.
  FDuration = timed ? FTimer->GetCounter() : 0;
  const auto result = ACall();
  FDuration = timed ? FTimer->GetCounter() - FDuration : 0;
  return result;
}

// AFailed also fixes the result type, which is why TracedAdd names int64_t: a plain 0 would make
// it int. Exceptions from the checks and the trace callback are caught here too.
template <typename TResult, typename TBody>
TResult TBerkeleyDBVerifyCache::Guarded(TResult AFailed, TBody ABody) {
  if (!FEnabled) return AFailed;
  // Comes after the FEnabled test, so a disabled front keeps the constructor's message for
  // LastError.
  FLastError.clear();
  try {
    return ABody();
  } catch (...) {
    LogException();
    return AFailed;
  }
}

void TBerkeleyDBVerifyCache::Request(const std::string& AOperation,
                                     const std::string& AArgument) const {
  if (FOnOutputString) Output(">> " + FLogPrefix + "." + AOperation + ": " + AArgument + kLineEnd);
}

std::string TBerkeleyDBVerifyCache::Duration() const {
  // Without a timer FDuration is 0, and the frequency of 1 only avoids dividing by zero: the text
  // is "[0.0000 ms]".
  return FormatDuration(FDuration, FTimer ? FTimer->GetFrequency() : 1);
}

template <typename TCall>
int64_t TBerkeleyDBVerifyCache::TracedAdd(const std::string& AFileName,
                                          TBerkeleyDBVerifyStatus AVerifyStatus,
                                          int32_t AVerifyResult, TCall ACall) {
  return Guarded<int64_t>(0, [&] {
    CheckFileName(AFileName, kAddFileNameLine);
    Request("Add", AFileName);
    // The store gives 0 without raising when no row was inserted; the caller then sees 0 with an
    // empty last error.
    const int64_t id = Timed(ACall);
    if (FOnOutputString) {
      Output("<< ID: " + std::to_string(id) + "; Status: " + VerifyStatusToStr(AVerifyStatus) +
             "; Result: " + VerifyResultToStr(AVerifyResult) + " " + Duration() + kLineEnd);
    }
    return id;
  });
}

// The store reads the file's size and times itself, so a missing file fails the call. A second Add
// for the same tile violates the store's unique index and fails as well.
int64_t TBerkeleyDBVerifyCache::Add(const std::string& AFileName,
                                    TBerkeleyDBVerifyStatus AVerifyStatus, int32_t AVerifyResult) {
  return TracedAdd(AFileName, AVerifyStatus, AVerifyResult,
                   [&] { return FImpl->Add(AFileName, AVerifyStatus, AVerifyResult); });
}

// Records AState without looking at the file, so a file altered after the caller saw it reads as
// changed later.
int64_t TBerkeleyDBVerifyCache::Add(const std::string& AFileName,
                                    const TBerkeleyDBFileState& AState,
                                    TBerkeleyDBVerifyStatus AVerifyStatus, int32_t AVerifyResult) {
  return TracedAdd(AFileName, AVerifyStatus, AVerifyResult,
                   [&] { return FImpl->Add(AFileName, AState, AVerifyStatus, AVerifyResult); });
}

bool TBerkeleyDBVerifyCache::Delete(int64_t AID) {
  return Guarded(false, [&] {
    Request("Delete", "ID = " + std::to_string(AID));
    CheckID(AID, kDeleteIdLine);
    // False without an error means that no row had this ID; LastError tells that apart from a
    // failure.
    const bool deleted = Timed([&] { return FImpl->Delete(AID); });
    if (FOnOutputString) Output("<< Deleted: " + BoolToStr(deleted) + " " + Duration() + kLineEnd);
    return deleted;
  });
}

// AIsChanged is a reference because AStoreRead fills it: a copy taken at the call would trace the
// old value. AVerifiedAt is a callable for the same reason, as the record is filled only by the
// read.
template <typename TStoreRead, typename TVerifiedAt>
bool TBerkeleyDBVerifyCache::TracedRead(const std::string& AFileName, const bool& AIsChanged,
                                        TStoreRead AStoreRead, TVerifiedAt AVerifiedAt) {
  return Guarded(false, [&] {
    Request("Read", AFileName);
    CheckFileName(AFileName, kReadFileNameLine);
    const bool found = Timed(AStoreRead);
    if (FOnOutputString) {
      // The store leaves the caller's flag and record untouched when it finds nothing, so that
      // answer shows neither.
      Output(found ? "<< Exists: True; Changed: " + BoolToStr(AIsChanged) + "; Verified: " +
                         FormatDateTimeIso(AVerifiedAt(), ':') + " " + Duration() + kLineEnd
                   : "<< Exists: False " + Duration() + kLineEnd);
    }
    return found;
  });
}

bool TBerkeleyDBVerifyCache::Read(const std::string& AFileName, bool& AIsChanged,
                                  TBerkeleyDBFileInfoRec& AFileInfo) {
  return TracedRead(
      AFileName, AIsChanged, [&] { return FImpl->Read(AFileName, AIsChanged, AFileInfo); },
      [&] { return AFileInfo.VerifyTime; });
}

// A name outside the tile layout simply counts as not found here, whereas Read fails with a parse
// error. A null AStatus means the file is gone and makes a found record changed.
bool TBerkeleyDBVerifyCache::ReadWithStatus(const std::string& AFileName,
                                            const TFileStatus* AStatus, bool& AIsChanged,
                                            TBerkeleyDBFileOutcomeRec& AOutcome) {
  return TracedRead(
      AFileName, AIsChanged,
      [&] { return FImpl->ReadWithStatus(AFileName, AStatus, AIsChanged, AOutcome); },
      [&] { return FileTimeToLocalDateTime(AOutcome.VerifyTime); });
}

// Rewrites only status, result and verify time. The recorded size and file times stay, so a file
// that differed from them still reads as changed; UpdateFull replaces those as well.
bool TBerkeleyDBVerifyCache::Update(int64_t AID, TBerkeleyDBVerifyStatus AVerifyStatus,
                                    int32_t AVerifyResult) {
  return Guarded(false, [&] {
    Request("Update", "ID = " + std::to_string(AID));
    CheckID(AID, kUpdateIdLine);
    const bool updated = Timed([&] { return FImpl->Update(AID, AVerifyStatus, AVerifyResult); });
    if (FOnOutputString) Output(UpdateAnswer(updated, AVerifyStatus, AVerifyResult));
    return updated;
  });
}

// Catches nothing itself, so it must run inside a Guarded body.
template <typename TCall>
bool TBerkeleyDBVerifyCache::TracedUpdateFull(TBerkeleyDBVerifyStatus AVerifyStatus,
                                              int32_t AVerifyResult, TCall ACall) {
  const bool updated = Timed(ACall);
  if (FOnOutputString) Output(UpdateAnswer(updated, AVerifyStatus, AVerifyResult));
  return updated;
}

// The row is found by AID alone; AFileName only says which file's current size and times are
// written into it, so the two must belong together.
bool TBerkeleyDBVerifyCache::UpdateFull(int64_t AID, const std::string& AFileName,
                                        TBerkeleyDBVerifyStatus AVerifyStatus,
                                        int32_t AVerifyResult) {
  return Guarded(false, [&] {
    Request("UpdateFull", "ID = " + std::to_string(AID));
    CheckFileName(AFileName, kUpdateFullFileNameLine);
    CheckID(AID, kUpdateFullIdLine);
    return TracedUpdateFull(AVerifyStatus, AVerifyResult, [&] {
      return FImpl->UpdateFull(AID, AFileName, AVerifyStatus, AVerifyResult);
    });
  });
}

bool TBerkeleyDBVerifyCache::UpdateFull(int64_t AID, const TBerkeleyDBFileState& AState,
                                        TBerkeleyDBVerifyStatus AVerifyStatus,
                                        int32_t AVerifyResult) {
  return Guarded(false, [&] {
    Request("UpdateFull", "ID = " + std::to_string(AID));
    CheckID(AID, kUpdateFullIdLine);
    return TracedUpdateFull(AVerifyStatus, AVerifyResult, [&] {
      return FImpl->UpdateFull(AID, AState, AVerifyStatus, AVerifyResult);
    });
  });
}

template <typename TCall>
bool TBerkeleyDBVerifyCache::TracedStep(const std::string& AOperation, TCall ACall) {
  return Guarded(false, [&] {
    if (FOnOutputString) Output(">> " + FLogPrefix + "." + AOperation + kLineEnd);
    // Timed keeps its call's result in a variable and cannot take a void one, hence the true.
    // Success of a step means only that it did not raise.
    Timed([&] {
      ACall(*FImpl);
      return true;
    });
    if (FOnOutputString) Output("<< Done " + Duration() + kLineEnd);
    return true;
  });
}

// The store begins an immediate transaction, which takes the write lock now, so a conflict with
// another writer shows here and not at the first change.
bool TBerkeleyDBVerifyCache::BeginTransaction() {
  return TracedStep("BeginTransaction",
                    [](TBerkeleyDBVerifyCacheImplDirect& AStore) { AStore.BeginTransaction(); });
}

bool TBerkeleyDBVerifyCache::Commit() {
  return TracedStep("Commit", [](TBerkeleyDBVerifyCacheImplDirect& AStore) { AStore.Commit(); });
}

// The store also forgets its remembered cache root ID, since the row behind it may have been
// inserted in the transaction being undone.
bool TBerkeleyDBVerifyCache::Rollback() {
  return TracedStep("Rollback",
                    [](TBerkeleyDBVerifyCacheImplDirect& AStore) { AStore.Rollback(); });
}

// Gives the root as its row spells it, not the lower-cased form the parser makes for the lookup.
// An empty result with an empty last error means no row matched.
std::string TBerkeleyDBVerifyCache::StoredCachePath(const std::string& AFileName) {
  return Guarded(std::string(), [&] {
    CheckFileName(AFileName, kReadFileNameLine);  // a read, as Read
    Request("StoredCachePath", AFileName);
    const std::string stored = Timed([&] { return FImpl->StoredCachePath(AFileName); });
    if (FOnOutputString) Output("<< Path: " + stored + " " + Duration() + kLineEnd);
    return stored;
  });
}

// Runs outside Guarded, so asking leaves the last error in place.
bool TBerkeleyDBVerifyCache::IsAvailable() { return FEnabled && FImpl && FImpl->IsAvailable(); }

std::string TBerkeleyDBVerifyCache::UpdateAnswer(bool AUpdated,
                                                 TBerkeleyDBVerifyStatus AVerifyStatus,
                                                 int32_t AVerifyResult) const {
  return "<< Updated: " + BoolToStr(AUpdated) + "; Status: " + VerifyStatusToStr(AVerifyStatus) +
         "; Result: " + VerifyResultToStr(AVerifyResult) + " " + Duration() + kLineEnd;
}
