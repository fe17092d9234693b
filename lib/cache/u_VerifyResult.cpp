/*
 * Turns a stored 32-bit verification result into words by finding the numeric range it lies in.
 * VerifyOutcomeText calls VerifyOutcomeReason, which looks at the number only for vsError and
 * passes it to VerifyResultReason; that picks the helper for the range. The ranges do not overlap,
 * so the order of the tests does not decide the answer, but their bounds must stay in step with
 * the functions in the header that build the numbers.
 */
#include "u_VerifyResult.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "u_BerkeleyDBVerifyCache.h"

namespace {

constexpr int32_t kFirstLibdbCode = -30999;
constexpr int32_t kLastLibdbCode = -30800;
constexpr int32_t kMaxSignal = 999;
// How an older version stored a worker's end.
constexpr int32_t kOlderSignalBase = 128;
// With the base of 128, the plain numbers 129 to 192 can be read as signals 1 to 64.
constexpr int32_t kOlderMaxSignal = 64;
constexpr int32_t kOlderWorkerExited = 255;

struct TKnownCode {
  int Code;
  const char* Text;
};

// The codes that DB->verify, opening a database and reading it with a cursor give, in
// libdb's words (a test holds them against db_strerror).
constexpr TKnownCode kLibdbCodes[] = {
    {-30999, "DB_BUFFER_SMALL: User memory too small for return value"},
    {-30995, "DB_KEYEMPTY: Non-existent key/data pair"},
    {-30988, "DB_NOTFOUND: No matching key/data pair found"},
    {-30987, "DB_OLDVERSION: Database requires a version upgrade"},
    {-30986, "DB_PAGE_NOTFOUND: Requested page not found"},
    {-30973, "DB_RUNRECOVERY: Fatal error, run database recovery"},
    {-30970, "DB_VERIFY_BAD: Database verification failed"},
    {-30969, "DB_VERSION_MISMATCH: Database environment version mismatch"},
};

// Returns "NAME (CODE): TEXT" of a text "NAME: TEXT", "unknown code (CODE)" of "".
std::string Named(const std::string& ANameAndText, int ACode) {
  const std::string code = "(" + std::to_string(ACode) + ")";
  // Splits at the first ": " and leaves it on the second part, so "SIGKILL: Killed" with 9 becomes
  // "SIGKILL (9): Killed".
  const size_t colon = ANameAndText.find(": ");
  if (colon == std::string::npos) return "unknown code " + code;
  return ANameAndText.substr(0, colon) + " " + code + ANameAndText.substr(colon);
}

std::string SystemErrorText(int AErrno) {
  // Both calls give null for a number the C library does not know; the test below keeps null out
  // of std::string and lets Named print "unknown code".
  const char* name = strerrorname_np(AErrno);
  const char* text = strerrordesc_np(AErrno);
  return "system: " + Named(name && text ? std::string(name) + ": " + text : "", AErrno);
}

std::string BadRecordsText(int64_t ACount) {
  return std::to_string(ACount) + (ACount == 1 ? " bad record" : " bad records");
}

std::string WorkerEndText(int ASignal) {
  if (ASignal == 0) return "the worker ended without an answer";
  // The abbreviation comes without its prefix ("KILL"), which is why "SIG" is added below.
  const char* name = sigabbrev_np(ASignal);
  const char* text = sigdescr_np(ASignal);
  return "the worker ended by " +
         Named(name && text ? std::string("SIG") + name + ": " + text : "", ASignal);
}

// Returns the readings of a plain number that an older version stored.
std::string OlderText(int32_t AResult) {
  std::vector<std::string> readings;
  // The readings are not exclusive: 2 gives both ENOENT and "2 bad records". The count is added
  // without a condition, so the list is never empty.
  if (AResult <= kMaxSystemErrorResult && strerrorname_np(AResult) != nullptr)
    readings.push_back(SystemErrorText(AResult));
  readings.push_back(BadRecordsText(AResult));
  if (AResult > kOlderSignalBase && AResult <= kOlderSignalBase + kOlderMaxSignal)
    readings.push_back(WorkerEndText(AResult - kOlderSignalBase));
  if (AResult == kOlderWorkerExited) readings.push_back(WorkerEndText(0));
  std::string text = "recorded by an older version as " + std::to_string(AResult) + ": ";
  for (size_t i = 0; i < readings.size(); ++i) text += (i == 0 ? "" : ", or ") + readings[i];
  return text;
}

bool Within(int32_t AValue, int32_t AFirst, int32_t ALast) {
  return AValue >= AFirst && AValue <= ALast;
}

}  // namespace

std::string KnownLibdbCodeText(int ACode) {
  // A code missing from the table gives "", which Named turns into "unknown code (CODE)".
  const auto known =
      std::find_if(std::begin(kLibdbCodes), std::end(kLibdbCodes),
                   [ACode](const TKnownCode& AKnown) { return AKnown.Code == ACode; });
  return known == std::end(kLibdbCodes) ? std::string() : known->Text;
}

std::string VerifyResultReason(int32_t AResult, TLibdbCodeText ALibdbText) {
  if (AResult == 0) return "";
  // Negating after the range test cannot overflow, as the value is at least -4095 here.
  if (Within(AResult, -kMaxSystemErrorResult, -1)) return SystemErrorText(-AResult);
  if (Within(AResult, kFirstLibdbCode, kLastLibdbCode))
    return "libdb: " + Named(ALibdbText(AResult), AResult);
  // Starts at base + 1, so 1000000000 itself, a count of zero, ends as an unknown result.
  if (Within(AResult, kBadRecordsResultBase + 1, kBadRecordsResultBase + kMaxBadRecordsResult))
    return BadRecordsText(AResult - kBadRecordsResultBase);
  if (Within(AResult, kWorkerEndResultBase, kWorkerEndResultBase + kMaxSignal))
    return WorkerEndText(AResult - kWorkerEndResultBase);
  if (Within(AResult, 1, kBadRecordsResultBase - 1)) return OlderText(AResult);
  return "unknown result " + std::to_string(AResult);
}

std::string VerifyOutcomeReason(TBerkeleyDBVerifyStatus AStatus, int32_t AResult,
                                TLibdbCodeText ALibdbText) {
  switch (AStatus) {
    case vsError:
      return VerifyResultReason(AResult, ALibdbText);
    case vsBusy:
      return "in use by another process, or changed while it was verified";
    case vsAborted:
      return "the run was stopped before its verification ended";
    // An empty reason makes VerifyOutcomeText print the status name alone, without a colon;
    // vsError with result 0 ends the same way.
    default:
      return "";
  }
}

std::string VerifyOutcomeText(TBerkeleyDBVerifyStatus AStatus, int32_t AResult,
                              TLibdbCodeText ALibdbText) {
  const std::string reason = VerifyOutcomeReason(AStatus, AResult, ALibdbText);
  return VerifyStatusName(AStatus) + (reason.empty() ? "" : ": " + reason);
}
