// A verification's result: how each kind of result is stored in FileInfo.VerifyResult (the
// schema's signed 32-bit column) so that no two kinds share a value, and the result in
// words for every place that shows one.
//
//   0                         no result: OK, Busy, Aborted
//   -1 .. -4095               a system error number, negated: -2 is ENOENT
//   -30999 .. -30800          libdb's return code as libdb gives it: DB_VERIFY_BAD is -30970
//   1000000000 + N            N records fail the record checks or the content checks
//   2000000000 + S            the worker verifying the file ended by signal S (1 .. 999);
//                             2000000000 alone: it exited without an answer
//   1 .. 999999999            written by an older version, which stored system error
//                             numbers, counts of bad records and worker ends (128 + S,
//                             255) alike as plain numbers; the words name each reading
//   anything else             unknown
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "t_BerkeleyDB.h"

inline constexpr int32_t kMaxSystemErrorResult = 4095;
inline constexpr int32_t kBadRecordsResultBase = 1'000'000'000;
inline constexpr int32_t kMaxBadRecordsResult = 999'999'999;
inline constexpr int32_t kWorkerEndResultBase = 2'000'000'000;

// Returns the result of the system error number AErrno (> 0).
constexpr int32_t SystemErrorResult(int AErrno) {
  return -std::min<int32_t>(AErrno, kMaxSystemErrorResult);
}
// Returns the result of libdb's return code ACode (not 0): its negative codes as they
// are, the system error numbers it passes on as SystemErrorResult does.
constexpr int32_t LibdbResult(int ACode) { return ACode > 0 ? SystemErrorResult(ACode) : ACode; }
// Returns the result of ACount (>= 1) bad records, at most 999,999,999 of them.
constexpr int32_t BadRecordsResult(int64_t ACount) {
  return kBadRecordsResultBase +
         static_cast<int32_t>(std::min<int64_t>(ACount, kMaxBadRecordsResult));
}

// Names a libdb code in libdb's words, "DB_VERIFY_BAD: Database verification failed"
// (db_strerror's text without its message number); "" for a code it does not know.
using TLibdbCodeText = std::string (*)(int ACode);
// The TLibdbCodeText of the programs that link no libdb: a table of the codes that a
// verification gives, with libdb's texts.
std::string KnownLibdbCodeText(int ACode);

// Returns the stored result AResult in words, e.g. "libdb: DB_VERIFY_BAD (-30970):
// Database verification failed", "system: ENOENT (2): No such file or directory",
// "2 bad records", "the worker ended by SIGABRT (6): Aborted"; "" for 0.
std::string VerifyResultReason(int32_t AResult, TLibdbCodeText ALibdbText = KnownLibdbCodeText);
// Returns what an outcome means beyond its status: for Error its result in words, for
// Busy and Aborted why; "" for OK and None.
std::string VerifyOutcomeReason(TBerkeleyDBVerifyStatus AStatus, int32_t AResult,
                                TLibdbCodeText ALibdbText = KnownLibdbCodeText);
// Returns the status's name and, when there is one, the reason: "Error: 2 bad records".
std::string VerifyOutcomeText(TBerkeleyDBVerifyStatus AStatus, int32_t AResult,
                              TLibdbCodeText ALibdbText = KnownLibdbCodeText);
