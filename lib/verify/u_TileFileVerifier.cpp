#include "u_TileFileVerifier.h"

#include <db.h>

#include <cstdint>

#include "u_BerkeleyDBKey.h"
#include "u_DbHandle.h"
#include "u_HexText.h"
#include "u_VerifyResult.h"

namespace {

// Counts the records of a file that fail its checks, and lists them when asked.
class TBadRecordCount {
 public:
  TBadRecordCount(const TRecordChecks& AChecks, TBadRecordList* AList)
      : FChecks(AChecks), FList(AList) {}

  void Take(const DBT& AKey, const DBT& AValue) {
    const auto* key = static_cast<const uint8_t*>(AKey.data);
    const auto keySize = static_cast<int32_t>(AKey.size);
    std::optional<TCaughtError> fault =
        RecordFault(FChecks, key, keySize, static_cast<const uint8_t*>(AValue.data),
                    static_cast<int32_t>(AValue.size));
    if (!fault) return;
    ++FBad;
    if (FList != nullptr && (IsPlainKeyData(key, keySize) || IsVersionedKeyData(key, keySize)))
      FList->Add({BytesToHex(key, AKey.size), std::move(fault->Message)});
  }
  int64_t Bad() const { return FBad; }

 private:
  const TRecordChecks& FChecks;
  TBadRecordList* FList;
  int64_t FBad = 0;
};

// Puts every record of the cursor to ACount; returns libdb's code when a read fails.
int CountBadRecordsOfCursor(DBC* ACursor, TBadRecordCount& ACount) {
  DBT key = {};
  DBT value = {};
  int rc;
  while ((rc = ACursor->get(ACursor, &key, &value, DB_NEXT)) == 0) ACount.Take(key, value);
  return rc == DB_NOTFOUND ? 0 : rc;
}

// Counts the bad records of the open database with a cursor of its own; returns libdb's
// code when the cursor fails, also when it fails to close.
int CountBadRecordsOfDb(DB* ADb, TBadRecordCount& ACount) {
  TDbCursor cursor(ADb);
  int rc = cursor.Code();
  if (rc == 0) rc = CountBadRecordsOfCursor(cursor.Get(), ACount);
  const int closeRc = cursor.Close();
  return rc != 0 ? rc : closeRc;
}

// Opens the file read-only and counts its bad records; returns libdb's code on failure.
// A failure of a check itself is raised, the handles closed first.
int CountBadRecords(const std::string& AFileName, TBadRecordCount& ACount) {
  TDbHandle db;
  if (db.Code() != 0) return db.Code();
  int rc = db->open(db.Get(), nullptr, AFileName.c_str(), nullptr, DB_UNKNOWN, DB_RDONLY, 0);
  if (rc == 0) rc = CountBadRecordsOfDb(db.Get(), ACount);
  // A handle is closed also after a failed open.
  const int closeRc = db.Close();
  return rc != 0 ? rc : closeRc;
}

}  // namespace

TVerifyOutcome TTileFileVerifier::Verify(const std::string& AFileName, const std::string& AReadFrom,
                                         TBadRecordList* ABad) const {
  return VerifyTileDatabase(AReadFrom.empty() ? AFileName : AReadFrom,
                            RecordChecksOf(AFileName, FChecks.Deep, FChecks.Content),
                            FChecks.ListBad ? ABad : nullptr);
}

TVerifyOutcome VerifyTileDatabase(const std::string& AFileName, const TRecordChecks& AChecks,
                                  TBadRecordList* ABad) {
  const int rc = TDbHandle().Verify(AFileName);
  if (rc != 0) return {vsError, LibdbResult(rc)};
  if (!AChecks.Records && !AChecks.Content) return {vsOK, 0};
  TBadRecordCount count(AChecks, ABad);
  if (const int readRc = CountBadRecords(AFileName, count); readRc != 0) {
    // The outcome is libdb's code; the records read before it list nothing.
    if (ABad != nullptr) *ABad = {};
    return {vsError, LibdbResult(readRc)};
  }
  if (count.Bad() == 0) return {vsOK, 0};
  return {vsError, BadRecordsResult(count.Bad())};
}
