#include "u_TileFileVerifier.h"

#include <db.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "u_DbHandle.h"
#include "u_RecordCheck.h"
#include "u_StrUtils.h"
#include "u_Tools.h"

namespace {

bool PassesRecordChecks(const DBT& AKey, const DBT& AValue) {
  return !CheckRecordData(static_cast<const uint8_t*>(AKey.data), static_cast<int32_t>(AKey.size),
                          static_cast<const uint8_t*>(AValue.data),
                          static_cast<int32_t>(AValue.size));
}

// Adds the records that fail the checks to ABad; returns libdb's code when a read fails.
int CountBadRecordsOfCursor(DBC* ACursor, int64_t& ABad) {
  DBT key = {};
  DBT value = {};
  int rc;
  while ((rc = ACursor->get(ACursor, &key, &value, DB_NEXT)) == 0) {
    if (!PassesRecordChecks(key, value)) ++ABad;
  }
  return rc == DB_NOTFOUND ? 0 : rc;
}

// Counts the bad records of the open database with a cursor of its own; returns libdb's
// code when the cursor fails, also when it fails to close.
int CountBadRecordsOfDb(DB* ADb, int64_t& ABad) {
  TDbCursor cursor(ADb);
  int rc = cursor.Code();
  if (rc == 0) rc = CountBadRecordsOfCursor(cursor.Get(), ABad);
  const int closeRc = cursor.Close();
  return rc != 0 ? rc : closeRc;
}

// Opens the file read-only and counts its bad records; returns libdb's code on failure.
// A failure of the record check itself is raised, the handles closed first.
int CountBadRecords(const std::string& AFileName, int64_t& ABad) {
  TDbHandle db;
  if (db.Code() != 0) return db.Code();
  int rc = db->open(db.Get(), nullptr, AFileName.c_str(), nullptr, DB_UNKNOWN, DB_RDONLY, 0);
  if (rc == 0) rc = CountBadRecordsOfDb(db.Get(), ABad);
  // A handle is closed also after a failed open.
  const int closeRc = db.Close();
  return rc != 0 ? rc : closeRc;
}

}  // namespace

bool HasCheckedRecords(const std::string& AFileName) {
  const std::string ext = LowerCaseAscii(ExtractFileExt(AFileName));
  return ext == ".sdb" || ext == ".sdbv";
}

TVerifyOutcome TTileFileVerifier::Verify(const std::string& AFileName,
                                         const std::string& AReadFrom) const {
  return VerifyTileDatabase(AReadFrom.empty() ? AFileName : AReadFrom,
                            FDeep && HasCheckedRecords(AFileName));
}

TVerifyOutcome VerifyTileDatabase(const std::string& AFileName, bool ACheckRecords) {
  const int rc = TDbHandle().Verify(AFileName);
  if (rc != 0) return {vsError, rc};
  if (!ACheckRecords) return {vsOK, 0};
  int64_t bad = 0;
  const int readRc = CountBadRecords(AFileName, bad);
  if (readRc != 0) return {vsError, readRc};
  if (bad == 0) return {vsOK, 0};
  return {vsError,
          static_cast<int32_t>(std::min<int64_t>(bad, std::numeric_limits<int32_t>::max()))};
}
